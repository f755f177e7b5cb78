#pragma once

namespace platform::engine {
class BinaryMessenger;
}

namespace app {

// Joins the device core's services to the engine. Start-up calls attach() once
// with App's end of the engine's messenger, before anything pings or wakes;
// tests call it with a messenger of their own.
class AppServices
{
public:
    // Gives NetworkService, WakeOnLanService and WatchService the messenger and
    // makes NetworkService the pinger of devices made from then on (keeping the
    // resolver in force).
    static void attach(platform::engine::BinaryMessenger *messenger);
};

} // namespace app
