#pragma once

#include "types/privacy-policy-status.h"

namespace app {

// The user's consent and whether the consent sheet is open.
struct PrivacyPolicyState
{
    bool isOpen = false;
    PrivacyPolicyStatus status = PrivacyPolicyStatus::REQUIRED;

    friend bool operator==(const PrivacyPolicyState &, const PrivacyPolicyState &) = default;
};

} // namespace app
