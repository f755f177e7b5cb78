#pragma once

#include "host/AppDelegate.h"
#include "platform/engine/Engine.h"
#include "platform/widgetkit/WidgetReloadClient.h"
#include "services/app-services.h"
#include "types/device.h"

#include <QTemporaryDir>

// Pelzu and App in one process, joined as at start-up: the host's AppDelegate
// opens its channels on the engine's host end when the engine reports ready,
// and App's services are made on the App end (without stores); devices made
// with their network ping through them. Everything between them is the real codec and
// messenger.
class RealHost
{
public:
    RealHost()
        : delegate(hostServices())
    {
        delegate.didInitializeImplicitEngine(engine);
        services = app::AppServices::make(&engine.appMessenger(), nullptr, {});
    }
    RealHost(const RealHost &) = delete;
    RealHost &operator=(const RealHost &) = delete;

    // The host's watch push, counted: a watch session is not what these tests are about.
    int watchSyncs = 0;
    // Control Center reloads go to a folder of the test's own, where no widget host listens.
    QTemporaryDir runtimeDirectory;
    platform::engine::Engine engine;
    host::AppDelegate delegate;
    app::AppServices services;

private:
    host::AppDelegate::Services hostServices()
    {
        return {{}, [this] { ++watchSyncs; }, platform::widgetkit::WidgetReloadClient(runtimeDirectory.path())};
    }
};
