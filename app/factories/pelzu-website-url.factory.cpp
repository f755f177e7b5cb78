/*
 * Chooses the website address used for links. An environment override is used if it passes
 * isUsable, otherwise the build-time default, otherwise an empty address that disables links.
 * choose has no side effects and returns any refusal as warning text. url runs it once, prints the
 * warning to stderr and keeps the result for the rest of the process.
 */
#include "factories/pelzu-website-url.factory.h"

#include <QUrl>

#include <cstdio>

#ifndef PELZU_WEBSITE_URL_DEFAULT
#error "PELZU_WEBSITE_URL_DEFAULT must be defined by the build (CMake cache variable PELZU_WEBSITE_URL)"
#endif

namespace app {

namespace {

constexpr char environmentVariable[] = "PELZU_WEBSITE_URL";
constexpr char rule[] = "an https address with a host and without user information, query or fragment";

// User information hides the real host from the reader (https://pelzu.app@elsewhere.example/) and would
// put a secret into every link we open. Looked for in the text itself, as an empty one ("https://@host")
// leaves no trace in the parsed address.
bool hasUserInformation(const QString &address)
{
    // Text without "://" has no authority to check; such text then fails on its scheme or empty
    // host.
    const qsizetype start = address.indexOf(QLatin1String("://"));
    if (start < 0)
        return false;
    const QStringView rest = QStringView(address).sliced(start + 3);
    qsizetype end = rest.size();
    for (const QChar c : {u'/', u'?', u'#'}) {
        const qsizetype at = rest.indexOf(c);
        if (at >= 0 && at < end)
            end = at;
    }
    return rest.first(end).contains(u'@');
}

} // namespace

bool PelzuWebsiteUrlFactory::isUsable(const QString &address)
{
    // Any whitespace refuses the address, including a trailing newline carried in from the
    // environment.
    for (const QChar c : address) {
        if (c.isSpace())
            return false;
    }
    const QUrl url(address, QUrl::StrictMode);
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty() &&
           !hasUserInformation(address) && !url.hasQuery() && !url.hasFragment();
}

PelzuWebsiteUrlFactory::Choice PelzuWebsiteUrlFactory::choose(const QString &buildDefault,
                                                              const std::optional<QString> &override)
{
    std::optional<QString> warning;
    // An empty override counts as unset and gives no warning.
    if (override && !override->isEmpty()) {
        if (isUsable(*override))
            return {*override, std::nullopt};
        warning = QStringLiteral("%1=\"%2\" is refused: the website address must be %3; using the built-in address")
                      .arg(QLatin1String(environmentVariable), *override, QLatin1String(rule));
    }
    if (isUsable(buildDefault))
        return {buildDefault, warning};
    const QString refusal =
        QStringLiteral("the built-in website address \"%1\" is refused: it must be %2; website links are disabled")
            .arg(buildDefault, QLatin1String(rule));
    // When both the override and the default are refused, the two messages are joined by a
    // newline.
    return {QString(), warning ? *warning + QLatin1Char('\n') + refusal : refusal};
}

QString PelzuWebsiteUrlFactory::url()
{
    // The static initialiser reads the environment once, so a later change to the variable has no
    // effect in this process.
    static const QString address = [] {
        std::optional<QString> override;
        if (qEnvironmentVariableIsSet(environmentVariable))
            override = qEnvironmentVariable(environmentVariable);
        const Choice choice = choose(QStringLiteral(PELZU_WEBSITE_URL_DEFAULT), override);
        if (choice.warning)
            std::fprintf(stderr, "Pelzu: %s\n", qPrintable(*choice.warning));
        return choice.url;
    }();
    return address;
}

} // namespace app
