#pragma once

#include "platform/widgetkit/Timeline.h"
#include "widget/AwakeCheck.h"
#include "widget/ConfigurationIntents.h"
#include "widget/PelzuWidgetEntry.h"

#include <QCoro/QCoroTask>

#include <chrono>

namespace widget {

// Builds the widget's entries: the configured device read from the shared
// database, pinged once. Keeps no state between requests; the database is read
// on a worker thread, the ping runs on the main thread.
class PelzuWidgetProvider
{
public:
    using Entry = PelzuWidgetEntry;
    using Intent = PelzuWidgetConfigurationAppIntent;

    // A new timeline is asked for this long after each one.
    static constexpr std::chrono::minutes reloadInterval{2};

    explicit PelzuWidgetProvider(AwakeCheckTiming timing = {});

    // The sample entry, at once.
    PelzuWidgetEntry placeholder(const platform::widgetkit::TimelineProviderContext &context) const;
    // The sample entry for the gallery's preview, else the configured device now.
    QCoro::Task<PelzuWidgetEntry> snapshot(PelzuWidgetConfigurationAppIntent configuration,
                                           platform::widgetkit::TimelineProviderContext context) const;
    // One entry for now, and a new timeline two minutes later.
    QCoro::Task<platform::widgetkit::Timeline<PelzuWidgetEntry>>
    timeline(PelzuWidgetConfigurationAppIntent configuration,
             platform::widgetkit::TimelineProviderContext context) const;

    // "Home PC", awake: drawn before the first timeline and in the gallery. Touches
    // neither the database nor the network.
    static WidgetDevice sampleDevice();
    static PelzuWidgetEntry sampleEntry(QDateTime date);

private:
    AwakeCheckTiming _timing;
};

} // namespace widget
