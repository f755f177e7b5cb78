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

    // The switch in force; the Linux one unless another has been set.
    static std::shared_ptr<CrashReporting> instance();

    // Replaces the switch in force; a null pointer restores the Linux one.
    static void setInstance(std::shared_ptr<CrashReporting> reporting);
};

// Keeps the switch only: no crash data is gathered on Linux.
class LinuxCrashReporting final : public CrashReporting
{
public:
    void setCollectionEnabled(bool enabled) override { _enabled = enabled; }
    bool isCollectionEnabled() const override { return _enabled; }

private:
    bool _enabled = false;
};

} // namespace platform::plugins
