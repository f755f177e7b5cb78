#pragma once

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace platform::desktop {

// What --help says about one program: a line of what it is, its link argument (Pelzu's
// only), and the environment variables it reads.
struct ProgramDescription
{
    QString name;    // the program's file name, "Pelzu"
    QString summary; // one sentence
    bool takesLink = false;
    QStringList environment; // names from settingNames(), in the order --help lists them
};

// Every environment variable the programs read, with what it does (the README's settings table).
struct Setting
{
    const char *name;
    const char *meaning;
};
const QList<Setting> &settings();

// The outcome of reading the command line: either the program goes on (with the link, if one
// was given), or it ends at once with `exitStatus` (after --help, --version or a usage error,
// whose texts are already printed).
struct CommandLine
{
    std::optional<int> exitStatus;
    std::optional<QString> link;
};

// Reads the arguments before any window system is touched, so --help and --version work
// without a display. Usage errors end with status 2, as a refused link does.
CommandLine readCommandLine(const QStringList &arguments, const ProgramDescription &program);

// What every program does first, before its QApplication: turns the pelzu.* debug messages
// off (QT_LOGGING_RULES still wins), reads the command line, then makes sure a display can be
// opened (saying why not and ending with status 1 when none can).
CommandLine beginProgram(int argc, char **argv, const ProgramDescription &program);

// The full --help text.
QString helpText(const ProgramDescription &program);

// "Pelzu 1.0.0"
QString versionText(const ProgramDescription &program);

// The arguments as the C library hands them over, decoded as Qt decodes them.
QStringList argumentsOf(int argc, char **argv);

} // namespace platform::desktop
