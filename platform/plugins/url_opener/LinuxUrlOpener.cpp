/*
 * canOpen accepts web addresses only, and open checks that again before handing the URL to
 * QDesktopServices.
 */
#include "platform/plugins/url_opener/LinuxUrlOpener.h"

#include <QDesktopServices>

namespace platform::plugins {

bool LinuxUrlOpener::canOpen(const QUrl &url) const
{
    return isWebAddress(url);
}

bool LinuxUrlOpener::open(const QUrl &url)
{
    if (!canOpen(url))
        return false;
    return QDesktopServices::openUrl(url);
}

} // namespace platform::plugins
