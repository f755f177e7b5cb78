#pragma once

#include "platform/widgetkit/WidgetHostMessage.h"
#include "platform/widgetkit/host/IntentRunner.h"
#include "platform/widgetkit/host/Placement.h"
#include "platform/widgetkit/host/TimelineController.h"
#include "platform/widgetkit/host/WidgetDeclaration.h"

#include <QHash>
#include <QObject>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

namespace platform::widgetkit {

// The home screen without its window: the bundle's widgets and controls, the
// placements (kept in a PlacementStore), one timeline per placed widget, the
// reload requests, the intents buttons run and the links views open.
class WidgetHost final : public QObject
{
    Q_OBJECT

public:
    WidgetHost(WidgetBundle bundle, PlacementStore store, std::function<void(const QUrl &)> openUrl,
               QObject *parent = nullptr);
    ~WidgetHost() override;

    const WidgetBundle &bundle() const { return _bundle; }
    const WidgetDeclaration *widget(const QString &kind) const;
    const ControlDeclaration *control(const QString &kind) const;

    // Placements from the store, each widget with its timeline started. Returns
    // the store's complaint, if any (an unreadable file is moved aside).
    std::optional<QString> restore();

    const QList<Placement> &placements() const { return _placements; }
    std::optional<Placement> placement(const QUuid &id) const;
    // The timeline of a placed widget; none for controls and unknown ids.
    TimelineController *timeline(const QUuid &id) const;
    // What a placed control shows and runs, for its configuration.
    std::optional<ControlButtonTemplate> controlContent(const QUuid &id) const;

    // Each change is stored at once. Unknown kinds and families are refused.
    std::optional<QUuid> addWidget(const QString &kind, WidgetFamily family, const WidgetConfiguration &configuration);
    std::optional<QUuid> addControl(const QString &kind, const WidgetConfiguration &configuration);
    bool reconfigure(const QUuid &id, const WidgetConfiguration &configuration);
    bool remove(const QUuid &id);

    // Reload requests that arrive together (within `coalescingWindow` of the
    // first) make one reload of each placed widget; all widgets reload at once.
    static constexpr std::chrono::milliseconds coalescingWindow{50};
    void requestReload(WidgetHostMessage message);
    void reloadAllTimelines();
    void reloadAllControls();

    void runIntent(std::shared_ptr<const AppIntent> intent);
    void openUrl(const QUrl &url);
    IntentRunner &intentRunner() { return _runner; }

Q_SIGNALS:
    void placementAdded(const QUuid &id);
    void placementChanged(const QUuid &id);
    void placementRemoved(const QUuid &id);
    void controlsReloaded();
    // A reload of all timelines started (once per coalesced batch).
    void timelinesReloadStarted();
    void storeFailed(const QString &reason);

private:
    void startTimeline(const Placement &placement);
    void save();

    WidgetBundle _bundle;
    PlacementStore _store;
    std::function<void(const QUrl &)> _openUrl;
    QList<Placement> _placements;
    QHash<QUuid, TimelineController *> _timelines;
    IntentRunner _runner;
    bool _timelinesPending = false;
    bool _controlsPending = false;
};

} // namespace platform::widgetkit
