#pragma once

#include "platform/plugins/appearance/Appearance.h"

namespace testsupport {

// An appearance the test switches by hand.
class FakeAppearance final : public platform::plugins::Appearance
{
public:
    explicit FakeAppearance(platform::plugins::Brightness brightness = platform::plugins::Brightness::Light)
        : _brightness(brightness)
    {
    }

    platform::plugins::Brightness brightness() const override { return _brightness; }

    // Switches and reports the change, as the platform does; a repeat is not reported.
    void setBrightness(platform::plugins::Brightness brightness)
    {
        if (brightness == _brightness)
            return;
        _brightness = brightness;
        Q_EMIT brightnessChanged(brightness);
    }

private:
    platform::plugins::Brightness _brightness;
};

} // namespace testsupport
