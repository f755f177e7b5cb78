/*
 * Paints and drives the round wake button. paintWakeUpButton draws one WakeUpButtonLook snapshot,
 * and WakeUpButton builds that snapshot from its animated values on every paint. Mouse, key, focus
 * and hover events all end in followInteraction, which starts or releases splashes when the
 * pressed state changes and retargets the elevation. The command cubit's state reaches
 * setCommandState, which stacks icon layers that turn in and turn back out. Every AnimatedValue
 * comes from makeValue, so any change repaints, and a layer is removed only once its value settles
 * at 0.
 */
#include "widgets/wake-up-button.widget.h"

#include "constants/app-colors.h"
#include "constants/app-theme.h"
#include "cubit/device_commands_cubit/device_commands_cubit.h"
#include "cubit/device_cubit/device_cubit.h"
#include "cubit/theme_cubit/theme_cubit.h"
#include "main/cubit-provider.h"
#include "platform/bloc/Bloc.h"
#include "platform/coro/StartDetached.h"
#include "platform/plugins/analytics/Analytics.h"
#include "platform/plugins/haptics/Haptics.h"
#include "widgets/linear-gradient-mask.widget.h"
#include "widgets/material-icons.h"

#include <QEnterEvent>
#include <QKeyEvent>
#include <QLineF>
#include <QLoggingCategory>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>
#include <QtMath>

#include <algorithm>
#include <cmath>

Q_LOGGING_CATEGORY(lcWakeUpButton, "pelzu.widgets.wake-up-button")

namespace app {

namespace {

const QString wakeUpEvent = QStringLiteral("wake_up_device");

// Draws nothing when the elevation gives no blur or the colour is transparent. With the default
// key shadow at rest elevation 2 on a 150 px circle, the blur is 2, the centre moves 1 px down,
// radius is 75 and outer is 77. The stops are solid to 73/77, half strength at 75/77, and clear at
// 1.
void paintShadow(QPainter &painter, const QRectF &circle, const WakeUpButtonShadow &shadow, qreal elevation)
{
    const qreal blur = elevation * shadow.blurPerElevation;
    if (blur <= 0 || shadow.color.alpha() == 0)
        return;
    const QPointF centre = circle.center() + QPointF(0, elevation * shadow.offsetPerElevation);
    const qreal radius = circle.width() / 2;
    const qreal outer = radius + blur;
    // A blurred disc: solid well inside the outline, half strength on it, gone a blur further out.
    QColor half = shadow.color;
    half.setAlphaF(shadow.color.alphaF() / 2);
    QColor clear = shadow.color;
    clear.setAlpha(0);
    QRadialGradient gradient(centre, outer);
    gradient.setColorAt(0, shadow.color);
    // Clamped at 0 so the solid stop stays a valid gradient position when the blur is larger than
    // the radius.
    gradient.setColorAt(std::max<qreal>(0, radius - blur) / outer, shadow.color);
    gradient.setColorAt(radius / outer, half);
    gradient.setColorAt(1, clear);
    painter.setPen(Qt::NoPen);
    painter.setBrush(gradient);
    painter.drawEllipse(centre, outer, outer);
}

// Renders every layer into one square image sized in device pixels, for example 90 × 2 = 180 px at
// ratio 2. Each glyph is rotated about the box centre, and the finished stack is then masked with
// the colour gradient.
QImage renderIcons(const std::vector<WakeUpButtonLook::Icon> &icons, const QList<QColor> &colors,
                   const WakeUpButtonStyle &style, qreal ratio)
{
    const int side = qCeil(style.iconSize * ratio);
    QImage glyphs(side, side, QImage::Format_ARGB32_Premultiplied);
    glyphs.setDevicePixelRatio(ratio);
    glyphs.fill(Qt::transparent);
    {
        // The inner scope ends this painter before the image is handed to the mask.
        QPainter painter(&glyphs);
        painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
        const QRectF box(0, 0, style.iconSize, style.iconSize);
        for (const auto &icon : icons) {
            painter.save();
            // Only the fraction of a turn matters. Turns of 0 and 1 draw upright with no
            // transform, and 0.25 gives 90°.
            const qreal degrees = std::fmod(icon.turns, 1.0) * 360;
            if (degrees != 0) {
                painter.translate(box.center());
                painter.rotate(degrees);
                painter.translate(-box.center());
            }
            paintMaterialIcon(painter, box, icon.codePoint, style.glyphColor);
            painter.restore();
        }
    }
    // The gradient stays put while the glyphs turn beneath it.
    return LinearGradientMask::masked(glyphs, colors);
}

} // namespace

// The key holds the code points, turns, colours, icon size and pixel ratio. Any difference
// re-renders and counts in _renders, so a turning icon renders every frame while a resting one
// reuses the last image. The first call has no key and always renders.
const QImage &WakeUpIconCache::image(const std::vector<WakeUpButtonLook::Icon> &icons, const QList<QColor> &colors,
                                     const WakeUpButtonStyle &style, qreal ratio)
{
    Key key{{}, colors, style.iconSize, ratio};
    for (const auto &icon : icons)
        key.icons.emplace_back(icon.codePoint, icon.turns);
    if (!_key || *_key != key) {
        _image = renderIcons(icons, colors, style, ratio);
        _key = std::move(key);
        ++_renders;
    }
    return _image;
}

// Layers are drawn from the bottom up: both shadows, the fill, the splashes, the icons, and the
// ring last so it sits over everything.
void paintWakeUpButton(QPainter &painter, const QRectF &circle, const WakeUpButtonStyle &style,
                       const WakeUpButtonLook &look, WakeUpIconCache &iconCache)
{
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

    // The ambient shadow goes down first and the key shadow is laid over it.
    paintShadow(painter, circle, style.ambientShadow, look.elevation);
    paintShadow(painter, circle, style.keyShadow, look.elevation);

    painter.setPen(Qt::NoPen);
    painter.setBrush(look.fillColor);
    painter.drawEllipse(circle);

    if (!look.splashes.empty()) {
        painter.save();
        QPainterPath outline;
        outline.addEllipse(circle);
        // The clip keeps splashes inside the circle while their radius grows past it.
        painter.setClipPath(outline);
        for (const auto &splash : look.splashes) {
            QColor color = look.splashColor;
            // Splash opacity is clamped to 0..1 and scales the splash colour's own alpha.
            color.setAlphaF(color.alphaF() * std::clamp<qreal>(splash.opacity, 0, 1));
            painter.setBrush(color);
            painter.drawEllipse(splash.centre, splash.radius, splash.radius);
        }
        painter.restore();
    }

    if (!look.icons.empty()) {
        // Icons render at the target's pixel density, or at 1 when the painter has no device.
        const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
        // The icon box is centred on the circle. A circle centred at (100, 100) with iconSize 90
        // gives the box (55, 55, 90 × 90).
        const QRectF iconBox(circle.center() - QPointF(style.iconSize, style.iconSize) / 2,
                             QSizeF(style.iconSize, style.iconSize));
        painter.drawImage(iconBox, iconCache.image(look.icons, look.iconColors, style, ratio));
    }

    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(look.ringColor, style.ringWidth));
    // The pen straddles the outline it strokes, so insetting by half the width keeps the ring
    // inside the circle. An 8 px ring is inset by 4.
    const qreal inset = style.ringWidth / 2;
    painter.drawEllipse(circle.adjusted(inset, inset, -inset, -inset));

    painter.restore();
}

WakeUpButton::WakeUpButton(CubitProvider &cubits, platform::plugins::Analytics &analytics, QWidget *parent,
                           const WakeUpButtonStyle &style)
    : QAbstractButton(parent)
    , _cubits(cubits)
    , _analytics(analytics)
    , _style(style)
    , _elevation(makeValue(style.restElevation))
{
    // Keyboard focus only: a tap must not leave the button raised as focused.
    setFocusPolicy(Qt::TabFocus);
    // Tracking and hover deliver moves without a press, which keeps _hovered current.
    setMouseTracking(true);
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(this, &QAbstractButton::clicked, this, &WakeUpButton::onTap);

    namespace bloc = platform::bloc;
    // Theme changes only recolour the button and trigger a repaint.
    bloc::builder(_cubits.get<ThemeCubit>(), this, [this](const ThemeState &state) { setTheme(state.theme); });
    // What the cubit holds at start-up is shown as it is; later outcomes turn in.
    bloc::builder(_cubits.get<DeviceCommandsCubit>(), this, [this](const bloc::StatePtr<DeviceCommandsState> &state) {
        setCommandState(*state, _following ? Motion::Animate : Motion::Jump);
    });
    // Set only after both builders are registered. A state delivered during registration therefore
    // jumps, and every later one animates.
    _following = true;
}

WakeUpButton::~WakeUpButton() = default;

// Success shows done, both wake errors show clear, and every other kind shows power.
char32_t WakeUpButton::_getButtonIcon(const DeviceCommandsState &state)
{
    using Kind = DeviceCommandsState::Kind;
    switch (state.kind()) {
    case Kind::WakeUpSuccess:
        return icons::done;
    case Kind::WakeUpError:
    case Kind::WakeUpErrorNoDeviceSelected:
        return icons::clear;
    case Kind::Idle:
    case Kind::ShutdownSuccess:
    case Kind::ShutdownError:
        return icons::power;
    }
    Q_UNREACHABLE();
    return icons::power;
}

// Returns the gradient's two colours, grouped by kind the same way as the icon.
QList<QColor> WakeUpButton::_getButtonIconColours(const DeviceCommandsState &state)
{
    using Kind = DeviceCommandsState::Kind;
    switch (state.kind()) {
    case Kind::WakeUpSuccess:
        return {QColor::fromRgba(colors::successGreen), QColor::fromRgba(colors::brandBlue)};
    case Kind::WakeUpError:
    case Kind::WakeUpErrorNoDeviceSelected:
        return {QColor::fromRgba(colors::errorRed), QColor::fromRgba(colors::warningYellow)};
    case Kind::Idle:
    case Kind::ShutdownSuccess:
    case Kind::ShutdownError:
        return {QColor::fromRgba(colors::brandBlue), QColor::fromRgba(colors::brandPurple)};
    }
    Q_UNREACHABLE();
    return {};
}

// The splash colour follows the ring colour through look().
void WakeUpButton::setTheme(const AppTheme &theme)
{
    _fillColor = theme.buttonColor;
    _ringColor = theme.buttonBorderColor;
    update();
}

// The colours change and a repaint is requested even when the icon stays the same.
void WakeUpButton::setCommandState(const DeviceCommandsState &state, Motion motion)
{
    _iconColors = _getButtonIconColours(state);
    const char32_t icon = _getButtonIcon(state);
    update();
    // A repeated icon returns here, so a second identical outcome does not restart the turn.
    if (!_icons.empty() && _icons.back().codePoint == icon)
        return;

    // Every icon on screen turns back out, each from where it is now; a layer
    // leaves once it is back at 0 (at once when jumping).
    std::vector<AnimatedValue *> leaving;
    // The pointers are copied first, because a jump can settle a layer at once and dropIcon would
    // then erase from _icons inside this loop.
    for (const auto &layer : _icons)
        leaving.push_back(layer.turns);
    // When there are no layers there is nothing to turn out.
    const auto outgoing = motion == Motion::Jump || _icons.empty() ? Motion::Jump : Motion::Animate;
    for (AnimatedValue *turns : leaving) {
        // Time back is proportional to how far the layer has turned. With 200 ms per turn, a layer
        // at 0.6 gets 120 ms to reach 0.
        const auto remaining = std::chrono::milliseconds(qRound(_style.iconTurnDuration.count() * turns->value()));
        turns->moveTo(0, outgoing, remaining, _style.iconTurnCurve);
    }

    AnimatedValue *turns = makeValue(0);
    _icons.push_back({icon, turns});
    // The new layer is connected only after the old ones have been sent back, and it is dropped in
    // turn when a later icon sends it back to 0.
    connect(turns, &AnimatedValue::settled, this, [this, turns](qreal value) {
        if (value == 0)
            dropIcon(turns);
    });
    turns->moveTo(1, motion, _style.iconTurnDuration, _style.iconTurnCurve);
}

// An unknown pointer is ignored, so a second settle at 0 cannot erase another layer.
void WakeUpButton::dropIcon(AnimatedValue *turns)
{
    const auto it = std::find_if(_icons.begin(), _icons.end(), [turns](const auto &l) { return l.turns == turns; });
    if (it == _icons.end())
        return;
    _icons.erase(it);
    // Disconnecting stops the value from signalling the button before its deferred deletion.
    turns->disconnect(this);
    turns->deleteLater(); // may be inside its own signal
    update();
}

WakeUpButtonLook WakeUpButton::look() const
{
    WakeUpButtonLook look;
    look.fillColor = _fillColor;
    look.ringColor = _ringColor;
    look.splashColor = _ringColor;
    look.elevation = _elevation->value();
    const QRectF circle = circleRect();
    for (const auto &splash : _splashes) {
        // The reach is the radius at which a splash from this point covers the whole circle. A
        // press at the centre gives 75, and a press 30 px off centre gives 105, so a spread of 0.5
        // there draws a radius of 52.5.
        const qreal reach = QLineF(splash.centre, circle.center()).length() + circle.width() / 2;
        look.splashes.push_back({splash.centre, splash.spread->value() * reach, splash.opacity->value()});
    }
    for (const auto &icon : _icons)
        look.icons.push_back({icon.codePoint, icon.turns->value()});
    look.iconColors = _iconColors;
    return look;
}

QRectF WakeUpButton::circleRect() const
{
    // The circle sits at the centre of the widget whatever its size, and the margins around it
    // hold the shadow.
    const qreal diameter = _style.diameter();
    return QRectF(QRectF(rect()).center() - QPointF(diameter, diameter) / 2, QSizeF(diameter, diameter));
}

// This is the widest shadow at pressed elevation 8. Key gives 8 × (0.5 + 1.0) = 12 and ambient
// gives 8 × 1.5 = 12, so the margin is 12.
int WakeUpButton::shadowMargin() const
{
    const auto reach = [this](const WakeUpButtonShadow &shadow) {
        return _style.pressedElevation * (shadow.offsetPerElevation + shadow.blurPerElevation);
    };
    return qCeil(std::max(reach(_style.keyShadow), reach(_style.ambientShadow)));
}

QSize WakeUpButton::sizeHint() const
{
    // With the default style, ceil(max(150, 48)) + 2 × 12 = 174 px on each side.
    const int side = qCeil(std::max(_style.diameter(), _style.minimumTapTarget)) + 2 * shadowMargin();
    return QSize(side, side);
}

QSize WakeUpButton::minimumSizeHint() const
{
    // The minimum equals the hint, matching the fixed size policy.
    return sizeHint();
}

void WakeUpButton::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    paintWakeUpButton(painter, circleRect(), _style, look(), _iconCache);
}

// Only points within the circle, widened to the minimum tap target, count. Presses in the widget's
// corners do nothing.
bool WakeUpButton::hitButton(const QPoint &pos) const
{
    const qreal radius = std::max(_style.diameter(), _style.minimumTapTarget) / 2;
    return QLineF(QPointF(pos), circleRect().center()).length() <= radius;
}

void WakeUpButton::onTap()
{
    // The device is whatever DeviceCubit has selected when the tap happens.
    auto &commands = _cubits.get<DeviceCommandsCubit>();
    auto &devices = _cubits.get<DeviceCubit>();
    _analytics.logEvent(wakeUpEvent);
    _cubits.haptics().heavyImpact();
    // Reports its outcome through the cubit's state, which this button follows.
    platform::coro::startDetached(commands.wakeUpDevice(devices.state().selectedDevice), this, lcWakeUpButton);
}

// Elevation and splash follow whether the button is pressed, hovered or focused.
void WakeUpButton::followInteraction()
{
    // This is called from many events, so splashes react only to changes of isDown, tracked in
    // _wasDown.
    const bool down = isDown();
    if (down != _wasDown) {
        _wasDown = down;
        if (down)
            startSplash(_pressPosition.value_or(circleRect().center()));
        else
            releaseSplashes();
    }
    const qreal target = targetElevation();
    // The value is retargeted only on a change, so repeated events do not restart a running
    // elevation.
    if (_elevation->target() != target)
        _elevation->moveTo(target, Motion::Animate, _style.elevationDuration, _style.elevationCurve);
}

// Pressed beats hovered or focused, which beats rest: 8, 4 and 2 with the default style.
qreal WakeUpButton::targetElevation() const
{
    if (isDown())
        return _style.pressedElevation;
    if (_hovered || hasFocus())
        return _style.hoverElevation;
    return _style.restElevation;
}

void WakeUpButton::startSplash(QPointF centre)
{
    // A splash stays unreleased until the press ends, and spread and opacity both start at 0.
    SplashLayer splash{centre, makeValue(0), makeValue(0), false};
    _splashes.push_back(splash);
    AnimatedValue *opacity = splash.opacity;
    connect(opacity, &AnimatedValue::settled, this, [this, opacity](qreal value) {
        if (value == 0)
            dropSplash(opacity);
    });
    // The splash spreads over 225 ms with OutQuad while fading in over 75 ms by default.
    splash.spread->moveTo(1, Motion::Animate, _style.splashSpreadDuration, _style.splashSpreadCurve);
    opacity->moveTo(1, Motion::Animate, _style.splashFadeInDuration, QEasingCurve(QEasingCurve::Linear));
}

// Only splashes not yet released start fading, so one that is already fading keeps its own timing.
void WakeUpButton::releaseSplashes()
{
    std::vector<AnimatedValue *> fading;
    for (auto &splash : _splashes) {
        if (!splash.released) {
            splash.released = true;
            fading.push_back(splash.opacity);
        }
    }
    for (AnimatedValue *opacity : fading)
        opacity->moveTo(0, Motion::Animate, _style.splashFadeOutDuration, QEasingCurve(QEasingCurve::Linear));
}

void WakeUpButton::dropSplash(AnimatedValue *opacity)
{
    const auto it =
        std::find_if(_splashes.begin(), _splashes.end(), [opacity](const auto &s) { return s.opacity == opacity; });
    // A splash still held is never dropped, even if its opacity sits at 0.
    if (it == _splashes.end() || !it->released)
        return;
    // Both values go the same way as an icon's: they are disconnected, then deleted later.
    for (AnimatedValue *value : {it->spread, it->opacity}) {
        value->disconnect(this);
        value->deleteLater(); // may be inside its own signal
    }
    _splashes.erase(it);
    update();
}

// Values are parented to the button, so any still alive are deleted with it, and every change
// repaints.
AnimatedValue *WakeUpButton::makeValue(qreal initial)
{
    auto *value = new AnimatedValue(initial, this);
    connect(value, &AnimatedValue::valueChanged, this, [this] { update(); });
    return value;
}

void WakeUpButton::mousePressEvent(QMouseEvent *event)
{
    // The position is recorded before the base handler runs, so the splash started below begins
    // there.
    _pressPosition = event->position();
    QAbstractButton::mousePressEvent(event);
    followInteraction();
}

void WakeUpButton::mouseMoveEvent(QMouseEvent *event)
{
    // Hover counts only inside the tap circle, not the widget's whole square.
    _hovered = hitButton(event->position().toPoint());
    QAbstractButton::mouseMoveEvent(event);
    followInteraction();
}

void WakeUpButton::mouseReleaseEvent(QMouseEvent *event)
{
    // The base handler runs first, so isDown is already updated, and clicked may fire, before
    // followInteraction.
    QAbstractButton::mouseReleaseEvent(event);
    followInteraction();
}

void WakeUpButton::keyPressEvent(QKeyEvent *event)
{
    // A keyboard press has no position, so its splash starts at the centre.
    _pressPosition.reset();
    QAbstractButton::keyPressEvent(event);
    followInteraction();
}

void WakeUpButton::keyReleaseEvent(QKeyEvent *event)
{
    QAbstractButton::keyReleaseEvent(event);
    followInteraction();
}

void WakeUpButton::focusInEvent(QFocusEvent *event)
{
    QAbstractButton::focusInEvent(event);
    followInteraction();
}

void WakeUpButton::focusOutEvent(QFocusEvent *event)
{
    QAbstractButton::focusOutEvent(event);
    followInteraction();
}

void WakeUpButton::enterEvent(QEnterEvent *event)
{
    // Entering at a corner outside the tap circle does not raise the button.
    _hovered = hitButton(event->position().toPoint());
    QAbstractButton::enterEvent(event);
    followInteraction();
}

void WakeUpButton::leaveEvent(QEvent *event)
{
    // Leaving always clears hover, even if a move inside was missed.
    _hovered = false;
    QAbstractButton::leaveEvent(event);
    followInteraction();
}

} // namespace app
