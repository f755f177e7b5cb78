// The install and uninstall steps of this build tree, run as a user runs them, with a home
// folder, XDG folders and a desktop lookup of the test's own.

#include "platform/plugins/deep_links/DeepLinkServer.h"

#include "support/EventLoop.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace std::chrono_literals;

namespace {

struct Ran
{
    int exitStatus = -1;
    QString output; // stdout and stderr
};

class Install : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(_root.isValid());
        ASSERT_TRUE(QDir().mkpath(home() + QStringLiteral("/.config")));
        ASSERT_TRUE(QDir().mkpath(runtime()));
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        // A choice of the user's own that the install and uninstall leave alone.
        QFile list(home() + QStringLiteral("/.config/mimeapps.list"));
        ASSERT_TRUE(list.open(QIODevice::WriteOnly));
        list.write("[Default Applications]\nx-scheme-handler/other=other.desktop\n");
    }

    QString home() const { return _root.filePath(QStringLiteral("home")); }
    QString runtime() const { return _root.filePath(QStringLiteral("run")); }

    // A session of no particular desktop (xdg-utils' generic paths), in the test's folders.
    QProcessEnvironment environment(const QString &dataDirs) const
    {
        QProcessEnvironment environment;
        environment.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        environment.insert(QStringLiteral("HOME"), home());
        environment.insert(QStringLiteral("XDG_DATA_DIRS"), dataDirs);
        environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("PELZU_APP_GROUP_DIR"), _root.filePath(QStringLiteral("group")));
        environment.insert(QStringLiteral("ASAN_OPTIONS"), qEnvironmentVariable("ASAN_OPTIONS"));
        return environment;
    }

    Ran run(const QString &program, const QStringList &arguments, const QProcessEnvironment &env)
    {
        QProcess process;
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        // Run with the event loop, so a link server in this process can answer meanwhile.
        EXPECT_TRUE(testsupport::runUntil([&] { return process.state() == QProcess::NotRunning; }, 120s))
            << qPrintable(program);
        Ran ran;
        ran.exitStatus = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
        ran.output = QString::fromLocal8Bit(process.readAll());
        return ran;
    }

    Ran install(const QString &prefix, const QString &dataDirs)
    {
        return run(QStringLiteral("cmake"),
                   {QStringLiteral("--install"), QStringLiteral(PELZU_BUILD_TREE), QStringLiteral("--prefix"), prefix},
                   environment(dataDirs));
    }

    Ran uninstall(const QString &dataDirs)
    {
        return run(QStringLiteral("cmake"), {QStringLiteral("-P"), QStringLiteral(PELZU_UNINSTALL_SCRIPT)},
                   environment(dataDirs));
    }

    // Opens `link` the way any program on the desktop does; the "running Pelzu" is a link
    // server in this test, so a link that reaches the installed Pelzu is handed to it.
    std::optional<QString> openThroughTheDesktop(const QString &link, const QString &dataDirs, Ran *ran)
    {
        platform::plugins::DeepLinkServerOptions options;
        options.folder = runtime() + QStringLiteral("/pelzu");
        platform::plugins::DeepLinkServer server(options);
        EXPECT_EQ(server.listen(), std::nullopt);
        std::optional<QString> received;
        QObject::connect(&server, &platform::plugins::DeepLinkServer::linkReceived, &server,
                         [&received](const QString &got) { received = got; });
        // xdg-open asks for scheme handlers only with a display named; Pelzu itself runs offscreen.
        QProcessEnvironment desktop = environment(dataDirs);
        desktop.insert(QStringLiteral("DISPLAY"), QStringLiteral(":4711"));
        *ran = run(QStringLiteral("xdg-open"), {link}, desktop);
        testsupport::runUntil([&] { return received.has_value(); }, 2s);
        return received;
    }

    static QSet<QString> filesBelow(const QString &folder)
    {
        QSet<QString> files;
        QDirIterator it(folder, QDir::Files | QDir::System | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.insert(it.next());
        return files;
    }

    static QSet<QString> manifest()
    {
        QFile file(QStringLiteral(PELZU_BUILD_TREE "/install_manifest.txt"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly));
        QSet<QString> files;
        for (const QByteArray &line : file.readAll().split('\n')) {
            if (!line.isEmpty())
                files.insert(QFile::decodeName(line));
        }
        return files;
    }

    QString mimeapps() const
    {
        QFile list(home() + QStringLiteral("/.config/mimeapps.list"));
        return list.open(QIODevice::ReadOnly) ? QString::fromUtf8(list.readAll()) : QString();
    }

    QTemporaryDir _root;
};

const QString link = QStringLiteral("pelzu://device/wake-up?deviceId=3");

TEST_F(Install, InTheUsersDataFolderLinksOpenTheInstalledPelzuAndUninstallTakesItAllAway)
{
    const QString prefix = home() + QStringLiteral("/.local");
    const Ran installed = install(prefix, QStringLiteral("/usr/share"));
    ASSERT_EQ(installed.exitStatus, 0) << qPrintable(installed.output);
    EXPECT_TRUE(installed.output.contains(QStringLiteral("pelzu: links now open %1/bin/Pelzu").arg(prefix)))
        << qPrintable(installed.output);
    EXPECT_FALSE(installed.output.contains(QStringLiteral("will not open")));

    // The program link, the entry and the icons, as the desktop expects them.
    EXPECT_EQ(QFileInfo(prefix + QStringLiteral("/bin/Pelzu")).symLinkTarget(),
              prefix + QStringLiteral("/lib/pelzu/Pelzu"));
    const QString entry = prefix + QStringLiteral("/share/applications/pelzu.desktop");
    const Ran valid = run(QStringLiteral("desktop-file-validate"), {entry}, environment(QStringLiteral("/usr/share")));
    EXPECT_EQ(valid.exitStatus, 0);
    EXPECT_EQ(valid.output, QString()) << "hints or errors: " << qPrintable(valid.output);
    QFile entryFile(entry);
    ASSERT_TRUE(entryFile.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(entryFile.readAll());
    EXPECT_TRUE(text.contains(QStringLiteral("\nExec=%1/bin/Pelzu %u\n").arg(prefix))) << qPrintable(text);
    EXPECT_TRUE(text.contains(QStringLiteral("\nIcon=pelzu\n")));
    for (const char *icon :
         {"scalable/apps/pelzu.svg", "48x48/apps/pelzu.png", "128x128/apps/pelzu.png", "256x256/apps/pelzu.png"})
        EXPECT_TRUE(QFile::exists(prefix + QStringLiteral("/share/icons/hicolor/") + QLatin1String(icon))) << icon;
    EXPECT_TRUE(mimeapps().contains(QStringLiteral("x-scheme-handler/pelzu=pelzu.desktop")));

    // Stripped: no symbol table left in the programs and the libraries.
    for (const char *binary :
         {"Pelzu", "PelzuWatch", "PelzuWidgetExtension", "PelzuWidgetIntents", "libApp.so", "libpelzu_platform.so"}) {
        const Ran sections = run(QStringLiteral("readelf"),
                                 {QStringLiteral("-S"), prefix + QStringLiteral("/lib/pelzu/") + QLatin1String(binary)},
                                 environment(QStringLiteral("/usr/share")));
        EXPECT_EQ(sections.exitStatus, 0) << binary;
        EXPECT_FALSE(sections.output.contains(QStringLiteral(".symtab"))) << binary;
        EXPECT_FALSE(sections.output.contains(QStringLiteral(".debug_info"))) << binary;
    }

    // The manifest names every file the install wrote, and nothing else.
    EXPECT_EQ(manifest(), filesBelow(prefix));

    Ran opened;
    EXPECT_EQ(openThroughTheDesktop(link, QStringLiteral("/usr/share"), &opened), link) << qPrintable(opened.output);
    EXPECT_EQ(opened.exitStatus, 0) << qPrintable(opened.output);

    const Ran removed = uninstall(QStringLiteral("/usr/share"));
    ASSERT_EQ(removed.exitStatus, 0) << qPrintable(removed.output);
    EXPECT_EQ(filesBelow(home()), QSet<QString>{home() + QStringLiteral("/.config/mimeapps.list")});
    EXPECT_FALSE(QFileInfo::exists(prefix + QStringLiteral("/lib/pelzu")));
    EXPECT_EQ(mimeapps(), QStringLiteral("[Default Applications]\nx-scheme-handler/other=other.desktop\n"));
}

TEST_F(Install, ElsewhereItSaysWhatToAddAndClaimsNothing)
{
    const QString prefix = _root.filePath(QStringLiteral("opt"));
    const Ran installed = install(prefix, QStringLiteral("/usr/share"));
    ASSERT_EQ(installed.exitStatus, 0) << qPrintable(installed.output);
    EXPECT_FALSE(installed.output.contains(QStringLiteral("links now open"))) << qPrintable(installed.output);
    EXPECT_TRUE(installed.output.contains(QStringLiteral("pelzu: links will not open yet")))
        << qPrintable(installed.output);
    EXPECT_TRUE(installed.output.contains(QStringLiteral("export XDG_DATA_DIRS=\"%1/share:").arg(prefix)))
        << qPrintable(installed.output);

    // As said: the desktop does not find Pelzu ...
    Ran opened;
    EXPECT_EQ(openThroughTheDesktop(link, QStringLiteral("/usr/share"), &opened), std::nullopt);
    EXPECT_NE(opened.exitStatus, 0);
    // ... until the folder it named is added.
    const QString added = prefix + QStringLiteral("/share:/usr/share");
    EXPECT_EQ(openThroughTheDesktop(link, added, &opened), link) << qPrintable(opened.output);

    const Ran removed = uninstall(QStringLiteral("/usr/share"));
    ASSERT_EQ(removed.exitStatus, 0) << qPrintable(removed.output);
    EXPECT_EQ(filesBelow(prefix), QSet<QString>());
    EXPECT_FALSE(mimeapps().contains(QStringLiteral("pelzu")));
}

} // namespace
