#pragma once

#include <QList>
#include <QLocale>
#include <QSizeF>
#include <QString>

namespace app {

// The locales the application speaks, in the order they are tried.
QList<QLocale> supportedLocales();

// The first supported locale with the system locale's language, else en_US.
// Country and script play no part (French (Canada) gives fr_FR, traditional
// Chinese zh_CN).
QLocale resolveLocale(const QLocale &system);

enum class DeviceOrientation { portraitUp, landscapeLeft, portraitDown, landscapeRight };

// Whether the device model names a tablet ("ipad", in any case). A desktop's never does.
bool isTabletModel(const QString &model);

// The orientations allowed for a window of `logicalSize`: all four on a
// tablet whose shorter side is at least 600, portrait only otherwise.
QList<DeviceOrientation> allowedOrientations(bool isTablet, const QSizeF &logicalSize);

// Where orientation requests go. A desktop window has no orientation, so the
// application's stand-in only keeps what was asked.
class OrientationRequests
{
public:
    virtual ~OrientationRequests() = default;
    virtual void setPreferredOrientations(const QList<DeviceOrientation> &orientations) = 0;
};

class RecordedOrientations final : public OrientationRequests
{
public:
    void setPreferredOrientations(const QList<DeviceOrientation> &orientations) override
    {
        requests.append(orientations);
    }

    QList<QList<DeviceOrientation>> requests;
};

} // namespace app
