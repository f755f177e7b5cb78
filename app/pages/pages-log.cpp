#include "pages/pages-log.h"

namespace app {

Q_LOGGING_CATEGORY(lcPages, "pelzu.pages")

} // namespace app
