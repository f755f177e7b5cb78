/*
 * Runs the intent declarations through table-driven and typed tests. Nine intent/response/handling
 * triples are each checked for their response code ranges, construction, survival of an archive
 * round trip through archivedData and unarchivedObjectOfClass, refusal when decoded as the wrong
 * class, and abstract handling interfaces. The kCustomCodes table is the one place saying which
 * codes past the standard seven each response must accept, and several typed tests read it. Plain
 * tests cover the success factories of the get responses, device and power-command objects,
 * resolution results, and a handler that implements only the required steps.
 */
#include "host/intents/ShortcutIntents.h"

#include <QCborMap>
#include <QCborValue>

#include <gtest/gtest.h>

#include <type_traits>

using namespace host::intents;
using platform::intents::archivedData;
using platform::intents::ResolutionResultKind;
using platform::intents::responseCodeFromRawValue;
using platform::intents::unarchivedObjectOfClass;
using platform::intents::UserActivity;

namespace {

// Bundles one intent, its response and its handling interface into a single type, so one
// typed-suite parameter carries all three and each test pulls them out through TypeParam.
template <typename IntentT, typename ResponseT, typename HandlingT> struct Declared
{
    using Intent = IntentT;
    using Response = ResponseT;
    using Handling = HandlingT;
};

// The codes each response adds to the seven standard ones.
const QHash<QString, QList<qint64>> kCustomCodes = {
    {QStringLiteral("GetDeviceIpAddressIntentResponse"), {100}},
    {QStringLiteral("GetDevicePhysicalAddressIntentResponse"), {}},
    {QStringLiteral("GetDevicePingAddressIntentResponse"), {}},
    {QStringLiteral("GetDevicePortIntentResponse"), {}},
    {QStringLiteral("LockDeviceIntentResponse"), {100, 101, 102, 103}},
    {QStringLiteral("RebootDeviceIntentResponse"), {100, 101, 102, 103}},
    {QStringLiteral("ShutdownDeviceIntentResponse"), {100, 101, 102, 103}},
    {QStringLiteral("SleepDeviceIntentResponse"), {100, 101, 102, 103}},
    {QStringLiteral("WakeUpDeviceIntentResponse"), {100, 101}},
};

// The fixed device used wherever a test needs a value. Later checks expect identifier "3", display
// string "Desk" and pronunciation hint "desk", so changing these means changing them too.
ShortcutDevice desk()
{
    return ShortcutDevice(QStringLiteral("3"), QStringLiteral("Desk"), QStringLiteral("desk"));
}

// Empty fixture; it exists only so TYPED_TEST_SUITE has a class template to instantiate once per
// Declared entry.
template <typename T> class ShortcutIntentTest : public ::testing::Test
{
};

using AllIntents = ::testing::Types<
    Declared<GetDeviceIpAddressIntent, GetDeviceIpAddressIntentResponse, GetDeviceIpAddressIntentHandling>,
    Declared<GetDevicePhysicalAddressIntent, GetDevicePhysicalAddressIntentResponse,
             GetDevicePhysicalAddressIntentHandling>,
    Declared<GetDevicePingAddressIntent, GetDevicePingAddressIntentResponse, GetDevicePingAddressIntentHandling>,
    Declared<GetDevicePortIntent, GetDevicePortIntentResponse, GetDevicePortIntentHandling>,
    Declared<LockDeviceIntent, LockDeviceIntentResponse, LockDeviceIntentHandling>,
    Declared<RebootDeviceIntent, RebootDeviceIntentResponse, RebootDeviceIntentHandling>,
    Declared<ShutdownDeviceIntent, ShutdownDeviceIntentResponse, ShutdownDeviceIntentHandling>,
    Declared<SleepDeviceIntent, SleepDeviceIntentResponse, SleepDeviceIntentHandling>,
    Declared<WakeUpDeviceIntent, WakeUpDeviceIntentResponse, WakeUpDeviceIntentHandling>>;
// Every TYPED_TEST below runs once for each of the nine entries in AllIntents.
TYPED_TEST_SUITE(ShortcutIntentTest, AllIntents);

TYPED_TEST(ShortcutIntentTest, ResponseCodesAreTheStandardSevenAndTheDeclaredCustomOnes)
{
    using Response = typename TypeParam::Response;
    using Code = typename Response::Code;
    // Pins the code's underlying type to qint64, so the casts qint64(*code) and
    // Code(custom.last()) below cannot narrow.
    static_assert(std::is_same_v<std::underlying_type_t<Code>, qint64>);
    // value() gives an empty list for a class missing from the table. The contains check on the
    // next line fails such a response, so a missing entry is not read as "no custom codes".
    const QList<qint64> custom = kCustomCodes.value(Response::className());
    ASSERT_TRUE(kCustomCodes.contains(Response::className()));
    // The sweep covers negatives, the standard 0..6, the gap 7..99, the customs from 100, and
    // values past them. For Lock, raw 102 must decode; for WakeUp, which declares only 100 and
    // 101, 102 must give no code.
    for (qint64 raw = -2; raw <= 110; ++raw) {
        const bool declared = (raw >= 0 && raw <= 6) || custom.contains(raw);
        const std::optional<Code> code = responseCodeFromRawValue<Code>(raw);
        EXPECT_EQ(code.has_value(), declared) << raw;
        if (code) {
            // A code that decodes must keep exactly the raw value it came from.
            EXPECT_EQ(qint64(*code), raw);
        }
    }
    // Fixes the name of each standard code to its number, 0 through 6.
    EXPECT_EQ(Code::unspecified, Code(0));
    EXPECT_EQ(Code::ready, Code(1));
    EXPECT_EQ(Code::continueInApp, Code(2));
    EXPECT_EQ(Code::inProgress, Code(3));
    EXPECT_EQ(Code::success, Code(4));
    EXPECT_EQ(Code::failure, Code(5));
    EXPECT_EQ(Code::failureRequiringAppLaunch, Code(6));
}

TYPED_TEST(ShortcutIntentTest, ResponseIsMadeWithCodeAndOptionalUserActivity)
{
    using Response = typename TypeParam::Response;
    using Code = typename Response::Code;
    // A default-made response starts with code unspecified and no user activity.
    const Response fresh;
    EXPECT_EQ(fresh.code(), Code::unspecified);
    EXPECT_FALSE(fresh.userActivity());

    const UserActivity activity{QStringLiteral("com.pelzu.device"), {{QStringLiteral("deviceId"), 3}}};
    const Response response(Code::continueInApp, activity);
    EXPECT_EQ(response.code(), Code::continueInApp);
    EXPECT_EQ(response.userActivity(), activity);
    // Passing std::nullopt explicitly also leaves the response without a user activity.
    EXPECT_FALSE(Response(Code::failure, std::nullopt).userActivity());
}

TYPED_TEST(ShortcutIntentTest, IntentAndResponseSurviveSecureCoding)
{
    using Intent = typename TypeParam::Intent;
    using Response = typename TypeParam::Response;
    using Code = typename Response::Code;
    static_assert(std::is_base_of_v<platform::intents::Intent, Intent>);
    static_assert(std::is_base_of_v<platform::intents::IntentResponse, Response>);

    // A fresh intent has no device. After setDevice, the round trip must match both the whole
    // intent and the device alone.
    Intent intent;
    EXPECT_FALSE(intent.device());
    intent.setDevice(desk());
    QString error;
    const std::optional<Intent> decoded = unarchivedObjectOfClass<Intent>(archivedData(intent), &error);
    ASSERT_TRUE(decoded) << error.toStdString();
    EXPECT_EQ(*decoded, intent);
    EXPECT_EQ(decoded->device(), desk());

    const QList<qint64> custom = kCustomCodes.value(Response::className());
    // Picks the highest code the response declares, so the round trip covers the top of each
    // range. Lock gives Code(103) and IpAddress gives Code(100); a response with no custom codes
    // falls back to failureRequiringAppLaunch (6).
    const Code last = custom.isEmpty() ? Code::failureRequiringAppLaunch : Code(custom.last());
    const Response response(last, UserActivity{QStringLiteral("com.pelzu.device"), {}});
    const auto decodedResponse = unarchivedObjectOfClass<Response>(archivedData(response), &error);
    ASSERT_TRUE(decodedResponse) << error.toStdString();
    EXPECT_EQ(*decodedResponse, response);

    // Neither is taken for the other, nor for a device.
    EXPECT_FALSE(unarchivedObjectOfClass<Response>(archivedData(intent)));
    // A response archive must not decode as an intent. These calls omit the error pointer, so it
    // is optional.
    EXPECT_FALSE(unarchivedObjectOfClass<Intent>(archivedData(response)));
    // An intent archive must not decode as a device either, even though the intent holds one.
    EXPECT_FALSE(unarchivedObjectOfClass<ShortcutDevice>(archivedData(intent)));
}

TYPED_TEST(ShortcutIntentTest, ArchivedCodeOutsideTheTypeIsRefused)
{
    using Response = typename TypeParam::Response;
    // Starts from a real archive of a default response and rewrites only the "code" field, so any
    // refusal comes from the code value alone.
    QCborMap fields = QCborValue::fromCbor(archivedData(Response())).toMap();
    // 104 is no code of any of the nine responses; 7 is past the standard ones.
    for (const qint64 raw : {qint64(7), qint64(104), qint64(-1)}) {
        // insert replaces the value from the previous pass, so each pass tests a single value.
        fields.insert(QStringLiteral("code"), raw);
        QString error;
        EXPECT_FALSE(unarchivedObjectOfClass<Response>(QCborValue(fields).toCbor(), &error)) << raw;
        // A refused decode must also leave a reason in error.
        EXPECT_FALSE(error.isEmpty());
    }
}

// A handling type qualifies only if it is abstract and has a virtual destructor, so a handler
// deleted through the interface runs its own destructor.
template <typename Declared>
concept HasHandlingInterface =
    std::is_abstract_v<typename Declared::Handling> && std::has_virtual_destructor_v<typename Declared::Handling>;

TYPED_TEST(ShortcutIntentTest, HandlingInterfaceIsDeclaredAndAbstract)
{
    static_assert(HasHandlingInterface<TypeParam>);
}

// Each get response has a factory that sets code success and stores the value as a QString; the IP
// form is also checked to carry no user activity.
TEST(ShortcutIntentsTest, GetResponsesHaveASuccessFormCarryingTheValueAsText)
{
    const auto ip =
        GetDeviceIpAddressIntentResponse::successIntentResponseWithIpAddress(QStringLiteral("192.168.1.20"));
    EXPECT_EQ(ip.code(), GetDeviceIpAddressIntentResponseCode::success);
    EXPECT_EQ(ip.ipAddress(), QStringLiteral("192.168.1.20"));
    EXPECT_FALSE(ip.userActivity());

    const auto mac = GetDevicePhysicalAddressIntentResponse::successIntentResponseWithPhysicalAddress(
        QStringLiteral("AA-BB-CC-DD-EE-FF"));
    EXPECT_EQ(mac.code(), GetDevicePhysicalAddressIntentResponseCode::success);
    EXPECT_EQ(mac.physicalAddress(), QStringLiteral("AA-BB-CC-DD-EE-FF"));

    const auto ping =
        GetDevicePingAddressIntentResponse::successIntentResponseWithPingAddress(QStringLiteral("nas.local"));
    EXPECT_EQ(ping.code(), GetDevicePingAddressIntentResponseCode::success);
    EXPECT_EQ(ping.pingAddress(), QStringLiteral("nas.local"));

    const auto port = GetDevicePortIntentResponse::successIntentResponseWithPort(QStringLiteral("9"));
    EXPECT_EQ(port.code(), GetDevicePortIntentResponseCode::success);
    // Fixes the port's type as text, so "9" is kept as a string and not as a number.
    static_assert(std::is_same_v<std::decay_t<decltype(*port.port())>, QString>, "the port travels as text");
    EXPECT_EQ(port.port(), QStringLiteral("9"));

    QString error;
    const auto decoded = unarchivedObjectOfClass<GetDevicePortIntentResponse>(archivedData(port), &error);
    ASSERT_TRUE(decoded) << error.toStdString();
    EXPECT_EQ(*decoded, port);
    // A default response carries no port.
    EXPECT_FALSE(GetDevicePortIntentResponse().port());
}

TEST(ShortcutIntentsTest, ObjectsSurviveSecureCodingAndRefuseEachOther)
{
    // A command with no identifier starts with no value. setValue(0) must then count as a present
    // value, not as absent, and it comes back as 0.0 after decoding.
    ShortcutPowerCommand command(std::nullopt, QStringLiteral("Shut down"));
    EXPECT_FALSE(command.value());
    command.setValue(0);

    QString error;
    const auto decodedCommand = unarchivedObjectOfClass<ShortcutPowerCommand>(archivedData(command), &error);
    ASSERT_TRUE(decodedCommand) << error.toStdString();
    EXPECT_EQ(decodedCommand->value(), 0.0);
    EXPECT_EQ(decodedCommand->displayString(), QStringLiteral("Shut down"));
    // The missing identifier stays missing through the round trip.
    EXPECT_FALSE(decodedCommand->identifier());

    const auto decodedDevice = unarchivedObjectOfClass<ShortcutDevice>(archivedData(desk()), &error);
    ASSERT_TRUE(decodedDevice) << error.toStdString();
    EXPECT_EQ(decodedDevice->identifier(), QStringLiteral("3"));
    EXPECT_EQ(decodedDevice->displayString(), QStringLiteral("Desk"));
    EXPECT_EQ(decodedDevice->pronunciationHint(), QStringLiteral("desk"));

    EXPECT_FALSE(unarchivedObjectOfClass<ShortcutDevice>(archivedData(command), &error));
    // The error names both the class that was asked for and the class found in the archive.
    EXPECT_EQ(error, QStringLiteral("expected an archived ShortcutDevice, found ShortcutPowerCommand"));
    EXPECT_FALSE(unarchivedObjectOfClass<ShortcutPowerCommand>(archivedData(desk())));

    // An intent whose device was swapped for a power command is refused whole.
    LockDeviceIntent intent;
    intent.setDevice(desk());
    // Tampers with a real intent archive by putting an archived power command in its nested
    // "device" field. The nested type is checked, and the whole intent is refused.
    QCborMap fields = QCborValue::fromCbor(archivedData(intent)).toMap();
    fields.insert(QStringLiteral("device"), QCborValue::fromCbor(archivedData(command)));
    EXPECT_FALSE(unarchivedObjectOfClass<LockDeviceIntent>(QCborValue(fields).toCbor()));
}

TEST(ShortcutIntentsTest, ResolutionResultsOfBothObjectTypes)
{
    // Made without a pronunciation hint, unlike desk().
    const ShortcutDevice nas(QStringLiteral("17"), QStringLiteral("NAS"));
    // Success carries one object, disambiguation carries the whole list in its given order, and
    // confirmation carries the one object to confirm.
    const auto resolved = ShortcutDeviceResolutionResult::successWithResolvedShortcutDevice(desk());
    EXPECT_EQ(resolved.kind(), ResolutionResultKind::success);
    EXPECT_EQ(resolved.objects(), QList<ShortcutDevice>{desk()});
    const auto choose = ShortcutDeviceResolutionResult::disambiguationWithShortcutDevicesToDisambiguate({desk(), nas});
    EXPECT_EQ(choose.kind(), ResolutionResultKind::disambiguation);
    EXPECT_EQ(choose.objects(), (QList<ShortcutDevice>{desk(), nas}));
    const auto confirm = ShortcutDeviceResolutionResult::confirmationRequiredWithShortcutDeviceToConfirm(nas);
    EXPECT_EQ(confirm.kind(), ResolutionResultKind::confirmationRequired);
    EXPECT_EQ(confirm.objects(), QList<ShortcutDevice>{nas});

    ShortcutPowerCommand reboot(QStringLiteral("1"), QStringLiteral("Reboot"));
    reboot.setValue(1);
    ShortcutPowerCommand sleep(QStringLiteral("2"), QStringLiteral("Sleep"));
    sleep.setValue(2);
    EXPECT_EQ(ShortcutPowerCommandResolutionResult::successWithResolvedShortcutPowerCommand(reboot).objects(),
              QList<ShortcutPowerCommand>{reboot});
    const auto commands =
        ShortcutPowerCommandResolutionResult::disambiguationWithShortcutPowerCommandsToDisambiguate({reboot, sleep});
    EXPECT_EQ(commands.kind(), ResolutionResultKind::disambiguation);
    EXPECT_EQ(commands.objects(), (QList<ShortcutPowerCommand>{reboot, sleep}));
    EXPECT_EQ(ShortcutPowerCommandResolutionResult::confirmationRequiredWithShortcutPowerCommandToConfirm(sleep).kind(),
              ResolutionResultKind::confirmationRequired);
    // needsValue takes no object; only its kind is checked.
    EXPECT_EQ(ShortcutPowerCommandResolutionResult::needsValue().kind(), ResolutionResultKind::needsValue);
}

// The three required steps of one interface; the optional ones keep their defaults.
class IpAddressHandler : public GetDeviceIpAddressIntentHandling
{
public:
    // Calls completion before returning, which the test relies on when it reads the result
    // straight after the call.
    void handleGetDeviceIpAddress(const GetDeviceIpAddressIntent &,
                                  std::function<void(GetDeviceIpAddressIntentResponse)> completion) override
    {
        completion(GetDeviceIpAddressIntentResponse::successIntentResponseWithIpAddress(QStringLiteral("10.0.0.2")));
    }
    void resolveDeviceForGetDeviceIpAddress(const GetDeviceIpAddressIntent &intent,
                                            std::function<void(ShortcutDeviceResolutionResult)> completion) override
    {
        // Resolves to the intent's own device when it has one, and to needsValue otherwise.
        completion(intent.device() ? ShortcutDeviceResolutionResult::successWithResolvedShortcutDevice(*intent.device())
                                   : ShortcutDeviceResolutionResult::needsValue());
    }
    void provideDeviceOptionsCollectionForGetDeviceIpAddress(
        const GetDeviceIpAddressIntent &,
        std::function<void(std::optional<platform::intents::ObjectCollection<ShortcutDevice>>,
                           std::optional<platform::intents::IntentError>)>
            completion) override
    {
        // Offers a collection holding only desk() and no error.
        completion(platform::intents::ObjectCollection<ShortcutDevice>(QList<ShortcutDevice>{desk()}), std::nullopt);
    }
};

TEST(ShortcutIntentsTest, RequiredStepsSufficeAndOptionalOnesDeferToTheSystem)
{
    // The intent has no device, so resolution must come back as needsValue.
    IpAddressHandler handler;
    GetDeviceIpAddressIntent intent;
    std::optional<ShortcutDeviceResolutionResult> resolution;
    handler.resolveDeviceForGetDeviceIpAddress(intent, [&](auto result) { resolution = result; });
    ASSERT_TRUE(resolution);
    EXPECT_EQ(resolution->kind(), ResolutionResultKind::needsValue);

    bool called = false;
    // The optional steps are not overridden. Their defaults report false or empty and never call
    // completion; called staying false proves that neither completion ran.
    EXPECT_FALSE(handler.confirmGetDeviceIpAddress(intent, [&](auto) { called = true; }));
    EXPECT_FALSE(handler.defaultDeviceForGetDeviceIpAddress(intent));
    EXPECT_FALSE(handler.provideDeviceOptionsForGetDeviceIpAddress(intent, [&](auto, auto) { called = true; }));
    EXPECT_FALSE(called);
}

} // namespace
