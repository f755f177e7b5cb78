#include "lang/app-localizations.h"

#include "lang/app-localizations-de.h"
#include "lang/app-localizations-en.h"
#include "lang/app-localizations-fr.h"
#include "lang/app-localizations-zh.h"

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
    switch (locale.language()) {
    case QLocale::German:
    case QLocale::English:
    case QLocale::French:
    case QLocale::Chinese:
        return true;
    default:
        return false;
    }
}

QString AppLocalizations::privacyText(const QString &privacyPolicyUrl) const
{
    return _texts.privacyTextLead + u'[' + _texts.privacyPolicyLinkLabel + u"]("_s + privacyPolicyUrl + u')' +
           _texts.privacyTextEnd;
}

const AppLocalizations &lookupAppLocalizations(const QLocale &locale)
{
    static const AppLocalizationsEn english;
    static const AppLocalizationsDe german;
    static const AppLocalizationsFr french;
    static const AppLocalizationsZh chinese;

    switch (locale.language()) {
    case QLocale::German:
        return german;
    case QLocale::French:
        return french;
    case QLocale::Chinese:
        return chinese;
    default:
        return english;
    }
}

} // namespace app
