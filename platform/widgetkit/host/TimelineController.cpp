/*
 * Drives one placed widget's timeline. run() asks the declaration for a timeline, and apply()
 * stores it and arms two single-shot timers. One timer fires at the next entry's date and calls
 * showDueEntry; the other fires at the reload policy's date and calls reload. A reload() during a
 * run only sets _again, and run() loops until no request came in during its wait. The QPointer
 * check after each await lets the controller be deleted mid-run.
 */
#include "platform/widgetkit/host/TimelineController.h"

#include "platform/coro/StartDetached.h"

#include <QLoggingCategory>
#include <QPointer>

#include <algorithm>
#include <limits>

Q_LOGGING_CATEGORY(lcTimeline, "pelzu.widgetkit.timeline")

namespace platform::widgetkit {

namespace {

// QTimer counts in int milliseconds: far dates are reached in steps.
constexpr qint64 longestWait = std::numeric_limits<int>::max() / 2;

void startAt(QTimer &timer, const QDateTime &date)
{
    const qint64 wait = std::clamp<qint64>(QDateTime::currentDateTime().msecsTo(date), 0, longestWait);
    timer.start(int(wait));
}

} // namespace

// Built afresh from the placement on every request, so a family change made through setPlacement
// reaches the provider.
TimelineProviderContext contextFor(const Placement &placement)
{
    return {placement.family, false, widgetSize(placement.family)};
}

// `_declaration` is a reference: the declaration must outlive the controller.
TimelineController::TimelineController(const WidgetDeclaration &declaration, Placement placement, QObject *parent)
    : QObject(parent)
    , _declaration(declaration)
    , _placement(std::move(placement))
{
    _entryTimer.setSingleShot(true);
    // Precise, so entries change close to their dates.
    _entryTimer.setTimerType(Qt::PreciseTimer);
    _reloadTimer.setSingleShot(true);
    connect(&_entryTimer, &QTimer::timeout, this, &TimelineController::showDueEntry);
    connect(&_reloadTimer, &QTimer::timeout, this, [this] {
        // For example, with a reload date 30 days ahead, the timer fires after about 12.4 days,
        // finds the date not reached and re-arms; the third firing reloads.
        if (QDateTime::currentDateTime() >= nextReloadDate())
            reload();
        else
            startAt(_reloadTimer, nextReloadDate()); // a far date, reached in steps
    });
    // Shown until the first timeline arrives. `_showsPlaceholder` stays true until show() replaces
    // it.
    _current = _declaration.placeholder(contextFor(_placement));
}

void TimelineController::setPlacement(Placement placement)
{
    _placement = std::move(placement);
    // If a run is active, this only queues one more. run() rereads the configuration on each pass,
    // so the new one is always used.
    reload();
}

QDateTime TimelineController::nextReloadDate() const
{
    const std::optional<QDateTime> date = [this]() -> std::optional<QDateTime> {
        switch (_timeline.policy.kind) {
        case TimelineReloadPolicy::Kind::after:
            return _timeline.policy.date;
        case TimelineReloadPolicy::Kind::atEnd: {
            // The latest entry's date. An empty timeline gives no date and therefore no automatic
            // reload. Null entries were already dropped in apply().
            std::optional<QDateTime> last;
            for (const EntryPointer &entry : _timeline.entries)
                if (!last || entry->date > *last)
                    last = entry->date;
            return last;
        }
        case TimelineReloadPolicy::Kind::never:
            return std::nullopt;
        }
        Q_UNREACHABLE();
    }();
    // An invalid date stands for "never"; apply() arms the timer only for a valid one.
    return date.value_or(QDateTime());
}

void TimelineController::reload()
{
    // Any number of requests during a run set the same flag and make one further pass.
    if (_running) {
        _again = true;
        return;
    }
    // Runs on by itself; `this` is checked after every wait.
    platform::coro::startDetached(run(), this, lcTimeline);
}

QCoro::Task<void> TimelineController::run()
{
    QPointer<TimelineController> self(this);
    // Set before the first await, so reloads asked for during the wait see it.
    _running = true;
    do {
        _again = false;
        // Copied before the await, so the request keeps this configuration even if setPlacement
        // replaces it meanwhile; that change also sets _again.
        const WidgetConfiguration configuration = _placement.configuration;
        Timeline<EntryPointer> timeline = co_await _declaration.timeline(configuration, contextFor(_placement));
        // Once deleted, nothing here may touch members, _running included.
        if (!self)
            co_return; // removed meanwhile
        apply(std::move(timeline));
    } while (_again);
    _running = false;
}

void TimelineController::apply(Timeline<EntryPointer> timeline)
{
    // Null entries are removed, so nextReloadDate and showDueEntry can dereference every entry.
    timeline.entries.removeIf([](const EntryPointer &entry) { return !entry; });
    _timeline = std::move(timeline);
    ++_completed;
    // Stopped first, so the previous policy's timer cannot fire after an invalid new date.
    _reloadTimer.stop();
    if (const QDateTime date = nextReloadDate(); date.isValid())
        startAt(_reloadTimer, date);
    // The due entry is shown before timelineReloaded, as that signal promises.
    showDueEntry();
    Q_EMIT timelineReloaded();
}

void TimelineController::showDueEntry()
{
    const QDateTime now = QDateTime::currentDateTime();
    const EntryPointer *due = nullptr;
    std::optional<QDateTime> next;
    for (const EntryPointer &entry : _timeline.entries) {
        // For example, with entries at 9:00, 10:00 and 11:00 and the time now 10:30, due is 10:00
        // and next is 11:00, so the timer waits about 30 minutes.
        if (entry->date <= now) {
            // With `<=`, the later of two entries with equal dates in the list wins.
            if (!due || (*due)->date <= entry->date)
                due = &entry;
        } else if (!next || entry->date < *next) {
            next = entry->date;
        }
    }
    // While every entry lies ahead, what is shown stays.
    if (due)
        show(*due);
    if (next)
        startAt(_entryTimer, *next);
    else
        _entryTimer.stop();
}

void TimelineController::show(const EntryPointer &entry)
{
    // Compared by pointer: the same shared entry is not announced twice.
    if (entry == _current)
        return;
    _current = entry;
    // Cleared by the first real entry and never set again.
    _showsPlaceholder = false;
    Q_EMIT entryChanged(_current);
}

} // namespace platform::widgetkit
