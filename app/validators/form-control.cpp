/*
 * Holds a field's text and focus as objects that signal only real changes, and runs a control's
 * validator on its current text.
 */
#include "validators/form-control.h"

#include <utility>

namespace app {

TextEditingController::TextEditingController(QString text, QObject *parent)
    : QObject(parent)
    , _text(std::move(text))
{
}

void TextEditingController::setText(const QString &text)
{
    // Equal text returns early, so writing back an unchanged edit emits no signal.
    if (text == _text)
        return;
    _text = text;
    Q_EMIT textChanged(_text);
}

FocusNode::FocusNode(QObject *parent)
    : QObject(parent)
{
}

void FocusNode::setHasFocus(bool hasFocus)
{
    // Setting the same focus state again emits nothing.
    if (hasFocus == _hasFocus)
        return;
    _hasFocus = hasFocus;
    Q_EMIT focusChanged(hasFocus);
}

FormControl::FormControl(QString initialText, std::unique_ptr<const Validator> check)
    : control(std::move(initialText))
    , validator(std::move(check))
{
}

std::optional<QString> FormControl::validate() const
{
    // A control made without a validator passes whatever its text.
    if (!validator)
        return std::nullopt;
    return validator->validate(control.text());
}

} // namespace app
