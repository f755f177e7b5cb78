#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace app {

namespace sqlite {
class Database;
}

// Gives the stores the connection their statements run on. Only the type: services name
// it in their constructors without pulling in the data layer (store-database.helper.h).
using DatabaseProvider = std::function<QCoro::Task<std::shared_ptr<sqlite::Database>>()>;

} // namespace app
