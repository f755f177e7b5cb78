/*
 * Builds one device's screen inside a scroll area: a status pill, the wake ring, an unreachable
 * label and the four other actions as tiles in a two-column grid. Taps go to an ActionProgress
 * owned by this view, which sends through the connection. Any change to that progress or to the
 * connection's awake status runs refresh, which copies the current states into the widgets.
 * Polling for the awake state lives in a PollLoop handle created on show and released on hide.
 */
#include "watch/DeviceDetailView.h"

#include "watch/ActionButton.h"
#include "watch/PhoneConnection.h"
#include "watch/StatusPill.h"
#include "watch/WatchPalette.h"
#include "watch/WatchStyle.h"

#include <QGridLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace watch {

DeviceDetailView::DeviceDetailView(const WatchDevice &device, PhoneConnection &connection, const WatchTexts &texts,
                                   std::shared_ptr<platform::watchkit::WatchHaptics> haptics, QWidget *parent)
    : QWidget(parent)
    , _device(device)
    , _connection(connection)
{
    // Sends go through the connection, which outlives every screen.
    _progress = new ActionProgress(
        [connection = QPointer<PhoneConnection>(&connection), id = device.id](DeviceAction action,
                                                                              std::function<void(bool)> done) {
            // With the connection gone, the send fails at once, so the action shows failed and the
            // unreachable label instead of staying in sending.
            if (!connection) {
                done(false);
                return;
            }
            // The device id is captured by value, so the send does not reach back into this view.
            connection->sendAction(action, id, std::move(done));
        },
        std::move(haptics), this);

    auto *content = new QWidget;
    auto *scroll = WatchStyle::scrollArea(content, this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    auto *stack = new QVBoxLayout(content);
    const int margin = qRound(WatchStyle::px(8));
    // The top margin is half the others.
    stack->setContentsMargins(margin, margin / 2, margin, margin);
    stack->setSpacing(qRound(WatchStyle::px(12)));

    _pill = new StatusPill(texts, false, content);
    stack->addWidget(_pill, 0, Qt::AlignHCenter);
    _wake = new WakeRingButton(texts, content);
    stack->addWidget(_wake, 0, Qt::AlignHCenter);
    _unreachable = new QLabel(texts.text(u"phoneUnreachable"), content);
    _unreachable->setFont(WatchStyle::font(12, QFont::Normal));
    _unreachable->setAlignment(Qt::AlignHCenter);
    _unreachable->setWordWrap(true);
    // Copies the label's palette and recolours only the text.
    QPalette coral = _unreachable->palette();
    coral.setColor(QPalette::WindowText, WatchPalette::errorCoral());
    _unreachable->setPalette(coral);
    stack->addWidget(_unreachable);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(qRound(WatchStyle::px(8)));
    grid->setVerticalSpacing(qRound(WatchStyle::px(8)));
    int index = 0;
    for (DeviceAction action :
         {DeviceAction::shutdown, DeviceAction::reboot, DeviceAction::sleep, DeviceAction::lock}) {
        auto *tile = new ActionTile(texts, action, content);
        // Row index/2 and column index%2 give shutdown (0,0), reboot (0,1), sleep (1,0) and lock
        // (1,1).
        grid->addWidget(tile, index / 2, index % 2);
        _tiles[action] = tile;
        // With _progress as the context object, the connection is dropped when the progress object
        // is destroyed.
        connect(tile, &QAbstractButton::clicked, _progress, [this, action] { _progress->perform(action); });
        ++index;
    }
    // Equal stretch gives both columns the same width.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    stack->addLayout(grid);
    // The trailing stretch keeps the content at the top when the screen is taller.
    stack->addStretch(1);

    connect(_wake, &QAbstractButton::clicked, _progress, [this] { _progress->perform(DeviceAction::wake); });
    connect(_progress, &ActionProgress::changed, this, &DeviceDetailView::refresh);
    connect(&_connection, &PhoneConnection::awakeStatusChanged, this, &DeviceDetailView::refresh);
    // Fills the widgets with the current state before any signal arrives.
    refresh();
}

DeviceDetailView::~DeviceDetailView() = default;

ActionTile *DeviceDetailView::tile(DeviceAction action) const
{
    const auto found = _tiles.find(action);
    return found == _tiles.end() ? nullptr : found->second;
}

void DeviceDetailView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The check keeps repeated show events from creating a second poll while one runs.
    if (!_poll)
        _poll = _connection.pollStatus(_device.id, pollInterval);
}

void DeviceDetailView::hideEvent(QHideEvent *event)
{
    QWidget::hideEvent(event);
    // Resetting the pointer destroys the PollLoop, and isPolling then reports false.
    _poll.reset();
}

void DeviceDetailView::refresh()
{
    const std::optional<bool> awake = _connection.awakeStatus(_device.id);
    // The pill is hidden while the connection knows no awake state for this device.
    _pill->setVisible(awake.has_value());
    if (awake)
        _pill->setAwake(*awake);
    _wake->setState(_progress->state(DeviceAction::wake));
    for (const auto &[action, tile] : _tiles)
        tile->setState(_progress->state(action));
    // Follows the most recent answer to any action, so one success hides the label again.
    _unreachable->setVisible(_progress->showUnreachable());
}

} // namespace watch
