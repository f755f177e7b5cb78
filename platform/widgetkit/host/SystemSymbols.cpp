/*
 * Supplies the fonts that widget views draw with: a text font with a fallback family list, and an
 * icon font in which an icon's name, written as text, draws that icon. The symbol table maps
 * system symbol names to those icon names. The icon family is resolved once, on first use, by
 * registering the font file.
 */
#include "platform/widgetkit/host/SystemSymbols.h"

#include <QFontDatabase>
#include <QHash>
#include <QStringList>

namespace platform::widgetkit {

namespace {

constexpr char iconFontPath[] = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";

const QString &iconFamily()
{
    // A function-local static: the font is registered only once, and every later call reuses the
    // result, even after a failed registration.
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(iconFontPath));
        // addApplicationFont returns -1 on failure; that case and an empty family list both fall
        // back to the name below.
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        // Not at the usual place: the font may still be known to fontconfig.
        return families.isEmpty() ? QStringLiteral("Material Icons") : families.first();
    }();
    return family;
}

} // namespace

QFont systemFont(qreal pixelSize, QFont::Weight weight)
{
    QFont font;
    font.setFamilies({QStringLiteral("Roboto"), QStringLiteral("Noto Sans CJK SC")});
    // The size is rounded and kept at least 1 px: for example, 0.4 rounds to 0 and becomes 1.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setWeight(weight);
    return font;
}

QString symbolGlyph(const QString &systemName)
{
    static const QHash<QString, QString> glyphs = {
        {QStringLiteral("poweron"), QStringLiteral("power_settings_new")},
        {QStringLiteral("poweroff"), QStringLiteral("power_off")},
        {QStringLiteral("arrow.clockwise"), QStringLiteral("refresh")},
        {QStringLiteral("moon"), QStringLiteral("bedtime")},
        {QStringLiteral("lock"), QStringLiteral("lock")},
        {QStringLiteral("checkmark"), QStringLiteral("check")},
        {QStringLiteral("xmark"), QStringLiteral("close")},
    };
    // An unknown name gives an empty string, so the control button shows no symbol.
    return glyphs.value(systemName);
}

QFont symbolFont(qreal pixelSize)
{
    QFont font(iconFamily());
    // Same rounding and 1 px floor as systemFont.
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setStyleStrategy(QFont::NoFontMerging); // a missing icon must not turn into letters
    font.setKerning(false);
    return font;
}

} // namespace platform::widgetkit
