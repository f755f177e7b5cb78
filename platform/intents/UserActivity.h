#pragma once

#include "platform/intents/KeyedArchiver.h"

#include <QString>
#include <QVariantMap>

namespace platform::intents {

// What a response hands over when the user continues in the application.
struct UserActivity
{
    QString activityType;
    QVariantMap userInfo;

    bool operator==(const UserActivity &) const = default;

    static QString className() { return QStringLiteral("UserActivity"); }
    void encodeWithCoder(KeyedArchiver &coder) const;
    static std::optional<UserActivity> initWithCoder(KeyedUnarchiver &coder);
};

} // namespace platform::intents
