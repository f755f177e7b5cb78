#pragma once

#include "widgets/animated-value.helper.h"

#include <QAbstractButton>
#include <QColor>
#include <QEasingCurve>
#include <QImage>
#include <QList>
#include <QPointF>
#include <QRectF>

#include <chrono>
#include <optional>
#include <vector>

namespace platform::plugins {
class Analytics;
}

namespace app {

class CubitProvider;
struct AppTheme;
struct DeviceCommandsState;

// A soft shadow under the button that grows with its elevation.
struct WakeUpButtonShadow
{
    QColor color;
    qreal offsetPerElevation; // downwards
    qreal blurPerElevation;   // soft band on each side of the outline
};

// Sizes, elevations and motion of the wake button.
struct WakeUpButtonStyle
{
    qreal iconSize;
    qreal padding;          // between the icon and the circle's edge, on every side
    qreal ringWidth;        // drawn inside the circle's edge
    qreal minimumTapTarget; // the platform's smallest tap target
    QColor glyphColor;      // the glyph before the gradient is laid over it

    qreal restElevation;
    qreal hoverElevation; // hovered or focused
    qreal pressedElevation;
    std::chrono::milliseconds elevationDuration;
    QEasingCurve elevationCurve;

    // A new icon turns once as it comes in, the old one turns back as it goes.
    std::chrono::milliseconds iconTurnDuration;
    QEasingCurve iconTurnCurve;

    std::chrono::milliseconds splashFadeInDuration;
    std::chrono::milliseconds splashSpreadDuration;
    std::chrono::milliseconds splashFadeOutDuration;
    QEasingCurve splashSpreadCurve;

    WakeUpButtonShadow keyShadow;
    WakeUpButtonShadow ambientShadow;

    qreal diameter() const { return iconSize + 2 * padding; }
};

namespace styles {
inline const WakeUpButtonStyle wakeUpButton{
    .iconSize = 90,
    .padding = 30,
    .ringWidth = 8,
    .minimumTapTarget = 48,
    .glyphColor = QColor(Qt::white),
    .restElevation = 2,
    .hoverElevation = 4,
    .pressedElevation = 8,
    .elevationDuration = std::chrono::milliseconds(200),
    .elevationCurve = curves::fastOutSlowIn(),
    .iconTurnDuration = std::chrono::milliseconds(200),
    .iconTurnCurve = QEasingCurve(QEasingCurve::Linear),
    .splashFadeInDuration = std::chrono::milliseconds(75),
    .splashSpreadDuration = std::chrono::milliseconds(225),
    .splashFadeOutDuration = std::chrono::milliseconds(375),
    .splashSpreadCurve = QEasingCurve(QEasingCurve::OutQuad),
    .keyShadow = {.color = QColor(0, 0, 0, 0x40), .offsetPerElevation = 0.5, .blurPerElevation = 1.0},
    .ambientShadow = {.color = QColor(0, 0, 0, 0x1A), .offsetPerElevation = 0.0, .blurPerElevation = 1.5},
};
} // namespace styles

// Everything the wake button shows at one moment.
struct WakeUpButtonLook
{
    struct Icon
    {
        char32_t codePoint;
        qreal turns; // 1 once in place; the incoming icon runs 0 -> 1, an outgoing one back to 0
    };
    struct Splash
    {
        QPointF centre; // widget coordinates
        qreal radius;
        qreal opacity;
    };

    QColor fillColor;
    QColor ringColor;
    QColor splashColor;
    qreal elevation = 0;
    std::vector<Splash> splashes;
    std::vector<Icon> icons; // bottom first; the last one is the current icon
    QList<QColor> iconColors;
};

// The last rendering of the icons through their gradient, reused while
// nothing changes (the button at rest).
class WakeUpIconCache
{
public:
    const QImage &image(const std::vector<WakeUpButtonLook::Icon> &icons, const QList<QColor> &colors,
                        const WakeUpButtonStyle &style, qreal ratio);
    int renders() const { return _renders; }

private:
    struct Key
    {
        std::vector<std::pair<char32_t, qreal>> icons;
        QList<QColor> colors;
        qreal iconSize = 0;
        qreal ratio = 0;
        friend bool operator==(const Key &, const Key &) = default;
    };
    std::optional<Key> _key;
    QImage _image;
    int _renders = 0;
};

// Paints the button for `look` around `circle` (the button's outline).
void paintWakeUpButton(QPainter &painter, const QRectF &circle, const WakeUpButtonStyle &style,
                       const WakeUpButtonLook &look, WakeUpIconCache &iconCache);

// The large round power button of the header. A tap wakes the selected device;
// the icon and its gradient show the outcome of the last device command, and a
// new icon turns once as it comes in. Always enabled, also with no device.
class WakeUpButton final : public QAbstractButton
{
    Q_OBJECT

public:
    WakeUpButton(CubitProvider &cubits, platform::plugins::Analytics &analytics, QWidget *parent = nullptr,
                 const WakeUpButtonStyle &style = styles::wakeUpButton);
    ~WakeUpButton() override;

    // The icon and the two gradient colours that show `state`.
    static char32_t _getButtonIcon(const DeviceCommandsState &state);
    static QList<QColor> _getButtonIconColours(const DeviceCommandsState &state);

    // Fill, ring and splash colours; they switch at once.
    void setTheme(const AppTheme &theme);
    // The icon and gradient for `state`. The gradient switches at once; a new
    // icon turns in (Animate) or simply replaces the old one (Jump).
    void setCommandState(const DeviceCommandsState &state, Motion motion);

    WakeUpButtonLook look() const;
    const WakeUpButtonStyle &style() const { return _style; }
    // The button's outline; the space around it is left for the shadow.
    QRectF circleRect() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool hitButton(const QPoint &pos) const override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    struct IconLayer
    {
        char32_t codePoint;
        AnimatedValue *turns;
    };
    struct SplashLayer
    {
        QPointF centre;
        AnimatedValue *spread; // 0 -> 1: from a point to covering the circle
        AnimatedValue *opacity;
        bool released;
    };

    void onTap();
    void followInteraction();
    void startSplash(QPointF centre);
    void releaseSplashes();
    void dropIcon(AnimatedValue *turns);
    void dropSplash(AnimatedValue *opacity);
    AnimatedValue *makeValue(qreal initial);
    qreal targetElevation() const;
    int shadowMargin() const;

    CubitProvider &_cubits;
    platform::plugins::Analytics &_analytics;
    const WakeUpButtonStyle _style;

    QColor _fillColor;
    QColor _ringColor;
    QList<QColor> _iconColors;
    std::vector<IconLayer> _icons;
    std::vector<SplashLayer> _splashes;
    AnimatedValue *_elevation;

    bool _following = false; // past the state shown at construction
    bool _hovered = false;
    bool _wasDown = false;
    std::optional<QPointF> _pressPosition;
    WakeUpIconCache _iconCache;
};

} // namespace app
