/*
 * Maps a locale's language onto the four with texts, with English as the fallback.
 */
#include "platform/brand/Language.h"

namespace platform::brand {

std::optional<Language> supportedLanguageOf(const QLocale &locale)
{
    // Only the language is compared, never the country, so en_GB and en_US both give en.
    switch (locale.language()) {
    case QLocale::English:
        return Language::en;
    case QLocale::German:
        return Language::de;
    case QLocale::French:
        return Language::fr;
    case QLocale::Chinese:
        return Language::zh;
    default:
        return std::nullopt;
    }
}

Language languageFor(const QLocale &locale)
{
    // Any other language, such as Spanish, gets nullopt above and so English here.
    return supportedLanguageOf(locale).value_or(Language::en);
}

QList<QLocale> supportedLocales()
{
    return {QLocale(QLocale::English, QLocale::UnitedStates), QLocale(QLocale::French, QLocale::France),
            QLocale(QLocale::Chinese, QLocale::China), QLocale(QLocale::German, QLocale::Germany)};
}

} // namespace platform::brand
