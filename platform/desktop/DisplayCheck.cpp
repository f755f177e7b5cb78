/*
 * Decides, before Qt starts, whether any display platform Qt would pick can actually be opened.
 * displayProblem builds the platform list from the environment, then tries each in order with a
 * per-platform probe. It returns none as soon as one works, and otherwise returns every probe's
 * reason joined into one message. The X probe opens and closes a real xcb connection. The Wayland
 * probe connects to the compositor's socket and then looks for Qt's Wayland plugin.
 */
#include "platform/desktop/DisplayCheck.h"

#include "platform/posix/SystemError.h"
#include "platform/posix/UniqueFd.h"

#include <QDir>
#include <QFile>
#include <QLibraryInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <xcb/xcb.h>

namespace platform::desktop {

namespace {

// The X server named by DISPLAY, asked the way Qt's xcb platform asks it (with the
// user's X authority), so a server that would turn Qt away is found out here too.
std::optional<QString> x11Problem(const QProcessEnvironment &environment)
{
    const QString display = environment.value(QStringLiteral("DISPLAY"));
    if (display.isEmpty())
        return QStringLiteral("DISPLAY is not set");
    // xcb reads XAUTHORITY from the process environment; the check runs on the real one.
    const QByteArray name = display.toLocal8Bit();
    // xcb_connect hands back a connection object even on failure, so its error is read and the
    // object is freed either way.
    xcb_connection_t *connection = xcb_connect(name.constData(), nullptr);
    const int error = xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    if (error == 0)
        return std::nullopt;
    return QStringLiteral("the X display %1 cannot be opened (no X server answers there, or it turns this user away)")
        .arg(display);
}

bool waylandPluginInstalled(const QProcessEnvironment &environment)
{
    // Folders in QT_PLUGIN_PATH are searched before Qt's own plugin folder. Empty pieces, as from
    // "a::b" or a trailing ':', are dropped.
    QStringList folders =
        environment.value(QStringLiteral("QT_PLUGIN_PATH")).split(QLatin1Char(':'), Qt::SkipEmptyParts);
    folders.append(QLibraryInfo::path(QLibraryInfo::PluginsPath));
    for (const QString &folder : folders) {
        const QDir platforms(folder + QStringLiteral("/platforms"));
        // Any file matching libqwayland*.so in a platforms folder counts as installed; it is not
        // loaded.
        if (!platforms.entryList({QStringLiteral("libqwayland*.so")}, QDir::Files).isEmpty())
            return true;
    }
    return false;
}

// The compositor's socket: WAYLAND_DISPLAY as a path when absolute, else in XDG_RUNTIME_DIR,
// "wayland-0" when unset, as libwayland finds it.
std::optional<QString> waylandProblem(const QProcessEnvironment &environment)
{
    // An empty WAYLAND_DISPLAY value is not replaced by the default; only an unset variable is.
    QString socketPath = environment.value(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-0"));
    if (!QDir::isAbsolutePath(socketPath)) {
        const QString runtime = environment.value(QStringLiteral("XDG_RUNTIME_DIR"));
        if (runtime.isEmpty())
            return QStringLiteral("the Wayland display %1 cannot be found: XDG_RUNTIME_DIR is not set").arg(socketPath);
        socketPath = runtime + QLatin1Char('/') + socketPath;
    }
    const QByteArray native = QFile::encodeName(socketPath);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // sun_path must keep one byte for the terminating zero, which the zeroed address supplies. So
    // a path exactly as long as sun_path is refused.
    if (native.size() >= static_cast<qsizetype>(sizeof(address.sun_path)))
        return QStringLiteral("the Wayland display %1 cannot be opened: its path is too long").arg(socketPath);
    std::memcpy(address.sun_path, native.constData(), static_cast<size_t>(native.size()));
    // UniqueFd closes the socket on every return below.
    const posix::UniqueFd socket(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0)
        return QStringLiteral("the Wayland display cannot be opened: ") + posix::systemError(errno);
    // A successful connect shows a compositor is listening; nothing is sent over the socket.
    if (::connect(socket.get(), reinterpret_cast<const sockaddr *>(&address), sizeof(address)) != 0)
        return QStringLiteral("the Wayland display %1 cannot be opened: %2").arg(socketPath, posix::systemError(errno));
    // The plugin is checked only once the socket answers, so a missing compositor is reported
    // first.
    if (!waylandPluginInstalled(environment))
        return QStringLiteral("Qt's Wayland platform is not installed (Debian package qt6-wayland)");
    return std::nullopt;
}

} // namespace

std::optional<QString> displayProblem(const QProcessEnvironment &environment)
{
    QStringList platforms;
    const QString chosen = environment.value(QStringLiteral("QT_QPA_PLATFORM"));
    if (!chosen.isEmpty()) {
        // Entries are kept in their given order, and only the part before the first ':' names the
        // platform.
        for (const QString &entry : chosen.split(QLatin1Char(';'), Qt::SkipEmptyParts))
            platforms.append(entry.section(QLatin1Char(':'), 0, 0)); // "vnc:size=..." names vnc
    } else {
        // Wayland goes first, so with both variables set, a working Wayland needs no X server.
        if (!environment.value(QStringLiteral("WAYLAND_DISPLAY")).isEmpty())
            platforms.append(QStringLiteral("wayland"));
        if (!environment.value(QStringLiteral("DISPLAY")).isEmpty())
            platforms.append(QStringLiteral("xcb"));
    }
    if (platforms.isEmpty())
        return QStringLiteral("there is no display: neither DISPLAY nor WAYLAND_DISPLAY is set");

    QStringList problems;
    // A platform other than xcb or wayland* gets no probe and leaves problem empty. The loop then
    // returns none, leaving that platform to Qt.
    for (const QString &platform : platforms) {
        std::optional<QString> problem;
        if (platform == QLatin1String("xcb"))
            problem = x11Problem(environment);
        else if (platform.startsWith(QLatin1String("wayland")))
            problem = waylandProblem(environment);
        // The first platform that works ends the search; any failures before it are discarded.
        if (!problem)
            return std::nullopt;
        problems.append(*problem);
    }
    // For example, with both probes failing the result is the Wayland reason, then "; ", then the
    // X reason.
    return problems.join(QStringLiteral("; "));
}

} // namespace platform::desktop
