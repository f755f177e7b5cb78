#pragma once

#include "constants/app-theme.h"
#include "cubit/menu_cubit/overwrite_existing_devices_dialog.h"

#include <QMarginsF>
#include <QObject>
#include <QPointer>
#include <QRectF>
#include <QString>
#include <QWidget>

namespace app {

class AppLocalizations;

// Sizes of the overwrite question, in logical pixels.
struct OverwriteDialogStyle
{
    qreal cornerRadius = 20;
    qreal minimumWidth = 280;
    QMarginsF inset{40, 24, 40, 24};        // space kept free around the card
    QMarginsF titlePadding{24, 24, 24, 0};  // left, top, right, bottom
    QMarginsF contentPadding{0, 12, 0, 16}; // around the button row
    QMarginsF rowPadding{24, 8, 24, 8};
    qreal buttonGap = 12;
    qreal buttonMinimumWidth = 88;
    qreal buttonHeight = 44;
    qreal buttonCornerRadius = 50; // clamped to a half-height: a pill
    qreal buttonLabelPadding = 16;
    qreal buttonBorderWidth = 1;
    qreal titleFontSize = 20;
    qreal labelFontSize = 14;
    QColor barrierColor{0, 0, 0, 0x8A};
};

const OverwriteDialogStyle &overwriteDialogStyle();

// The question "overwrite the existing devices?" as a modal layer over its
// host window: the card in the middle with "No" and "Yes", a dimmed barrier
// around it. A tap on the barrier or Escape dismisses it. Answers once, then
// removes itself; destroyed unanswered (its window closing) it answers none.
class OverwriteExistingDevicesDialogWidget final : public QWidget
{
    Q_OBJECT

public:
    static constexpr int dismissed = -1;

    OverwriteExistingDevicesDialogWidget(QWidget *host, QString question, QString noText, QString yesText,
                                         const AppTheme &theme,
                                         const OverwriteDialogStyle &style = overwriteDialogStyle());
    ~OverwriteExistingDevicesDialogWidget() override;

    // Covers the host window and takes the keyboard.
    void open();

    // Where the parts are, in this widget's coordinates.
    QRectF cardRect() const;
    QRectF noButtonRect() const;
    QRectF yesButtonRect() const;

Q_SIGNALS:
    // An OverwriteExistingOptions value, or `dismissed`.
    void answered(int answer);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Area { Barrier, Card, NoButton, YesButton };

    struct Geometry
    {
        QRectF card;
        QRectF title;
        QRectF noButton;
        QRectF yesButton;
    };

    Geometry geometryFor(const QSizeF &size) const;
    Area areaAt(const QPointF &point) const;
    void answer(int value);

    QString _question;
    QString _noText;
    QString _yesText;
    AppTheme _theme;
    const OverwriteDialogStyle &_style;
    std::optional<Area> _pressed;
    bool _answered = false;
};

// Shows OverwriteExistingDevicesDialogWidget over the window of `context`, in
// the texts and theme it was made with.
class WidgetOverwriteExistingDevicesDialog final : public OverwriteExistingDevicesDialog
{
public:
    WidgetOverwriteExistingDevicesDialog(QWidget *context, const AppLocalizations &localizations, AppTheme theme);

    // None, without asking, once `context` is gone.
    QCoro::Task<std::optional<OverwriteExistingOptions>> ask() override;

private:
    QPointer<QWidget> _context;
    const AppLocalizations &_localizations;
    AppTheme _theme;
};

// Carries the dialog's answer to a waiting coroutine: lives in the coroutine,
// so the answer still arrives when the dialog went away with its window.
class OverwriteDialogAnswer final : public QObject
{
    Q_OBJECT

Q_SIGNALS:
    void answered(int answer);
};

} // namespace app
