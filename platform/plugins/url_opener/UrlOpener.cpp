/*
 * Stores the process-wide URL opener in a function-local static, and routes every outgoing link
 * through openLink, which parses, checks and then opens.
 */
#include "platform/plugins/url_opener/UrlOpener.h"

namespace platform::plugins {

namespace {

// Used from the UI thread only.
std::shared_ptr<UrlOpener> &current()
{
    static std::shared_ptr<UrlOpener> opener;
    return opener;
}

} // namespace

bool UrlOpener::isWebAddress(const QUrl &url)
{
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme();
    return scheme == QLatin1String("https") || scheme == QLatin1String("http");
}

std::shared_ptr<UrlOpener> UrlOpener::instance()
{
    return current();
}

void UrlOpener::setInstance(std::shared_ptr<UrlOpener> opener)
{
    current() = std::move(opener);
}

bool openLink(UrlOpener &opener, const QString &address)
{
    // Strict parsing: malformed text yields an invalid URL, and the link is dropped rather than
    // guessed at.
    const QUrl url(address, QUrl::StrictMode);
    if (!url.isValid() || !opener.canOpen(url))
        return false;
    return opener.open(url);
}

bool openLink(const QString &address)
{
    const auto opener = UrlOpener::instance();
    // With no opener installed this gives false without parsing anything.
    return opener && openLink(*opener, address);
}

} // namespace platform::plugins
