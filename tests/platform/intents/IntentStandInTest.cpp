/*
 * Exercises the generated intent types from TestIntents.h: CBOR archiving and strict unarchiving
 * of intents and responses, conversion of raw response codes, typed resolution results, object
 * collections and the optional steps of the handler protocol. An archive is a CBOR map holding a
 * $class tag, an identifier, displayString for objects and one entry per property that is set.
 * fieldsOf and archiveOf let a test decode a valid archive, tamper with a single field and encode
 * it again. The concepts in this file are compile-time probes that show which static factories and
 * resolve methods the generated code declares and which it leaves out.
 */
#include "tests/platform/intents/TestIntents.h"

#include <QCborArray>
#include <QCborMap>

#include <gtest/gtest.h>

using namespace platform::intents;
using namespace testintents;

namespace {

// Sets both optional fields, hex and alpha, so a round trip can show they survive. Each call
// builds the same values, and tests compare the results of separate calls as equal.
TestColour teal()
{
    TestColour colour(QStringLiteral("c1"), QStringLiteral("Teal"), QStringLiteral("teel"));
    colour.setHex(QStringLiteral("#008080"));
    colour.setAlpha(0.5);
    return colour;
}

QCborMap fieldsOf(const QByteArray &archive)
{
    // A non-map value or undecodable bytes give an empty map, because toMap on anything but a map
    // returns an empty one.
    return QCborValue::fromCbor(archive).toMap();
}

QByteArray archiveOf(const QCborMap &fields)
{
    return QCborValue(fields).toCbor();
}

TEST(SecureCodingTest, IntentRoundTripKeepsEveryFieldAndEveryAbsence)
{
    PaintIntent full;
    full.setColour(teal());
    // This constructor leaves the identifier empty and sets no pronunciation hint; the checks
    // after decoding require both to stay absent.
    full.setShape(TestShape(std::nullopt, QStringLiteral("Circle")));
    full.setLabel(QString()); // empty, not absent
    full.setSize(3.0);

    QString error;
    const std::optional<PaintIntent> decoded = unarchivedObjectOfClass<PaintIntent>(archivedData(full), &error);
    ASSERT_TRUE(decoded) << error.toStdString();
    EXPECT_EQ(*decoded, full);
    // The identifier is checked on its own, apart from the equality above.
    EXPECT_EQ(decoded->identifier(), full.identifier());
    ASSERT_TRUE(decoded->label());
    EXPECT_TRUE(decoded->label()->isEmpty());
    EXPECT_FALSE(decoded->shape()->identifier());
    EXPECT_FALSE(decoded->shape()->pronunciationHint());

    // A default intent has no properties set, and each one must decode as absent rather than as an
    // empty or zero value.
    const PaintIntent empty;
    const auto decodedEmpty = unarchivedObjectOfClass<PaintIntent>(archivedData(empty), &error);
    ASSERT_TRUE(decodedEmpty) << error.toStdString();
    EXPECT_EQ(*decodedEmpty, empty);
    EXPECT_FALSE(decodedEmpty->colour());
    EXPECT_FALSE(decodedEmpty->label());
    EXPECT_FALSE(decodedEmpty->size());
    EXPECT_NE(empty.identifier(), PaintIntent().identifier()) << "each new intent has its own identifier";
}

TEST(SecureCodingTest, ResponseRoundTripKeepsCodeAndUserActivity)
{
    // The userInfo map carries an integer that must come back as 17 after the archive round trip.
    PaintIntentResponse response(PaintIntentResponseCode::failureBusy,
                                 UserActivity{QStringLiteral("com.pelzu.paint"), {{QStringLiteral("deviceId"), 17}}});
    response.setArea(12.25);
    QString error;
    const auto decoded = unarchivedObjectOfClass<PaintIntentResponse>(archivedData(response), &error);
    ASSERT_TRUE(decoded) << error.toStdString();
    EXPECT_EQ(decoded->code(), PaintIntentResponseCode::failureBusy);
    ASSERT_TRUE(decoded->userActivity());
    EXPECT_EQ(decoded->userActivity()->activityType, QStringLiteral("com.pelzu.paint"));
    EXPECT_EQ(decoded->userActivity()->userInfo.value(QStringLiteral("deviceId")).toInt(), 17);
    EXPECT_EQ(decoded->area(), 12.25);
    // summary was never set, so it must decode as absent, not as an empty string.
    EXPECT_FALSE(decoded->summary());
}

struct Refusal
{
    const char *what;
    QByteArray archive;
};

// Every one of these must be refused when read as the named class.
TEST(SecureCodingTest, RefusesAnythingButAWellTypedArchiveOfTheClassAsked)
{
    PaintIntent intent;
    intent.setColour(teal());
    // Every tampered variant below starts from this valid archive, so each one differs from a good
    // archive in exactly one field.
    const QCborMap intentFields = fieldsOf(archivedData(intent));

    // Puts an archived shape where the colour belongs, so the $class tag of a nested object must
    // be checked too, not only the outer one.
    QCborMap nestedWrongClass = intentFields;
    nestedWrongClass.insert(QStringLiteral("colour"),
                            fieldsOf(archivedData(TestShape(std::nullopt, QStringLiteral("Square")))));
    QCborMap textAsNumber = intentFields;
    textAsNumber.insert(QStringLiteral("label"), 5);
    QCborMap numberAsText = intentFields;
    numberAsText.insert(QStringLiteral("size"), QStringLiteral("3"));
    QCborMap withoutClass = intentFields;
    withoutClass.remove(QStringLiteral("$class"));
    QCborMap withoutIdentifier = intentFields;
    withoutIdentifier.remove(QStringLiteral("identifier"));
    // Dropping displayString from the nested colour checks that required fields are enforced at
    // every nesting level.
    QCborMap colourWithoutDisplayString = fieldsOf(archivedData(teal()));
    colourWithoutDisplayString.remove(QStringLiteral("displayString"));
    QCborMap nestedIncomplete = intentFields;
    nestedIncomplete.insert(QStringLiteral("colour"), colourWithoutDisplayString);

    // A response archive of the same intent must also be refused when an intent is asked for.
    const Refusal refusals[] = {
        {"another class", archivedData(TestShape(std::nullopt, QStringLiteral("Square")))},
        {"a response of the intent", archivedData(PaintIntentResponse())},
        {"a nested object of another class", archiveOf(nestedWrongClass)},
        {"a number where text belongs", archiveOf(textAsNumber)},
        {"text where a number belongs", archiveOf(numberAsText)},
        {"no class tag", archiveOf(withoutClass)},
        {"no identifier", archiveOf(withoutIdentifier)},
        {"a nested object without display string", archiveOf(nestedIncomplete)},
        {"no CBOR at all", QByteArray("\xff\x00garbage", 9)},
        {"a CBOR list", QCborValue(QCborArray{1, 2}).toCbor()},
        {"nothing", QByteArray()},
    };
    for (const Refusal &refusal : refusals) {
        // error is created fresh for each case, so a message left over from an earlier case cannot
        // make this check pass.
        QString error;
        EXPECT_FALSE(unarchivedObjectOfClass<PaintIntent>(refusal.archive, &error)) << refusal.what;
        EXPECT_FALSE(error.isEmpty()) << refusal.what;
    }

    QString error;
    EXPECT_FALSE(unarchivedObjectOfClass<TestShape>(archivedData(teal()), &error));
    // The message names both the class asked for and the class found in the tag.
    EXPECT_EQ(error, QStringLiteral("expected an archived TestShape, found TestColour"));
    EXPECT_FALSE(unarchivedObjectOfClass<TestColour>(archiveOf(colourWithoutDisplayString), &error));
}

TEST(SecureCodingTest, ResponseCodesOutsideTheDefinitionAreRefused)
{
    // The same fields map is reused, and each insert replaces the previous code. 0, 6, 100 and 205
    // are declared codes and decode; neighbours such as -1, 7, 99, 101 and 204 are refused with
    // "is not a code".
    QCborMap fields = fieldsOf(archivedData(PaintIntentResponse()));
    for (const qint64 raw : {0, 6, 100, 205}) {
        fields.insert(QStringLiteral("code"), raw);
        const auto decoded = unarchivedObjectOfClass<PaintIntentResponse>(archiveOf(fields));
        ASSERT_TRUE(decoded) << raw;
        EXPECT_EQ(rawValue(decoded->code()), raw);
    }
    for (const qint64 raw : {-1, 7, 99, 101, 204}) {
        fields.insert(QStringLiteral("code"), raw);
        QString error;
        EXPECT_FALSE(unarchivedObjectOfClass<PaintIntentResponse>(archiveOf(fields), &error)) << raw;
        EXPECT_TRUE(error.contains(QStringLiteral("is not a code"))) << error.toStdString();
    }
    // 4 is a declared code (success, as the next test shows), so this refusal can only come from
    // the value being a CBOR float.
    fields.insert(QStringLiteral("code"), 4.0); // a code is an integer
    EXPECT_FALSE(unarchivedObjectOfClass<PaintIntentResponse>(archiveOf(fields)));
}

TEST(ResponseCodeTest, RawValuesConvertOnlyToDeclaredCodes)
{
    // 4 converts to success and 205 to failureBusy. 7 and 101 fall between declared codes and give
    // an empty optional.
    EXPECT_EQ(responseCodeFromRawValue<PaintIntentResponseCode>(4), PaintIntentResponseCode::success);
    EXPECT_EQ(responseCodeFromRawValue<PaintIntentResponseCode>(205), PaintIntentResponseCode::failureBusy);
    EXPECT_FALSE(responseCodeFromRawValue<PaintIntentResponseCode>(7));
    EXPECT_FALSE(responseCodeFromRawValue<PaintIntentResponseCode>(101));

    // A default response has code unspecified and no user activity. The success factory sets the
    // code and the summary but no user activity.
    const PaintIntentResponse fresh;
    EXPECT_EQ(fresh.code(), PaintIntentResponseCode::unspecified);
    EXPECT_FALSE(fresh.userActivity());
    const auto success = PaintIntentResponse::successIntentResponseWithSummary(QStringLiteral("done"));
    EXPECT_EQ(success.code(), PaintIntentResponseCode::success);
    EXPECT_EQ(success.summary(), QStringLiteral("done"));
    EXPECT_FALSE(success.userActivity());
}

// Each concept holds only if the named static factory can be called with that argument type; the
// static_asserts below use them to test for names without calling them.
template <typename Result, typename Object>
concept OffersGenericSuccess = requires(const Object &object)
{
    Result::successWithResolvedObject(object);
};
template <typename Result, typename Object>
concept OffersTypedSuccess = requires(const Object &object)
{
    Result::successWithResolvedTestShape(object);
};
template <typename Result, typename Object>
concept OffersGenericDisambiguation = requires(const QList<Object> &objects)
{
    Result::disambiguationWithObjectsToDisambiguate(objects);
};

TEST(ResolutionResultTest, TypedFormsCarryTheirObjects)
{
    const TestShape circle(QStringLiteral("1"), QStringLiteral("Circle"));
    const TestShape square(QStringLiteral("2"), QStringLiteral("Square"));

    // Each typed factory keeps the objects it is given, in order.
    const auto success = TestShapeResolutionResult::successWithResolvedTestShape(circle);
    EXPECT_EQ(success.kind(), ResolutionResultKind::success);
    EXPECT_EQ(success.objects(), QList<TestShape>{circle});

    const auto choice = TestShapeResolutionResult::disambiguationWithTestShapesToDisambiguate({circle, square});
    EXPECT_EQ(choice.kind(), ResolutionResultKind::disambiguation);
    EXPECT_EQ(choice.objects(), (QList<TestShape>{circle, square}));

    const auto confirm = TestShapeResolutionResult::confirmationRequiredWithTestShapeToConfirm(square);
    EXPECT_EQ(confirm.kind(), ResolutionResultKind::confirmationRequired);
    EXPECT_EQ(confirm.objects(), QList<TestShape>{square});

    // needsValue, notRequired and unsupported carry no objects.
    for (const auto &[result, kind] :
         {std::pair{TestShapeResolutionResult::needsValue(), ResolutionResultKind::needsValue},
          std::pair{TestShapeResolutionResult::notRequired(), ResolutionResultKind::notRequired},
          std::pair{TestShapeResolutionResult::unsupported(), ResolutionResultKind::unsupported}}) {
        EXPECT_EQ(result.kind(), kind);
        EXPECT_TRUE(result.objects().isEmpty());
    }

    // The generic object forms stay hidden behind the typed names.
    static_assert(OffersTypedSuccess<TestShapeResolutionResult, TestShape>);
    static_assert(!OffersGenericSuccess<TestShapeResolutionResult, TestShape>);
    static_assert(!OffersGenericDisambiguation<TestShapeResolutionResult, TestShape>);
}

TEST(ObjectCollectionTest, ItemsMakeOneUntitledSection)
{
    const TestShape circle(QStringLiteral("1"), QStringLiteral("Circle"));
    const TestShape square(QStringLiteral("2"), QStringLiteral("Square"));
    // A plain list becomes a single section with no title. allItems joins the sections in order,
    // so the two-section form below flattens to the same list.
    const ObjectCollection<TestShape> plain(QList<TestShape>{circle, square});
    ASSERT_EQ(plain.sections().size(), 1);
    EXPECT_FALSE(plain.sections()[0].title);
    EXPECT_EQ(plain.allItems(), (QList<TestShape>{circle, square}));

    const ObjectCollection<TestShape> sectioned(
        QList<ObjectSection<TestShape>>{{QStringLiteral("Round"), {circle}}, {QStringLiteral("Angular"), {square}}});
    EXPECT_EQ(sectioned.allItems(), (QList<TestShape>{circle, square}));
}

// Each concept compiles only if the handler has that resolve method; the empty braces {} stand for
// the completion argument.
template <typename Handler>
concept ResolvesColour = requires(Handler handler, const PaintIntent &intent)
{
    handler.resolveColourForPaint(intent, {});
};
template <typename Handler>
concept ResolvesShape = requires(Handler handler, const PaintIntent &intent)
{
    handler.resolveShapeForPaint(intent, {});
};
template <typename Handler>
concept ResolvesLabel = requires(Handler handler, const PaintIntent &intent)
{
    handler.resolveLabelForPaint(intent, {});
};

// Implements only what the definition makes required.
class MinimalPaintHandler : public PaintIntentHandling
{
public:
    // Both overrides call their completion at once, before returning, so the test can read the
    // result right after the call.
    void resolveShapeForPaint(const PaintIntent &, std::function<void(TestShapeResolutionResult)> completion) override
    {
        completion(TestShapeResolutionResult::notRequired());
    }
    void provideColourOptionsCollectionForPaint(
        const PaintIntent &,
        std::function<void(std::optional<ObjectCollection<TestColour>>, std::optional<IntentError>)> completion)
        override
    {
        completion(ObjectCollection<TestColour>(QList<TestColour>{teal()}), std::nullopt);
    }
};

TEST(HandlingTest, OptionalStepsDeferToTheSystemUnlessImplemented)
{
    MinimalPaintHandler handler;
    const PaintIntent intent;
    bool called = false;
    // The base versions of handle, confirm and the options step return false and never call their
    // completion; called stays false to prove it.
    EXPECT_FALSE(handler.handlePaint(intent, [&](PaintIntentResponse) { called = true; }));
    EXPECT_FALSE(handler.confirmPaint(intent, [&](PaintIntentResponse) { called = true; }));
    // No default colour is offered unless a handler overrides this step.
    EXPECT_FALSE(handler.defaultColourForPaint(intent));
    EXPECT_FALSE(handler.provideColourOptionsForPaint(intent, [&](auto, auto) { called = true; }));
    EXPECT_FALSE(called);

    std::optional<ObjectCollection<TestColour>> options;
    // This overridden step does call its completion, with one colour and no error.
    handler.provideColourOptionsCollectionForPaint(intent, [&](auto collection, auto error) {
        options = collection;
        EXPECT_FALSE(error);
    });
    ASSERT_TRUE(options);
    EXPECT_EQ(options->allItems(), QList<TestColour>{teal()});

    // Only parameters marked resolvable get a resolve step; scalars get none.
    static_assert(ResolvesShape<MinimalPaintHandler>);
    // colour gets no resolve step and neither does the scalar label, so only shape's resolve
    // method exists on the handler.
    static_assert(!ResolvesColour<MinimalPaintHandler>);
    static_assert(!ResolvesLabel<MinimalPaintHandler>);
}

} // namespace
