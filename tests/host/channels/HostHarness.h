#pragma once

#include "host/AppDelegate.h"
#include "platform/engine/Engine.h"
#include "platform/engine/MethodChannel.h"

#include "support/EventLoop.h"

#include <QCoroTask>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

// The host as App meets it: an engine whose ready callback went to a real
// AppDelegate, with App's end of the messenger to call from. The watch hook
// counts its calls; the widget reload goes to a folder of the test's own.
class HostHarness
{
public:
    HostHarness()
        : delegate(services())
    {
        delegate.didInitializeImplicitEngine(engine);
    }

    // Calls `method` on `channel` from App's end and waits for the answer.
    platform::engine::MethodResponse call(const QString &channel, const QString &method,
                                          const platform::engine::EncodableValue &arguments = {},
                                          std::chrono::milliseconds bound = std::chrono::seconds(10))
    {
        auto answer = std::make_shared<std::optional<platform::engine::MethodResponse>>();
        store(platform::engine::MethodChannel(&engine.appMessenger(), channel).invokeMethod(method, arguments), answer);
        if (!testsupport::runUntil([&] { return answer->has_value(); }, bound)) {
            ADD_FAILURE() << "no answer on " << channel.toStdString() << " to " << method.toStdString();
            return {};
        }
        return **answer;
    }

    QTemporaryDir runtimeDirectory;
    int watchSyncs = 0;
    platform::engine::Engine engine;
    host::AppDelegate delegate;

private:
    host::AppDelegate::Services services()
    {
        return {{}, [this] { ++watchSyncs; }, platform::widgetkit::WidgetReloadClient(runtimeDirectory.path())};
    }

    static QCoro::Task<void> store(QCoro::Task<platform::engine::MethodResponse> task,
                                   std::shared_ptr<std::optional<platform::engine::MethodResponse>> answer)
    {
        *answer = co_await std::move(task);
    }
};
