/*
 * Wraps a LocalSocketServer for deep links. The constructor sets its folder, name, connection
 * count and frame limits. listen() maps its errors onto DeepLinkError, and serve() handles each
 * new connection's frame. A valid frame is answered with the accepted byte, and the connection
 * closes after writing, before the link or the show-window request is signalled. Anything else
 * aborts the connection without an answer.
 */
#include "platform/plugins/deep_links/DeepLinkServer.h"

#include "platform/localsocket/LocalSocketServer.h"
#include "platform/plugins/deep_links/DeepLinkProtocol.h"

#include <QDebug>

namespace platform::plugins {

namespace protocol = DeepLinkProtocol;
using localsocket::LocalConnection;
using localsocket::LocalServerError;
using localsocket::LocalSocketServer;

namespace {

DeepLinkError::Code codeOf(LocalServerError::Code code)
{
    switch (code) {
    case LocalServerError::Code::UnsafeFolder:
        return DeepLinkError::Code::UnsafeFolder;
    case LocalServerError::Code::AlreadyServed:
        return DeepLinkError::Code::AlreadyServed;
    case LocalServerError::Code::SocketFailed:
        return DeepLinkError::Code::SocketFailed;
    }
    // Reached only for a value outside the enumerators, since the switch covers each of them.
    return DeepLinkError::Code::SocketFailed;
}

} // namespace

DeepLinkServer::DeepLinkServer(DeepLinkServerOptions options, QObject *parent)
    : QObject(parent)
    , _options(std::move(options))
{
    LocalSocketServer::Options serverOptions;
    serverOptions.folder = _options.folder;
    serverOptions.name = QLatin1String(protocol::serverName);
    serverOptions.maxConnections = _options.maxConnections;
    // Caps a frame's payload at the longest link that refusalOf() accepts.
    serverOptions.limits.maxFramePayload = protocol::maxLinkBytes;
    // One frame per connection, whole within the time-out from the moment of connecting.
    serverOptions.limits.frameTimeout = _options.readTimeout;
    serverOptions.limits.idleTimeout = _options.readTimeout;
    serverOptions.limits.maxQueuedOutput = 64;
    // Owned by `_server` alone, without a QObject parent: one owner, one moment of deletion.
    _server = std::make_unique<LocalSocketServer>(std::move(serverOptions));
    connect(_server.get(), &LocalSocketServer::newConnection, this, &DeepLinkServer::serve);
}

DeepLinkServer::~DeepLinkServer() = default;

QString DeepLinkServer::socketPath() const
{
    return _server->socketPath();
}

bool DeepLinkServer::isListening() const
{
    return _server->isListening();
}

std::optional<DeepLinkError> DeepLinkServer::listen()
{
    if (const auto error = _server->listen())
        return DeepLinkError{codeOf(error->code), error->reason};
    return std::nullopt;
}

void DeepLinkServer::serve(LocalConnection *connection)
{
    connect(connection, &LocalConnection::frameReceived, this, [this, connection](const QByteArray &payload) {
        auto decoded = protocol::decode(payload);
        // An aborted connection sends no answer byte, which the forwarder reports as a failure.
        if (const auto *invalid = std::get_if<protocol::Invalid>(&decoded)) {
            qWarning() << "deep links: refused a message:" << invalid->reason;
            connection->abort();
            return;
        }
        // Bytes already waiting behind the frame mean the peer sent more than one frame, which the
        // protocol does not allow.
        if (connection->pendingInput() > 0) {
            qWarning() << "deep links: refused a message: bytes after the link";
            connection->abort();
            return;
        }
        // The answer is queued before either signal is emitted.
        connection->write(QByteArray(1, protocol::accepted));
        connection->closeAfterWriting();
        if (std::holds_alternative<protocol::ShowWindow>(decoded))
            Q_EMIT showWindowRequested();
        else
            Q_EMIT linkReceived(std::get<QString>(decoded));
    });
}

} // namespace platform::plugins
