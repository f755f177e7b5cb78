#include "widget/views/PelzuWidgetEntryView.h"

#include "platform/widgetkit/host/SystemSymbols.h"
#include "widget/PowerCommandIntent.h"
#include "widget/WakeOnLanIntent.h"
#include "widget/WidgetStrings.h"
#include "widget/views/EntryViewAccessibility.h"
#include "widget/views/WidgetImages.h"
#include "widget/views/WidgetPalette.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QUrlQuery>

#include <algorithm>

namespace widget {

using platform::widgetkit::ColorScheme;
using platform::widgetkit::WidgetEnvironment;
using platform::widgetkit::WidgetFamily;
using platform::widgetkit::WidgetRenderingMode;
using Target = PelzuWidgetEntryView::Target;

namespace {

// The placeholder: faded as a whole, each text a capsule of this share of its line height and opacity.
constexpr qreal placeholderOpacity = 0.55;
constexpr qreal placeholderBarHeight = 0.6;
constexpr qreal placeholderBarOpacity = 0.35;

struct Tile
{
    Target target;
    const char *image;
    const char *label;
};

constexpr std::array<Tile, 4> tiles{{
    {Target::shutdown, "PowerOff", "shutdown"},
    {Target::reboot, "Reboot", "reboot"},
    {Target::sleep, "Sleep", "sleep"},
    {Target::lock, "Lock", "lock"},
}};

// What the views read of the environment, resolved to colours once per paint.
struct Look
{
    const WidgetPalette &palette;
    bool accented;
    bool light;
    bool redacted = false; // the placeholder: shapes instead of texts

    // In accented rendering the system tints primary content white.
    QColor text() const { return accented ? QColor(Qt::white) : palette.text; }
    QColor cardFill() const { return accented ? whiteAt(0.12) : palette.widgetCard; }
};

// Where a redacted text stands: a capsule as wide as the text would be, in a faint tint of its colour.
void drawRedacted(QPainter &painter, const QRectF &rect, qreal textWidth, qreal textHeight, const QColor &color,
                  Qt::Alignment alignment)
{
    const qreal height = textHeight * placeholderBarHeight;
    QRectF bar(0, 0, std::min(rect.width(), textWidth), height);
    const qreal x = alignment & Qt::AlignHCenter ? rect.center().x() - bar.width() / 2 : rect.left();
    const qreal y = alignment & Qt::AlignTop ? rect.top() + (textHeight - height) / 2 : rect.center().y() - height / 2;
    bar.moveTopLeft(QPointF(x, y));
    painter.setPen(Qt::NoPen);
    painter.setBrush(withOpacity(color, placeholderBarOpacity));
    painter.drawRoundedRect(bar, height / 2, height / 2);
}

// One line of text in `rect`: shrunk down to half size before it is cut.
void drawLine(QPainter &painter, const QRectF &rect, const QString &text, QFont font, const QColor &color,
              Qt::Alignment alignment, qreal minimumScale, bool redacted = false)
{
    const qreal width = QFontMetricsF(font).horizontalAdvance(text);
    if (redacted) {
        drawRedacted(painter, rect, width, QFontMetricsF(font).height(), color, alignment);
        return;
    }
    if (width > rect.width() && width > 0) {
        const qreal scale = std::max(minimumScale, rect.width() / width);
        font.setPixelSize(std::max(1, int(font.pixelSize() * scale)));
    }
    const QFontMetricsF metrics(font);
    painter.setFont(font);
    painter.setPen(color);
    painter.drawText(rect, int(alignment) | Qt::TextSingleLine, metrics.elidedText(text, Qt::ElideRight, rect.width()));
}

qreal lineWidth(const QFont &font, const QString &text)
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

void drawCard(QPainter &painter, const QRectF &rect, const Look &look, const WidgetStyle &style)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.cardFill());
    painter.drawRoundedRect(rect, style.cardCornerRadius, style.cardCornerRadius);
}

void drawStatusPill(QPainter &painter, const QPointF &topLeft, qreal maxWidth, bool isAwake, const Look &look,
                    const WidgetStyle &style)
{
    const QString symbol =
        platform::widgetkit::symbolGlyph(isAwake ? QStringLiteral("checkmark") : QStringLiteral("xmark"));
    const QString label = WidgetStrings::text(isAwake ? u"awake" : u"asleep");
    const QFont symbolFont = style.pillSymbolFont();
    QFont textFont = style.pillTextFont();
    const qreal symbolWidth = QFontMetricsF(symbolFont).height();
    const qreal height = std::max(QFontMetricsF(textFont).height(), QFontMetricsF(symbolFont).height());
    const qreal textRoom = std::max<qreal>(0, maxWidth - 2 * style.pillPaddingX - symbolWidth - style.pillSpacing);
    const qreal textWidth = std::min(textRoom, lineWidth(textFont, label));
    const QRectF pill(topLeft, QSizeF(2 * style.pillPaddingX + symbolWidth + style.pillSpacing + textWidth,
                                      height + 2 * style.pillPaddingY));

    // The placeholder's state is no device's: a neutral capsule.
    const QColor background = look.redacted   ? withOpacity(look.text(), placeholderBarOpacity / 2)
                              : look.accented ? whiteAt(0.18)
                              : isAwake       ? withOpacity(look.palette.awake, 0.15)
                                              : withOpacity(look.palette.notAwake, 0.12);
    const QColor foreground = look.accented || look.redacted ? look.text()
                              : isAwake                      ? look.palette.awakeText
                                                             : look.palette.notAwakeText;
    painter.setPen(Qt::NoPen);
    painter.setBrush(background);
    painter.drawRoundedRect(pill, pill.height() / 2, pill.height() / 2);

    const QRectF symbolRect(pill.left() + style.pillPaddingX, pill.top() + style.pillPaddingY, symbolWidth, height);
    if (!look.redacted) {
        painter.setFont(symbolFont);
        painter.setPen(foreground);
        painter.drawText(symbolRect, Qt::AlignCenter, symbol);
    }
    drawLine(painter, QRectF(symbolRect.right() + style.pillSpacing, symbolRect.top(), textWidth, height), label,
             textFont, foreground, Qt::AlignLeft | Qt::AlignVCenter, style.minimumScaleFactor, look.redacted);
}

void drawDeviceCard(QPainter &painter, const DeviceLayout &layout, const WidgetDevice &device, const Look &look,
                    const WidgetStyle &style)
{
    drawCard(painter, layout.card, look, style);
    const QFont nameFont = style.nameFont();
    const qreal nameHeight = QFontMetricsF(nameFont).height();
    drawLine(painter, QRectF(layout.cardContent.topLeft(), QSizeF(layout.cardContent.width(), nameHeight)),
             device.device.name, nameFont, look.text(), Qt::AlignLeft | Qt::AlignVCenter, style.minimumScaleFactor,
             look.redacted);
    drawStatusPill(painter,
                   QPointF(layout.cardContent.left(), layout.cardContent.top() + nameHeight + style.cardSpacing),
                   layout.cardContent.width(), device.isAwake, look, style);
}

void drawWakeRing(QPainter &painter, const QRectF &ring, const Look &look, const WidgetStyle &style)
{
    if (!look.accented && look.light) {
        // A soft shadow: the ring's disc blurred by `ringShadowRadius`, moved down.
        const QPointF centre = ring.center() + QPointF(0, style.ringShadowOffsetY);
        const qreal radius = ring.width() / 2 + style.ringShadowRadius;
        QRadialGradient shadow(centre, radius);
        const QColor colour = withOpacity(wakeColors::gradientEnd, wakeColors::shadowOpacity);
        const qreal solid = std::max<qreal>(0, (ring.width() / 2 - style.ringShadowRadius) / radius);
        shadow.setColorAt(0, colour);
        shadow.setColorAt(solid, colour);
        shadow.setColorAt(1, withOpacity(colour, 0));
        painter.setPen(Qt::NoPen);
        painter.setBrush(shadow);
        painter.drawEllipse(centre, radius, radius);
    }
    painter.setPen(Qt::NoPen);
    painter.setBrush(look.accented ? whiteAt(0.10) : look.palette.widgetCard);
    painter.drawEllipse(ring);
    // Drawn inside the edge: the stroke's centre line is half a width in.
    const qreal half = style.ringLineWidth / 2;
    painter.setPen(QPen(look.accented ? whiteAt(0.20) : look.palette.widgetRing, style.ringLineWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawEllipse(ring.adjusted(half, half, -half, -half));

    QRectF icon(0, 0, style.ringIconSize, style.ringIconSize);
    icon.moveCenter(ring.center());
    const QBrush fill = look.accented
                            ? QBrush(look.text())
                            : QBrush(diagonalGradient(icon, wakeColors::gradientStart, wakeColors::gradientEnd));
    WidgetImages::draw(painter, QStringLiteral("PowerOn"), icon, fill);
}

void drawTile(QPainter &painter, const QRectF &rect, const Tile &tile, const Look &look, const WidgetStyle &style)
{
    drawCard(painter, rect, look, style);
    const QFont font = style.tileFont();
    const qreal textHeight = QFontMetricsF(font).height();
    const qreal top = rect.center().y() - (style.tileImageSize + style.tileSpacing + textHeight) / 2;
    const QRectF image(rect.center().x() - style.tileImageSize / 2, top, style.tileImageSize, style.tileImageSize);
    WidgetImages::draw(painter, QString::fromLatin1(tile.image), image, look.text());
    drawLine(painter, QRectF(rect.left() + 4, image.bottom() + style.tileSpacing, rect.width() - 8, textHeight),
             WidgetStrings::text(QString::fromLatin1(tile.label)), font, look.text(), Qt::AlignCenter,
             style.minimumScaleFactor, look.redacted);
}

// Multi-line centred texts under the badge; shrunk together (to half size at
// most) when they do not fit.
void drawNoDevice(QPainter &painter, WidgetFamily family, const QSizeF &size, const Look &look,
                  const WidgetStyle &style)
{
    const NoDeviceLayout layout = NoDeviceLayout::compute(family, size, style);
    drawCard(painter, layout.card, look, style);
    const QString title = WidgetStrings::text(u"noDeviceSelected");
    const QString hint = WidgetStrings::text(family == WidgetFamily::systemSmall ? u"noDeviceSelectedHintShort"
                                                                                 : u"noDeviceSelectedHint");
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    QFont titleFont = style.noDeviceTitleFont();
    QFont hintFont = style.noDeviceHintFont();
    QRectF titleBox, hintBox;
    for (qreal scale = 1.0; scale >= style.minimumScaleFactor - 1e-9; scale -= 0.05) {
        titleFont.setPixelSize(std::max(1, int(style.noDeviceTitleSize * scale)));
        hintFont.setPixelSize(std::max(1, int(style.noDeviceHintSize * scale)));
        titleBox = QFontMetricsF(titleFont).boundingRect(QRectF(0, 0, layout.content.width(), 1e6), flags, title);
        hintBox = QFontMetricsF(hintFont).boundingRect(QRectF(0, 0, layout.content.width(), 1e6), flags, hint);
        if (layout.badgeSize + titleBox.height() + hintBox.height() + 2 * style.noDeviceSpacing <=
            layout.content.height())
            break;
    }
    const qreal total = layout.badgeSize + titleBox.height() + hintBox.height() + 2 * style.noDeviceSpacing;
    qreal y = layout.content.center().y() - total / 2;

    const QRectF badge(layout.content.center().x() - layout.badgeSize / 2, y, layout.badgeSize, layout.badgeSize);
    QPen dashed(look.palette.widgetDashedBorder, style.badgeLineWidth);
    // Dash lengths are in line widths.
    dashed.setDashPattern({style.badgeDashOn / style.badgeLineWidth, style.badgeDashOff / style.badgeLineWidth});
    painter.setPen(dashed);
    painter.setBrush(Qt::NoBrush);
    const qreal half = style.badgeLineWidth / 2;
    painter.drawEllipse(badge.adjusted(half, half, -half, -half));
    const qreal imageSize = layout.badgeSize * style.badgeImageFraction;
    QRectF image(0, 0, imageSize, imageSize);
    image.moveCenter(badge.center());
    WidgetImages::draw(painter, QStringLiteral("Computer"), image, look.palette.widgetSecondaryText);
    y = badge.bottom() + style.noDeviceSpacing;

    painter.save();
    painter.setClipRect(layout.content);
    const QRectF titleRect(layout.content.left(), y, layout.content.width(), titleBox.height());
    const QRectF hintRect(layout.content.left(), titleRect.bottom() + style.noDeviceSpacing, layout.content.width(),
                          hintBox.height());
    if (look.redacted) {
        const Qt::Alignment centred = Qt::AlignHCenter | Qt::AlignTop;
        drawRedacted(painter, titleRect, titleBox.width(), QFontMetricsF(titleFont).height(), look.text(), centred);
        drawRedacted(painter, hintRect, hintBox.width(), QFontMetricsF(hintFont).height(),
                     look.palette.widgetSecondaryText, centred);
    } else {
        painter.setFont(titleFont);
        painter.setPen(look.text());
        painter.drawText(titleRect, flags, title);
        painter.setFont(hintFont);
        painter.setPen(look.palette.widgetSecondaryText);
        painter.drawText(hintRect, flags, hint);
    }
    painter.restore();
}

// Paints `paint` scaled by `scale` about the centre of `rect`.
template <typename Paint> void scaledAbout(QPainter &painter, const QRectF &rect, qreal scale, Paint &&paint)
{
    painter.save();
    painter.translate(rect.center());
    painter.scale(scale, scale);
    painter.translate(-rect.center());
    paint();
    painter.restore();
}

int buttonIndex(Target target)
{
    switch (target) {
    case Target::ring:
        return 0;
    case Target::shutdown:
        return 1;
    case Target::reboot:
        return 2;
    case Target::sleep:
        return 3;
    case Target::lock:
        return 4;
    case Target::none:
    case Target::card:
        return -1;
    }
    Q_UNREACHABLE();
}

} // namespace

PelzuWidgetEntryView::PelzuWidgetEntryView(QWidget *parent)
    : WidgetView(parent)
{
    installEntryViewAccessibility();
    for (auto &button : _buttons) {
        button = new PressableButtonStyle(this);
        connect(button, &PressableButtonStyle::scaleChanged, this, [this] { update(); });
    }
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    setMouseTracking(false);
    setFixedSize(sizeHint());
}

QSize PelzuWidgetEntryView::sizeHint() const
{
    return platform::widgetkit::widgetSize(_environment.family).toSize();
}

void PelzuWidgetEntryView::showEntry(const platform::widgetkit::EntryPointer &entry)
{
    if (const auto *typed = platform::widgetkit::unboxEntry<PelzuWidgetEntry>(entry))
        setEntry(*typed);
}

void PelzuWidgetEntryView::setEntry(PelzuWidgetEntry entry)
{
    _entry = std::move(entry);
    const std::optional<WidgetDevice> &device = _entry->device;
    setAccessibleName(device ? device->device.name : WidgetStrings::text(u"noDeviceSelected"));
    update();
}

void PelzuWidgetEntryView::setEnvironment(const WidgetEnvironment &environment)
{
    const bool resized = environment.family != _environment.family;
    _environment = environment;
    if (resized)
        setFixedSize(sizeHint());
    update();
}

qreal PelzuWidgetEntryView::pointScale() const
{
    const QSizeF points = platform::widgetkit::widgetSize(_environment.family);
    return std::min(width() / points.width(), height() / points.height());
}

QUrl PelzuWidgetEntryView::selectionLink(qint64 deviceId)
{
    return QUrl(QStringLiteral("pelzu://device/select?deviceId=") + QString::number(deviceId));
}

QRectF PelzuWidgetEntryView::targetRect(Target target) const
{
    if (!_entry || !_entry->device || target == Target::none || isRedacted())
        return {};
    const QSizeF points = platform::widgetkit::widgetSize(_environment.family);
    const DeviceLayout layout = DeviceLayout::compute(_environment.family, points);
    QRectF rect;
    switch (target) {
    case Target::card:
        rect = layout.card;
        break;
    case Target::ring:
        rect = layout.ring;
        break;
    case Target::shutdown:
    case Target::reboot:
    case Target::sleep:
    case Target::lock:
        if (!layout.hasGrid)
            return {};
        rect = layout.tiles[size_t(buttonIndex(target) - 1)];
        break;
    case Target::none:
        return {};
    }
    const qreal scale = pointScale();
    return QRectF(rect.topLeft() * scale, rect.size() * scale);
}

PelzuWidgetEntryView::Target PelzuWidgetEntryView::targetAt(const QPointF &point) const
{
    for (const Target target : {Target::card, Target::shutdown, Target::reboot, Target::sleep, Target::lock})
        if (targetRect(target).contains(point))
            return target;
    // The ring is round.
    const QRectF ring = targetRect(Target::ring);
    if (!ring.isEmpty()) {
        const QPointF d = point - ring.center();
        if (QPointF::dotProduct(d, d) <= (ring.width() / 2) * (ring.width() / 2))
            return Target::ring;
    }
    return Target::none;
}

PressableButtonStyle &PelzuWidgetEntryView::buttonStyle(Target target)
{
    const int index = buttonIndex(target);
    Q_ASSERT(index >= 0);
    return *_buttons[size_t(std::max(0, index))];
}

void PelzuWidgetEntryView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const qreal scale = pointScale();
    painter.scale(scale, scale);
    const QSizeF size = platform::widgetkit::widgetSize(_environment.family);
    const QRectF bounds(QPointF(0, 0), size);
    const WidgetStyle &style = WidgetStyle::standard();
    const bool accented = _environment.renderingMode == WidgetRenderingMode::accented;
    // The tinted home screen sits on a dark backdrop whatever the appearance.
    const bool redacted = isRedacted();
    const Look look{accented ? WidgetPalette::dark() : WidgetPalette::forScheme(_environment.colorScheme), accented,
                    _environment.colorScheme == ColorScheme::light, redacted};

    // The home screen's widget shape.
    QPainterPath shape;
    shape.addRoundedRect(bounds, platform::widgetkit::widgetCornerRadius, platform::widgetkit::widgetCornerRadius);
    painter.setClipPath(shape);
    painter.fillRect(bounds,
                     diagonalGradient(bounds, look.palette.widgetGradientStart, look.palette.widgetGradientEnd));
    if (!_entry)
        return;
    // The placeholder is drawn faded, so it reads as content still to come.
    if (redacted)
        painter.setOpacity(placeholderOpacity);

    if (!_entry->device) {
        drawNoDevice(painter, _environment.family, size, look, style);
        return;
    }
    const DeviceLayout layout = DeviceLayout::compute(_environment.family, size, style);
    drawDeviceCard(painter, layout, *_entry->device, look, style);
    scaledAbout(painter, layout.ring, _buttons[0]->scale(), [&] { drawWakeRing(painter, layout.ring, look, style); });
    if (layout.hasGrid) {
        for (size_t i = 0; i < tiles.size(); ++i)
            scaledAbout(painter, layout.tiles[i], _buttons[i + 1]->scale(),
                        [&] { drawTile(painter, layout.tiles[i], tiles[i], look, style); });
    }
}

void PelzuWidgetEntryView::mousePressEvent(QMouseEvent *event)
{
    // The placeholder's sample device is no device of the user's: nothing to tap.
    if (event->button() != Qt::LeftButton || isRedacted())
        return;
    _pressed = targetAt(event->position());
    if (buttonIndex(_pressed) >= 0)
        buttonStyle(_pressed).setPressed(true);
}

void PelzuWidgetEntryView::mouseMoveEvent(QMouseEvent *event)
{
    // Sliding off a button lets it go, as a finger does.
    if (buttonIndex(_pressed) >= 0)
        buttonStyle(_pressed).setPressed(targetAt(event->position()) == _pressed);
}

void PelzuWidgetEntryView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const Target pressed = std::exchange(_pressed, Target::none);
    if (buttonIndex(pressed) >= 0)
        buttonStyle(pressed).setPressed(false);
    if (pressed != Target::none && targetAt(event->position()) == pressed)
        activate(pressed);
}

void PelzuWidgetEntryView::activate(Target target)
{
    if (!_entry || !_entry->device || isRedacted())
        return;
    const qint64 id = _entry->device->device.id;
    switch (target) {
    case Target::card:
        Q_EMIT openUrlRequested(selectionLink(id));
        return;
    case Target::ring:
        Q_EMIT runIntentRequested(std::make_shared<WakeOnLanIntent>(id));
        return;
    case Target::shutdown:
        Q_EMIT runIntentRequested(std::make_shared<ShutdownIntent>(id));
        return;
    case Target::reboot:
        Q_EMIT runIntentRequested(std::make_shared<RebootIntent>(id));
        return;
    case Target::sleep:
        Q_EMIT runIntentRequested(std::make_shared<SleepIntent>(id));
        return;
    case Target::lock:
        Q_EMIT runIntentRequested(std::make_shared<LockIntent>(id));
        return;
    case Target::none:
        return;
    }
}

} // namespace widget
