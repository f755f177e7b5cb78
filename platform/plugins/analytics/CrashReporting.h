#pragma once

#include <memory>

namespace platform::plugins {

// The crash-reporting collection switch. Like analytics it starts off and is
// switched on only while the user's consent is ACCEPTED. Nothing is sent
// anywhere; the Linux build keeps the switch so that consent is honoured.
class CrashReporting
{
public:
    virtual ~CrashReporting() = default;

    virtual void setCollectionEnabled(bool enabled) = 0;
    virtual bool isCollectionEnabled() const = 0;

    // The switch in force: the one the program installed at start-up, null before.
    static std::shared_ptr<CrashReporting> instance();

    // Installs the switch in force; a null pointer leaves none.
    static void setInstance(std::shared_ptr<CrashReporting> reporting);
};

} // namespace platform::plugins
