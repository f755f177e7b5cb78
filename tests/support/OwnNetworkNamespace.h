#pragma once

#include <QString>

namespace testsupport {

// Moves this test process into a network namespace of its own, inside the
// isolated one the run made, so that its test networks, routes and listeners
// cannot meet those of test programs running beside it. Only from a private
// namespace, as root; afterwards PELZU_REQUIRE_ISOLATED_NETWORK() still holds.
// Calling it again does nothing.
bool enterOwnNetworkNamespace(QString *error = nullptr);

} // namespace testsupport
