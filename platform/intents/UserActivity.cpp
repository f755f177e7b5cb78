/*
 * Archives a user activity as its type string plus its user-info map, and rebuilds it only when
 * the type string is present.
 */
#include "platform/intents/UserActivity.h"

namespace platform::intents {

namespace {
const QString kActivityType = QStringLiteral("activityType");
const QString kUserInfo = QStringLiteral("userInfo");
} // namespace

void UserActivity::encodeWithCoder(KeyedArchiver &coder) const
{
    coder.encodeString(kActivityType, activityType);
    coder.encodeMap(kUserInfo, userInfo);
}

std::optional<UserActivity> UserActivity::initWithCoder(KeyedUnarchiver &coder)
{
    std::optional<QString> activityType = coder.decodeString(kActivityType);
    if (!activityType)
        return std::nullopt;
    // A missing userInfo becomes an empty map; a non-map value does too, but also fails the coder.
    return UserActivity{*activityType, coder.decodeMap(kUserInfo).value_or(QVariantMap())};
}

} // namespace platform::intents
