#pragma once

#include <QIcon>

namespace platform::desktop {

// The desktop entry every Pelzu program belongs to (pelzu.desktop): the window system shows
// its name and icon for their windows.
inline constexpr const char *desktopFileName = "pelzu";

// Pelzu's icon: the installed theme's when there is one, else the copy built into the program.
QIcon applicationIcon();

// Names the running application's desktop entry and gives its windows Pelzu's icon. Called
// once the QApplication exists.
void applyDesktopIdentity();

} // namespace platform::desktop
