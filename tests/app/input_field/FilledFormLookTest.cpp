#include "constants/app-theme.h"
#include "lang/app-localizations.h"
#include "support/LookTest.h"
#include "support/TestCubits.h"
#include "types/device.h"
#include "validators/device-form.h"
#include "widgets/input-field.widget.h"

#include <QHostAddress>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using namespace app;
using platform::plugins::Brightness;

// The five device fields as the add-device page lines them up, filled from a device.
class FilledForm
{
public:
    explicit FilledForm(testsupport::TestCubits &cubits)
        : _device(QStringLiteral("Office PC"), QStringLiteral("192.168.0.255"),
                  MacAddress(QStringLiteral("AA:BB:CC:DD:EE:FF")), 9, QHostAddress(QStringLiteral("192.168.0.15")))
        , _form(&_device, lookupAppLocalizations(QLocale(QLocale::English)))
    {
        const AppLocalizations &l = lookupAppLocalizations(QLocale(QLocale::English));
        auto *column = new QVBoxLayout(&page);
        column->setContentsMargins(25, 20, 25, 0);
        column->setSpacing(0);
        const auto add = [&](FormControl &control, const QString &label, const QString &hint) {
            auto *field = new InputField(cubits.provider, label, hint, control.control, KeyboardType::Text,
                                         {.focusNode = &control.focusNode, .key = &control.key}, &page);
            column->addWidget(field);
            fields.append(field);
        };
        add(_form.name, l.nameLabel(), l.nameHint());
        add(_form.macAddress, l.macAddressLabel(), l.macAddressHint());
        add(_form.ipAddress, l.ipAddressLabel(), l.ipAddressHint());
        add(_form.pingAddress, l.pingAddressLabel(), l.pingAddressHint());
        add(_form.port, l.portLabel(), l.portHint());
        column->addStretch();
        page.setAutoFillBackground(true);
        page.resize(390, 640);
        page.show();
    }

    // The page on the theme's card colour, as the panel shows it.
    QImage grab(const AppTheme &theme)
    {
        QPalette palette = page.palette();
        palette.setColor(QPalette::Window, theme.cardColor);
        page.setPalette(palette);
        return page.grab().toImage();
    }

    QWidget page;
    QList<InputField *> fields;

private:
    Device _device;
    AddDeviceForm _form;
};

bool near(const QColor &a, const QColor &b)
{
    return qAbs(a.red() - b.red()) < 24 && qAbs(a.green() - b.green()) < 24 && qAbs(a.blue() - b.blue()) < 24;
}

bool shows(const QImage &image, const QRect &area, const QColor &color)
{
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (near(image.pixelColor(x, y), color))
                return true;
    return false;
}

// The look the forms rely on, checked on the shown pixels of one theme and
// compared with its reference image.
void expectLook(FilledForm &form, const AppTheme &theme, const QString &name)
{
    const QImage image = form.grab(theme);
    EXPECT_TRUE(testsupport::matchesReference(image, QStringLiteral("app/input_field"), name));
    for (InputField *field : form.fields) {
        const QRect box = field->box()->geometry().translated(field->pos());
        const QRect text = field->lineEdit()->geometry().translated(box.topLeft());
        const QRect hint = field->hintLabel()->geometry().translated(field->pos());

        // A plain filled rectangle, edge to edge, without a border line.
        for (const QPoint corner : {box.topLeft(), box.topRight(), box.bottomLeft(), box.bottomRight()})
            EXPECT_EQ(image.pixelColor(corner), theme.inputFillColor) << name.toStdString();
        EXPECT_EQ(image.pixelColor(box.left() + 7, box.center().y()), theme.inputFillColor);
        EXPECT_EQ(image.pixelColor(box.right() - 7, box.center().y()), theme.inputFillColor);
        // 15 of fill around the text.
        EXPECT_EQ(text.left() - box.left(), 15);
        EXPECT_EQ(text.top() - box.top(), 15);
        EXPECT_EQ(box.bottom() - text.bottom(), 15);
        EXPECT_EQ(box.right() - text.right(), 15);
        // The entered text in its colour, the help line in the text colour on the card.
        EXPECT_TRUE(shows(image, text, theme.inputTextColor)) << field->lineEdit()->text().toStdString();
        EXPECT_EQ(hint.top(), box.bottom() + 1);
        EXPECT_TRUE(shows(image, hint.adjusted(0, 7, 0, -15), theme.textColor));
        EXPECT_EQ(image.pixelColor(hint.left() + 1, hint.top() + 3), theme.cardColor); // 7 of card above the help
    }
    EXPECT_EQ(form.fields[1]->lineEdit()->text(), "AA:BB:CC:DD:EE:FF");
}

// Started light, then switched to dark: the fields follow the theme.
TEST(FilledFormLook, LightAndDarkThemes)
{
    const struct
    {
        const char *name;
        Brightness brightness;
        const AppTheme &theme;
    } cases[] = {{"filled-form-light", Brightness::Light, lightTheme()},
                 {"filled-form-dark", Brightness::Dark, darkTheme()}};
    testsupport::TestCubits cubits(Brightness::Light);
    FilledForm form(cubits);
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        cubits.appearance->setBrightness(c.brightness);
        expectLook(form, c.theme, QString::fromLatin1(c.name));
    }
}

} // namespace
