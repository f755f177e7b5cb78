#pragma once

#include "platform/brand/Language.h"

#include <QAnyStringView>
#include <QLocale>
#include <QString>

namespace watch {

// The watch's string table in English, German, French and Chinese. The language is the
// one whose code matches the locale's, English otherwise, as on the phone.
class WatchTexts
{
public:
    using Language = platform::brand::Language;

    explicit WatchTexts(Language language = languageFor(QLocale()))
        : _language(language)
    {
    }
    static Language languageFor(const QLocale &locale) { return platform::brand::languageFor(locale); }

    // The text of `key`; the key itself when the table has none.
    QString text(QAnyStringView key) const;
    Language language() const { return _language; }

private:
    Language _language;
};

} // namespace watch
