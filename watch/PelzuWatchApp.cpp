/*
 * Builds the watch window: a header row with a back button and a title, above a stacked layout
 * whose root page is the device list. Choosing a device pushes a single detail page, and the back
 * button or Escape pops it and deletes it. The window's visibility, minimising and activation are
 * turned into a scene phase. Each change of phase starts or stops the connection's periodic status
 * requests, and the destructor stops them too. The paint event gives the face a black base under a
 * translucent gradient.
 */
#include "watch/PelzuWatchApp.h"

#include "watch/DeviceDetailView.h"
#include "watch/DeviceListView.h"
#include "watch/PhoneConnection.h"
#include "watch/WatchPalette.h"
#include "watch/WatchStyle.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QStackedLayout>
#include <QToolButton>
#include <QVBoxLayout>

namespace watch {

PelzuWatchApp::PelzuWatchApp(PhoneConnection &connection, const WatchTexts &texts,
                             std::shared_ptr<platform::watchkit::WatchHaptics> haptics, QWidget *parent)
    : QWidget(parent)
    , _connection(connection)
    , _texts(texts)
    , _haptics(std::move(haptics))
{
    setWindowTitle(QStringLiteral("Pelzu Watch"));
    // Child labels and buttons inherit this palette, so their text stays light on the black face.
    QPalette dark = palette();
    dark.setColor(QPalette::Window, Qt::black);
    dark.setColor(QPalette::WindowText, WatchPalette::primaryText());
    dark.setColor(QPalette::Text, WatchPalette::primaryText());
    dark.setColor(QPalette::ButtonText, WatchPalette::primaryText());
    setPalette(dark);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *bar = new QHBoxLayout;
    // At scale 1.5 this is 12 pixels at the sides and 6 at the top and bottom.
    const int margin = qRound(WatchStyle::px(8));
    bar->setContentsMargins(margin, margin / 2, margin, margin / 2);
    _back = new QToolButton(this);
    _back->setText(QStringLiteral("‹"));
    _back->setFont(WatchStyle::font(20, QFont::DemiBold));
    _back->setAutoRaise(true);
    _back->setAccessibleName(QStringLiteral("Back"));
    // Hidden while the list is the current page; showDetail shows it and goBack hides it again.
    _back->hide();
    connect(_back, &QToolButton::clicked, this, &PelzuWatchApp::goBack);
    bar->addWidget(_back);
    _title = new QLabel(this);
    _title->setFont(WatchStyle::font(17, QFont::DemiBold));
    bar->addWidget(_title, 1);
    column->addLayout(bar);

    auto *stackHost = new QWidget(this);
    _stack = new QStackedLayout(stackHost);
    // Created without a parent; adding it to the stacked layout reparents it to stackHost.
    _list = new DeviceListView(_connection, _texts);
    _stack->addWidget(_list);
    column->addWidget(stackHost, 1);
    connect(_list, &DeviceListView::deviceChosen, this, &PelzuWatchApp::showDetail);

    // Only the list exists here, so title() gives the "Pelzu" text.
    _title->setText(title());
    // The face is 198 by 242 points, which makes a 297 by 363 pixel window.
    resize(sizeHint());
}

PelzuWatchApp::~PelzuWatchApp()
{
    // The monitor lives in the connection, so without this its requests would carry on after the
    // window is gone.
    _connection.stopStatusMonitor();
}

QSize PelzuWatchApp::sizeHint() const
{
    return QSizeF(WatchStyle::px(WatchStyle::faceWidth), WatchStyle::px(WatchStyle::faceHeight)).toSize();
}

QString PelzuWatchApp::title() const
{
    // _detail is a QPointer, so a detail view deleted by any path falls back to the list's title.
    return _detail ? _detail->device().name : _texts.text(u"Pelzu");
}

void PelzuWatchApp::showDetail(const WatchDevice &device)
{
    // Only one detail page at a time; choosing another device while one is shown does nothing.
    if (_detail)
        return;
    _detail = new DeviceDetailView(device, _connection, _texts, _haptics);
    _stack->addWidget(_detail);
    _stack->setCurrentWidget(_detail);
    _back->show();
    // A long device name is cut to the label's current width with a trailing ellipsis, so the
    // header does not widen.
    _title->setText(QFontMetrics(_title->font()).elidedText(title(), Qt::ElideRight, _title->width()));
}

void PelzuWatchApp::goBack()
{
    if (!_detail)
        return;
    DeviceDetailView *detail = _detail;
    // The list is made current before the detail page is removed, so the stack never falls to
    // another page.
    _stack->setCurrentWidget(_list);
    _stack->removeWidget(detail);
    // Gone at once, so its poll ends now; sends it started carry on without it.
    delete detail;
    _back->hide();
    // The delete has already cleared the QPointer, so title() gives the list's title here.
    _title->setText(title());
}

void PelzuWatchApp::setScenePhase(ScenePhase phase)
{
    // Show, hide, activation and state events often report the same phase; skipping repeats avoids
    // restarting the monitor each time.
    if (_phase == phase)
        return;
    _phase = phase;
    switch (phase) {
    case ScenePhase::active:
        // Refreshes the list and restarts the monitor at the 10000 ms interval.
        _connection.requestDevices();
        _connection.startStatusMonitor(statusMonitorInterval);
        return;
    case ScenePhase::inactive:
    case ScenePhase::background:
        _connection.stopStatusMonitor();
        return;
    }
}

ScenePhase PelzuWatchApp::windowPhase() const
{
    // A hidden or minimised window counts as background even if it still holds the focus.
    if (!isVisible() || isMinimized())
        return ScenePhase::background;
    return isActiveWindow() ? ScenePhase::active : ScenePhase::inactive;
}

void PelzuWatchApp::followWindow()
{
    setScenePhase(windowPhase());
}

void PelzuWatchApp::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    // Only these two event types can change the phase; the base handler runs first for every
    // event.
    if (event->type() == QEvent::ActivationChange || event->type() == QEvent::WindowStateChange)
        followWindow();
}

void PelzuWatchApp::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    followWindow();
}

void PelzuWatchApp::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    followWindow();
}

void PelzuWatchApp::keyPressEvent(QKeyEvent *event)
{
    // On the list page, Escape goes to the base handler, which ignores it so a parent can take it.
    if (event->key() == Qt::Key_Escape && _detail) {
        goBack();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PelzuWatchApp::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // The gradient's stops are translucent, so this black fill shows through them.
    painter.fillRect(rect(), Qt::black);
    painter.fillRect(rect(), WatchPalette::backgroundGradient(QRectF(rect())));
}

} // namespace watch
