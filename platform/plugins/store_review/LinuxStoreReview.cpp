/*
 * Store review on Linux opens the listing address through a URL opener. The opener is either the
 * one given to the constructor or, when that is null, whatever UrlOpener::instance holds at call
 * time. isAvailable checks the same conditions that openListing needs, and both requestReview and
 * openStoreListing simply open the listing.
 */
#include "platform/plugins/store_review/LinuxStoreReview.h"

#include "platform/plugins/url_opener/UrlOpener.h"

#ifndef PELZU_STORE_LISTING_URL
#define PELZU_STORE_LISTING_URL ""
#endif

namespace platform::plugins {

LinuxStoreReview::LinuxStoreReview()
    : LinuxStoreReview(defaultListing())
{
}

LinuxStoreReview::LinuxStoreReview(QUrl listing, std::shared_ptr<UrlOpener> opener)
    : _listing(std::move(listing))
    , _opener(std::move(opener))
{
}

QUrl LinuxStoreReview::defaultListing()
{
    // StrictMode rejects malformed text instead of repairing it.
    return QUrl(QStringLiteral(PELZU_STORE_LISTING_URL), QUrl::StrictMode);
}

QCoro::Task<bool> LinuxStoreReview::isAvailable()
{
    const auto through = opener();
    // False when the listing is empty, no opener is found, or the opener refuses the address.
    co_return !_listing.isEmpty() && through && through->canOpen(_listing);
}

QCoro::Task<> LinuxStoreReview::requestReview()
{
    openListing();
    co_return;
}

QCoro::Task<> LinuxStoreReview::openStoreListing()
{
    openListing();
    co_return;
}

std::shared_ptr<UrlOpener> LinuxStoreReview::opener() const
{
    // The lookup happens on every call, so an opener installed after construction is still picked
    // up.
    return _opener ? _opener : UrlOpener::instance();
}

void LinuxStoreReview::openListing()
{
    const auto through = opener();
    if (_listing.isEmpty() || !through)
        return;
    // The usual way out: asked first, opened only when it can be.
    openLink(*through, _listing.toString(QUrl::FullyEncoded));
}

} // namespace platform::plugins
