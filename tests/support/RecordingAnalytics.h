#pragma once

#include "platform/plugins/analytics/Analytics.h"
#include "platform/plugins/analytics/CrashReporting.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

namespace testsupport {

// Keeps what was logged, whether or not collection was on at the time, so tests
// can check both the events and the switch.
class RecordingAnalytics final : public platform::plugins::Analytics
{
public:
    struct Event
    {
        QString name;
        QJsonObject parameters;
        bool collected = false; // collection was on when it was logged
    };

    void logScreenView(const QString &screenName) override { screenViews.append(screenName); }
    void setAnalyticsCollectionEnabled(bool value) override
    {
        enabled = value;
        switches.append(value);
    }
    bool isAnalyticsCollectionEnabled() const override { return enabled; }

    QStringList eventNames() const
    {
        QStringList names;
        for (const Event &event : events)
            names.append(event.name);
        return names;
    }

    QList<Event> events;
    QStringList screenViews;
    QList<bool> switches;
    bool enabled = false;

protected:
    void recordEvent(const QString &name, const QJsonObject &parameters) override
    {
        events.append({name, parameters, enabled});
    }
};

// Notes every switch of crash-report collection.
class RecordingCrashReporting final : public platform::plugins::CrashReporting
{
public:
    void setCollectionEnabled(bool value) override
    {
        enabled = value;
        switches.append(value);
    }
    bool isCollectionEnabled() const override { return enabled; }

    QList<bool> switches;
    bool enabled = false;
};

} // namespace testsupport
