#pragma once

#include "platform/plugins/haptics/Haptics.h"

#include <QStringList>

namespace testsupport {

// Notes each haptic, in order: "selectionClick", "heavyImpact".
class RecordingHaptics final : public platform::plugins::Haptics
{
public:
    void selectionClick() override { played.append(QStringLiteral("selectionClick")); }
    void heavyImpact() override { played.append(QStringLiteral("heavyImpact")); }

    QStringList played;
};

} // namespace testsupport
