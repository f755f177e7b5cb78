#pragma once

#include <QDir>
#include <QImage>
#include <QString>

namespace widgettest {

// Keeps a picture under the build folder for a person to look at.
inline void saveScreenshot(const QImage &image, const QString &name)
{
    const QString folder =
        qEnvironmentVariable("PELZU_TEST_BINARY_DIR", QDir::tempPath()) + QStringLiteral("/screenshots/widget");
    QDir().mkpath(folder);
    image.save(folder + u'/' + name + QStringLiteral(".png"));
}

} // namespace widgettest
