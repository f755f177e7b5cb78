#pragma once

#include <QString>
#include <QUrl>

#include <memory>

namespace platform::plugins {

// Hands addresses to the system to open (a browser for web addresses).
class UrlOpener
{
public:
    virtual ~UrlOpener() = default;

    // Whether `url` is one this opener would open.
    virtual bool canOpen(const QUrl &url) const = 0;

    // Opens `url`; false when it was not handed on.
    virtual bool open(const QUrl &url) = 0;

    // Only web pages leave the application: an http or https address with a host.
    static bool isWebAddress(const QUrl &url);

    // The opener in force; the Linux one unless another has been set.
    static std::shared_ptr<UrlOpener> instance();

    // Replaces the opener in force; a null pointer restores the Linux one.
    static void setInstance(std::shared_ptr<UrlOpener> opener);
};

// How every link leaves the application: parse `address`, ask `opener` whether it
// can open it, and only then open it. An address that cannot be opened is dropped
// without a word. Returns whether it was opened.
bool openLink(UrlOpener &opener, const QString &address);

// The same with the opener in force.
bool openLink(const QString &address);

} // namespace platform::plugins
