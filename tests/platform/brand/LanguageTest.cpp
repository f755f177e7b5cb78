/*
 * Tests how a QLocale maps to a brand Language: supportedLanguageOf answers only for languages
 * that have texts and is empty otherwise, while languageFor falls back to English.
 * supportedLocales lists one locale for each supported language, the English one first.
 */
#include "platform/brand/Language.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using platform::brand::Language;

TEST(BrandLanguage, ALocaleGetsItsOwnLanguageWhenThereAreTextsInItElseEnglish)
{
    struct Case
    {
        QLocale locale;
        std::optional<Language> supported;
        Language shown;
    };
    // Only the language counts, not the region: Austrian German gives de, while Spanish, Japanese
    // and the C locale have no texts and show English.
    const Case cases[] = {
        {QLocale(QLocale::English, QLocale::UnitedKingdom), Language::en, Language::en},
        {QLocale(QLocale::German, QLocale::Austria), Language::de, Language::de},
        {QLocale(QLocale::French, QLocale::Canada), Language::fr, Language::fr},
        {QLocale(QLocale::Chinese, QLocale::Taiwan), Language::zh, Language::zh},
        {QLocale(QLocale::Spanish, QLocale::Spain), std::nullopt, Language::en},
        {QLocale(QLocale::Japanese, QLocale::Japan), std::nullopt, Language::en},
        {QLocale::c(), std::nullopt, Language::en},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        EXPECT_EQ(platform::brand::supportedLanguageOf(c.locale), c.supported);
        EXPECT_EQ(platform::brand::languageFor(c.locale), c.shown);
    }
}

TEST(BrandLanguage, SupportedLocalesStartWithTheEnglishFallbackAndCoverEveryLanguageOnce)
{
    const QList<QLocale> locales = platform::brand::supportedLocales();
    // Four locales, one for each of en, de, fr and zh in the table above.
    ASSERT_EQ(locales.size(), 4);
    // The fallback comes first, as en_US.
    EXPECT_EQ(locales.first().name(), QStringLiteral("en_US"));
    QList<Language> seen;
    for (const QLocale &locale : locales) {
        const std::optional<Language> language = platform::brand::supportedLanguageOf(locale);
        ASSERT_TRUE(language.has_value()) << locale.name().toStdString();
        EXPECT_FALSE(seen.contains(*language)) << locale.name().toStdString();
        seen.append(*language);
    }
}

} // namespace
