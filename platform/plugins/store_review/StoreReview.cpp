#include "platform/plugins/store_review/StoreReview.h"

namespace platform::plugins {

namespace {

// Used from the UI thread only.
std::shared_ptr<StoreReview> &current()
{
    static std::shared_ptr<StoreReview> review;
    return review;
}

} // namespace

std::shared_ptr<StoreReview> StoreReview::instance()
{
    return current();
}

void StoreReview::setInstance(std::shared_ptr<StoreReview> review)
{
    current() = std::move(review);
}

} // namespace platform::plugins
