#pragma once

#include <QString>

#include <optional>

namespace app {

// The product website's address, to which callers append their fragment or query.
class PelzuWebsiteUrlFactory
{
public:
    // The address in force for the whole run: the environment's PELZU_WEBSITE_URL
    // when that is a usable address, else the build's. Settled on the first call,
    // which reports a refused setting on stderr; later calls return the same text.
    static QString url();

    struct Choice
    {
        QString url;                    // empty only when neither candidate is usable
        std::optional<QString> warning; // why a setting was refused
    };

    // Picks between the build's address and an override from the environment
    // (none or empty: not set).
    static Choice choose(const QString &buildDefault, const std::optional<QString> &override);

    // An https address with a host, no user information (it would hide the real host), and nothing
    // a caller's "#..." or "?..." would clash with.
    static bool isUsable(const QString &address);
};

} // namespace app
