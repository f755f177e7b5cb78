/*
 * Maps each widget family to its size in points and to the name it is stored under, and looks a
 * stored name up again.
 */
#include "platform/widgetkit/WidgetFamily.h"

namespace platform::widgetkit {

QSizeF widgetSize(WidgetFamily family)
{
    switch (family) {
    case WidgetFamily::systemSmall:
        return {158, 158};
    case WidgetFamily::systemMedium:
        return {338, 158};
    }
    Q_UNREACHABLE();
}

QString familyName(WidgetFamily family)
{
    switch (family) {
    case WidgetFamily::systemSmall:
        return QStringLiteral("systemSmall");
    case WidgetFamily::systemMedium:
        return QStringLiteral("systemMedium");
    }
    Q_UNREACHABLE();
}

std::optional<WidgetFamily> familyFromName(const QString &name)
{
    // Matching is exact and case-sensitive: "systemsmall" or any unknown name gives none.
    for (const WidgetFamily family : {WidgetFamily::systemSmall, WidgetFamily::systemMedium})
        if (familyName(family) == name)
            return family;
    return std::nullopt;
}

} // namespace platform::widgetkit
