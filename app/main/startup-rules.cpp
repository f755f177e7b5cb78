/*
 * Start-up decisions as plain functions: the locale to use, whether a model is a tablet and which
 * orientations a window may take.
 */
#include "main/startup-rules.h"

#include "platform/brand/Language.h"

#include <algorithm>

namespace app {

namespace {

// Shorter side, in the logical units of the size given.
constexpr double tabletShortestSide = 600;

} // namespace

QList<QLocale> supportedLocales()
{
    return platform::brand::supportedLocales();
}

QLocale resolveLocale(const QLocale &system)
{
    const QList<QLocale> supported = supportedLocales();
    // The supported order decides, and only the language is compared: a system fr_CA takes the
    // first supported French locale.
    for (const QLocale &locale : supported) {
        if (locale.language() == system.language())
            return locale;
    }
    return supported.first();
}

bool isTabletModel(const QString &model)
{
    return model.toLower().contains(QStringLiteral("ipad"));
}

QList<DeviceOrientation> allowedOrientations(bool isTablet, const QSizeF &logicalSize)
{
    // A 768×1024 tablet has a shorter side of 768 ≥ 600 and gets all four orientations. A 500×900
    // tablet, or any non-tablet, gets portrait only.
    if (isTablet && std::min(logicalSize.width(), logicalSize.height()) >= tabletShortestSide)
        return {DeviceOrientation::portraitUp, DeviceOrientation::landscapeLeft, DeviceOrientation::portraitDown,
                DeviceOrientation::landscapeRight};
    return {DeviceOrientation::portraitUp, DeviceOrientation::portraitDown};
}

} // namespace app
