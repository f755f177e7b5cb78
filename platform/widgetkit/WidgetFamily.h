#pragma once

#include <QSizeF>
#include <QString>

#include <optional>

namespace platform::widgetkit {

// The sizes a home-screen widget comes in.
enum class WidgetFamily {
    systemSmall,  // 158 x 158 points
    systemMedium, // 338 x 158 points
};

QSizeF widgetSize(WidgetFamily family);

// The stored name ("systemSmall", "systemMedium").
QString familyName(WidgetFamily family);
std::optional<WidgetFamily> familyFromName(const QString &name);

} // namespace platform::widgetkit
