#pragma once

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

namespace testsupport {

// How far a screenshot may stray from its reference: a pixel differs when one
// of its channels (alpha included) is off by more than `channel`; the look
// matches while at most `pixels` of the image (a share, 0..1) differs.
struct LookTolerance
{
    int channel = 8;
    double pixels = 0.001;
};

// Saves `image` as <build>/screenshots/<area>/<name>.png (the build folder is
// $PELZU_TEST_BINARY_DIR, set by ctest) and returns the file's path, for
// screenshots that are only looked at.
QString saveScreenshot(const QImage &image, const QString &area, const QString &name);

// The look test: saves the screenshot as above and compares it with the
// committed reference tests/<area>/references/<name>.png. On a mismatch it
// writes <name>.diff.png beside the screenshot (differing pixels red over a
// faded reference) and says where the three files are:
//
//     EXPECT_TRUE(testsupport::matchesReference(widget.grab().toImage(),
//                                               "app/wake_button", "wake-button-light"));
//
// To create or update references after an intended change to the look, run the
// test with PELZU_UPDATE_REFERENCES=1, look at the new PNG files and commit
// them. Under CI (PELZU_CI=1) updating is refused, so CI never passes by
// rewriting what it compares with.
::testing::AssertionResult matchesReference(const QImage &image, const QString &area, const QString &name,
                                            LookTolerance tolerance = {});

} // namespace testsupport
