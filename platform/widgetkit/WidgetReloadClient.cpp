#include "platform/widgetkit/WidgetReloadClient.h"

#include "platform/posix/PeerCredentials.h"
#include "platform/posix/SystemError.h"
#include "platform/posix/UniqueFd.h"

#include <QCoreApplication>
#include <QFile>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>

namespace platform::widgetkit {

namespace {

using Kind = WidgetReloadError::Kind;

WidgetReloadError failure(WidgetReloadError::Kind kind, const QString &what)
{
    return {kind, what};
}

// Connects to the host's socket and sends the request's frame; the socket is left open in `socket`.
std::optional<WidgetReloadError> connectAndSend(const QString &directory, WidgetHostMessage message,
                                                posix::UniqueFd &socket)
{
    const QByteArray path = QFile::encodeName(WidgetHostSocket::path(directory));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= qsizetype(sizeof address.sun_path))
        return failure(Kind::noWidgetHost, QStringLiteral("socket path too long: ") + QFile::decodeName(path));
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));

    // Non-blocking: a host too busy to take the connection loses the request
    // rather than stalling the caller.
    socket = posix::UniqueFd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (socket.get() < 0)
        return failure(Kind::sendFailed, QStringLiteral("socket: ") + posix::systemError(errno));
    if (::connect(socket.get(), reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
        return failure(Kind::noWidgetHost, QFile::decodeName(path) + QStringLiteral(": ") + posix::systemError(errno));

    // Only a widget host of this user hears what this user's programs do.
    if (!posix::peerIsSameUser(socket.get()))
        return failure(Kind::foreignPeer, QFile::decodeName(path) + QStringLiteral(" belongs to another user"));

    const QByteArray frame = encode(message);
    const ssize_t sent = ::send(socket.get(), frame.constData(), size_t(frame.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (sent < 0)
        return failure(Kind::sendFailed, QStringLiteral("send: ") + posix::systemError(errno));
    if (sent != frame.size())
        return failure(Kind::sendFailed, QStringLiteral("short send"));
    return std::nullopt;
}

// One posted request: sent, then watched until the host closes the connection (taken)
// or sends the refusal (turned away: sent once more after the retry delay).
class PostedRequest final : public QObject
{
public:
    PostedRequest(QString directory, WidgetHostMessage message, WidgetReloadClient::Done done)
        : QObject(QCoreApplication::instance())
        , _directory(std::move(directory))
        , _message(message)
        , _done(std::move(done))
    {
        _timer.setSingleShot(true);
        // The retry comes after the idle peers are dropped, not a little before: a coarse timer may fire early.
        _timer.setTimerType(Qt::PreciseTimer);
        connect(&_timer, &QTimer::timeout, this, [this] {
            if (_socket.isValid())
                finish(failure(Kind::noAnswer, QStringLiteral("the widget host did not answer in time")));
            else
                attempt();
        });
    }

    void attempt()
    {
        ++_attempts;
        _answer.clear();
        if (auto error = connectAndSend(_directory, _message, _socket)) {
            finish(std::move(error));
            return;
        }
        // The host closes once it has read the request: our end of writing tells it there is no more.
        ::shutdown(_socket.get(), SHUT_WR);
        _notifier = new QSocketNotifier(_socket.get(), QSocketNotifier::Read, this);
        connect(_notifier, &QSocketNotifier::activated, this, [this] { readAnswer(); });
        _timer.start(WidgetReloadClient::answerTimeout);
    }

private:
    void readAnswer()
    {
        const QByteArray refusal = encodeRefusal();
        char buffer[64];
        bool reset = false;
        while (true) {
            const ssize_t n = ::recv(_socket.get(), buffer, sizeof buffer, MSG_DONTWAIT);
            if (n > 0) {
                _answer.append(buffer, n);
                if (_answer.size() > refusal.size())
                    break; // no answer of the host's is this long
                continue;
            }
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
                return;    // more to come
            reset = n < 0; // a host that closed before reading the request resets the connection
            break;
        }
        const bool taken = _answer.isEmpty() && !reset;
        closeSocket();
        if (taken) {
            finish(std::nullopt);
            return;
        }
        const QString why = _answer == refusal ? QStringLiteral("the widget host turned the request away")
                                               : QStringLiteral("the widget host closed without taking the request");
        if (_attempts >= 2) {
            finish(failure(Kind::refused, why));
            return;
        }
        _timer.start(WidgetHostSocket::retryDelay);
    }

    void closeSocket()
    {
        _timer.stop();
        delete std::exchange(_notifier, nullptr);
        _socket.reset();
    }

    void finish(std::optional<WidgetReloadError> error)
    {
        closeSocket();
        if (_done)
            std::exchange(_done, {})(std::move(error));
        deleteLater();
    }

    QString _directory;
    WidgetHostMessage _message;
    WidgetReloadClient::Done _done;
    posix::UniqueFd _socket;
    QSocketNotifier *_notifier = nullptr;
    QTimer _timer;
    QByteArray _answer;
    int _attempts = 0;
};

} // namespace

WidgetReloadClient::WidgetReloadClient(QString directory)
    : _directory(std::move(directory))
{
}

void WidgetReloadClient::post(WidgetHostMessage message, Done done) const
{
    if (!QCoreApplication::instance()) {
        const auto error = send(message);
        if (done)
            done(error);
        return;
    }
    (new PostedRequest(_directory, message, std::move(done)))->attempt();
}

std::optional<WidgetReloadError> WidgetReloadClient::reloadAllControls() const
{
    return send(WidgetHostMessage::reloadAllControls);
}

std::optional<WidgetReloadError> WidgetReloadClient::reloadAllTimelines() const
{
    return send(WidgetHostMessage::reloadAllTimelines);
}

std::optional<WidgetReloadError> WidgetReloadClient::send(WidgetHostMessage message) const
{
    posix::UniqueFd socket;
    return connectAndSend(_directory, message, socket);
}

} // namespace platform::widgetkit
