#include "platform/plugins/store_review/StoreReview.h"

#include "platform/plugins/store_review/LinuxStoreReview.h"

namespace platform::plugins {

namespace {

// Used from the UI thread only.
std::shared_ptr<StoreReview> &current()
{
    static std::shared_ptr<StoreReview> review = std::make_shared<LinuxStoreReview>();
    return review;
}

} // namespace

std::shared_ptr<StoreReview> StoreReview::instance()
{
    return current();
}

void StoreReview::setInstance(std::shared_ptr<StoreReview> review)
{
    current() = review ? std::move(review) : std::make_shared<LinuxStoreReview>();
}

} // namespace platform::plugins
