#pragma once

#include <QList>
#include <QLocale>

#include <optional>

namespace platform::brand {

// The languages App, the widget and the watch have texts in.
enum class Language { en, de, fr, zh };

// The language of `locale` when there are texts in it.
std::optional<Language> supportedLanguageOf(const QLocale &locale);

// The language shown for `locale`: its own when there are texts in it, else English.
Language languageFor(const QLocale &locale);

// One locale per language, English (the fallback) first: en_US, fr_FR, zh_CN, de_DE.
QList<QLocale> supportedLocales();

} // namespace platform::brand
