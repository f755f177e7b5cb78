#include "platform/desktop/DisplayCheck.h"

#include <QDir>
#include <QLibraryInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

using platform::desktop::displayProblem;

namespace {

QProcessEnvironment environmentOf(std::initializer_list<std::pair<const char *, QString>> values)
{
    QProcessEnvironment environment;
    for (const auto &[name, value] : values)
        environment.insert(QString::fromLatin1(name), value);
    return environment;
}

// A display number no X server serves here.
const QString noServer = QStringLiteral(":4711");

struct Refused
{
    const char *name;
    QProcessEnvironment environment;
    const char *saying; // a part of the reason
};

TEST(DisplayCheck, NamesWhyNoDisplayCanBeOpened)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    ASSERT_FALSE(QFile::exists(QStringLiteral("/tmp/.X11-unix/X4711")));
    const Refused cases[] = {
        {"nothing set", environmentOf({}), "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {"X display without a server", environmentOf({{"DISPLAY", noServer}}), "the X display :4711 cannot be opened"},
        {"Wayland socket that is not there",
         environmentOf({{"WAYLAND_DISPLAY", QStringLiteral("wayland-9")}, {"XDG_RUNTIME_DIR", runtime.path()}}),
         "wayland-9 cannot be opened"},
        {"Wayland display without a runtime folder", environmentOf({{"WAYLAND_DISPLAY", QStringLiteral("wayland-9")}}),
         "XDG_RUNTIME_DIR is not set"},
        {"both point nowhere",
         environmentOf({{"DISPLAY", noServer}, {"WAYLAND_DISPLAY", runtime.filePath(QStringLiteral("none"))}}),
         ":4711"},
        {"xcb chosen without DISPLAY",
         environmentOf({{"QT_QPA_PLATFORM", QStringLiteral("xcb")}, {"WAYLAND_DISPLAY", QStringLiteral("w")}}),
         "DISPLAY is not set"},
    };
    for (const Refused &c : cases) {
        SCOPED_TRACE(c.name);
        const auto problem = displayProblem(c.environment);
        ASSERT_TRUE(problem.has_value());
        EXPECT_TRUE(problem->contains(QLatin1String(c.saying))) << qPrintable(*problem);
    }
}

TEST(DisplayCheck, LeavesPlatformsWithoutADisplayServerToQt)
{
    for (const char *platform : {"offscreen", "minimal", "vnc:size=200x200", "nonsense"}) {
        SCOPED_TRACE(platform);
        EXPECT_EQ(displayProblem(environmentOf({{"QT_QPA_PLATFORM", QString::fromLatin1(platform)}})), std::nullopt);
    }
    // A list is tried in order, as Qt does: one usable entry is enough.
    EXPECT_EQ(displayProblem(environmentOf({{"QT_QPA_PLATFORM", QStringLiteral("xcb;offscreen")}})), std::nullopt);
}

// A listening socket where WAYLAND_DISPLAY points: the compositor is there, and the answer then
// depends only on whether Qt's Wayland platform is installed.
TEST(DisplayCheck, ReachableWaylandDisplayNeedsQtsWaylandPlatform)
{
    QTemporaryDir runtime;
    ASSERT_TRUE(runtime.isValid());
    const QByteArray path = QFile::encodeName(runtime.filePath(QStringLiteral("wayland-7")));
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof(address)), 0);
    ASSERT_EQ(::listen(listener, 4), 0);

    const QDir platforms(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"));
    const bool installed = !platforms.entryList({QStringLiteral("libqwayland*.so")}).isEmpty();
    const auto problem = displayProblem(
        environmentOf({{"WAYLAND_DISPLAY", QStringLiteral("wayland-7")}, {"XDG_RUNTIME_DIR", runtime.path()}}));
    if (installed)
        EXPECT_EQ(problem, std::nullopt);
    else
        EXPECT_EQ(problem, QStringLiteral("Qt's Wayland platform is not installed (Debian package qt6-wayland)"));
    ::close(listener);
}

// A real X server (Xvfb, which picks a free display number itself). -noreset: by default
// Xvfb resets once its last client leaves, and a check made during that reset is refused.
TEST(DisplayCheck, RunningXServerIsAccepted)
{
    QProcess server;
    server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                                          QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-screen"),
                                          QStringLiteral("0"), QStringLiteral("64x64x24")});
    ASSERT_TRUE(server.waitForStarted(5000)) << "Xvfb (package xvfb, from scripts/bootstrap) is needed";
    QByteArray number;
    while (!number.contains('\n') && server.waitForReadyRead(10000))
        number += server.readAllStandardOutput();
    ASSERT_TRUE(number.contains('\n')) << "Xvfb named no display";
    const QString display = QLatin1Char(':') + QString::fromLatin1(number.trimmed());

    EXPECT_EQ(displayProblem(environmentOf({{"DISPLAY", display}})), std::nullopt);
    // A Wayland display that is not there does not hide a working X one (Qt falls back to it).
    EXPECT_EQ(displayProblem(environmentOf({{"DISPLAY", display}, {"WAYLAND_DISPLAY", QStringLiteral("/nowhere/w")}})),
              std::nullopt);
    server.terminate();
    server.waitForFinished(5000);
}

} // namespace
