/*
 * Runs the intent code generator as a separate process on small JSON definitions. It checks that a
 * valid definition yields a header and a source file. It checks that each faulty definition makes
 * the generator exit non-zero, explain itself on standard error and write no file. generate()
 * writes the definition into a fresh temporary folder, runs the executable named by the build
 * macro, and collects the exit code, the error text and the names of the files left in the output
 * folder.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Outcome of one run. When generate() cannot write the definition or the process does not finish
// in time, it returns these defaults: a non-zero exit code, no error text and no files.
struct GeneratorRun
{
    int exitCode = -1;
    QString errors;
    QStringList written;
};

GeneratorRun generate(const QByteArray &definition)
{
    // The folder and everything in it are deleted when dir goes out of scope, so the output
    // listing has to be taken inside this function, as the return statement does.
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("Definition.json")));
    // A short write counts as a failure like a failed open, so the generator is never fed a
    // truncated definition.
    if (!file.open(QIODevice::WriteOnly) || file.write(definition) != definition.size())
        return {};
    file.close();
    QProcess process;
    // The output folder out is not created here, so if the generator writes nothing, listing it
    // yields an empty list.
    process.start(QStringLiteral(PELZU_INTENT_GENERATOR), {file.fileName(), dir.filePath(QStringLiteral("out")),
                                                           QStringLiteral("Definition"), QStringLiteral("gen")});
    // A run that takes longer than 30 seconds is given up and reported with the default values.
    if (!process.waitForFinished(30000))
        return {};
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardError()),
            QDir(dir.filePath(QStringLiteral("out"))).entryList(QDir::Files)};
}

// A definition with one intent around the given fragments.
QByteArray definitionWith(const char *objects, const char *intent)
{
    // Example: definitionWith(kDevice, R"({"name": "WakeIntent"})") yields {"objects": [{"name":
    // "Device"}], "intents": [{"name": "WakeIntent"}]}.
    return QByteArray(R"({"objects": [)") + objects + R"(], "intents": [)" + intent + "]}";
}

constexpr const char *kDevice = R"({"name": "Device"})";

TEST(IntentGeneratorTest, WritesHeaderAndSourceForAValidDefinition)
{
    const GeneratorRun run = generate(definitionWith(
        kDevice,
        R"({"name": "WakeIntent", "parameters": [{"name": "device", "type": "Device", "resolvable": true}]})"));
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    // With no sort flags, entryList uses QDir's default sort by name, so Definition.cpp comes
    // before Definition.h.
    EXPECT_EQ(run.written, (QStringList{QStringLiteral("Definition.cpp"), QStringLiteral("Definition.h")}));
}

struct BadDefinition
{
    const char *objects;
    const char *intent;
    const char *reason;
};

TEST(IntentGeneratorTest, RefusesFaultyDefinitionsAndWritesNothing)
{
    // Each case pairs one faulty fragment with a phrase the error text must contain. One phrase
    // can cover several faults: both a value of 6 and a fractional 100.5 must report "from 100
    // up".
    const BadDefinition cases[] = {
        {kDevice, R"({"name": "WakeIntent", "parameters": [{"name": "device", "type": "Gadget"}]})", "unknown type"},
        {kDevice, R"({"name": "Wake", "parameters": []})", "ends with \"Intent\""},
        {kDevice, R"({"name": "WakeIntent", "parameters": [{"name": "label", "type": "string", "resolvable": true}]})",
         "only object parameters"},
        {kDevice,
         R"({"name": "WakeIntent", "parameters": [{"name": "device", "type": "Device", "resolveable": true}]})",
         "unknown field \"resolveable\""},
        {kDevice, R"({"name": "WakeIntent", "response": {"codes": [{"name": "failureLate", "value": 6}]}})",
         "from 100 up"},
        {kDevice, R"({"name": "WakeIntent", "response": {"codes": [{"name": "failureLate", "value": 100.5}]}})",
         "from 100 up"},
        {kDevice,
         R"({"name": "WakeIntent", "response": {"codes": [{"name": "a", "value": 100}, {"name": "b", "value": 100}]}})",
         "used twice"},
        {kDevice, R"({"name": "WakeIntent", "response": {"codes": [{"name": "success", "value": 100}]}})",
         "used twice"},
        {kDevice, R"({"name": "WakeIntent", "response": {"success": "summary"}})", "names no property"},
        {R"({"name": "Device", "properties": [{"name": "displayString", "type": "string"}]})",
         R"({"name": "WakeIntent"})", "taken by the base type"},
        {R"({"name": "Device"}, {"name": "Device"})", R"({"name": "WakeIntent"})", "declared twice"},
        {R"({"name": "WakeIntentResponse"})", R"({"name": "WakeIntent"})", "declared twice"}, // a generated name
        {R"({"name": "DeviceResolutionResult"})", R"({"name": "WakeIntent"})", "reserved"},
        {kDevice, R"({"name": "WakeIntent", "handleRequired": "yes"})", "true or false"},
    };
    for (const BadDefinition &bad : cases) {
        const GeneratorRun run = generate(definitionWith(bad.objects, bad.intent));
        EXPECT_NE(run.exitCode, 0) << bad.intent;
        EXPECT_TRUE(run.errors.contains(QLatin1String(bad.reason))) << run.errors.toStdString();
        EXPECT_TRUE(run.written.isEmpty()) << bad.intent;
    }

    // Malformed JSON: only the exit code and the absence of output are checked here, not the
    // wording of the message.
    const GeneratorRun broken = generate("{\"intents\": [");
    EXPECT_NE(broken.exitCode, 0);
    EXPECT_TRUE(broken.written.isEmpty());
}

} // namespace
