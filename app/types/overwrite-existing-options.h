#pragma once

namespace app {

// The answer to "overwrite the existing devices?" when importing a device file.
enum class OverwriteExistingOptions { YES = 0, NO = 1 };

} // namespace app
