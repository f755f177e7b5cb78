#include "platform/plugins/app_group_directory/LinuxAppGroupDirectory.h"
#include "support/ChildTests.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    // As every program does at start-up: the database and the settings are found through the
    // installed locator (PELZU_APP_GROUP_DIR and the XDG folders). A test that installs its own
    // puts this one back.
    platform::plugins::AppGroupDirectory::setInstance(std::make_shared<platform::plugins::LinuxAppGroupDirectory>());
    ::testing::InitGoogleTest(&argc, argv);
    testsupport::excludeChildOnlyTestsUnlessInChild();
    return RUN_ALL_TESTS();
}
