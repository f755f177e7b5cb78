/*
 * Tests the device form and its controls, in English unless a test picks another language. A
 * FormControl holds a text controller and an optional validator. A DeviceForm groups five such
 * controls and lists them in page order, and its validate() returns only the first message in that
 * order, or nullopt when every control passes. The tests set texts through the controllers, then
 * compare validate() with messages from the localization the form was built with. The add form,
 * empty or filled from a device, and the edit form are both checked to show a device's texts as
 * they are, IPv6 ping addresses included.
 */
#include "lang/app-localizations.h"
#include "types/device.h"
#include "validators/device-form.h"
#include "validators/name-validator.h"

#include <QHostAddress>
#include <QLocale>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <memory>

namespace {

using namespace app;

const AppLocalizations &english()
{
    return lookupAppLocalizations(QLocale(QLocale::English));
}

// Writes all five texts through each control's controller, which is where validation reads them
// back from.
void fill(DeviceForm &form, const QString &name, const QString &mac, const QString &ip, const QString &ping,
          const QString &port)
{
    form.name.control.setText(name);
    form.macAddress.control.setText(mac);
    form.ipAddress.control.setText(ip);
    form.pingAddress.control.setText(ping);
    form.port.control.setText(port);
}

TEST(FormControl, HoldsItsTextAndChecksItWithItsValidator)
{
    FormControl plain(QStringLiteral("anything"));
    EXPECT_EQ(plain.control.text(), "anything");
    EXPECT_EQ(plain.validate(), std::nullopt); // no validator, nothing to say

    FormControl name(QString(), std::make_unique<NameValidator>(english()));
    EXPECT_EQ(name.control.text(), "");
    // An empty text fails the name validator, so a fresh name control already reports the name
    // message.
    EXPECT_EQ(name.validate(), english().invalidDeviceName());
    // The spy counts textChanged emissions from this point on, so the two identical setText calls
    // below must add up to one.
    QSignalSpy changes(&name.control, &TextEditingController::textChanged);
    name.control.setText(QStringLiteral("PC"));
    name.control.setText(QStringLiteral("PC")); // unchanged: not announced again
    EXPECT_EQ(changes.count(), 1);
    EXPECT_EQ(name.validate(), std::nullopt);
}

TEST(DeviceForm, ListsItsControlsInPageOrder)
{
    AddDeviceForm form(nullptr, english());
    // This is the order validate() walks when it picks the first problem.
    const QList<FormControl *> expected{&form.name, &form.macAddress, &form.ipAddress, &form.pingAddress, &form.port};
    EXPECT_EQ(form.controls(), expected);
}

TEST(DeviceForm, YieldsOnlyTheFirstProblemInPageOrder)
{
    struct Case
    {
        const char *what;
        QString name, mac, ip, ping, port;
        std::optional<QString> expected;
    };
    const AppLocalizations &l = english();
    // Each row leaves at least one field wrong and checks that only the earliest wrong field's
    // message comes back. For example, "MAC before IP" leaves the IP, ping and port fields empty,
    // yet it expects the MAC message.
    const std::vector<Case> cases{
        {"empty form: the name comes first", "", "", "", "", "", l.invalidDeviceName()},
        {"empty name before a bad port", "", "AA:BB:CC:DD:EE:FF", "10.0.0.255", "10.0.0.5", "70000",
         l.invalidDeviceName()},
        {"MAC before IP, ping and port", "PC", "AA:BB:CC:DD:EE", "", "", "", l.invalidMacAddress()},
        {"IP before ping", "PC", "AA:BB:CC:DD:EE:FF", "nas", "pc.lan", "9", l.invalidIpAddress()},
        {"ping before port", "PC", "AA:BB:CC:DD:EE:FF", "pc.lan", "pc.lan", "", l.invalidPingAddress()},
        {"port last", "PC", "AA:BB:CC:DD:EE:FF", "pc.lan", "10.0.0.5", "65536", l.invalidPort()},
        {"a single-space name is a name", " ", "aa-bb-cc-dd-ee-ff", "192.168.0.255", "192.168.0.15", "9", std::nullopt},
        {"all valid", "PC", "AA:BB:CC:DD:EE:FF", "10.0.0.255", "10.0.0.5", "00009", std::nullopt},
    };
    for (const Case &c : cases) {
        // A fresh form for every case, so no text from an earlier row carries over.
        AddDeviceForm form(nullptr, l);
        fill(form, c.name, c.mac, c.ip, c.ping, c.port);
        // The row's description goes into the failure message to name the case that broke.
        EXPECT_EQ(form.validate(), c.expected) << c.what;
    }
}

TEST(DeviceForm, StartsEmptyWithoutADevice)
{
    AddDeviceForm form(nullptr, english());
    for (const FormControl *control : form.controls())
        EXPECT_EQ(control->control.text(), "");
}

TEST(DeviceForm, ShowsTheDevicesTextsUnchanged)
{
    // A host name sits in the ip field, the ping address is a QHostAddress, and the MAC uses
    // lowercase with hyphens. The checks below expect each one shown exactly as given, not
    // reformatted.
    const Device device(QStringLiteral("Office PC"), QStringLiteral("office-pc.lan"),
                        MacAddress(QStringLiteral("aa-bb-cc-dd-ee-ff")), 9, QHostAddress(QStringLiteral("10.0.0.7")),
                        12, 3);
    const EditDeviceForm edit(device, english());
    const AddDeviceForm found(&device, english()); // a device the scan found fills the same way
    // Both forms are read through their common DeviceForm base, so one set of checks covers each
    // of them.
    for (const DeviceForm *form : {static_cast<const DeviceForm *>(&edit), static_cast<const DeviceForm *>(&found)}) {
        EXPECT_EQ(form->name.control.text(), "Office PC");
        EXPECT_EQ(form->ipAddress.control.text(), "office-pc.lan");
        EXPECT_EQ(form->pingAddress.control.text(), "10.0.0.7");
        EXPECT_EQ(form->macAddress.control.text(), "aa-bb-cc-dd-ee-ff");
        EXPECT_EQ(form->port.control.text(), "9");
        EXPECT_EQ(form->validate(), std::nullopt);
    }
}

TEST(DeviceForm, ValidatesAStoredIpv6PingAddress)
{
    // Both the wake address and the ping address are IPv6 here.
    const Device device(QStringLiteral("NAS"), QStringLiteral("fe80::1"),
                        MacAddress(QStringLiteral("AA:BB:CC:DD:EE:FF")), 7, QHostAddress(QStringLiteral("fe80::2")), 1);
    const EditDeviceForm form(device, english());
    EXPECT_EQ(form.ipAddress.control.text(), "fe80::1");
    EXPECT_EQ(form.pingAddress.control.text(), "fe80::2");
    // Passes because the IP and ping validators both accept IPv6, as the validator tests also
    // show.
    EXPECT_EQ(form.validate(), std::nullopt);
}

TEST(DeviceForm, KeepsTheLanguageItWasMadeWith)
{
    const AppLocalizations &french = lookupAppLocalizations(QLocale(QLocale::French));
    // Guards the test: if the two strings were equal, the check below could not tell the languages
    // apart.
    ASSERT_NE(french.invalidDeviceName(), english().invalidDeviceName());
    AddDeviceForm form(nullptr, french);
    // The form is empty, so validate() yields the name message, in French.
    EXPECT_EQ(form.validate(), french.invalidDeviceName());
}

} // namespace
