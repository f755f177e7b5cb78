#include "widgets/app-fonts.h"

#include <QFontDatabase>
#include <QStringList>

namespace app {

namespace {

constexpr char iconFontPath[] = "/usr/share/fonts/truetype/material-design-icons-iconfont/MaterialIcons-Regular.ttf";
constexpr char iconFontFamily[] = "Material Icons";

const QString &iconFamily()
{
    static const QString family = [] {
        const int id = QFontDatabase::addApplicationFont(QString::fromLatin1(iconFontPath));
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        // Not at the usual place: the font may still be known to fontconfig.
        return families.isEmpty() ? QString::fromLatin1(iconFontFamily) : families.first();
    }();
    return family;
}

} // namespace

QFont iconFont(qreal pixelSize)
{
    QFont font(iconFamily());
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setStyleStrategy(QFont::NoFontMerging); // a missing icon must not turn into letters of another font
    font.setKerning(false);
    return font;
}

QFont textFont(qreal pixelSize, QFont::Weight weight)
{
    QFont font;
    font.setFamilies({QStringLiteral("Roboto"), QStringLiteral("Noto Sans CJK SC")});
    font.setPixelSize(qMax(1, qRound(pixelSize)));
    font.setWeight(weight);
    return font;
}

} // namespace app
