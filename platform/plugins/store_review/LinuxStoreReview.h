#pragma once

#include "platform/plugins/store_review/StoreReview.h"

#include <QUrl>

#include <memory>

namespace platform::plugins {

class UrlOpener;

// Linux has no in-app review prompt: both the prompt and the listing open the
// application's store page in the browser, through the URL opener. Without a
// page the opener can open, no review is available and nothing is opened.
class LinuxStoreReview final : public StoreReview
{
public:
    // The build's store page (PELZU_STORE_LISTING_URL; empty when there is none),
    // opened with the URL opener in force at the time.
    LinuxStoreReview();
    // `opener` null: the URL opener in force at the time.
    explicit LinuxStoreReview(QUrl listing, std::shared_ptr<UrlOpener> opener = nullptr);

    static QUrl defaultListing();

    const QUrl &listing() const { return _listing; }

    QCoro::Task<bool> isAvailable() override;
    QCoro::Task<> requestReview() override;
    QCoro::Task<> openStoreListing() override;

private:
    std::shared_ptr<UrlOpener> opener() const;
    void openListing();

    QUrl _listing;
    std::shared_ptr<UrlOpener> _opener;
};

} // namespace platform::plugins
