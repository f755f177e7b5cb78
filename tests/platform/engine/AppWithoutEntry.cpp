// A shared library that is no App: it lacks the entry point.
#include <QtGlobal>

extern "C" Q_DECL_EXPORT int pelzu_not_an_app()
{
    return 0;
}
