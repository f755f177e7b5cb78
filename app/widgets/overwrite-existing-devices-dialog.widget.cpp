/*
 * Draws and runs a modal yes/no question as one widget laid over its host window, and wraps it in
 * a coroutine. Every paint, hit test and rect accessor recomputes the layout from the current size
 * through geometryFor, so nothing is cached and a resize only needs a repaint. Taps, Escape and
 * destruction all end in answer or the destructor, and both check _answered, so answered is
 * emitted once. ask builds the widget on the context's window, relays its signal through an
 * OverwriteDialogAnswer in the coroutine frame, and maps the int back to an option or none.
 */
#include "widgets/overwrite-existing-devices-dialog.widget.h"

#include "constants/app-colors.h"
#include "lang/app-localizations.h"
#include "widgets/app-fonts.h"

#include <QCoro/QCoroSignal>
#include <QEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>

namespace app {

namespace {

// This is shared by the height measurement in geometryFor and by drawText in paintEvent, so the
// measured title box matches the drawn one.
constexpr int titleFlags = Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap;

QFont titleFont(const OverwriteDialogStyle &style)
{
    return textFont(style.titleFontSize, QFont::Medium);
}

QFont labelFont(const OverwriteDialogStyle &style)
{
    return textFont(style.labelFontSize, QFont::Medium);
}

// Caps the corner radius at half the button height so the ends become semicircles. For example, 50
// against a 44-high button gives 22.
qreal pillRadius(const OverwriteDialogStyle &style, const QRectF &button)
{
    return std::min(style.buttonCornerRadius, button.height() / 2);
}

} // namespace

const OverwriteDialogStyle &overwriteDialogStyle()
{
    // Built on first use from the member defaults. The widget keeps only a reference to its style,
    // so any style passed in must outlive the dialog.
    static const OverwriteDialogStyle style;
    return style;
}

OverwriteExistingDevicesDialogWidget::OverwriteExistingDevicesDialogWidget(QWidget *host, QString question,
                                                                           QString noText, QString yesText,
                                                                           const AppTheme &theme,
                                                                           const OverwriteDialogStyle &style)
    : QWidget(host)
    , _question(std::move(question))
    , _noText(std::move(noText))
    , _yesText(std::move(yesText))
    , _theme(theme)
    , _style(style)
{
    // The widget paints its translucent barrier itself over its whole area.
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::StrongFocus);
    hide();
    // Watching the host's events lets eventFilter keep the layer the same size as the host.
    if (host)
        host->installEventFilter(this);
}

OverwriteExistingDevicesDialogWidget::~OverwriteExistingDevicesDialogWidget()
{
    // A dialog destroyed unanswered, for example with its window, still reports `dismissed`, so a
    // waiting ask coroutine resumes.
    if (!_answered) {
        _answered = true;
        Q_EMIT answered(dismissed);
    }
}

void OverwriteExistingDevicesDialogWidget::open()
{
    if (QWidget *host = parentWidget())
        setGeometry(host->rect());
    raise();
    show();
    // Focus is needed so that keyPressEvent receives Escape.
    setFocus(Qt::PopupFocusReason);
}

// The card width is the widest of three: the title on one line plus side padding, the minimum
// width, and two minimum buttons with their gap and row padding. That value is then capped by the
// width inside the inset. With the defaults on a 400-wide host, the available width is 320 and the
// buttons need 2×88+12+48 = 236. A title measuring 200 needs 248, so the minimum of 280 wins. The
// title then wraps within that width, and the height adds the title, the paddings and one button
// row.
OverwriteExistingDevicesDialogWidget::Geometry
OverwriteExistingDevicesDialogWidget::geometryFor(const QSizeF &size) const
{
    const QFontMetricsF titleMetrics(titleFont(_style));
    const qreal titleSides = _style.titlePadding.left() + _style.titlePadding.right();
    const qreal rowSides = _style.rowPadding.left() + _style.rowPadding.right();
    const qreal available = size.width() - _style.inset.left() - _style.inset.right();
    const qreal natural = titleMetrics.horizontalAdvance(_question) + titleSides;
    const qreal buttonsWidth = 2 * _style.buttonMinimumWidth + _style.buttonGap + rowSides;
    const qreal width = std::min(available, std::max({natural, _style.minimumWidth, buttonsWidth}));

    // Clamped at zero so boundingRect never gets a negative width.
    const qreal titleWidth = std::max<qreal>(0, width - titleSides);
    // The very tall box lets boundingRect report the full height of the wrapped title.
    const qreal titleHeight = titleMetrics.boundingRect(QRectF(0, 0, titleWidth, 1e6), titleFlags, _question).height();
    const qreal height = _style.titlePadding.top() + titleHeight + _style.titlePadding.bottom() +
                         _style.contentPadding.top() + _style.rowPadding.top() + _style.buttonHeight +
                         _style.rowPadding.bottom() + _style.contentPadding.bottom();

    Geometry geometry;
    geometry.card = QRectF((size.width() - width) / 2, (size.height() - height) / 2, width, height);
    geometry.title = QRectF(geometry.card.left() + _style.titlePadding.left(),
                            geometry.card.top() + _style.titlePadding.top(), titleWidth, titleHeight);
    const qreal rowTop =
        geometry.title.bottom() + _style.titlePadding.bottom() + _style.contentPadding.top() + _style.rowPadding.top();
    const qreal rowLeft = geometry.card.left() + _style.contentPadding.left() + _style.rowPadding.left();
    // The two buttons split the row equally. Continuing the example, (280 − 48 − 12) / 2 gives 110
    // per button.
    const qreal buttonWidth = std::max<qreal>(
        0, (width - _style.contentPadding.left() - _style.contentPadding.right() - rowSides - _style.buttonGap) / 2);
    geometry.noButton = QRectF(rowLeft, rowTop, buttonWidth, _style.buttonHeight);
    geometry.yesButton = QRectF(rowLeft + buttonWidth + _style.buttonGap, rowTop, buttonWidth, _style.buttonHeight);
    return geometry;
}

QRectF OverwriteExistingDevicesDialogWidget::cardRect() const
{
    return geometryFor(size()).card;
}

QRectF OverwriteExistingDevicesDialogWidget::noButtonRect() const
{
    return geometryFor(size()).noButton;
}

QRectF OverwriteExistingDevicesDialogWidget::yesButtonRect() const
{
    return geometryFor(size()).yesButton;
}

void OverwriteExistingDevicesDialogWidget::paintEvent(QPaintEvent *)
{
    const Geometry geometry = geometryFor(size());
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    // The barrier dims the whole host, then the card, title and buttons are drawn over it in that
    // order.
    painter.fillRect(rect(), _style.barrierColor);

    painter.setPen(Qt::NoPen);
    painter.setBrush(_theme.cardColor);
    painter.drawRoundedRect(geometry.card, _style.cornerRadius, _style.cornerRadius);

    painter.setFont(titleFont(_style));
    painter.setPen(_theme.textColor);
    painter.drawText(geometry.title, titleFlags, _question);

    const QColor brandBlue = QColor::fromRgba(colors::brandBlue);
    const qreal noRadius = pillRadius(_style, geometry.noButton);
    // The border is drawn inside the button's outline.
    const qreal halfBorder = _style.buttonBorderWidth / 2;
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(brandBlue, _style.buttonBorderWidth));
    // Insetting by half the pen width keeps the stroke inside the button rect. The radius shrinks
    // by the same amount so the outline stays concentric with the Yes pill.
    painter.drawRoundedRect(geometry.noButton.adjusted(halfBorder, halfBorder, -halfBorder, -halfBorder),
                            noRadius - halfBorder, noRadius - halfBorder);

    const qreal yesRadius = pillRadius(_style, geometry.yesButton);
    painter.setPen(Qt::NoPen);
    // The gradient is mapped onto the Yes rect itself, so it spans exactly that button.
    painter.setBrush(brandGradient().toLinearGradient(geometry.yesButton));
    painter.drawRoundedRect(geometry.yesButton, yesRadius, yesRadius);

    painter.setFont(labelFont(_style));
    const auto label = [&](const QRectF &button, const QColor &color, const QString &text) {
        painter.setPen(color);
        painter.drawText(button.adjusted(_style.buttonLabelPadding, 0, -_style.buttonLabelPadding, 0), Qt::AlignCenter,
                         text);
    };
    label(geometry.noButton, brandBlue, _noText);
    label(geometry.yesButton, QColor(Qt::white), _yesText);
}

// The buttons are tested first because they lie inside the card. Any point outside the card counts
// as the barrier.
OverwriteExistingDevicesDialogWidget::Area OverwriteExistingDevicesDialogWidget::areaAt(const QPointF &point) const
{
    const Geometry geometry = geometryFor(size());
    if (geometry.noButton.contains(point))
        return Area::NoButton;
    if (geometry.yesButton.contains(point))
        return Area::YesButton;
    if (geometry.card.contains(point))
        return Area::Card;
    return Area::Barrier;
}

void OverwriteExistingDevicesDialogWidget::mousePressEvent(QMouseEvent *event)
{
    // Only a left press records where the tap began.
    if (event->button() == Qt::LeftButton)
        _pressed = areaAt(event->position());
    // Accepted so that clicks never reach the window underneath.
    event->accept();
}

void OverwriteExistingDevicesDialogWidget::mouseReleaseEvent(QMouseEvent *event)
{
    event->accept();
    if (event->button() != Qt::LeftButton || !_pressed)
        return;
    const Area pressed = *_pressed;
    // Cleared before the checks, so each press can produce at most one answer.
    _pressed.reset();
    // A tap counts where it started and ended on the same part.
    if (areaAt(event->position()) != pressed)
        return;
    switch (pressed) {
    case Area::Barrier:
        answer(dismissed);
        break;
    case Area::Card:
        // A tap on the card outside the buttons does nothing and leaves the question open.
        break;
    case Area::NoButton:
        answer(int(OverwriteExistingOptions::NO));
        break;
    case Area::YesButton:
        answer(int(OverwriteExistingOptions::YES));
        break;
    }
}

void OverwriteExistingDevicesDialogWidget::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        answer(dismissed);
        return;
    }
    // Modal: keys do not reach the window underneath.
    event->accept();
}

bool OverwriteExistingDevicesDialogWidget::eventFilter(QObject *watched, QEvent *event)
{
    // Keeps the layer covering the whole host as the window resizes.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

// Later taps or a later Escape are ignored once an answer is set. deleteLater destroys the widget
// after this signal, and the destructor then skips its own emission because _answered is already
// true.
void OverwriteExistingDevicesDialogWidget::answer(int value)
{
    if (_answered)
        return;
    _answered = true;
    hide();
    deleteLater();
    Q_EMIT answered(value);
}

WidgetOverwriteExistingDevicesDialog::WidgetOverwriteExistingDevicesDialog(QWidget *context,
                                                                           const AppLocalizations &localizations,
                                                                           AppTheme theme)
    : _context(context)
    , _localizations(localizations)
    , _theme(std::move(theme))
{
}

QCoro::Task<std::optional<OverwriteExistingOptions>> WidgetOverwriteExistingDevicesDialog::ask()
{
    // QPointer reads null once the context widget is destroyed.
    if (!_context)
        co_return std::nullopt;
    // The relay is connected signal to signal, so the value emitted by the dialog's destructor
    // still reaches the awaiting coroutine.
    OverwriteDialogAnswer relay;
    auto *dialog =
        new OverwriteExistingDevicesDialogWidget(_context->window(), _localizations.overwriteExistingDevices(),
                                                 _localizations.noButton(), _localizations.yesButton(), _theme);
    QObject::connect(dialog, &OverwriteExistingDevicesDialogWidget::answered, &relay, &OverwriteDialogAnswer::answered);
    dialog->open();
    // Suspends until the relay emits, then resumes with the signal's int argument.
    const int answer = co_await qCoro(&relay, &OverwriteDialogAnswer::answered);
    switch (answer) {
    case int(OverwriteExistingOptions::YES):
        co_return OverwriteExistingOptions::YES;
    case int(OverwriteExistingOptions::NO):
        co_return OverwriteExistingOptions::NO;
    // `dismissed`, and any value other than the two options, maps to none.
    default:
        co_return std::nullopt;
    }
}

} // namespace app
