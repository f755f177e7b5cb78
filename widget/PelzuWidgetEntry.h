#pragma once

#include "widget/WidgetDevice.h"

#include <QDateTime>

#include <optional>

namespace widget {

// What the widget draws from its date on: the configured device with its
// awake state, or none (nothing configured, deleted, or unreadable store).
struct PelzuWidgetEntry
{
    QDateTime date;
    std::optional<WidgetDevice> device;

    bool operator==(const PelzuWidgetEntry &) const = default;
};

} // namespace widget
