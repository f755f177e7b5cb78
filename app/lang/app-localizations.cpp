/*
 * Builds each language's texts from a filled Texts record, joins the privacy consent text into one
 * Markdown string, and maps a locale to one of four process-wide language instances.
 */
#include "lang/app-localizations.h"

#include "lang/app-localizations-de.h"
#include "lang/app-localizations-en.h"
#include "lang/app-localizations-fr.h"
#include "lang/app-localizations-zh.h"
#include "platform/brand/Language.h"

#include <utility>

using namespace Qt::StringLiterals;

namespace app {

AppLocalizations::AppLocalizations(QString localeName, Texts texts)
    : _localeName(std::move(localeName))
    , _texts(std::move(texts))
{
}

AppLocalizations::~AppLocalizations() = default;

bool AppLocalizations::isSupported(const QLocale &locale)
{
    return platform::brand::supportedLanguageOf(locale).has_value();
}

QString AppLocalizations::privacyText(const QString &privacyPolicyUrl) const
{
    // Joins the pieces into a Markdown link: lead "A ", label "Policy", URL "u" and end "." give
    // "A [Policy](u).".
    return _texts.privacyTextLead + u'[' + _texts.privacyPolicyLinkLabel + u"]("_s + privacyPolicyUrl + u')' +
           _texts.privacyTextEnd;
}

const AppLocalizations &lookupAppLocalizations(const QLocale &locale)
{
    // Function-local statics are built on first call and live until the process ends, so the
    // returned references stay valid for every caller.
    static const AppLocalizationsEn english;
    static const AppLocalizationsDe german;
    static const AppLocalizationsFr french;
    static const AppLocalizationsZh chinese;

    using platform::brand::Language;
    switch (platform::brand::languageFor(locale)) {
    case Language::en:
        return english;
    case Language::de:
        return german;
    case Language::fr:
        return french;
    case Language::zh:
        return chinese;
    }
    Q_UNREACHABLE();
    return english;
}

} // namespace app
