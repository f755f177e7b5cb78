/*
 * Declares the logging category that the session's warnings and debug lines use.
 */
#pragma once

#include <QLoggingCategory>

namespace platform::watchconnectivity {
Q_DECLARE_LOGGING_CATEGORY(lcWatchSession)
} // namespace platform::watchconnectivity
