/*
 * Adapts the host server's options into limits for the shared local-socket server, then listens
 * for frames. Each frame a connection receives is decoded into a widget-host message and
 * re-emitted as requestReceived; a frame that does not decode is logged and dropped. listen()
 * passes the socket server's errors through and rewords only the already-served case.
 */
#include "platform/widgetkit/host/WidgetHostServer.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcWidgetHostServer, "pelzu.widgethost.server")

namespace platform::widgetkit {

namespace {

localsocket::LocalSocketServer::Options serverOptions(const WidgetHostServer::Options &options)
{
    localsocket::LocalSocketLimits limits;
    // A frame longer than the largest request payload ends the connection rather than being
    // buffered.
    limits.maxFramePayload = WidgetHostSocket::maxPayload;
    limits.frameTimeout = options.readTimeout;
    // A sender connects, sends and closes: one that lingers without a request is dropped.
    limits.idleTimeout = options.readTimeout;
    limits.maxQueuedOutput = 0; // nothing is ever answered
    localsocket::LocalSocketServer::Options server{options.folder, QString::fromLatin1(WidgetHostSocket::name), limits};
    server.refusal = QByteArray(WidgetHostSocket::refusal);
    return server;
}

} // namespace

WidgetHostServer::WidgetHostServer(Options options, QObject *parent)
    : QObject(parent)
    , _server(serverOptions(options))
{
    // Each accepted connection gets its own frameReceived handler, so every frame from any sender
    // is decoded on its own.
    connect(&_server, &localsocket::LocalSocketServer::newConnection, this,
            [this](localsocket::LocalConnection *connection) {
                connect(connection, &localsocket::LocalConnection::frameReceived, this,
                        [this](const QByteArray &payload) {
                            if (const auto message = decodeWidgetHostMessage(payload))
                                Q_EMIT requestReceived(*message);
                            else
                                qCWarning(lcWidgetHostServer) << "ignored an unknown request";
                        });
            });
}

WidgetHostServer::WidgetHostServer(QObject *parent)
    : WidgetHostServer(Options(), parent)
{
}

std::optional<QString> WidgetHostServer::listen()
{
    if (const auto error = _server.listen()) {
        // Only this code is reworded, so that the message names the folder another host already
        // serves; every other error's reason is returned unchanged.
        if (error->code == localsocket::LocalServerError::Code::AlreadyServed)
            return QStringLiteral("another widget host serves %1 (%2)").arg(_server.options().folder, error->reason);
        return error->reason;
    }
    return std::nullopt;
}

} // namespace platform::widgetkit
