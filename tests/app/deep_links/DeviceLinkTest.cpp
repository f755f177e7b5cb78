/*
 * Table-driven check of DeviceLink::parse: each case gives a link, whether it is accepted, and the
 * action and device id it should yield. Taken together, the cases expect host and action to match
 * in any case and the scheme to go unchecked. Only the first path segment counts, and an unknown
 * or missing action still yields NONE. A missing deviceId, another host or a link without "//" is
 * rejected. The id is percent-decoded but otherwise kept as written, leading zeros and emptiness
 * included.
 */
#include "types/device-link.h"

#include <gtest/gtest.h>

using namespace app;

namespace {

struct Case
{
    const char *link;
    // Accepted links with no recognised action name still parse, as NONE.
    std::optional<DeviceLinkAction> action; // none: the link is ignored
    // Compared only when the link is accepted.
    const char *deviceId;
};

TEST(DeviceLinkTest, ReadsHostActionAndDeviceId)
{
    const Case cases[] = {
        {"pelzu://device/select?deviceId=3", DeviceLinkAction::NONE, "3"},
        {"pelzu://device/wake-up?deviceId=7", DeviceLinkAction::WAKE_UP, "7"},
        {"pelzu://device/Wake-Up?deviceId=3", DeviceLinkAction::WAKE_UP, "3"},
        {"pelzu://DEVICE/SHUTDOWN?deviceId=3", DeviceLinkAction::SHUTDOWN, "3"},
        {"pelzu://device/reboot?deviceId=3", DeviceLinkAction::REBOOT, "3"},
        {"pelzu://device/sleep/later?deviceId=3", DeviceLinkAction::SLEEP, "3"},
        {"otherscheme://device/lock?deviceId=3", DeviceLinkAction::LOCK, "3"},
        {"pelzu://device/lock?deviceId=03", DeviceLinkAction::LOCK, "03"},
        {"pelzu://device/lock?deviceId=%33", DeviceLinkAction::LOCK, "3"},
        {"pelzu://device/lock?deviceId=", DeviceLinkAction::LOCK, ""},
        {"pelzu://device?deviceId=3", DeviceLinkAction::NONE, "3"},
        {"pelzu://device/?deviceId=3", DeviceLinkAction::NONE, "3"},
        {"pelzu://device/wakeup?deviceId=3", DeviceLinkAction::NONE, "3"},
        {"pelzu://device/lock", std::nullopt, ""},
        {"pelzu://device/lock?id=3", std::nullopt, ""},
        {"pelzu://folder/lock?deviceId=3", std::nullopt, ""},
        {"pelzu:device/lock?deviceId=3", std::nullopt, ""},
        {"", std::nullopt, ""},
        {"not a link at all", std::nullopt, ""},
    };
    for (const Case &c : cases) {
        // Labels any failure below with the link being parsed.
        SCOPED_TRACE(c.link);
        const auto parsed = DeviceLink::parse(QString::fromUtf8(c.link));
        // An ASSERT inside the loop ends the whole test at the first case accepted or rejected
        // wrongly.
        ASSERT_EQ(parsed.has_value(), c.action.has_value());
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->action, *c.action);
        EXPECT_EQ(parsed->deviceId, QString::fromUtf8(c.deviceId));
    }
}

} // namespace
