#pragma once

namespace app {

// The user's consent to usage analytics and crash reports, stored as its number.
enum class PrivacyPolicyStatus {
    REQUIRED = 0, // not yet asked
    ACCEPTED = 1,
    DECLINED = 2,
};

} // namespace app
