#pragma once

#include <QProcessEnvironment>
#include <QString>

#include <optional>

namespace platform::desktop {

// Why Qt could show no window here, if that is so. Qt itself ends a program that has no
// display to open with an abort (status 134); the programs ask this first and leave with a
// message instead. The platform is chosen as Qt chooses it: QT_QPA_PLATFORM when set (a
// list separated by ';' is tried in order), else Wayland when WAYLAND_DISPLAY is set and
// the X display when DISPLAY is set. Platforms that need no display server (offscreen, vnc,
// minimal, ...) are left to Qt.
std::optional<QString>
displayProblem(const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment());

} // namespace platform::desktop
