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

    // The opener in force: the one the program installed at start-up, null before.
    static std::shared_ptr<UrlOpener> instance();

    // Installs the opener in force; a null pointer leaves none.
    static void setInstance(std::shared_ptr<UrlOpener> opener);
};

// How every link leaves the application: parse `address`, ask `opener` whether it
// can open it, and only then open it. An address that cannot be opened is dropped
// without a word. Returns whether it was opened.
bool openLink(UrlOpener &opener, const QString &address);

// The same with the opener in force; false when none is installed.
bool openLink(const QString &address);

} // namespace platform::plugins
