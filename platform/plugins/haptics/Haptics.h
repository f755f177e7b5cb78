#pragma once

#include <memory>

namespace platform::plugins {

// Haptic feedback for taps.
class Haptics
{
public:
    virtual ~Haptics() = default;

    // The light click of an ordinary tap.
    virtual void selectionClick() = 0;
    // The strong knock of a wake and of a rejected form.
    virtual void heavyImpact() = 0;

    // The haptics in force: the one the program installed at start-up, null before.
    static std::shared_ptr<Haptics> instance();

    // Installs the haptics in force; a null pointer leaves none.
    static void setInstance(std::shared_ptr<Haptics> haptics);
};

} // namespace platform::plugins
