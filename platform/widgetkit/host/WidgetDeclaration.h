#pragma once

#include "platform/widgetkit/ControlDeclaration.h"
#include "platform/widgetkit/Timeline.h"
#include "platform/widgetkit/WidgetConfiguration.h"
#include "platform/widgetkit/host/TimelineEntry.h"
#include "platform/widgetkit/host/WidgetView.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace platform::widgetkit {

// A home-screen widget as the bundle declares it, with its provider and view
// behind type-erased calls the host makes.
struct WidgetDeclaration
{
    QString kind; // stable: placed widgets are stored by it
    QString displayName;
    QString description;
    QList<WidgetFamily> supportedFamilies;
    QList<ConfigurationParameter> parameters;

    std::function<EntryPointer(const TimelineProviderContext &)> placeholder;
    std::function<QCoro::Task<EntryPointer>(WidgetConfiguration, TimelineProviderContext)> snapshot;
    std::function<QCoro::Task<Timeline<EntryPointer>>(WidgetConfiguration, TimelineProviderContext)> timeline;
    std::function<WidgetView *(QWidget *parent)> makeView;
};

// Declares a widget whose provider takes a configuration intent of type
// `Provider::Intent` (made from the stored configuration by `Intent::from`)
// and gives entries of type `Provider::Entry`, drawn by `View`.
template <typename Provider, typename View> struct AppIntentConfiguration
{
    using Intent = typename Provider::Intent;
    using Entry = typename Provider::Entry;

    static WidgetDeclaration declare(QString kind, std::shared_ptr<const Provider> provider)
    {
        WidgetDeclaration declaration;
        declaration.kind = std::move(kind);
        declaration.parameters = Intent::parameters();
        declaration.placeholder = [provider](const TimelineProviderContext &context) {
            return boxEntry(provider->placeholder(context));
        };
        // The tasks hold the provider themselves: a lambda's captures do not live
        // in the coroutine it starts.
        declaration.snapshot = [provider](WidgetConfiguration configuration, TimelineProviderContext context) {
            return snapshot(provider, std::move(configuration), context);
        };
        declaration.timeline = [provider](WidgetConfiguration configuration, TimelineProviderContext context) {
            return timeline(provider, std::move(configuration), context);
        };
        declaration.makeView = [](QWidget *parent) -> WidgetView * { return new View(parent); };
        return declaration;
    }

private:
    static QCoro::Task<EntryPointer> snapshot(std::shared_ptr<const Provider> provider,
                                              WidgetConfiguration configuration, TimelineProviderContext context)
    {
        co_return boxEntry(co_await provider->snapshot(Intent::from(configuration), context));
    }

    static QCoro::Task<Timeline<EntryPointer>> timeline(std::shared_ptr<const Provider> provider,
                                                        WidgetConfiguration configuration,
                                                        TimelineProviderContext context)
    {
        const Timeline<Entry> typed = co_await provider->timeline(Intent::from(configuration), context);
        Timeline<EntryPointer> boxed{{}, typed.policy};
        for (const Entry &entry : typed.entries)
            boxed.entries.append(boxEntry(entry));
        co_return boxed;
    }
};

// Everything one extension offers, in its order.
struct WidgetBundle
{
    QList<WidgetDeclaration> widgets;
    QList<ControlDeclaration> controls;
};

} // namespace platform::widgetkit
