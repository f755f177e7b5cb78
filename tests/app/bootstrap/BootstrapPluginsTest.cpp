/*
 * Checks that BootstrapApp's start fails when a plugin it needs is missing from the engine's
 * registry, or when there is no registry at all. In every failing run, start ends in the failed
 * phase with no root. When a plugin is missing, the failure text names it and the app-group
 * container stays empty. publishAllBut registers a test implementation under each plugin
 * class-name key except one, and the first test runs once per key.
 */
#include "main/bootstrap-app.h"
#include "platform/engine/PluginRegistry.h"
#include "platform/plugins/PluginClassNames.h"
#include "platform/plugins/app_group_directory/AppGroupDirectory.h"
#include "platform/plugins/deep_links/LinuxDeepLinks.h"
#include "support/FakeAppearance.h"
#include "support/FakeFilePicker.h"
#include "support/FakeStoreReview.h"
#include "support/FakeUrlOpener.h"
#include "support/FakeWifiInfo.h"
#include "support/RecordingAnalytics.h"
#include "support/RecordingHaptics.h"
#include "support/RecordingStoragePermission.h"
#include "support/RecordingWidgetReload.h"
#include "support/WaitForTask.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

namespace names = platform::plugins::PluginClassNames;
using platform::engine::PluginRegistry;

// Answers every app-group lookup with one fixed folder, whatever group id is asked for, and puts
// Documents inside it.
class FixedContainer final : public platform::plugins::AppGroupDirectory
{
public:
    explicit FixedContainer(QString folder)
        : _folder(std::move(folder))
    {
    }
    std::optional<QString> containerDirectory(const QString &) const override { return _folder; }
    std::optional<QString> documentsDirectory() const override { return _folder + QStringLiteral("/Documents"); }

private:
    QString _folder;
};

// Publishes a stand-in for every plugin App takes, except the one under `left out`.
void publishAllBut(PluginRegistry &registry, QLatin1StringView leftOut, const QString &container)
{
    using namespace platform::plugins;
    // Each entry pairs a plugin key with the registration for that key, so one key can be skipped
    // by comparing names.
    const std::vector<std::pair<QLatin1StringView, std::function<void(const QString &)>>> plugins{
        {names::deepLinks,
         [&](const QString &key) { registry.registerPlugin<DeepLinks>(key, std::make_shared<LinuxDeepLinks>()); }},
        {names::filePicker,
         [&](const QString &key) {
             registry.registerPlugin<FilePicker>(key, std::make_shared<testsupport::FakeFilePicker>());
         }},
        {names::analytics,
         [&](const QString &key) {
             registry.registerPlugin<Analytics>(key, std::make_shared<testsupport::RecordingAnalytics>());
         }},
        {names::crashReporting,
         [&](const QString &key) {
             registry.registerPlugin<CrashReporting>(key, std::make_shared<testsupport::RecordingCrashReporting>());
         }},
        {names::appGroupDirectory,
         [&](const QString &key) {
             registry.registerPlugin<AppGroupDirectory>(key, std::make_shared<FixedContainer>(container));
         }},
        {names::widgetReload,
         [&](const QString &key) {
             registry.registerPlugin<WidgetReload>(key, std::make_shared<testsupport::RecordingWidgetReload>());
         }},
        {names::storeReview,
         [&](const QString &key) {
             registry.registerPlugin<StoreReview>(key, std::make_shared<testsupport::FakeStoreReview>());
         }},
        {names::wifiInfo,
         [&](const QString &key) {
             registry.registerPlugin<WifiInfo>(key, std::make_shared<testsupport::FakeWifiInfo>(WifiAddresses{}));
         }},
        {names::permissions,
         [&](const QString &key) {
             registry.registerPlugin<StoragePermission>(key,
                                                        std::make_shared<testsupport::RecordingStoragePermission>());
         }},
        {names::urlOpener,
         [&](const QString &key) {
             registry.registerPlugin<UrlOpener>(key, std::make_shared<testsupport::FakeUrlOpener>());
         }},
        {names::haptics,
         [&](const QString &key) {
             registry.registerPlugin<Haptics>(key, std::make_shared<testsupport::RecordingHaptics>());
         }},
        {names::appearance,
         [&](const QString &key) {
             registry.registerPlugin<Appearance>(key, std::make_shared<testsupport::FakeAppearance>());
         }},
    };
    for (const auto &[key, publish] : plugins) {
        // Only the entry whose key equals leftOut is not registered; a leftOut matching no key
        // registers all twelve.
        if (key != leftOut)
            publish(QString(key));
    }
}

TEST(BootstrapPlugins, APluginTheHostDidNotPublishFailsTheStartAndChangesNothing)
{
    // The same twelve keys as publishAllBut's table, so each plugin is left out once.
    for (const QLatin1StringView missing :
         {names::deepLinks, names::filePicker, names::analytics, names::crashReporting, names::appGroupDirectory,
          names::widgetReload, names::storeReview, names::wifiInfo, names::permissions, names::urlOpener,
          names::haptics, names::appearance}) {
        // Names the missing key in any failure message, since all twelve runs share one test.
        SCOPED_TRACE(QString(missing).toStdString());
        // A fresh folder and registry per run keeps one run's files and plugins out of the next.
        QTemporaryDir container;
        ASSERT_TRUE(container.isValid());
        PluginRegistry registry(nullptr);
        publishAllBut(registry, missing, container.path());
        // The registry is the context's second field; the first is left null.
        platform::engine::EngineContext context{nullptr, &registry};

        app::BootstrapApp window(context, std::make_shared<app::RecordedOrientations>(), QStringLiteral("Desktop"));
        // Blocks until the task that start returns finishes, so the phase checked below is final.
        testsupport::waitForTask(window.start());

        EXPECT_EQ(window.phase(), app::BootstrapApp::Phase::failed);
        EXPECT_TRUE(window.failure().contains(QString(missing))) << window.failure().toStdString();
        EXPECT_EQ(window.root(), nullptr);
        // Stopped before the database was looked for: the container is as it was.
        EXPECT_TRUE(QDir(container.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden));
    }
}

TEST(BootstrapPlugins, AnEngineWithoutARegistryFailsTheStart)
{
    // A default EngineContext carries no registry.
    app::BootstrapApp window(platform::engine::EngineContext{}, std::make_shared<app::RecordedOrientations>(),
                             QStringLiteral("Desktop"));
    testsupport::waitForTask(window.start());
    EXPECT_EQ(window.phase(), app::BootstrapApp::Phase::failed);
    // The test expects the failure text to name the wifi-info key in this case.
    EXPECT_TRUE(window.failure().contains(QString(names::wifiInfo))) << window.failure().toStdString();
}

} // namespace
