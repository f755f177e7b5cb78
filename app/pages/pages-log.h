#pragma once

#include <QLoggingCategory>

namespace app {

// Store failures met by the device-panel pages: the page recovers and the user sees the list as it is.
Q_DECLARE_LOGGING_CATEGORY(lcPages)

} // namespace app
