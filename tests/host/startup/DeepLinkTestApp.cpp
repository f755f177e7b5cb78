// A stand-in for App that reports the deep links it is given on stdout, one
// line each, and keeps running so that later starts of Pelzu can hand it more.
// Its window starts minimised; "window: front" is reported once it has been
// restored and activated, as a later start without a link asks.
#include "platform/engine/EngineContext.h"
#include "platform/plugins/PluginClassNames.h"
#include "platform/plugins/deep_links/DeepLinks.h"

#include <QEvent>
#include <QString>
#include <QTextStream>
#include <QWidget>

#include <memory>
#include <optional>

using namespace platform::engine;
using platform::plugins::DeepLinks;

namespace {

void say(const QString &line)
{
    QTextStream(stdout) << line << Qt::endl;
}

QCoro::Task<void> reportLinks(std::shared_ptr<DeepLinks> deepLinks)
{
    const std::optional<QString> initial = co_await deepLinks->initialLink();
    say(QStringLiteral("initial: ") + initial.value_or(QStringLiteral("none")));
    // Kept for the whole run; the host ends the process.
    static auto *const subscription = new platform::bloc::Subscription(
        deepLinks->listen([](const QString &link) { say(QStringLiteral("link: ") + link); }));
    Q_UNUSED(subscription);
}

class Window final : public QWidget
{
protected:
    void changeEvent(QEvent *event) override
    {
        QWidget::changeEvent(event);
        const bool stateOrFocus =
            event->type() == QEvent::WindowStateChange || event->type() == QEvent::ActivationChange;
        if (stateOrFocus && !_reported && !isMinimized() && isActiveWindow()) {
            _reported = true;
            say(QStringLiteral("window: front"));
        }
    }

private:
    bool _reported = false;
};

} // namespace

extern "C" Q_DECL_EXPORT void pelzu_app_main(EngineContext *context)
{
    auto deepLinks = context->plugins->plugin<DeepLinks>(QString(platform::plugins::PluginClassNames::deepLinks));
    if (!deepLinks) {
        say(QStringLiteral("deep links: absent"));
        return;
    }
    reportLinks(std::move(deepLinks));
    // Lives until the process ends.
    auto *window = new Window;
    window->showMinimized();
}
