/*
 * Out-of-line constructor and destructor of the abstract metrics source; the constructor only
 * passes the parent on to QObject.
 */
#include "cubit/keyboard_cubit/window_metrics.h"

namespace app {

WindowMetrics::WindowMetrics(QObject *parent)
    : QObject(parent)
{
}

WindowMetrics::~WindowMetrics() = default;

} // namespace app
