#pragma once

#include <QString>

#include <optional>

namespace app {

class AppLocalizations;

// Checks one field's text. The message is in the language of `localizations`,
// the texts in force when the form was made; validate() never throws.
class Validator
{
public:
    explicit Validator(const AppLocalizations &texts)
        : localizations(texts)
    {
    }
    virtual ~Validator() = default;

    // None when `text` is valid, otherwise the message to show.
    virtual std::optional<QString> validate(const QString &text) const = 0;

    const AppLocalizations &localizations;
};

} // namespace app
