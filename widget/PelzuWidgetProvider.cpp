/*
 * Produces the widget's entries by loading the configured device from the device service on a
 * worker thread and then pinging it for its awake state. Placeholders and gallery previews use a
 * fixed sample device instead. Snapshots and timelines both build one entry for the current time,
 * and a timeline also asks to be reloaded after a fixed interval.
 */
#include "widget/PelzuWidgetProvider.h"

#include "host/shared/DeviceService.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

namespace widget {

using platform::widgetkit::Timeline;
using platform::widgetkit::TimelineProviderContext;
using platform::widgetkit::TimelineReloadPolicy;

namespace {

// The configured device as stored now, with its awake state; none when nothing
// is configured or no row comes back. The stored entity's name is not used.
QCoro::Task<std::optional<WidgetDevice>> configuredDevice(std::optional<DeviceEntity> entity, AwakeCheckTiming timing)
{
    // When no device is chosen for the placement, the entry shows none without touching the store
    // or the network.
    if (!entity)
        co_return std::nullopt;
    // Off the UI thread: the reader may wait for App's writes to finish.
    const std::optional<host::Device> device = co_await QtConcurrent::run([id = entity->id] {
        const auto row = host::DeviceService::getDevice(id);
        // A read error and a missing row both come out as none.
        return row.hasValue() ? row.value() : std::nullopt;
    });
    if (!device)
        co_return std::nullopt;
    // The device in the result is the freshly read row, and the ping decides only the awake flag.
    co_return co_await pingAwakeState(*device, timing);
}

} // namespace

PelzuWidgetProvider::PelzuWidgetProvider(AwakeCheckTiming timing)
    : _timing(std::move(timing))
{
}

WidgetDevice PelzuWidgetProvider::sampleDevice()
{
    host::Device device;
    device.id = 0;
    device.name = QStringLiteral("Home PC");
    device.macAddress = host::MacAddress(QStringLiteral("59-46-5D-88-27-92"));
    device.port = 9;
    device.pingAddress = QStringLiteral("192.168.10.6");
    device._ipAddress = QStringLiteral("192.168.10.255");
    return {device, true};
}

PelzuWidgetEntry PelzuWidgetProvider::sampleEntry(QDateTime date)
{
    return {std::move(date), sampleDevice()};
}

PelzuWidgetEntry PelzuWidgetProvider::placeholder(const TimelineProviderContext &) const
{
    return sampleEntry(QDateTime::currentDateTime());
}

QCoro::Task<PelzuWidgetEntry> PelzuWidgetProvider::snapshot(PelzuWidgetConfigurationAppIntent configuration,
                                                            TimelineProviderContext context) const
{
    // Gallery previews get the sample at once, without reading the store or pinging.
    if (context.isPreview)
        co_return sampleEntry(QDateTime::currentDateTime());
    auto device = co_await configuredDevice(configuration.device.value, _timing);
    co_return PelzuWidgetEntry{QDateTime::currentDateTime(), std::move(device)};
}

QCoro::Task<Timeline<PelzuWidgetEntry>> PelzuWidgetProvider::timeline(PelzuWidgetConfigurationAppIntent configuration,
                                                                      TimelineProviderContext) const
{
    // This is awaited first, so the entry's date is taken after the read and the ping have
    // finished.
    auto device = co_await configuredDevice(configuration.device.value, _timing);
    const QDateTime now = QDateTime::currentDateTime();
    // The two-minute interval becomes 120 seconds added to the current time.
    const QDateTime reload = now.addSecs(std::chrono::duration_cast<std::chrono::seconds>(reloadInterval).count());
    co_return Timeline<PelzuWidgetEntry>{{PelzuWidgetEntry{now, std::move(device)}},
                                         TimelineReloadPolicy::after(reload)};
}

} // namespace widget
