#pragma once

#include "platform/widgetkit/AppIntent.h"
#include "platform/widgetkit/WidgetEnvironment.h"
#include "platform/widgetkit/host/TimelineEntry.h"

#include <QUrl>
#include <QWidget>

#include <memory>

namespace platform::widgetkit {

// How the home screen rounds every widget.
inline constexpr qreal widgetCornerRadius = 22;

// The drawn face of one placed widget. The host gives it entries and the
// environment; it asks the host to open links and run intents, never doing
// either itself.
class WidgetView : public QWidget
{
    Q_OBJECT

public:
    explicit WidgetView(QWidget *parent = nullptr);

    virtual void showEntry(const EntryPointer &entry) = 0;
    virtual void setEnvironment(const WidgetEnvironment &environment) = 0;

Q_SIGNALS:
    // A tap on a link.
    void openUrlRequested(const QUrl &url);
    // A tap on a button that runs an intent.
    void runIntentRequested(std::shared_ptr<const platform::widgetkit::AppIntent> intent);
};

} // namespace platform::widgetkit
