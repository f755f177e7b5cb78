/*
 * Archives the response's optional user activity as a nested, class-tagged object.
 */
#include "platform/intents/IntentResponse.h"

namespace platform::intents {

namespace {
const QString kUserActivity = QStringLiteral("userActivity");
} // namespace

void IntentResponse::encodeResponseWithCoder(KeyedArchiver &coder) const
{
    coder.encodeObject(kUserActivity, _userActivity);
}

void IntentResponse::decodeResponseWithCoder(KeyedUnarchiver &coder)
{
    // An absent key and a rejected archive both clear it; a rejected one also fails the coder.
    _userActivity = coder.decodeObjectOfClass<UserActivity>(kUserActivity);
}

} // namespace platform::intents
