#pragma once

#include "helpers/sqlite-value.helper.h"
#include "platform/bloc/ValueStream.h"
#include "types/device-awake-status.h"
#include "types/device-pinger.h"
#include "types/host-resolver.h"
#include "types/mac-address.h"

#include <QCoro/QCoroTask>
#include <QHostAddress>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace app {

// What a device reaches the network with.
struct DeviceNetwork
{
    std::shared_ptr<DevicePinger> pinger;   // none: every check ends NOT_AWAKE
    std::shared_ptr<HostResolver> resolver; // none: a host-name wake address does not resolve
};

// One wakeable computer. No value equality: two objects for the same row are
// different devices, and code that must find the same device in a new list
// compares id(). Not copyable; lists hold DevicePtr.
class Device
{
public:
    // How long an awake-status check waits for the ping's answer.
    static constexpr int awakeStatusTimeoutInMs = 60000;

    // Without a `network` the device has no pinger (every check ends NOT_AWAKE)
    // and resolves host names with the system resolver; the services that make
    // devices for the screens give theirs (AppServices::deviceNetwork).
    Device(QString name, QString ipAddress, MacAddress macAddress, int port, QHostAddress pingAddress,
           std::optional<qint64> id = std::nullopt, std::optional<qint64> groupId = std::nullopt,
           std::optional<DeviceNetwork> network = std::nullopt);
    Device(const Device &) = delete;
    Device &operator=(const Device &) = delete;

    std::optional<qint64> id() const { return _id; }
    const QString &name() const { return _name; }
    // The wake address exactly as entered (column ipAddress): an IP literal, a
    // directed broadcast address or a host name.
    const QString &ipAddressText() const { return _ipAddress; }
    const QHostAddress &pingAddress() const { return _pingAddress; }
    const MacAddress &macAddress() const { return _macAddress; }
    int port() const { return _port; }
    std::optional<qint64> groupId() const { return _groupId; }

    // Resolves the wake address again on every call: text that starts like a
    // host name (domainRegex) is looked up, IPv4 only, and the first address
    // wins; anything else must be an IP literal. Throws AddressResolutionError.
    QCoro::Task<QHostAddress> ipAddress() const;

    // The same for any wake-address text.
    static QCoro::Task<QHostAddress> resolveWakeAddress(QString text, std::shared_ptr<HostResolver> resolver);

    // Starts an awake-status check unless one of this object is pending, and
    // returns at once: PENDING now, then AWAKE with the latency or NOT_AWAKE.
    // A check outlives its device object and still publishes on its stream.
    void updateAwakeStatus();

    // Latest status first (NOT_AWAKE until the first check), then every later one.
    platform::bloc::ValueStream<DeviceAwakeStatus> &awakeStatus() const { return _state->awakeStatusSubject; }

    // The row the store writes, in column order: "id", "name", "ipAddress",
    // "macAddress", "port", "pingAddress", "groupId" (absent ids as NULL).
    QList<std::pair<QString, sqlite::Value>> toMap() const;

    // How many awake-status checks may start in one turn of the event loop; the
    // rest wait in a queue that starts as many at every later turn. A check
    // round of a long list thus never holds the UI thread for more than a few
    // milliseconds at a time, and input is handled between the slices.
    static constexpr int checksStartedPerTurn = 64;
    // Checks asked for whose ping has not gone out yet (all devices together).
    static qsizetype awakeChecksWaitingToStart();

    // The state of one device's checks, shared with a check that outlives the device.
    struct AwakeState
    {
        platform::bloc::ValueStream<DeviceAwakeStatus> awakeStatusSubject{DeviceAwakeStatus{}};
        bool pingPending = false; // the "_pingSubscription": a check of this object is queued or in flight
    };

private:
    std::optional<qint64> _id;
    QString _name;
    QString _ipAddress;
    QHostAddress _pingAddress;
    MacAddress _macAddress;
    int _port;
    std::optional<qint64> _groupId;
    DeviceNetwork _network;
    // Shared with a running check, which may outlive this object.
    std::shared_ptr<AwakeState> _state;
};

using DevicePtr = std::shared_ptr<Device>;

} // namespace app
