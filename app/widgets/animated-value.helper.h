#pragma once

// The animated value and its curves live with the reusable UI pieces; the
// application's widgets keep reaching them by their app names.
#include "platform/ui/AnimatedValue.h"

namespace app {

using platform::ui::AnimatedValue;
using platform::ui::Motion;

namespace curves {
using platform::ui::curves::fastOutSlowIn;
} // namespace curves

} // namespace app
