#pragma once

#include "platform/plugins/analytics/Analytics.h"

#include <QString>

#include <optional>

namespace platform::plugins {

// Keeps analytics in a JSON-lines file of this user (folder 0700, file 0600);
// nothing leaves the machine. One line per event or screen view while
// collection is on (keys in JSON order):
//   {"event":"wake_up_device","parameters":{},"time":"2025-01-31T12:00:00.000Z"}
//   {"screenView":"Home","time":"..."}
// A line that cannot be written is dropped.
class LinuxAnalytics final : public Analytics
{
public:
    // analytics.jsonl in the application's data folder (see defaultFilePath()).
    LinuxAnalytics();
    explicit LinuxAnalytics(QString filePath);

    // <XDG data folder>/Pelzu/analytics.jsonl; none without a home folder.
    static std::optional<QString> defaultFilePath();

    const QString &filePath() const { return _filePath; }

    void logScreenView(const QString &screenName) override;
    void setAnalyticsCollectionEnabled(bool enabled) override;
    bool isAnalyticsCollectionEnabled() const override { return _enabled; }

protected:
    void recordEvent(const QString &name, const QJsonObject &parameters) override;

private:
    void append(QJsonObject line);

    QString _filePath; // empty: nowhere to write
    bool _enabled = false;
};

} // namespace platform::plugins
