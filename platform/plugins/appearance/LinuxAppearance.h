#pragma once

#include "platform/plugins/appearance/Appearance.h"

class QPalette;

namespace platform::plugins {

// Qt 6.4 has no colour-scheme hint: the application palette stands in for it.
// The desktop's light or dark setting reaches Qt as a new palette, so the
// appearance is dark when the window colour is darker than its text, and it
// is re-read whenever the application palette changes. Without a GUI
// application the appearance is light and never changes.
class LinuxAppearance final : public Appearance
{
    Q_OBJECT

public:
    LinuxAppearance();

    Brightness brightness() const override { return _brightness; }

    static Brightness brightnessOf(const QPalette &palette);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    static Brightness read();

    Brightness _brightness;
};

} // namespace platform::plugins
