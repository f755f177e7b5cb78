/*
 * Runs the menu's open flag and the device file's export and import as coroutines. Each flow logs
 * analytics events, reaches the device list through DeviceCubit, and reports its outcome through
 * AlertCubit with a close callback that returns to MenuIdleState. Both cubits are held as
 * QPointers and reached through alive(), which throws when one is gone, so the flow's catch
 * handles that like any other failure. After each await the flow checks its own QPointer and stops
 * quietly if the menu cubit was destroyed.
 */
#include "cubit/menu_cubit/menu_cubit.h"

#include "cubit/alert_cubit/alert_cubit.h"
#include "cubit/device_cubit/device_cubit.h"
#include "lang/app-localizations.h"
#include "platform/plugins/analytics/Analytics.h"
#include "platform/plugins/storage_permission/StoragePermission.h"
#include "services/device-import.service.h"
#include "services/file.service.h"

#include <QJsonObject>
#include <QLoggingCategory>

#include <exception>
#include <stdexcept>

Q_LOGGING_CATEGORY(lcMenu, "pelzu.menu")

namespace app {

using platform::bloc::makeState;

namespace {

// Analytics events and their parameters.
namespace events {
const QString exportDevicesTapped = QStringLiteral("export_devices_tapped");
const QString exportDevices = QStringLiteral("export_devices");
const QString exportDevicesSuccess = QStringLiteral("export_devices_success");
const QString exportDevicesError = QStringLiteral("export_devices_error");
const QString importDevicesTapped = QStringLiteral("import_devices_tapped");
const QString importDevices = QStringLiteral("import_devices");
const QString importDevicesOverwriteExisting = QStringLiteral("import_devices_overwrite_existing");
const QString importDevicesSuccess = QStringLiteral("import_devices_success");
const QString importDevicesError = QStringLiteral("import_devices_error");
} // namespace events

namespace parameters {
const QString count = QStringLiteral("count");
const QString error = QStringLiteral("error");
const QString overwrite = QStringLiteral("overwrite");
} // namespace parameters

// "overwrite" is sent as text, not as a JSON boolean.
const QString trueText = QStringLiteral("true");
const QString falseText = QStringLiteral("false");

// The cubits this one reports through live as long as the application; one
// that is gone fails the flow like any other error.
template <typename T> T &alive(const QPointer<T> &cubit)
{
    // Throwing inside a flow's try turns a destroyed cubit into that flow's error outcome.
    if (!cubit)
        throw std::logic_error("a cubit the menu relies on has been destroyed");
    return *cubit;
}

} // namespace

namespace {

// Runs in the initializer before _analytics binds to *_services.analytics, so the reference is
// never made from a null pointer.
const MenuCubit::Services &checked(const MenuCubit::Services &services)
{
    if (!services.files || !services.deviceImport || !services.storagePermission || !services.analytics)
        throw std::invalid_argument("MenuCubit needs the file and import services, storage permission and analytics");
    return services;
}

} // namespace

MenuCubit::MenuCubit(const AppLocalizations &localizations, AlertCubit &alertCubit, DeviceCubit &deviceCubit,
                     Services services, QObject *parent)
    : Cubit(makeState<MenuIdleState>(false), parent)
    , _localizations(localizations)
    , _alertCubit(&alertCubit)
    , _deviceCubit(&deviceCubit)
    , _services(checked(services))
    , _analytics(*_services.analytics)
{
}

MenuCubit::~MenuCubit() = default;

void MenuCubit::setIsOpen(bool isOpen)
{
    emit(makeState<MenuIdleState>(isOpen));
}

std::function<void()> MenuCubit::backToIdle()
{
    // The QPointer capture makes the callback do nothing if the alert closes after this cubit is
    // destroyed.
    return [self = QPointer<MenuCubit>(this)] {
        if (self)
            self->emit(makeState<MenuIdleState>(self->state()->isOpen));
    };
}

AlertCubit &MenuCubit::alerts() const
{
    return alive(_alertCubit);
}

DeviceCubit &MenuCubit::devices() const
{
    return alive(_deviceCubit);
}

QCoro::Task<> MenuCubit::exportDevices()
{
    const QPointer<MenuCubit> self(this);
    // Logged before any step that can fail, so every attempt is counted.
    _analytics.logEvent(events::exportDevicesTapped);
    // The error text is carried out of the handler so the shared error report after the try runs
    // only once.
    QString failure;
    try {
        // The answer does not matter: the save dialog is what reaches the files.
        const auto permission = _services.storagePermission;
        co_await permission->request();
        if (!self)
            co_return;

        QList<CsvDeviceRow> rows;
        // Rows come from the device list as it is after the permission answer, one row per device;
        // three devices log count 3.
        for (const DevicePtr &device : devices().state().devices)
            rows.append(FileService::toRow(*device));
        _analytics.logEvent(events::exportDevices, {{parameters::count, rows.size()}});

        const std::optional<QString> path = co_await _services.files->exportDevices(rows);
        // A null path is a cancelled save dialog: no alert and no state change.
        if (!self || !path)
            co_return;

        _analytics.logEvent(events::exportDevicesSuccess);
        alerts().alert(_localizations.exportSuccess(), backToIdle());
        // The success state keeps the menu's open flag.
        emit(makeState<ExportDevicesSuccessful>(state()->isOpen));
        co_return;
    } catch (const std::exception &error) {
        failure = QString::fromStdString(error.what());
    }
    // A destroyed cubit must not emit, so the error report is skipped.
    if (!self)
        co_return;
    qCWarning(lcMenu) << "export failed:" << failure;
    _analytics.logEvent(events::exportDevicesError, {{parameters::error, failure}});
    // Checked directly instead of through alerts(), which would throw again outside the try.
    if (_alertCubit)
        _alertCubit->error(_localizations.exportError(), backToIdle());
    emit(makeState<ExportDevicesError>(state()->isOpen));
}

QCoro::Task<> MenuCubit::importDevices(std::shared_ptr<OverwriteExistingDevicesDialog> dialog)
{
    const QPointer<MenuCubit> self(this);
    // Counts the tap even when the pick is later cancelled or fails.
    _analytics.logEvent(events::importDevicesTapped);

    std::optional<QList<DevicePtr>> imported;
    try {
        // Exceptions from picking or reading are caught apart from the later steps, so they never
        // reach the error alert.
        imported = co_await _services.files->importDevices();
    } catch (const std::exception &error) {
        // A file that cannot be picked or read ends the import quietly.
        qCDebug(lcMenu) << "import ended:" << error.what();
        co_return;
    }
    // No value means the pick was cancelled.
    if (!self || !imported)
        co_return;

    QString failure;
    try {
        _analytics.logEvent(events::importDevices, {{parameters::count, imported->size()}});

        QList<DevicePtr> replaced;
        // With no devices yet there is nothing to replace, so no question is asked and replaced
        // stays empty.
        if (!devices().state().devices.isEmpty()) {
            std::optional<OverwriteExistingOptions> answer;
            // Without a dialog the answer stays empty, and the import is dropped as if the
            // question had been dismissed.
            if (dialog)
                answer = co_await dialog->ask();
            if (!self || !answer)
                co_return;
            // NO keeps the existing devices: replaced stays empty and the imported devices are
            // stored beside them.
            const bool overwrite = *answer == OverwriteExistingOptions::YES;
            _analytics.logEvent(events::importDevicesOverwriteExisting,
                                {{parameters::overwrite, QJsonValue(overwrite ? trueText : falseText)}});
            // The list as it is now, after the question.
            if (overwrite)
                replaced = devices().state().devices;
        }

        // An exception from the store, or from dialog->ask above, lands in the catch below as an
        // import error.
        co_await _services.deviceImport->storeDevices(*imported, replaced);
        if (!self)
            co_return;
        // Nothing is left to store: this runs the device list's change sequence
        // (widget reload, watch sync, reload of the list).
        co_await devices().addDevices({});
        if (!self)
            co_return;
        // Reads the list again after the change sequence, so the device list ends up showing the
        // stored import.
        co_await devices().loadDevices();
        if (!self)
            co_return;

        _analytics.logEvent(events::importDevicesSuccess);
        alerts().alert(_localizations.importSuccess(), backToIdle());
        // The successful import closes the menu; every other outcome keeps isOpen.
        emit(makeState<ImportDevicesSuccessful>());
        co_return;
    } catch (const std::exception &error) {
        failure = QString::fromStdString(error.what());
    }
    if (!self)
        co_return;
    qCWarning(lcMenu) << "import failed:" << failure;
    _analytics.logEvent(events::importDevicesError, {{parameters::error, failure}});
    if (_alertCubit)
        _alertCubit->error(_localizations.importError(), backToIdle());
    // The error state keeps the menu's open flag.
    emit(makeState<ImportDevicesError>(state()->isOpen));
}

} // namespace app
