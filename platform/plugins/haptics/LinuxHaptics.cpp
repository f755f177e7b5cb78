/*
 * Desktop haptics: both calls only write a debug line under lcHaptics, so nothing is felt.
 */
#include "platform/plugins/haptics/LinuxHaptics.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcHaptics, "pelzu.plugins.haptics")

namespace platform::plugins {

void LinuxHaptics::selectionClick()
{
    qCDebug(lcHaptics) << "selection click";
}

void LinuxHaptics::heavyImpact()
{
    qCDebug(lcHaptics) << "heavy impact";
}

} // namespace platform::plugins
