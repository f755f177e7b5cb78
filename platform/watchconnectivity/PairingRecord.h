#pragma once

#include "SessionTypes.h"

#include <QString>

#include <optional>

namespace platform::watchconnectivity {

// A small file in the runtime folder that the watch end writes when it starts and finds
// none. Its presence is what makes the phone end report a paired watch with the watch
// application installed: here the two facts cannot differ.
class PairingRecord
{
public:
    static QString path(const QString &runtimeDirectory);

    // Writes the record when it is missing (atomically, mode 0600).
    static std::optional<SessionError> ensure(const QString &runtimeDirectory);

    // True when a well-formed record of this user is present.
    static bool exists(const QString &runtimeDirectory);
};

} // namespace platform::watchconnectivity
