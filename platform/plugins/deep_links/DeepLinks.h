#pragma once

#include "platform/bloc/Subscription.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform::plugins {

// Incoming links of the application's scheme: the one it was started with and those that arrive while it
// runs. Links are handed over as received; reading them is up to the application.
class DeepLinks
{
public:
    using LinkListener = std::function<void(const QString &link)>;

    virtual ~DeepLinks() = default;

    // The link that started the application; none when it was started without one.
    virtual QCoro::Task<std::optional<QString>> initialLink() = 0;

    // Calls `listener` with every link that arrives later, from the event loop, for as long as the
    // subscription is kept.
    [[nodiscard]] virtual bloc::Subscription listen(LinkListener listener) = 0;

    // The plugin in force: the one the program installed at start-up, null before.
    static std::shared_ptr<DeepLinks> instance();

    // Installs the plugin in force; a null pointer leaves none.
    static void setInstance(std::shared_ptr<DeepLinks> plugin);
};

} // namespace platform::plugins
