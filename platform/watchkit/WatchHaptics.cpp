/*
 * Gives the Linux build its watch haptics: a hidden subclass whose play() writes only the word
 * "success" or "failure" to the debug log.
 */
#include "platform/watchkit/WatchHaptics.h"

#include <QLoggingCategory>

namespace platform::watchkit {

namespace {

Q_LOGGING_CATEGORY(lcHaptics, "pelzu.watchkit.haptics")

class LinuxWatchHaptics final : public WatchHaptics
{
public:
    void play(Type type) override { qCDebug(lcHaptics) << (type == Type::success ? "success" : "failure"); }
};

} // namespace

std::shared_ptr<WatchHaptics> WatchHaptics::makeLinux()
{
    return std::make_shared<LinuxWatchHaptics>();
}

} // namespace platform::watchkit
