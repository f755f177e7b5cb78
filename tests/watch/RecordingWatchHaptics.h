#pragma once

#include "platform/watchkit/WatchHaptics.h"

#include <QStringList>

namespace watchtest {

// Notes each haptic in order: "success", "failure".
class RecordingWatchHaptics final : public platform::watchkit::WatchHaptics
{
public:
    void play(Type type) override
    {
        played << (type == Type::success ? QStringLiteral("success") : QStringLiteral("failure"));
    }

    QStringList played;
};

} // namespace watchtest
