#pragma once

#include "platform/widgetkit/WidgetHostMessage.h"

#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace platform::widgetkit {

// Why a request did not reach the widget host. With no widget host running
// there is nothing to reload, and it reloads everything when it starts.
struct WidgetReloadError
{
    enum class Kind {
        noWidgetHost, // no socket, or nobody listening on it
        foreignPeer,  // the socket belongs to another user: nothing was sent
        sendFailed,   // connected, but the request did not leave whole
        refused,      // the host turned the request away, the second time too
        noAnswer,     // the host neither took nor refused the request in time
    };
    Kind kind;
    QString reason;
};

// Asks the widget host to reload, over its local socket, one short connection
// per request. Neither call blocks, so both are fine on the UI thread.
class WidgetReloadClient
{
public:
    using Done = std::function<void(std::optional<WidgetReloadError>)>;

    // How long post() waits for the host to take or refuse a request.
    static constexpr std::chrono::milliseconds answerTimeout{3000};

    // `directory` holds the host's socket (WidgetHostSocket::defaultDirectory() in the programs).
    explicit WidgetReloadClient(QString directory = WidgetHostSocket::defaultDirectory());

    const QString &directory() const { return _directory; }

    // Sends the request, then follows it on the event loop: a request the host turns
    // away is sent once more after WidgetHostSocket::retryDelay. `done`, when given,
    // is called once with the outcome (none: the host took the request). Needs a
    // running application object; the follow-up is dropped with it.
    void post(WidgetHostMessage message, Done done = {}) const;

    // Sends the request and returns at once, without learning whether the host took it.
    std::optional<WidgetReloadError> reloadAllControls() const;
    std::optional<WidgetReloadError> reloadAllTimelines() const;
    std::optional<WidgetReloadError> send(WidgetHostMessage message) const;

private:
    QString _directory;
};

} // namespace platform::widgetkit
