#pragma once

#include <QIcon>
#include <QLocale>

namespace platform::desktop {

// The desktop entry every Pelzu program belongs to (pelzu.desktop): the window system shows
// its name and icon for their windows.
inline constexpr const char *desktopFileName = "pelzu";

// Pelzu's icon: the installed theme's when there is one, else the copy built into the program.
QIcon applicationIcon();

// Names the running application's desktop entry and gives its windows Pelzu's icon. Called
// once the QApplication exists.
void applyDesktopIdentity();

// Gives Qt's own texts (the file dialog, a text field's context menu, standard buttons) the
// language Pelzu's texts are shown in, from Qt's translations (Debian package
// qt6-translations-l10n) when they are installed; English needs none. Returns whether a
// translation was installed. Called once the QApplication exists.
bool installToolkitTranslations(const QLocale &locale = QLocale());

} // namespace platform::desktop
