#pragma once

#include <QCoro/QCoroTask>

#include <memory>

namespace platform::plugins {

// The store's review component: the review prompt, and the application's page
// in the store.
class StoreReview
{
public:
    virtual ~StoreReview() = default;

    // Whether a review can be requested here. May fail (throws).
    virtual QCoro::Task<bool> isAvailable() = 0;

    // Offers the review prompt; whether anything is shown is up to the store.
    virtual QCoro::Task<> requestReview() = 0;

    // Opens the application's listing in the store.
    virtual QCoro::Task<> openStoreListing() = 0;

    // The component in force: the one the program installed at start-up, null before.
    static std::shared_ptr<StoreReview> instance();

    // Installs the component in force; a null pointer leaves none.
    static void setInstance(std::shared_ptr<StoreReview> review);
};

} // namespace platform::plugins
