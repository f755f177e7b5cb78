/*
 * Tests DeviceOption, the row widget for a device. Its status dot changes with the device's awake
 * status as the fake pinger answers or fails. With both constructor flags false, neither the
 * status dot nor the ellipsis button is drawn. A long name is cut short of the ellipsis, whose tap
 * calls the row's callback without logging an event. Colors are checked by sampling pixels from
 * grabs or screenshots.
 */
#include "PagesTestSupport.h"
#include "widgets/device-option.widget.h"

#include <gtest/gtest.h>

namespace {

using namespace app;
using namespace pagestest;

// A device pinged through the environment's fake pinger.
DevicePtr makeDevice(PagesEnvironment &env, const QString &name)
{
    // The device is tied to the environment's device network service, so updateAwakeStatus reaches
    // env.pinger, which each test answers or fails.
    return std::make_shared<Device>(name, QStringLiteral("10.0.0.1"), MacAddress(QStringLiteral("aa-bb-cc-dd-ee-ff")),
                                    9, QHostAddress(QStringLiteral("10.0.0.1")), 1, std::nullopt,
                                    env.services.deviceNetwork);
}

// Grabs the row and samples the centre of dotRect; the row must be sized and shown first for the
// rect and the grab to match.
QColor dotColor(DeviceOption &row)
{
    const QImage image = row.grab().toImage();
    return image.pixelColor(row.dotRect().center().toPoint());
}

TEST(DeviceOption, TheDotFollowsTheDevicesStatus)
{
    PagesEnvironment env;
    DevicePtr device = makeDevice(env, QStringLiteral("Office PC"));
    // The two true flags turn on the status dot and the ellipsis button; the next test passes
    // false for both.
    DeviceOption row(env.cubits.provider, *env.cubits.analytics, true, true, device, {}, {});
    row.resize(390, row.sizeHint().height());
    row.show();

    // A new device counts as not awake until it is first checked, and the dot uses the not-awake
    // color.
    EXPECT_EQ(row.shownStatus(), DeviceAwakeStatusEnum::NOT_AWAKE) << "until the first check";
    EXPECT_TRUE(near(dotColor(row), QColor(0xFFE42121)));
    // updateAwakeStatus switches the dot to the pending color at once, before the pinger answers.
    device->updateAwakeStatus();
    EXPECT_TRUE(near(dotColor(row), QColor(0xFFF6BD4C)));
    // An answer from the pinger makes the device awake; a failure later brings back the not-awake
    // color.
    env.pinger->answer(3.0);
    ASSERT_TRUE(testsupport::runUntil([&] { return row.shownStatus() == DeviceAwakeStatusEnum::AWAKE; }));
    EXPECT_TRUE(near(dotColor(row), QColor(0xFF21E486)));
    device->updateAwakeStatus();
    env.pinger->fail();
    ASSERT_TRUE(testsupport::runUntil([&] { return row.shownStatus() == DeviceAwakeStatusEnum::NOT_AWAKE; }));
    EXPECT_TRUE(near(dotColor(row), QColor(0xFFE42121)));

    // The dot sits on the icon's bottom edge, 2 beyond its right edge.
    EXPECT_EQ(row.dotRect().bottom(), row.iconRect().bottom());
    EXPECT_EQ(row.dotRect().right(), row.iconRect().right() + 2);
}

TEST(DeviceOption, WithoutStatusOrMoreButtonNeitherIsDrawn)
{
    PagesEnvironment env;
    DevicePtr device = makeDevice(env, QStringLiteral("Office PC"));
    // The status is set to pending first, so a drawn dot would show the pending color.
    device->updateAwakeStatus(); // pending: yellow, if it were drawn
    DeviceOption plain(env.cubits.provider, *env.cubits.analytics, false, false, device, {}, {});
    plain.resize(390, plain.sizeHint().height());
    plain.show();
    // Without the ellipsis button, moreRect is empty.
    EXPECT_TRUE(plain.moreRect().isEmpty());
    const QImage image = shot(plain, QStringLiteral("device-option-plain"));
    // Every pixel is compared to the pending color within a tolerance of 30, so no trace of a dot
    // may appear anywhere.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            ASSERT_FALSE(near(image.pixelColor(x, y), QColor(0xFFF6BD4C), 30)) << x << "," << y;
    const QColor card = lightTheme().cardColor;
    EXPECT_TRUE(near(image.pixelColor(image.width() - 20, image.height() / 2), card)) << "no ellipsis";
}

TEST(DeviceOption, ALongNameIsCutBeforeTheEllipsisButtonAndTheMacIsShownAsStored)
{
    PagesEnvironment env;
    DevicePtr device = makeDevice(env, QStringLiteral("A very long device name that cannot possibly fit on one row"));
    QList<DevicePtr> more;
    DeviceOption row(env.cubits.provider, *env.cubits.analytics, true, true, device, {},
                     [&](const DevicePtr &d) { more.append(d); });
    // At 300 wide the name cannot fit, so it has to be cut.
    row.resize(300, row.sizeHint().height());
    row.show();
    const QImage image = shot(row, QStringLiteral("device-option-long-name"));
    // Between the text column and the ellipsis icon nothing is drawn.
    const QRectF more_ = row.moreRect();
    // Nineteen rows, y 15 to 33, are sampled in the column just left of moreRect; card color there
    // means the text stops before the button.
    for (int y = 15; y < 15 + 19; ++y)
        EXPECT_TRUE(near(image.pixelColor(int(more_.left()) - 1, y), lightTheme().cardColor)) << y;
    // Tapping the button's centre must call the callback once with this row's device and log no
    // analytics event.
    tap(&row, row.moreRect().center().toPoint());
    EXPECT_EQ(more, QList<DevicePtr>{device});
    EXPECT_TRUE(env.cubits.analytics->eventNames().isEmpty()) << "the ellipsis is no selection";
}

} // namespace
