/*
 * Builds a text field as a filled box holding a frameless QLineEdit, with a wrapping hint label
 * below, and keeps it in step with a TextEditingController both ways. User edits pass through
 * onEdited, which finds the inserted span, runs it through the formatters and the length cap,
 * writes the result back into the edit when it changed, and pushes it to the controller.
 * Controller changes come in through onControllerChanged without formatting. Focus of the line
 * edit is reported to an optional focus node through an event filter, and ThemeCubit states
 * recolour the box, text, placeholder and hint.
 */
#include "widgets/input-field.widget.h"

#include "cubit/theme_cubit/theme_cubit.h"
#include "main/cubit-provider.h"
#include "platform/bloc/Bloc.h"
#include "validators/form-control.h"
#include "widgets/app-fonts.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace app {

namespace {

// QLineEdit keeps one pixel above and below its line of text; beyond that the box's own padding applies.
constexpr int lineEditVerticalInset = 1;

// Covers every enumerator; the final return handles values outside the enum.
Qt::InputMethodHints hintsFor(KeyboardType type)
{
    switch (type) {
    case KeyboardType::Text:
        return Qt::ImhNone;
    case KeyboardType::NumberWithSign:
        return Qt::ImhPreferNumbers;
    }
    return Qt::ImhNone;
}

// The first `length` characters of `text`, never ending in half a surrogate pair.
QString leftWhole(const QString &text, qsizetype length)
{
    // Zero or negative lengths, which onEdited can pass when head and tail already exceed the cap,
    // give an empty string.
    if (length <= 0)
        return QString();
    if (length >= text.size())
        return text;
    // For "a" followed by a two-unit emoji and length 2, the second unit is a high surrogate, so
    // only "a" is kept.
    return text.left(text[length - 1].isHighSurrogate() ? length - 1 : length);
}

} // namespace

InputField::InputField(CubitProvider &cubits, const QString &label, const QString &hint,
                       TextEditingController &controller, KeyboardType keyboardType, InputFieldOptions options,
                       QWidget *parent, const InputFieldStyle &style)
    : QWidget(parent)
    , _controller(&controller)
    , _focusNode(options.focusNode)
    , _formatters(std::move(options.inputFormatters))
    , _maxLength(options.maxLength)
    , _text(controller.text())
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _box = new QWidget(this);
    _box->setAutoFillBackground(true);
    auto *boxLayout = new QVBoxLayout(_box);
    boxLayout->setContentsMargins(style.padding);
    boxLayout->setSpacing(0);

    _edit = new QLineEdit(_box);
    _edit->setFrame(false);
    _edit->setFont(textFont(style.fontSize));
    _edit->setPlaceholderText(label);
    _edit->setInputMethodHints(hintsFor(keyboardType));
    _edit->setText(_text);
    // Fixed to one text line plus the one-pixel insets, so the box's padding alone sets the
    // field's height.
    _edit->setFixedHeight(_edit->fontMetrics().height() + 2 * lineEditVerticalInset); // one line, no style padding
    // The filter lets eventFilter see the line edit's focus changes.
    _edit->installEventFilter(this);
    boxLayout->addWidget(_edit);
    column->addWidget(_box);

    _hint = new QLabel(hint, this);
    _hint->setWordWrap(true);
    _hint->setFont(textFont(style.hintFontSize));
    _hint->setContentsMargins(0, style.hintSpacingAbove, 0, style.hintSpacingBelow);
    _hint->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    column->addWidget(_hint);

    if (options.key)
        options.key->attach(this);
    // textEdited fires only on user edits, not on setText, so writing back from onEdited or
    // onControllerChanged does not re-enter onEdited.
    connect(_edit, &QLineEdit::textEdited, this, &InputField::onEdited);
    connect(&controller, &TextEditingController::textChanged, this, &InputField::onControllerChanged);
    platform::bloc::builder(cubits.get<ThemeCubit>(), this,
                            [this](const ThemeState &state) { applyTheme(state.theme); });
}

bool InputField::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == _edit && _focusNode) {
        if (event->type() == QEvent::FocusIn)
            _focusNode->setHasFocus(true);
        else if (event->type() == QEvent::FocusOut)
            _focusNode->setHasFocus(false);
    }
    return QWidget::eventFilter(watched, event);
}

void InputField::applyTheme(const AppTheme &theme)
{
    QPalette boxPalette = _box->palette();
    boxPalette.setColor(QPalette::Window, theme.inputFillColor);
    _box->setPalette(boxPalette);

    QPalette editPalette = _edit->palette();
    editPalette.setColor(QPalette::Base, Qt::transparent); // the box's fill shows through
    editPalette.setColor(QPalette::Text, theme.inputTextColor);
    editPalette.setColor(QPalette::PlaceholderText, theme.inputHintColor);
    _edit->setPalette(editPalette);

    QPalette hintPalette = _hint->palette();
    hintPalette.setColor(QPalette::WindowText, theme.textColor);
    _hint->setPalette(hintPalette);
}

void InputField::onEdited(const QString &edited)
{
    // The edit replaced _text[kept, size - tail) by edited[kept, size - tail), which ends at the
    // cursor for anything typed or pasted.
    const qsizetype cursor = _edit->cursorPosition();
    // Typing "X" after "a" in "abc" gives "aXbc" with the cursor at 2: head stops at 1, since the
    // limit is 2 and 'b' differs from 'X'.
    const qsizetype headLimit = std::min({_text.size(), edited.size(), cursor});
    qsizetype head = 0;
    while (head < headLimit && _text[head] == edited[head])
        ++head;
    // Continuing: tailLimit = min(3 - 1, 4 - 2) = 2 and both "bc" match, so tail = 2 and the
    // inserted span is "X".
    const qsizetype tailLimit = std::min(_text.size() - head, edited.size() - std::max(head, cursor));
    qsizetype tail = 0;
    while (tail < tailLimit && _text[_text.size() - 1 - tail] == edited[edited.size() - 1 - tail])
        ++tail;

    QString inserted = edited.mid(head, edited.size() - tail - head);
    for (const TextInputFormatter &formatter : _formatters)
        inserted = formatter.filter(inserted);
    // With maxLength 3 the example allows 3 - (1 + 2) = 0 characters, so "X" is dropped and the
    // result is "abc" again.
    if (_maxLength)
        inserted = leftWhole(inserted, *_maxLength - (head + tail));

    const QString result = edited.left(head) + inserted + edited.right(tail);
    // The edit is rewritten only when filtering changed something, keeping its cursor untouched
    // otherwise; after a rewrite the cursor goes just past the kept insertion.
    if (result != edited) {
        _edit->setText(result);
        _edit->setCursorPosition(int(head + inserted.size()));
    }
    _text = result;
    // If the controller reports this back through textChanged, onControllerChanged finds the edit
    // already holds it and does nothing more.
    if (_controller)
        _controller->setText(result);
}

void InputField::onControllerChanged(const QString &text)
{
    _text = text;
    // Controller text is shown as given, without the formatters or length cap.
    if (_edit->text() != text)
        _edit->setText(text);
}

} // namespace app
