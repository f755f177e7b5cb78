/*
 * Handles the shared start of each program: reading the command line, printing help, version or
 * usage errors, and checking the display. beginProgram quiets debug logging, then calls
 * readCommandLine. It stops at the first exit status, and otherwise runs displayProblem before
 * handing back the optional link. An exit status of 0, 1 or 2 tells the caller to end, and the
 * status values match the help text. The settings table supplies the meanings printed under
 * "Environment" for the names a ProgramDescription lists.
 */
#include "platform/desktop/ProgramCommandLine.h"

#include "platform/desktop/DisplayCheck.h"

#include <QCommandLineParser>
#include <QFile>
#include <QLoggingCategory>

#include <cstdio>

namespace platform::desktop {

namespace {

// Text goes out in the local 8-bit encoding and is flushed at once, so it appears even if the
// program ends right after.
void print(FILE *stream, const QString &text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stream);
    std::fflush(stream);
}

// Matches the whole name exactly, so the combined "DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM" row
// is found only by that full text.
const Setting *findSetting(const QString &name)
{
    for (const Setting &setting : settings()) {
        if (name == QLatin1String(setting.name))
            return &setting;
    }
    return nullptr;
}

} // namespace

const QList<Setting> &settings()
{
    // Built once, on the first call. findSetting hands out pointers into this list, which stays
    // valid for the program's life.
    static const QList<Setting> all = {
        {"PELZU_APP_GROUP_DIR", "the shared container that holds .database/database.db (an absolute path; default "
                                "$XDG_DATA_HOME/group.com.pelzu)"},
        {"PELZU_DOCUMENTS_DIR",
         "where an old database is looked for and moved from at start-up (an absolute path; default "
         "$XDG_DATA_HOME/Pelzu/Documents)"},
        {"PELZU_WEBSITE_URL", "the product website, an https address (default: the build's)"},
        {"XDG_DATA_HOME", "the data folder the defaults above are in (default ~/.local/share)"},
        {"XDG_CONFIG_HOME", "holds Pelzu/watch-defaults, the watch's last device list (default ~/.config)"},
        {"XDG_RUNTIME_DIR", "local sockets live in $XDG_RUNTIME_DIR/pelzu/ (made 0700)"},
        {"TMPDIR", "without a usable XDG_RUNTIME_DIR, the sockets live in $TMPDIR/pelzu-<uid>/ (default /tmp)"},
        {"QT_LOGGING_RULES", "more messages, for example 'pelzu.*.debug=true'"},
        {"DISPLAY, WAYLAND_DISPLAY, QT_QPA_PLATFORM",
         "the display the window opens on (QT_QPA_PLATFORM=offscreen: no window)"},
    };
    return all;
}

// argv[0] is kept, because QCommandLineParser::parse takes the first element as the program name.
QStringList argumentsOf(int argc, char **argv)
{
    QStringList arguments;
    for (int i = 0; i < argc; ++i)
        arguments.append(QFile::decodeName(argv[i]));
    return arguments;
}

QString versionText(const ProgramDescription &program)
{
    return QStringLiteral("%1 %2\n").arg(program.name, QStringLiteral(PELZU_VERSION));
}

QString helpText(const ProgramDescription &program)
{
    // For example, a program "pelzu" that takes a link starts with "Usage: pelzu [options]
    // [link]", followed by its summary.
    QString text = QStringLiteral("Usage: %1 [options]%2\n%3\n\n")
                       .arg(program.name, program.takesLink ? QStringLiteral(" [link]") : QString(), program.summary);
    text += QStringLiteral("Options:\n"
                           "  -h, --help     Shows this help and ends.\n"
                           "  -v, --version  Shows the version and ends.\n");
    if (program.takesLink) {
        text +=
            QStringLiteral("\nArguments:\n"
                           "  link           A pelzu: link to open, for example pelzu://device/wake-up?deviceId=3\n"
                           "                 (actions: select, wake-up, shutdown, reboot, sleep, lock). When Pelzu\n"
                           "                 already runs, the link is handed to it and this start ends. Any other\n"
                           "                 argument ends Pelzu with a message and status 2.\n");
    }
    if (!program.environment.isEmpty()) {
        text += QStringLiteral("\nEnvironment:\n");
        for (const QString &name : program.environment) {
            const Setting *setting = findSetting(name);
            // A listed name with no row in settings() is still printed, over an empty meaning
            // line.
            text +=
                QStringLiteral("  %1\n      %2\n").arg(name, setting ? QString::fromUtf8(setting->meaning) : QString());
        }
    }
    text += QStringLiteral("\nExit status: 0 when it ends normally, 1 when it cannot start (no display, no "
                           "container, ...), 2 for a usage error or a refused link.\n");
    return text;
}

CommandLine readCommandLine(const QStringList &arguments, const ProgramDescription &program)
{
    QCommandLineParser parser;
    // With this mode, "-help" reads as "--help", while "-hv" is one unknown long option and a
    // usage error.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    const QCommandLineOption help(QStringList{QStringLiteral("h"), QStringLiteral("help")});
    const QCommandLineOption version(QStringList{QStringLiteral("v"), QStringLiteral("version")});
    parser.addOption(help);
    parser.addOption(version);
    if (program.takesLink)
        parser.addPositionalArgument(QStringLiteral("link"), QString(), QStringLiteral("[link]"));

    // Every usage error goes to stderr with a pointer to --help, and returns status 2 with no
    // link.
    const auto usageError = [&program](const QString &what) {
        print(stderr, QStringLiteral("%1: %2\nTry '%1 --help'.\n").arg(program.name, what));
        return CommandLine{2, std::nullopt};
    };
    // Fails on an unknown option, such as "--verbose".
    if (!parser.parse(arguments))
        return usageError(parser.errorText());
    // Help is checked before version, so giving both shows only the help.
    if (parser.isSet(help)) {
        print(stdout, helpText(program));
        return {0, std::nullopt};
    }
    if (parser.isSet(version)) {
        print(stdout, versionText(program));
        return {0, std::nullopt};
    }
    const QStringList positional = parser.positionalArguments();
    // A program without a link refuses any argument, and the message names the first one.
    if (!program.takesLink && !positional.isEmpty())
        return usageError(QStringLiteral("takes no arguments, was given '%1'").arg(positional.first()));
    if (positional.size() > 1)
        return usageError(QStringLiteral("takes one link, was given %1 arguments").arg(positional.size()));
    // An empty link argument ends up like no argument: no exit status and no link.
    if (positional.isEmpty() || positional.first().isEmpty())
        return {};
    return {std::nullopt, positional.first()};
}

CommandLine beginProgram(int argc, char **argv, const ProgramDescription &program)
{
    // Quiet by default: the programs' debug messages (haptics, reloads nobody listens to,
    // counts) show only when asked for, QT_LOGGING_RULES='pelzu.*.debug=true', whose rules
    // Qt applies after these.
    QLoggingCategory::setFilterRules(QStringLiteral("pelzu.*.debug=false"));
    CommandLine commandLine = readCommandLine(argumentsOf(argc, argv), program);
    // Help, version and usage errors return before the display check, so they work with no display
    // at all.
    if (commandLine.exitStatus)
        return commandLine;
    if (const auto problem = displayProblem()) {
        print(stderr, QStringLiteral("%1: cannot open a display to show the window on: %2.\n"
                                     "Start it from a desktop session, under xvfb-run, or with "
                                     "QT_QPA_PLATFORM=offscreen.\n")
                          .arg(program.name, *problem));
        // Status 1 means the program cannot start, as the help text says.
        return {1, std::nullopt};
    }
    return commandLine;
}

} // namespace platform::desktop
