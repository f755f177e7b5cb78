#pragma once

#include "platform/intents/KeyedArchiver.h"
#include "platform/intents/UserActivity.h"

#include <optional>

namespace platform::intents {

// Base of the generated intent responses; each adds its own typed code.
class IntentResponse
{
public:
    const std::optional<UserActivity> &userActivity() const { return _userActivity; }
    void setUserActivity(std::optional<UserActivity> userActivity) { _userActivity = std::move(userActivity); }

    bool operator==(const IntentResponse &) const = default;

protected:
    void encodeResponseWithCoder(KeyedArchiver &coder) const;
    void decodeResponseWithCoder(KeyedUnarchiver &coder);

private:
    std::optional<UserActivity> _userActivity;
};

} // namespace platform::intents
