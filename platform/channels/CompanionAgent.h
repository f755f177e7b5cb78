#pragma once

#include <QByteArray>
#include <QStringView>

#include <cstdint>

namespace platform::channels {

// The companion agent that runs on a target computer. App, the host and the widget
// extension all reach it through this contract.
namespace CompanionAgent {

// The agent listens here: TCP for the discovery request, UDP for power commands.
inline constexpr std::uint16_t port = 20388;

// The "Command" codes of the power-command datagram.
enum class Command : int {
    shutdown = 0,
    reboot = 1,
    sleep = 2,
    lock = 3,
};

// The power-command datagram, the one byte form every sender uses:
// {"MacAddress":"<text>","Command":<code>} as UTF-8, "MacAddress" first, no white space,
// no terminator. The MAC text goes out as stored; quotes, backslashes, control
// characters and the solidus are escaped ("\/"), everything else is written as it is.
QByteArray powerCommandDatagram(QStringView macAddress, int command);

} // namespace CompanionAgent

} // namespace platform::channels
