// Found before the system's <sqlite3.h> by App's user-interface sources only: the screens read and
// change data through the device core's services, never through the database itself.
#error "App's user interface does not use SQLite: go through the device core's services"
