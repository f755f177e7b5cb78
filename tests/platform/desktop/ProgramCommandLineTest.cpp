/*
 * Checks readCommandLine and helpText against two program descriptions: one that accepts a link
 * argument and one that accepts none. Each case puts the program's name in front of its arguments
 * and compares the exit status and link that come back. No exit status means the program goes on,
 * 0 means help or version was shown, and 2 means a usage error. The help test also ties every
 * variable the help lists to its meaning in the settings() table.
 */
#include "platform/desktop/ProgramCommandLine.h"

#include <gtest/gtest.h>

using platform::desktop::CommandLine;
using platform::desktop::ProgramDescription;
using platform::desktop::readCommandLine;

namespace {

// The third field says the program accepts a link; the list names the environment variables its
// help must show.
const ProgramDescription withLink{QStringLiteral("Pelzu"),
                                  QStringLiteral("Wakes computers."),
                                  true,
                                  {QStringLiteral("PELZU_APP_GROUP_DIR"), QStringLiteral("XDG_RUNTIME_DIR")}};
const ProgramDescription withoutLink{
    QStringLiteral("PelzuWatch"), QStringLiteral("The watch."), false, {QStringLiteral("XDG_CONFIG_HOME")}};

// An empty exitStatus means reading lets the program run on; link is what the program should
// receive, empty when it gets none.
struct Case
{
    const char *name;
    const ProgramDescription &program;
    QStringList arguments; // after the program's name
    std::optional<int> exitStatus;
    std::optional<QString> link;
};

TEST(ProgramCommandLine, EndsOrGoesOnWithTheLink)
{
    const QString link = QStringLiteral("pelzu://device/wake-up?deviceId=3");
    const Case cases[] = {
        {"nothing", withLink, {}, std::nullopt, std::nullopt},
        {"a link", withLink, {link}, std::nullopt, link},
        {"a link after --", withLink, {QStringLiteral("--"), link}, std::nullopt, link},
        {"an empty argument is no link", withLink, {QString()}, std::nullopt, std::nullopt},
        // Links that are not pelzu: links are refused later, by the link forwarder, with status 2.
        {"any other text is passed on",
         withLink,
         {QStringLiteral("https://x")},
         std::nullopt,
         QStringLiteral("https://x")},
        {"help", withLink, {QStringLiteral("--help")}, 0, std::nullopt},
        {"short help wins over a link", withLink, {link, QStringLiteral("-h")}, 0, std::nullopt},
        {"version", withLink, {QStringLiteral("--version")}, 0, std::nullopt},
        {"unknown option", withLink, {QStringLiteral("--wake")}, 2, std::nullopt},
        {"two links", withLink, {link, link}, 2, std::nullopt},
        {"no arguments taken", withoutLink, {link}, 2, std::nullopt},
        {"watch help", withoutLink, {QStringLiteral("-h")}, 0, std::nullopt},
        {"watch version", withoutLink, {QStringLiteral("-v")}, 0, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Case arguments start after the program's name, so the name is put first to form the
        // whole command line that readCommandLine reads.
        const CommandLine read = readCommandLine(QStringList{c.program.name} + c.arguments, c.program);
        EXPECT_EQ(read.exitStatus, c.exitStatus);
        EXPECT_EQ(read.link, c.link);
    }
}

TEST(ProgramCommandLine, HelpNamesUsageLinkAndEnvironment)
{
    const QString help = platform::desktop::helpText(withLink);
    EXPECT_TRUE(help.startsWith(QStringLiteral("Usage: Pelzu [options] [link]\nWakes computers.\n")))
        << qPrintable(help);
    EXPECT_TRUE(help.contains(QStringLiteral("pelzu://device/wake-up?deviceId=3")));
    for (const char *name : {"PELZU_APP_GROUP_DIR", "XDG_RUNTIME_DIR", "--help", "--version"})
        EXPECT_TRUE(help.contains(QLatin1String(name))) << name;
    // Each variable the program lists has its meaning from the one table.
    for (const auto &setting : platform::desktop::settings()) {
        // Only a variable shown on a line of its own, indented by two spaces, counts as listed;
        // for each one, the help must also carry the meaning text from the same table.
        if (help.contains(QStringLiteral("\n  %1\n").arg(QLatin1String(setting.name)))) {
            EXPECT_TRUE(help.contains(QString::fromUtf8(setting.meaning))) << setting.name;
        }
    }

    const QString watchHelp = platform::desktop::helpText(withoutLink);
    EXPECT_TRUE(watchHelp.startsWith(QStringLiteral("Usage: PelzuWatch [options]\n")));
    // A program that takes no link shows no example link and does not list PELZU_APP_GROUP_DIR,
    // which the link program does.
    EXPECT_FALSE(watchHelp.contains(QStringLiteral("pelzu://")));
    EXPECT_FALSE(watchHelp.contains(QStringLiteral("PELZU_APP_GROUP_DIR")));
}

} // namespace
