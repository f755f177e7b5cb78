#pragma once

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace app {

class DatabaseThread;

// Gives the stores the thread whose connection their statements run on. Only the type:
// services name it in their constructors without pulling in the data layer
// (store-database.helper.h).
using DatabaseProvider = std::function<QCoro::Task<std::shared_ptr<DatabaseThread>>()>;

} // namespace app
