#include "services/network.service.h"

namespace app {

NetworkService &NetworkService::instance()
{
    static NetworkService service;
    return service;
}

} // namespace app
