// Turns an intent definition (JSON) into C++ types on top of platform/intents:
// object types with their resolution results, intents, responses with their
// codes, and one handling interface per intent.
//
//   pelzu_intent_generator <definition.json> <output dir> <base name> <namespace>
//
// writes <output dir>/<base name>.h and .cpp, leaving files that would not
// change untouched so that nothing rebuilds needlessly.

#include "IntentDefinition.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QRegularExpression>

#include <cstdio>

namespace {

// Returns true without touching the file when it already holds exactly these UTF-8 bytes, so its
// timestamp stays put. A missing or unreadable file falls through to being written. On failure it
// fills *error with the path and Qt's error text and returns false, and a short write counts as a
// failure too.
bool writeIfChanged(const QString &path, const QString &text, QString *error)
{
    const QByteArray bytes = text.toUtf8();
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
        return true;
    // Releases any read handle before the same path is reopened for truncation.
    existing.close();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

// Prints the message under the program's name on stderr and returns 1, so main can return it
// straight as the exit status.
int fail(const QString &message)
{
    std::fprintf(stderr, "pelzu_intent_generator: %s\n", qPrintable(message));
    return 1;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() != 5)
        return fail(
            QStringLiteral("usage: pelzu_intent_generator <definition.json> <output dir> <base name> <namespace>"));
    const QString definitionPath = arguments[1];
    const QDir outputDir(arguments[2]);
    const QString baseName = arguments[3];
    const QString nameSpace = arguments[4];
    // Accepts lower-case identifiers joined by "::": "app::intents" passes, while "App", "app::"
    // or "1app" are refused.
    static const QRegularExpression namespacePattern(QStringLiteral("^[a-z_][a-z0-9_]*(::[a-z_][a-z0-9_]*)*$"));
    if (!namespacePattern.match(nameSpace).hasMatch())
        return fail(QStringLiteral("\"%1\" is not a namespace").arg(nameSpace));

    QFile file(definitionPath);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("%1: %2").arg(definitionPath, file.errorString()));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    if (parseError.error != QJsonParseError::NoError)
        return fail(QStringLiteral("%1: offset %2: %3")
                        .arg(definitionPath)
                        .arg(parseError.offset)
                        .arg(parseError.errorString()));
    if (!document.isObject())
        return fail(QStringLiteral("%1: the definition must be a JSON object").arg(definitionPath));

    intentgen::Definition definition;
    try {
        // readDefinition reports a definition it rejects by throwing DefinitionError, whose reason
        // is shown after the file path.
        definition = intentgen::readDefinition(document.object());
    } catch (const intentgen::DefinitionError &error) {
        return fail(QStringLiteral("%1: %2").arg(definitionPath, error.reason));
    }

    // mkpath(".") creates the output folder with any missing parents, and it succeeds when the
    // folder already exists.
    if (!outputDir.mkpath(QStringLiteral(".")))
        return fail(QStringLiteral("cannot create %1").arg(outputDir.path()));
    // Only the file name reaches the generators: "/src/defs/app.json" becomes "app.json".
    const QString definitionName = QFileInfo(definitionPath).fileName();
    QString error;
    // The header is written first. Because of the short-circuit, a failed header leaves the source
    // unwritten, and either failure arrives through the one error string.
    if (!writeIfChanged(outputDir.filePath(baseName + QStringLiteral(".h")),
                        intentgen::generatedHeader(definition, definitionName, nameSpace), &error) ||
        !writeIfChanged(outputDir.filePath(baseName + QStringLiteral(".cpp")),
                        intentgen::generatedSource(definition, definitionName, baseName, nameSpace), &error))
        return fail(error);
    return 0;
}
