#pragma once

#include "validators/validator.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <optional>

namespace app {

// The text of one field, owned by its page or form; the input field shows it and
// writes every edit back.
class TextEditingController final : public QObject
{
    Q_OBJECT

public:
    explicit TextEditingController(QString text = {}, QObject *parent = nullptr);

    const QString &text() const { return _text; }
    // Announces the new text when it differs from the current one.
    void setText(const QString &text);

Q_SIGNALS:
    void textChanged(const QString &text);

private:
    QString _text;
};

// Whether a field has the input focus; the input field that holds the node keeps it current.
class FocusNode final : public QObject
{
    Q_OBJECT

public:
    explicit FocusNode(QObject *parent = nullptr);

    bool hasFocus() const { return _hasFocus; }
    void setHasFocus(bool hasFocus);

Q_SIGNALS:
    void focusChanged(bool hasFocus);

private:
    bool _hasFocus = false;
};

// Finds a field's widget on screen: the widget given the key attaches itself.
class WidgetKey final
{
public:
    // The widget the key is attached to; null before that and after it is gone.
    QObject *currentWidget() const { return _widget.data(); }
    void attach(QObject *widget) { _widget = widget; }

private:
    QPointer<QObject> _widget;
};

// One field of a form: its text, focus, on-screen key and rule. Made once, never replaced.
class FormControl final
{
public:
    explicit FormControl(QString initialText = {}, std::unique_ptr<const Validator> validator = nullptr);
    FormControl(const FormControl &) = delete;
    FormControl &operator=(const FormControl &) = delete;

    // None without a validator, otherwise the validator's verdict on the text as it is (not trimmed).
    std::optional<QString> validate() const;

    WidgetKey key;
    FocusNode focusNode;
    TextEditingController control;
    const std::unique_ptr<const Validator> validator;
};

} // namespace app
