#include "main/bootstrap-app.h"
#include "platform/engine/EngineContext.h"

// The engine calls this once, on the main thread, when the host is ready.
extern "C" Q_DECL_EXPORT void pelzu_app_main(platform::engine::EngineContext *context)
{
    if (context)
        app::runApp(*context);
}
