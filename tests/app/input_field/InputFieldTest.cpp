/*
 * Checks InputField against its TextEditingController in a shown, active window: input formatters
 * filter typed and pasted characters but not text the field is given, a length limit applies after
 * the filter, text flows both ways between field and controller, the focus node and key follow the
 * field, the label shows only while empty, a theme change recolours without losing text or cursor,
 * and a long help line wraps. The Fixture builds one field, shows and activates its window and
 * puts the focus in the line edit; paste goes through the system clipboard.
 */
#include "constants/app-theme.h"
#include "support/TestCubits.h"
#include "validators/form-control.h"
#include "widgets/input-field.widget.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace app;
using platform::plugins::Brightness;

// Hex digits, dash and colon; a typed 'g' or space is dropped.
const TextInputFormatter macCharacters = TextInputFormatter::allow(QStringLiteral("[0-9a-fA-F-:]"));
// Letters, digits, dash and dot but no colon, so a typed ':' is dropped while a stored IPv6 text
// keeps its colons.
const TextInputFormatter ipCharacters = TextInputFormatter::allow(QStringLiteral("[0-9a-zA-Z-.]"));

// One field in a shown window, with the focus in its box.
struct Fixture
{
    // The field is made before its window has a layout and then added to it; whether the window
    // became active is only recorded, and the focus test checks it before relying on focus.
    Fixture(const QString &text, InputFieldOptions options)
        : controller(text)
    {
        field = new InputField(cubits.provider, QStringLiteral("Mac Address"), QStringLiteral("The help line."),
                               controller, KeyboardType::Text, std::move(options), &window);
        new QVBoxLayout(&window);
        window.layout()->addWidget(field);
        window.resize(320, 120);
        window.show();
        window.activateWindow();
        // qWaitForWindowActive returns false if the window does not become active in time; focus
        // checks are only meaningful when it is true.
        activated = QTest::qWaitForWindowActive(&window);
        edit()->setFocus();
    }

    QLineEdit *edit() const { return field->lineEdit(); }

    // Replaces the system clipboard's text, then sends the paste shortcut to the line edit so the
    // field's own paste handling runs.
    void paste(const QString &text)
    {
        QGuiApplication::clipboard()->setText(text);
        QTest::keySequence(edit(), QKeySequence::Paste);
    }

    // Members are destroyed in reverse order, so the window and the field it owns go before the
    // controller and the cubits the field was built with.
    testsupport::TestCubits cubits;
    TextEditingController controller;
    QWidget window;
    InputField *field = nullptr;
    bool activated = false;
};

// "g " is refused whole with the cursor left at 3; then 'c' goes in at 3, giving "AA:cBB" with the
// cursor at 4.
TEST(InputField, DropsARefusedCharacterAndKeepsTheCursor)
{
    Fixture f(QStringLiteral("AA:BB"), {.inputFormatters = {macCharacters}});
    f.edit()->setCursorPosition(3);
    QTest::keyClicks(f.edit(), QStringLiteral("g "));
    EXPECT_EQ(f.edit()->text(), "AA:BB");
    EXPECT_EQ(f.edit()->cursorPosition(), 3);
    EXPECT_EQ(f.controller.text(), "AA:BB");

    QTest::keyClicks(f.edit(), QStringLiteral("c"));
    EXPECT_EQ(f.edit()->text(), "AA:cBB");
    EXPECT_EQ(f.edit()->cursorPosition(), 4);
    EXPECT_EQ(f.controller.text(), "AA:cBB");
}

TEST(InputField, APasteKeepsTheAllowedCharacters)
{
    Fixture f(QString(), {.inputFormatters = {macCharacters}});
    // The space is dropped: "AABB", cursor after the four characters.
    f.paste(QStringLiteral("AA BB"));
    EXPECT_EQ(f.edit()->text(), "AABB");
    EXPECT_EQ(f.edit()->cursorPosition(), 4);

    // Into the middle, over a selection.
    f.edit()->setSelection(1, 2); // "AB"
    // " x:9 " filters down to ":9", which replaces the selected "AB": "A" + ":9" + "B", cursor at
    // 1 + 2 = 3.
    f.paste(QStringLiteral(" x:9 "));
    EXPECT_EQ(f.edit()->text(), "A:9B");
    EXPECT_EQ(f.edit()->cursorPosition(), 3);
    EXPECT_EQ(f.controller.text(), "A:9B");
}

TEST(InputField, FiltersOnlyWhatIsEnteredNotTheTextItWasGiven)
{
    // A stored IPv6 wake address keeps its colons, though none can be typed.
    Fixture f(QStringLiteral("fe80::1"), {.inputFormatters = {ipCharacters}});
    // The initial text is shown as given, colons and all.
    EXPECT_EQ(f.edit()->text(), "fe80::1");
    f.edit()->end(false);
    // Of ":2" only the '2' is allowed, so it is appended after "fe80::1".
    QTest::keyClicks(f.edit(), QStringLiteral(":2"));
    EXPECT_EQ(f.edit()->text(), "fe80::12");
    EXPECT_EQ(f.controller.text(), "fe80::12");
}

TEST(InputField, RefusesCharactersBeyondTheLimitWithoutACounter)
{
    Fixture f(QString(), {.inputFormatters = {TextInputFormatter::digitsOnly()}, .maxLength = 5});
    // The sixth digit is refused, leaving five.
    QTest::keyClicks(f.edit(), QStringLiteral("123456"));
    EXPECT_EQ(f.edit()->text(), "12345");
    EXPECT_EQ(f.edit()->cursorPosition(), 5);

    f.edit()->clear();
    f.controller.setText(QString());
    // The letters go first, leaving six digits "987654", and the limit of five then keeps "98765".
    f.paste(QStringLiteral("9a8b7c6d5e4")); // the filter runs first, then the limit
    EXPECT_EQ(f.edit()->text(), "98765");

    f.edit()->setCursorPosition(2);
    // Backspace at position 2 removes the '8': "9765", cursor at 1, one place free.
    QTest::keyClick(f.edit(), Qt::Key_Backspace);
    // Only the first pasted digit fits: "9" + "1" + "765", cursor at 2.
    f.paste(QStringLiteral("123"));
    EXPECT_EQ(f.edit()->text(), "91765"); // one place free, one digit taken
    EXPECT_EQ(f.edit()->cursorPosition(), 2);

    EXPECT_EQ(f.field->hintLabel()->text(), "The help line."); // no counter
}

TEST(InputField, FollowsItsControllerBothWays)
{
    Fixture f(QStringLiteral("first"), {});
    QSignalSpy changes(&f.controller, &TextEditingController::textChanged);
    f.controller.setText(QStringLiteral("second"));
    EXPECT_EQ(f.edit()->text(), "second");

    f.edit()->end(false);
    QTest::keyClicks(f.edit(), QStringLiteral("!"));
    EXPECT_EQ(f.controller.text(), "second!");
    // Two signals: one for setText and one for the typed '!'.
    EXPECT_EQ(changes.count(), 2);
}

TEST(InputField, KeepsItsFocusNodeAndKeyCurrent)
{
    FocusNode focus;
    WidgetKey key;
    Fixture f(QString(), {.focusNode = &focus, .key = &key});
    // The key points at the field as soon as it is built.
    EXPECT_EQ(key.currentWidget(), f.field);
    auto *other = new QLineEdit(&f.window);
    f.window.layout()->addWidget(other);
    other->show();

    // Focus checks need an active window; without it hasFocus would say nothing about the field.
    ASSERT_TRUE(f.activated);
    EXPECT_TRUE(focus.hasFocus());
    other->setFocus();
    EXPECT_FALSE(focus.hasFocus());
}

TEST(InputField, ShowsTheLabelOnlyWhileEmpty)
{
    Fixture f(QString(), {});
    f.window.setFocus(); // the placeholder shows whatever the focus
    EXPECT_EQ(f.edit()->placeholderText(), "Mac Address");
    const QRect box = f.field->box()->geometry().translated(f.field->pos());
    const QColor fill = lightTheme().inputFillColor;

    // Where the label's later letters stand, the box is plain fill once one narrow character is typed.
    const QRect labelTail(box.left() + 40, box.top() + 15, 40, box.height() - 30);
    // Exact colour match: any antialiased letter pixel makes it false.
    const auto plainFill = [&] {
        const QImage image = f.window.grab().toImage();
        for (int y = labelTail.top(); y <= labelTail.bottom(); ++y)
            for (int x = labelTail.left(); x <= labelTail.right(); ++x)
                if (image.pixelColor(x, y) != fill)
                    return false;
        return true;
    };
    EXPECT_FALSE(plainFill());
    f.controller.setText(QStringLiteral("1"));
    // One narrow '1' covers none of the strip, so the placeholder must have gone for it to be
    // plain fill.
    EXPECT_TRUE(plainFill());
}

TEST(InputField, RecolorsOnAThemeChangeKeepingTextAndCursor)
{
    Fixture f(QStringLiteral("AA:BB"), {});
    f.edit()->setCursorPosition(2);
    EXPECT_EQ(f.field->box()->palette().color(QPalette::Window), lightTheme().inputFillColor);

    // The new colours are checked straight after, so the recolour is expected without a turn of
    // the event loop.
    f.cubits.appearance->setBrightness(Brightness::Dark);
    EXPECT_EQ(f.field->box()->palette().color(QPalette::Window), darkTheme().inputFillColor);
    EXPECT_EQ(f.edit()->palette().color(QPalette::Text), darkTheme().inputTextColor);
    EXPECT_EQ(f.edit()->palette().color(QPalette::PlaceholderText), darkTheme().inputHintColor);
    EXPECT_EQ(f.field->hintLabel()->palette().color(QPalette::WindowText), darkTheme().textColor);
    EXPECT_EQ(f.edit()->text(), "AA:BB");
    EXPECT_EQ(f.edit()->cursorPosition(), 2);
    EXPECT_TRUE(f.edit()->hasFocus());
}

TEST(InputField, ALongHelpLineWrapsAndPushesTheNextFieldDown)
{
    testsupport::TestCubits cubits;
    TextEditingController first, second;
    QWidget window;
    auto *column = new QVBoxLayout(&window);
    column->setSpacing(0);
    column->setContentsMargins(0, 0, 0, 0);
    const QString longHelp = QStringLiteral(
        "Enter the IP address of the target computer or use the broadcast address of the sub-network, for "
        "example 192.168.0.255, 192.168.1.255, 10.0.0.255.");
    auto *wrapped = new InputField(cubits.provider, QStringLiteral("IP Address"), longHelp, first,
                                   KeyboardType::NumberWithSign, {}, &window);
    auto *next = new InputField(cubits.provider, QStringLiteral("Port"), QStringLiteral("Port."), second,
                                KeyboardType::NumberWithSign, {}, &window);
    column->addWidget(wrapped);
    column->addWidget(next);
    column->addStretch();
    window.resize(300, 600);
    window.show();

    // The second field's help is one line, giving the single-line height to compare with.
    const int oneLine = next->hintLabel()->height();
    // More than half a line taller: the long help wrapped to at least a second line.
    EXPECT_GT(wrapped->hintLabel()->height(), oneLine + wrapped->hintLabel()->fontMetrics().height() / 2);
    // Spacing is 0, so the next field starts on the pixel below the wrapped field's bottom.
    EXPECT_EQ(next->y(), wrapped->geometry().bottom() + 1);
    // NumberWithSign is expected to ask the input method to prefer numbers.
    EXPECT_EQ(wrapped->lineEdit()->inputMethodHints(), Qt::ImhPreferNumbers);
}

} // namespace
