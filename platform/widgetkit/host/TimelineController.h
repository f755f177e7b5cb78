#pragma once

#include "platform/widgetkit/host/Placement.h"
#include "platform/widgetkit/host/WidgetDeclaration.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QTimer>

namespace platform::widgetkit {

// Follows one placed widget's timeline: the placeholder until the first
// timeline arrives, then the latest entry whose date has come; a new timeline
// at the reload policy's date and whenever asked. A reload asked for while one
// runs is done once more when it ends (the data may have changed meanwhile);
// any number of such requests make one further reload.
class TimelineController final : public QObject
{
    Q_OBJECT

public:
    TimelineController(const WidgetDeclaration &declaration, Placement placement, QObject *parent = nullptr);

    const Placement &placement() const { return _placement; }
    // Takes the new configuration and reloads.
    void setPlacement(Placement placement);

    void reload();
    bool isReloading() const { return _running; }
    const EntryPointer &currentEntry() const { return _current; }
    // True until the first entry of a timeline is shown.
    bool showsPlaceholder() const { return _showsPlaceholder; }
    // When the next timeline is asked for by itself; invalid when never.
    QDateTime nextReloadDate() const;
    int completedReloads() const { return _completed; }

Q_SIGNALS:
    void entryChanged(const platform::widgetkit::EntryPointer &entry);
    // A timeline arrived (after its entry, if any, was shown).
    void timelineReloaded();

private:
    QCoro::Task<void> run();
    void apply(Timeline<EntryPointer> timeline);
    void showDueEntry();
    void show(const EntryPointer &entry);

    const WidgetDeclaration &_declaration;
    Placement _placement;
    Timeline<EntryPointer> _timeline;
    EntryPointer _current;
    bool _running = false;
    bool _again = false;
    bool _showsPlaceholder = true;
    int _completed = 0;
    QTimer _entryTimer;
    QTimer _reloadTimer;
};

TimelineProviderContext contextFor(const Placement &placement);

} // namespace platform::widgetkit
