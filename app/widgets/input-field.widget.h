#pragma once

#include "widgets/text-input-formatter.h"

#include <QList>
#include <QMargins>
#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

class QLabel;
class QLineEdit;

namespace app {

class CubitProvider;
class FocusNode;
class TextEditingController;
class WidgetKey;
struct AppTheme;

// The on-screen keyboard a field asks for; the desktop passes it on as an input-method hint.
enum class KeyboardType {
    Text,           // the default keyboard
    NumberWithSign, // numbers and punctuation, letters still reachable
};

// Sizes of an input field.
struct InputFieldStyle
{
    qreal fontSize;       // entered text and placeholder, logical pixels
    QMargins padding;     // between the box's edge and its text
    qreal hintFontSize;   // the help line
    int hintSpacingAbove; // between the box and the help line
    int hintSpacingBelow; // under the help line
};

namespace styles {
inline constexpr InputFieldStyle inputField{.fontSize = 12,
                                            .padding = QMargins(15, 15, 15, 15),
                                            .hintFontSize = 10,
                                            .hintSpacingAbove = 7,
                                            .hintSpacingBelow = 15};
}

// What an input field may be given besides its label, help line, text and keyboard.
struct InputFieldOptions
{
    FocusNode *focusNode = nullptr; // kept current with the box's focus
    WidgetKey *key = nullptr;       // attached to the field, so a page can find it on screen
    QList<TextInputFormatter> inputFormatters = {};
    std::optional<int> maxLength = std::nullopt; // characters; further ones are refused, no counter is shown
};

// The one text entry of the forms: a borderless box filled with the theme's input
// colour, the label as placeholder while it is empty, and a help line under it.
// The text lives in `controller`: every edit goes there, and a new text there
// shows here. Typed or pasted characters that a formatter refuses are dropped
// one by one and the rest kept, with the cursor after what was kept; text set
// through the controller is shown as it is. The field validates nothing.
class InputField final : public QWidget
{
    Q_OBJECT

public:
    InputField(CubitProvider &cubits, const QString &label, const QString &hint, TextEditingController &controller,
               KeyboardType keyboardType, InputFieldOptions options = {}, QWidget *parent = nullptr,
               const InputFieldStyle &style = styles::inputField);

    // The filled box, the text entry inside it and the help line.
    QWidget *box() const { return _box; }
    QLineEdit *lineEdit() const { return _edit; }
    QLabel *hintLabel() const { return _hint; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyTheme(const AppTheme &theme);
    void onEdited(const QString &edited);
    void onControllerChanged(const QString &text);

    QPointer<TextEditingController> _controller;
    QPointer<FocusNode> _focusNode;
    QList<TextInputFormatter> _formatters;
    std::optional<int> _maxLength;
    QString _text; // the text last accepted, to tell what an edit inserted

    QWidget *_box = nullptr;
    QLineEdit *_edit = nullptr;
    QLabel *_hint = nullptr;
};

} // namespace app
