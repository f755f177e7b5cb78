#pragma once

#include <QJsonObject>
#include <QString>

#include <memory>

namespace platform::plugins {

// Usage analytics: named events and screen views. Collection starts off; the
// consent holder switches it on only while the user's consent is ACCEPTED, and
// events logged while it is off are dropped.
class Analytics
{
public:
    virtual ~Analytics() = default;

    // Never waits and never fails.
    void logEvent(const QString &name, const QJsonObject &parameters = {}) { recordEvent(name, parameters); }
    virtual void logScreenView(const QString &screenName) = 0;

    virtual void setAnalyticsCollectionEnabled(bool enabled) = 0;
    virtual bool isAnalyticsCollectionEnabled() const = 0;

    // The analytics in force: the one the program installed at start-up, null before.
    static std::shared_ptr<Analytics> instance();

    // Installs the analytics in force; a null pointer leaves none.
    static void setInstance(std::shared_ptr<Analytics> analytics);

protected:
    virtual void recordEvent(const QString &name, const QJsonObject &parameters) = 0;
};

} // namespace platform::plugins
