#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

namespace testsupport {

// Moves this thread (call it from the main thread) into a fresh, empty network
// namespace made inside the current private one, and back again on destruction.
// Tests that change the default route do it there, so they cannot race with
// other tests that share the run's namespace. The run's namespace marker is
// pointed at the new namespace meanwhile, so TestNetwork accepts it.
class NestedNetworkNamespace
{
public:
    ~NestedNetworkNamespace();
    NestedNetworkNamespace(const NestedNetworkNamespace &) = delete;
    NestedNetworkNamespace &operator=(const NestedNetworkNamespace &) = delete;

    // Only from within a private namespace (PELZU_REQUIRE_ISOLATED_NETWORK first).
    static std::unique_ptr<NestedNetworkNamespace> enter(QString *error);

private:
    NestedNetworkNamespace() = default;
    int _previous = -1;
    bool _hadMarker = false;
    QByteArray _marker;
};

} // namespace testsupport
