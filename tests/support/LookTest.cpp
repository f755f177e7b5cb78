/*
 * Saves screenshots in the build folder and compares them with PNG references kept in the source
 * tree. matchesReference first saves the screenshot and removes any diff image an earlier run left
 * behind. It then either rewrites the reference (PELZU_UPDATE_REFERENCES=1, refused under CI) or
 * loads it and converts both images to ARGB32. compare() then counts the pixels that differ beyond
 * the channel tolerance, and the diff image is written only when their share is too large.
 */
#include "support/LookTest.h"

#include "support/Environment.h"

#include <QColor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>

#include <cstdlib>

namespace testsupport {

namespace {

QString buildFolder()
{
    // Set by ctest; a run started by hand falls back to the build folder fixed at compile time.
    const QByteArray fromCtest = qgetenv("PELZU_TEST_BINARY_DIR");
    return fromCtest.isEmpty() ? QStringLiteral(PELZU_BUILD_DIR) : QString::fromLocal8Bit(fromCtest);
}

QString referencePath(const QString &area, const QString &name)
{
    // References live in the source tree, so updates land where they can be committed.
    return QStringLiteral(PELZU_TESTS_SOURCE_DIR "/%1/references/%2.png").arg(area, name);
}

QString screenshotFolder(const QString &area)
{
    return QDir(buildFolder()).filePath(QStringLiteral("screenshots/") + area);
}

bool updatingReferences()
{
    // Only the exact value 1 counts; unset or non-numeric values read as 0.
    return qEnvironmentVariableIntValue("PELZU_UPDATE_REFERENCES") == 1;
}

bool writePng(const QImage &image, const QString &path)
{
    // Creates the parent folders first; false when either that or the save fails.
    return QDir().mkpath(QFileInfo(path).absolutePath()) && image.save(path, "PNG");
}

struct Comparison
{
    qsizetype differing = 0;
    QImage difference;
};

// Needs both images in ARGB32 and of the same size, since it reads scanlines as QRgb arrays over
// the reference's dimensions; matchesReference ensures both.
Comparison compare(const QImage &seen, const QImage &reference, int channel)
{
    Comparison result;
    result.difference = QImage(reference.size(), QImage::Format_ARGB32);
    for (int y = 0; y < reference.height(); ++y) {
        const auto *a = reinterpret_cast<const QRgb *>(seen.constScanLine(y));
        const auto *b = reinterpret_cast<const QRgb *>(reference.constScanLine(y));
        auto *out = reinterpret_cast<QRgb *>(result.difference.scanLine(y));
        for (int x = 0; x < reference.width(); ++x) {
            // A pixel's distance is its largest channel difference: (100,100,100,255) against
            // (110,100,100,255) gives 10, which differs under the default tolerance of 8.
            const int off = std::max({std::abs(qRed(a[x]) - qRed(b[x])), std::abs(qGreen(a[x]) - qGreen(b[x])),
                                      std::abs(qBlue(a[x]) - qBlue(b[x])), std::abs(qAlpha(a[x]) - qAlpha(b[x]))});
            if (off > channel) {
                ++result.differing;
                out[x] = qRgb(255, 0, 0);
            } else {
                // Maps the reference's grey level 0..255 onto 192..255, a faded backdrop on which
                // the red pixels stand out.
                const int grey = 192 + qGray(b[x]) / 4;
                out[x] = qRgb(grey, grey, grey);
            }
        }
    }
    return result;
}

} // namespace

QString saveScreenshot(const QImage &image, const QString &area, const QString &name)
{
    const QString path = QDir(screenshotFolder(area)).filePath(name + QStringLiteral(".png"));
    // A failed save is reported but does not stop the caller; the path is returned anyway.
    if (!writePng(image, path))
        ADD_FAILURE() << "could not save " << path.toStdString();
    return path;
}

::testing::AssertionResult matchesReference(const QImage &image, const QString &area, const QString &name,
                                            LookTolerance tolerance)
{
    const QString shot = saveScreenshot(image, area, name);
    const QString reference = referencePath(area, name);
    const QString diff = QDir(screenshotFolder(area)).filePath(name + QStringLiteral(".diff.png"));
    // Removed up front so a diff from an earlier failing run cannot be mistaken for this one.
    QFile::remove(diff);

    if (updatingReferences()) {
        // Refused under CI so a CI run can never pass by rewriting what it compares with.
        if (inCi())
            return ::testing::AssertionFailure() << "PELZU_UPDATE_REFERENCES is refused under CI";
        if (!writePng(image, reference))
            return ::testing::AssertionFailure() << "could not write " << reference.toStdString();
        std::fprintf(stderr, "updated reference %s\n", qPrintable(reference));
        // Returns success without comparing: the new image is the reference now.
        return ::testing::AssertionSuccess();
    }

    QImage expected;
    if (!QFileInfo::exists(reference) || !expected.load(reference))
        return ::testing::AssertionFailure()
               << "no reference " << reference.toStdString() << " (screenshot: " << shot.toStdString()
               << "); run with PELZU_UPDATE_REFERENCES=1 to create it";
    // Converted so compare() can read both images as 32-bit pixels whatever format the PNG or the
    // grab used.
    expected = expected.convertToFormat(QImage::Format_ARGB32);
    const QImage seen = image.convertToFormat(QImage::Format_ARGB32);
    if (seen.size() != expected.size())
        return ::testing::AssertionFailure()
               << name.toStdString() << " is " << seen.width() << "x" << seen.height() << ", its reference "
               << expected.width() << "x" << expected.height() << " (screenshot: " << shot.toStdString()
               << ", reference: " << reference.toStdString() << ")";

    const Comparison comparison = compare(seen, expected, tolerance.channel);
    // For 200x100 pixels, 20 differing gives 0.001, which passes the default; 21 fails. The qMax
    // keeps an empty image from dividing by zero.
    const double share =
        double(comparison.differing) / double(qMax<qsizetype>(1, qsizetype(seen.width()) * seen.height()));
    if (share <= tolerance.pixels)
        return ::testing::AssertionSuccess();
    // Written only on failure; the message names the path even if the write fails.
    writePng(comparison.difference, diff);
    return ::testing::AssertionFailure() << name.toStdString() << ": " << comparison.differing << " pixels differ ("
                                         << share * 100 << "%, allowed " << tolerance.pixels * 100
                                         << "%); screenshot: " << shot.toStdString()
                                         << ", reference: " << reference.toStdString()
                                         << ", difference: " << diff.toStdString();
}

} // namespace testsupport
