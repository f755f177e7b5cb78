/*
 * Tests of the widget configuration surface: the five device controls in order, with their string
 * keys, symbols and the intent each builds; the configuration intents and how a stored device
 * choice is read back; and WidgetStrings lookup by locale with its fallbacks. withDevice stores a
 * device reference under "device", the parameter name each control declaration reads, so content()
 * can be tested with and without a configured device.
 */
#include "widget/ConfigurationIntents.h"
#include "widget/DeviceControls.h"
#include "widget/PowerCommandIntent.h"
#include "widget/WakeOnLanIntent.h"
#include "widget/WidgetStrings.h"

#include <gtest/gtest.h>

using namespace widget;
using platform::widgetkit::WidgetConfiguration;

namespace {

WidgetConfiguration withDevice(qint64 id, const QString &name)
{
    WidgetConfiguration configuration;
    // The entity's reference is what the configuration stores, and what the declarations and
    // from() read back.
    configuration.setValue(QStringLiteral("device"), DeviceEntity{id, name}.reference());
    return configuration;
}

TEST(DeviceControls, FiveKindsInOrderWithTheirKeysSymbolsAndIntents)
{
    // Row i must match the i-th control; the intent column is the title of the action each control
    // builds.
    const struct
    {
        const char *kind, *displayName, *description, *label, *symbol, *intent;
    } expected[] = {
        {"com.pelzu.control.wake", "controlWakeDisplayName", "controlWakeDescription", "wakeUp", "poweron",
         "Wake On Lan Intent"},
        {"com.pelzu.control.shutdown", "controlShutdownDisplayName", "controlShutdownDescription", "shutdown",
         "poweroff", "Shutdown Intent"},
        {"com.pelzu.control.reboot", "controlRebootDisplayName", "controlRebootDescription", "reboot",
         "arrow.clockwise", "Reboot Intent"},
        {"com.pelzu.control.sleep", "controlSleepDisplayName", "controlSleepDescription", "sleep", "moon",
         "Sleep Intent"},
        {"com.pelzu.control.lock", "controlLockDisplayName", "controlLockDescription", "lock", "lock", "Lock Intent"},
    };
    const QList<DeviceControl> controls = deviceControls();
    ASSERT_EQ(controls.size(), 5);
    // Indexes expected by position, which the size assertion above keeps in range.
    for (qsizetype i = 0; i < controls.size(); ++i) {
        const auto &e = expected[i];
        SCOPED_TRACE(e.kind);
        EXPECT_EQ(controls[i].kind, e.kind);
        EXPECT_EQ(controls[i].displayNameKey, e.displayName);
        EXPECT_EQ(controls[i].descriptionKey, e.description);
        EXPECT_EQ(controls[i].labelKey, e.label);
        EXPECT_EQ(controls[i].systemImage, e.symbol);

        const auto declaration = controls[i].declaration();
        // Each control asks the user for configuration through exactly one parameter named
        // "device".
        EXPECT_TRUE(declaration.promptsForUserConfiguration);
        ASSERT_EQ(declaration.parameters.size(), 1);
        EXPECT_EQ(declaration.parameters[0].name, "device");

        // Configured: the device's name, and its id in the intent.
        const auto office = declaration.content(withDevice(42, "Office"));
        EXPECT_EQ(office.title, "Office");
        EXPECT_EQ(office.systemImage, e.symbol);
        ASSERT_TRUE(office.action);
        EXPECT_EQ(office.action->title(), e.intent);
        // A dynamic_cast to a reference throws if the action is not a DeviceIntent, and gtest
        // reports that as a failure.
        EXPECT_EQ(dynamic_cast<const DeviceIntent &>(*office.action).deviceId().value, std::optional<qint64>(42));

        // Not configured: the label key's text and an empty id.
        const auto none = declaration.content({});
        EXPECT_EQ(none.title, WidgetStrings::text(QString::fromLatin1(e.label)));
        EXPECT_FALSE(dynamic_cast<const DeviceIntent &>(*none.action).deviceId().value);
    }
}

TEST(ConfigurationIntents, TitlesParametersAndTheStoredChoice)
{
    EXPECT_STREQ(PelzuWidgetConfigurationAppIntent::title, "Pelzu Widget Configuration");
    EXPECT_STREQ(PelzuControlConfigurationIntent::title, "controlConfigurationTitle");
    // The two device parameters differ in their title strings only by case.
    EXPECT_EQ(PelzuWidgetConfigurationAppIntent().device.title, "Device");
    EXPECT_EQ(PelzuControlConfigurationIntent().device.title, "device");
    EXPECT_FALSE(PelzuWidgetConfigurationAppIntent().device.value);
    EXPECT_EQ(PelzuWidgetConfigurationAppIntent::from(withDevice(3, "Desk")).device.value,
              std::optional<DeviceEntity>(DeviceEntity{3, "Desk"}));
    // A stored identifier that is no id counts as no device.
    WidgetConfiguration broken;
    // The stored identifier does not parse as an integer, so from() yields no device.
    broken.setValue(QStringLiteral("device"), platform::widgetkit::EntityReference{"three", "Desk"});
    EXPECT_FALSE(PelzuControlConfigurationIntent::from(broken).device.value);
}

TEST(WidgetStrings, ChosenByLanguageCodeAsAppChoosesEnglishOtherwise)
{
    const struct
    {
        QLocale locale;
        // Country is ignored: Austrian German gives the German text, and Japanese falls back to
        // English.
        const char *awake;
    } cases[] = {{QLocale(QLocale::German, QLocale::Austria), "wach"},
                 {QLocale(QLocale::French, QLocale::Canada), "éveillé"},
                 {QLocale(QLocale::Chinese, QLocale::Taiwan), "已唤醒"},
                 {QLocale(QLocale::English, QLocale::UnitedKingdom), "awake"},
                 {QLocale(QLocale::Japanese, QLocale::Japan), "awake"}};
    for (const auto &c : cases)
        EXPECT_EQ(WidgetStrings::text(u"awake", c.locale), QString::fromUtf8(c.awake)) << c.locale.name().toStdString();
}

TEST(WidgetStrings, EveryKeyOfTheViewsControlsAndIntentsInEveryLanguage)
{
    const char *keys[] = {"Pelzu",
                          "widgetDescription",
                          "awake",
                          "asleep",
                          "wakeUp",
                          "shutdown",
                          "reboot",
                          "sleep",
                          "lock",
                          "noDeviceSelected",
                          "noDeviceSelectedHint",
                          "noDeviceSelectedHintShort",
                          "controlConfigurationTitle",
                          "device",
                          "Device",
                          "Device Id",
                          "controlWakeDisplayName",
                          "controlWakeDescription",
                          "controlShutdownDisplayName",
                          "controlShutdownDescription",
                          "controlRebootDisplayName",
                          "controlRebootDescription",
                          "controlSleepDisplayName",
                          "controlSleepDescription",
                          "controlLockDisplayName",
                          "controlLockDescription"};
    // Every key must exist in all four languages; lookup returns an empty optional for a missing
    // key, and the ASSERT ends the test at the first one.
    for (const QLocale &locale :
         {QLocale(QLocale::English), QLocale(QLocale::German), QLocale(QLocale::French), QLocale(QLocale::Chinese)})
        for (const char *key : keys) {
            const auto text = WidgetStrings::lookup(QString::fromLatin1(key), locale);
            ASSERT_TRUE(text) << key << " in " << locale.name().toStdString();
            EXPECT_FALSE(text->isEmpty());
        }
    EXPECT_EQ(WidgetStrings::text(u"widgetDescription", QLocale(QLocale::English)),
              "Widget to control devices within Pelzu");
    // A key the catalog lacks shows as itself, or as the default given.
    EXPECT_EQ(WidgetStrings::text(u"noSuchKey"), "noSuchKey");
    EXPECT_EQ(WidgetStrings::text(u"noSuchKey", QStringLiteral("fallback")), "fallback");
}

} // namespace
