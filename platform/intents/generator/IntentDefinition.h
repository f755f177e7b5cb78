#pragma once

// The intent definition as the generator reads it, and the two halves of the
// generator: reading a definition and writing C++ from it.

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

namespace intentgen {

struct DefinitionError
{
    QString reason;
};

enum class ValueKind { string, number, object };

struct Property
{
    QString name;
    ValueKind kind = ValueKind::string;
    QString objectType; // for ValueKind::object
};

struct ObjectType
{
    QString name;
    QList<Property> properties;
};

struct Parameter
{
    Property property;
    bool resolvable = false;
    bool dynamicOptions = false;
};

struct ResponseCode
{
    QString name;
    qint64 value = 0;
};

struct IntentType
{
    QString name;
    bool handleRequired = true;
    QList<Parameter> parameters;
    QList<Property> responseProperties;
    std::optional<QString> successProperty;
    QList<ResponseCode> customCodes;
};

struct Definition
{
    QList<ObjectType> objects;
    QList<IntentType> intents;
};

// The seven codes every response has; a definition adds its own from
// kFirstCustomCode up.
extern const QList<ResponseCode> kStandardCodes;
constexpr qint64 kFirstCustomCode = 100;

QString upperFirst(const QString &name);
QString lowerFirst(const QString &name);

// Reads and checks a definition; throws DefinitionError naming the fault.
Definition readDefinition(const QJsonObject &root);

// The generated header and source. `definitionName` goes into the banner;
// the source includes "<baseName>.h".
QString generatedHeader(const Definition &definition, const QString &definitionName, const QString &nameSpace);
QString generatedSource(const Definition &definition, const QString &definitionName, const QString &baseName,
                        const QString &nameSpace);

} // namespace intentgen
