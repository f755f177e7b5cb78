#pragma once

#include "platform/plugins/store_review/StoreReview.h"

#include <stdexcept>

namespace testsupport {

// Records what the store-review component is asked, instead of showing a
// prompt or opening a page.
class FakeStoreReview final : public platform::plugins::StoreReview
{
public:
    QCoro::Task<bool> isAvailable() override
    {
        ++availabilityQueries;
        if (failAvailability)
            throw std::runtime_error("availability unknown");
        co_return available;
    }

    QCoro::Task<> requestReview() override
    {
        ++reviewRequests;
        co_return;
    }

    QCoro::Task<> openStoreListing() override
    {
        ++listingOpens;
        co_return;
    }

    bool available = true;
    bool failAvailability = false;
    int availabilityQueries = 0;
    int reviewRequests = 0;
    int listingOpens = 0;
};

} // namespace testsupport
