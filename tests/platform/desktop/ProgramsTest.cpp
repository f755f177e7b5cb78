// Pelzu, PelzuWatch and PelzuWidgetExtension started for real: --help and --version work
// anywhere, usage errors end with status 2, and a display that cannot be opened ends them
// with a message and status 1 instead of Qt's abort.

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// One built program under test and the environment variable names its --help output must mention.
struct Program
{
    QString name;
    QString path;
    QStringList environment; // variables --help names
};

// The paths come from build macros; the widget host is picked by index in the quiet test, so it
// must stay third.
const Program programs[] = {
    {QStringLiteral("Pelzu"),
     QStringLiteral(PELZU_EXECUTABLE),
     {QStringLiteral("PELZU_APP_GROUP_DIR"), QStringLiteral("PELZU_DOCUMENTS_DIR"), QStringLiteral("PELZU_WEBSITE_URL"),
      QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("QT_LOGGING_RULES")}},
    {QStringLiteral("PelzuWatch"),
     QStringLiteral(PELZU_WATCH_EXECUTABLE),
     {QStringLiteral("XDG_CONFIG_HOME"), QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("QT_LOGGING_RULES")}},
    {QStringLiteral("PelzuWidgetExtension"),
     QStringLiteral(PELZU_WIDGET_EXTENSION_EXECUTABLE),
     {QStringLiteral("PELZU_APP_GROUP_DIR"), QStringLiteral("XDG_RUNTIME_DIR"), QStringLiteral("QT_LOGGING_RULES")}},
};

// What a finished run left behind; exitStatus stays -1 when the process did not end normally, so a
// crash never matches a real status.
struct Outcome
{
    int exitStatus = -1;
    QString out;
    QString err;
};

class Programs : public ::testing::Test
{
protected:
    // Only the given display variables; everything the programs could write goes to a temporary folder.
    Outcome run(const Program &program, const QStringList &arguments, const QList<std::pair<QString, QString>> &display)
    {
        // The environment starts empty, so DISPLAY, WAYLAND_DISPLAY and everything else in the
        // test's own environment reach the program only through the display list.
        QProcessEnvironment environment;
        // Only PATH and ASAN_OPTIONS are taken from the test's environment; HOME, XDG_RUNTIME_DIR
        // and the app group folder all point into the temporary folder.
        environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        environment.insert(QStringLiteral("HOME"), _home.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), _home.path());
        environment.insert(QStringLiteral("PELZU_APP_GROUP_DIR"), _home.filePath(QStringLiteral("group")));
        // An unset ASAN_OPTIONS is passed on as an empty value rather than left out.
        environment.insert(QStringLiteral("ASAN_OPTIONS"), qEnvironmentVariable("ASAN_OPTIONS"));
        for (const auto &[name, value] : display)
            environment.insert(name, value);
        QProcess process;
        process.setProcessEnvironment(environment);
        process.start(program.path, arguments);
        // A program still running after 30 seconds fails here, and the output read below is
        // whatever it wrote until then.
        EXPECT_TRUE(process.waitForFinished(30000)) << qPrintable(program.name);
        Outcome result;
        // exitCode only means something after a normal exit, so a crash maps to -1.
        result.exitStatus = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        result.err = QString::fromLocal8Bit(process.readAllStandardError());
        return result;
    }

    // Each test gets its own fixture object, so each test has a fresh folder, which is removed
    // when the test ends.
    QTemporaryDir _home;
};

TEST_F(Programs, HelpAndVersionWorkWithoutADisplay)
{
    for (const Program &program : programs) {
        SCOPED_TRACE(qPrintable(program.name));
        // No display variables are given, so help, version and usage errors must all work without
        // a display.
        const Outcome help = run(program, {QStringLiteral("--help")}, {});
        EXPECT_EQ(help.exitStatus, 0) << qPrintable(help.err);
        EXPECT_TRUE(help.out.startsWith(QStringLiteral("Usage: ") + program.name)) << qPrintable(help.out);
        for (const QString &variable : program.environment)
            EXPECT_TRUE(help.out.contains(variable)) << qPrintable(variable);
        // Only Pelzu takes a link, so only its help shows the example link.
        EXPECT_EQ(help.out.contains(QStringLiteral("pelzu://device/")), program.name == QStringLiteral("Pelzu"));

        const Outcome version = run(program, {QStringLiteral("--version")}, {});
        EXPECT_EQ(version.exitStatus, 0);
        // The whole output must be exactly the name, one space, the version and a newline.
        EXPECT_EQ(version.out, program.name + QStringLiteral(" " PELZU_VERSION "\n"));

        const Outcome wrong = run(program, {QStringLiteral("--no-such-option")}, {});
        EXPECT_EQ(wrong.exitStatus, 2);
        // A usage error goes to standard error with status 2 and points to --help under the
        // program's own name.
        EXPECT_TRUE(wrong.err.contains(QStringLiteral("Try '%1 --help'").arg(program.name))) << qPrintable(wrong.err);
    }
}

TEST_F(Programs, DisplayThatCannotBeOpenedEndsWithAMessage)
{
    const QList<std::pair<QString, QString>> noDisplay;
    // A display number where no X server is expected to listen; the message must name it back.
    const QList<std::pair<QString, QString>> noXServer{{QStringLiteral("DISPLAY"), QStringLiteral(":4711")}};
    const QList<std::pair<QString, QString>> noCompositor{
        {QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-nowhere")}};
    const struct
    {
        const char *name;
        const QList<std::pair<QString, QString>> &display;
        const char *saying;
    } cases[] = {
        {"no display at all", noDisplay, "neither DISPLAY nor WAYLAND_DISPLAY is set"},
        {"DISPLAY without a server", noXServer, "the X display :4711 cannot be opened"},
        {"WAYLAND_DISPLAY without a compositor", noCompositor, "wayland-nowhere cannot be opened"},
    };
    for (const Program &program : programs) {
        for (const auto &c : cases) {
            SCOPED_TRACE(qPrintable(program.name + QStringLiteral(": ") + QLatin1String(c.name)));
            // With no arguments, each program goes on to open a display and must fail there with
            // status 1.
            const Outcome result = run(program, {}, c.display);
            EXPECT_EQ(result.exitStatus, 1) << qPrintable(result.err);
            EXPECT_TRUE(result.err.startsWith(program.name + QStringLiteral(": cannot open a display")))
                << qPrintable(result.err);
            EXPECT_TRUE(result.err.contains(QLatin1String(c.saying))) << qPrintable(result.err);
            // That word appears in Qt's own abort message when no platform plugin can start, so
            // its absence shows the program's message took the place of the abort.
            EXPECT_FALSE(result.err.contains(QStringLiteral("Reinstalling"))) << qPrintable(result.err);
        }
    }
}

// The widget host started for real, offscreen, until it serves reloads: by default it says
// nothing of its chatter ("restored 0 placements"); asked for debug messages, it does.
TEST_F(Programs, QuietUnlessDebugMessagesAreAskedFor)
{
    // The third entry, PelzuWidgetExtension, is the widget host.
    const Program &widgetHost = programs[2];
    for (const bool debug : {false, true}) {
        SCOPED_TRACE(debug ? "pelzu.*.debug=true" : "default");
        // Each round gets its own runtime folder, so the socket left by the first round cannot
        // satisfy the second.
        QTemporaryDir runtime;
        ASSERT_TRUE(QDir(runtime.path()).mkdir(QStringLiteral("pelzu")));
        // The pelzu folder is made readable, writable and searchable by its owner only.
        QFile::setPermissions(runtime.filePath(QStringLiteral("pelzu")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        environment.insert(QStringLiteral("HOME"), _home.path());
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime.path());
        environment.insert(QStringLiteral("PELZU_APP_GROUP_DIR"), _home.filePath(QStringLiteral("group")));
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("ASAN_OPTIONS"), qEnvironmentVariable("ASAN_OPTIONS"));
        if (debug)
            environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("pelzu.*.debug=true"));
        QProcess process;
        process.setProcessEnvironment(environment);
        // Standard output and error are read as one stream, so a message counts whichever channel
        // it used.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(widgetHost.path, {});
        ASSERT_TRUE(process.waitForStarted(10000));
        // It restores the placements right after it starts to serve reloads, in the same step.
        const QString socket = runtime.filePath(QStringLiteral("pelzu/widget-host.sock"));
        QString output;
        // Up to 300 waits of 100 milliseconds, about 30 seconds in all, stopping early if the
        // process exits.
        for (int i = 0; i < 300 && process.state() == QProcess::Running; ++i) {
            process.waitForReadyRead(100);
            output += QString::fromLocal8Bit(process.readAll());
            // Without debug messages the socket alone is enough; with them the loop also waits for
            // the restore line, so the debug round does not stop before that line can appear.
            if (QFile::exists(socket) && (!debug || output.contains(QStringLiteral("restored"))))
                break;
        }
        ASSERT_TRUE(QFile::exists(socket)) << qPrintable(output);
        // Time for anything it would say after that.
        process.waitForReadyRead(1500);
        // terminate asks the process to end, and whatever it still wrote is read once it has
        // finished.
        process.terminate();
        ASSERT_TRUE(process.waitForFinished(10000));
        output += QString::fromLocal8Bit(process.readAll());
        // The restore line must appear exactly when debug messages are on.
        EXPECT_EQ(output.contains(QStringLiteral("restored 0 placements")), debug) << qPrintable(output);
        // Qt's offscreen platform has a line of its own to say; nothing of ours may be there.
        if (!debug) {
            // The debug rule names categories under "pelzu.", so any such text means one of the
            // program's messages got past the default rules.
            EXPECT_FALSE(output.contains(QStringLiteral("pelzu."))) << qPrintable(output);
        }
    }
}

} // namespace
