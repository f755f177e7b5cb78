// Compiled with the flags of App's user interface, this has to fail at <sqlite3.h>: a user-interface
// header first, so that flags which do not reach the user interface fail for another reason.
#include "pages/home.page.h"

#include <sqlite3.h>

int probeSqliteVersion()
{
    return sqlite3_libversion_number();
}
