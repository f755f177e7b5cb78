/*
 * Holds the bundle's declarations, the list of placements and its store, one TimelineController
 * per shown widget placement, and an intent runner. restore() loads the placements at start.
 * addWidget, addControl, reconfigure and remove edit _placements, save the whole list after each
 * change, update the timelines and emit signals. Reload requests are coalesced per kind over
 * coalescingWindow before reaching every controller. Control actions go to the runner, off the UI
 * thread.
 */
#include "platform/widgetkit/host/WidgetHost.h"

#include <QLoggingCategory>
#include <QSet>
#include <QTimer>

Q_LOGGING_CATEGORY(lcWidgetHost, "pelzu.widgethost")

namespace platform::widgetkit {

WidgetHost::WidgetHost(WidgetBundle bundle, PlacementStore store, std::function<void(const QUrl &)> openUrl,
                       QObject *parent)
    : QObject(parent)
    , _bundle(std::move(bundle))
    , _store(std::move(store))
    , _openUrl(std::move(openUrl))
{
}

// The controllers hold references into _bundle.widgets; deleting them in the destructor body runs
// before any member is destroyed. They are created without a parent, so the host frees them.
WidgetHost::~WidgetHost()
{
    // The timelines refer to the bundle's declarations: gone first.
    qDeleteAll(_timelines);
    _timelines.clear();
}

const WidgetDeclaration *WidgetHost::widget(const QString &kind) const
{
    // Linear search: when kinds repeat, the first declaration wins.
    for (const WidgetDeclaration &declaration : _bundle.widgets)
        if (declaration.kind == kind)
            return &declaration;
    return nullptr;
}

const ControlDeclaration *WidgetHost::control(const QString &kind) const
{
    for (const ControlDeclaration &declaration : _bundle.controls)
        if (declaration.kind == kind)
            return &declaration;
    return nullptr;
}

std::optional<QString> WidgetHost::restore()
{
    QString error;
    // A load error does not stop restoring; it is returned at the end.
    const QList<Placement> stored = _store.load(&error);
    QSet<QUuid> restored;
    for (const Placement &placement : stored) {
        // Every id names one placement and one timeline: a second entry would start a timeline nothing frees.
        if (restored.contains(placement.id)) {
            qCWarning(lcWidgetHost) << "dropped a second placement with the id" << placement.id.toString();
            continue;
        }
        restored.insert(placement.id);
        // A widget needs a known kind that also supports its stored family; a control needs only a
        // known kind.
        const bool known =
            placement.type == Placement::Type::widget
                ? widget(placement.kind) && widget(placement.kind)->supportedFamilies.contains(placement.family)
                : control(placement.kind) != nullptr;
        if (!known) {
            // Kept in the file: a later version of the extension may offer it again.
            qCWarning(lcWidgetHost) << "not shown: unknown" << placement.kind;
        }
        // Unknown placements stay in _placements, so every later save writes them back, but they
        // get no timeline and no signal.
        _placements.append(placement);
        if (known) {
            if (placement.type == Placement::Type::widget)
                startTimeline(placement);
            // Controls get no timeline; their content is computed on demand by controlContent.
            Q_EMIT placementAdded(placement.id);
        }
    }
    qCDebug(lcWidgetHost) << "restored" << _placements.size() << "placements from" << _store.path();
    if (!error.isEmpty())
        return error;
    return std::nullopt;
}

std::optional<Placement> WidgetHost::placement(const QUuid &id) const
{
    for (const Placement &placement : _placements)
        if (placement.id == id)
            return placement;
    return std::nullopt;
}

TimelineController *WidgetHost::timeline(const QUuid &id) const
{
    return _timelines.value(id);
}

std::optional<ControlButtonTemplate> WidgetHost::controlContent(const QUuid &id) const
{
    const auto found = placement(id);
    if (!found || found->type != Placement::Type::control)
        return std::nullopt;
    const ControlDeclaration *declaration = control(found->kind);
    if (!declaration)
        return std::nullopt;
    // Computed from the current configuration on every call.
    return declaration->content(found->configuration);
}

std::optional<QUuid> WidgetHost::addWidget(const QString &kind, WidgetFamily family,
                                           const WidgetConfiguration &configuration)
{
    const WidgetDeclaration *declaration = widget(kind);
    // An unsupported family adds nothing.
    if (!declaration || !declaration->supportedFamilies.contains(family))
        return std::nullopt;
    const Placement placement{QUuid::createUuid(), Placement::Type::widget, kind, family, configuration};
    _placements.append(placement);
    // Saved before the timeline starts. A failed save is only reported; the placement stays in
    // memory.
    save();
    startTimeline(placement);
    Q_EMIT placementAdded(placement.id);
    return placement.id;
}

std::optional<QUuid> WidgetHost::addControl(const QString &kind, const WidgetConfiguration &configuration)
{
    if (!control(kind))
        return std::nullopt;
    // The family field is unused for controls; systemSmall only fills it.
    const Placement placement{QUuid::createUuid(), Placement::Type::control, kind, WidgetFamily::systemSmall,
                              configuration};
    _placements.append(placement);
    save();
    Q_EMIT placementAdded(placement.id);
    return placement.id;
}

bool WidgetHost::reconfigure(const QUuid &id, const WidgetConfiguration &configuration)
{
    for (Placement &placement : _placements) {
        if (placement.id != id)
            continue;
        placement.configuration = configuration;
        save();
        // Controls have no controller; for them only the signal follows.
        if (TimelineController *controller = _timelines.value(id))
            controller->setPlacement(placement);
        Q_EMIT placementChanged(id);
        return true;
    }
    return false;
}

bool WidgetHost::remove(const QUuid &id)
{
    // removeIf returns the count removed; zero means the id is unknown.
    const qsizetype removed = _placements.removeIf([&id](const Placement &placement) { return placement.id == id; });
    if (removed == 0)
        return false;
    save();
    // A timeline still running finds itself gone and drops its result.
    delete _timelines.take(id);
    Q_EMIT placementRemoved(id);
    return true;
}

void WidgetHost::requestReload(WidgetHostMessage message)
{
    // One pending flag per message kind, so the two kinds coalesce separately.
    bool &pending = message == WidgetHostMessage::reloadAllTimelines ? _timelinesPending : _controlsPending;
    if (pending)
        return;
    pending = true;
    // Requests a moment apart (App's list changes come in bursts) make one reload.
    QTimer::singleShot(coalescingWindow, this, [this, message] {
        switch (message) {
        case WidgetHostMessage::reloadAllTimelines:
            _timelinesPending = false;
            reloadAllTimelines();
            return;
        case WidgetHostMessage::reloadAllControls:
            _controlsPending = false;
            reloadAllControls();
            return;
        }
    });
}

void WidgetHost::reloadAllTimelines()
{
    qCDebug(lcWidgetHost) << "reloading" << _timelines.size() << "timelines";
    Q_EMIT timelinesReloadStarted();
    // std::as_const avoids detaching the hash just to iterate it.
    for (TimelineController *controller : std::as_const(_timelines))
        controller->reload();
}

void WidgetHost::reloadAllControls()
{
    qCDebug(lcWidgetHost) << "reloading the controls";
    // The host caches no control content, so a reload amounts only to this signal.
    Q_EMIT controlsReloaded();
}

void WidgetHost::runIntent(std::shared_ptr<const AppIntent> intent)
{
    if (intent)
        qCDebug(lcWidgetHost) << "running" << intent->title();
    // A null intent is passed on; the runner ignores it.
    _runner.run(std::move(intent));
}

void WidgetHost::openUrl(const QUrl &url)
{
    qCDebug(lcWidgetHost) << "opening" << url.toString();
    // Without a handler, URLs are only logged.
    if (_openUrl)
        _openUrl(url);
}

void WidgetHost::startTimeline(const Placement &placement)
{
    const WidgetDeclaration *declaration = widget(placement.kind);
    if (!declaration)
        return;
    // No parent: owned through _timelines and freed by remove() and the destructor.
    auto *controller = new TimelineController(*declaration, placement);
    _timelines.insert(placement.id, controller);
    // The first timeline is asked for at once.
    controller->reload();
}

void WidgetHost::save()
{
    QString error;
    // A failed save does not undo the in-memory change.
    if (!_store.save(_placements, &error)) {
        qCWarning(lcWidgetHost).noquote() << "placements not stored:" << error;
        Q_EMIT storeFailed(error);
    }
}

} // namespace platform::widgetkit
