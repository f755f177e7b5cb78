#pragma once

#include "platform/brand/Language.h"

#include <QLocale>
#include <QString>
#include <QStringView>

#include <optional>

namespace widget {

// The extension's string catalog in English, German, French and Chinese. The
// language is chosen as App chooses it: the one whose language code matches
// the locale's, English otherwise.
class WidgetStrings
{
public:
    WidgetStrings() = delete;

    using Language = platform::brand::Language;
    static Language languageFor(const QLocale &locale) { return platform::brand::languageFor(locale); }

    // The text under `key`, none when the catalog has no such key.
    static std::optional<QString> lookup(QStringView key, const QLocale &locale = QLocale());
    // The text under `key`, or `defaultValue` when the catalog lacks it.
    static QString text(QStringView key, const QString &defaultValue, const QLocale &locale = QLocale());
    // The text under `key`, or the key itself when the catalog lacks it.
    static QString text(QStringView key, const QLocale &locale = QLocale());
};

} // namespace widget
