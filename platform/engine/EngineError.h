#pragma once

#include <QString>

namespace platform::engine {

// Why the engine could not run App.
struct EngineError
{
    enum class Kind {
        LibraryNotLoaded,  // missing file, not a shared library, unresolved dependencies
        EntryPointMissing, // the library exports no pelzu_app_main
        AlreadyStarted     // the engine runs App only once
    };
    Kind kind;
    QString reason;
};

} // namespace platform::engine
