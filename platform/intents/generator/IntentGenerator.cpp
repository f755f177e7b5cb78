// Turns an intent definition (JSON) into C++ types on top of platform/intents:
// object types with their resolution results, intents, responses with their
// codes, and one handling interface per intent.
//
//   pelzu_intent_generator <definition.json> <output dir> <base name> <namespace>
//
// writes <output dir>/<base name>.h and .cpp, leaving files that would not
// change untouched so that nothing rebuilds needlessly.

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QSet>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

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

const QList<ResponseCode> kStandardCodes = {
    {QStringLiteral("unspecified"), 0},
    {QStringLiteral("ready"), 1},
    {QStringLiteral("continueInApp"), 2},
    {QStringLiteral("inProgress"), 3},
    {QStringLiteral("success"), 4},
    {QStringLiteral("failure"), 5},
    {QStringLiteral("failureRequiringAppLaunch"), 6},
};
constexpr qint64 kFirstCustomCode = 100;

QString upperFirst(const QString &name)
{
    return name.left(1).toUpper() + name.mid(1);
}

QString lowerFirst(const QString &name)
{
    return name.left(1).toLower() + name.mid(1);
}

// ---- reading -------------------------------------------------------------

class Reader
{
public:
    Definition read(const QJsonObject &root)
    {
        Definition definition;
        for (const QJsonValue &value : array(root, QStringLiteral("objects"), QStringLiteral("definition")))
            definition.objects.append(readObject(object(value, QStringLiteral("an object type"))));
        for (const QJsonValue &value : array(root, QStringLiteral("intents"), QStringLiteral("definition")))
            definition.intents.append(readIntent(object(value, QStringLiteral("an intent"))));
        if (definition.intents.isEmpty())
            throw DefinitionError{QStringLiteral("the definition declares no intent")};
        return definition;
    }

private:
    static QJsonObject object(const QJsonValue &value, const QString &what)
    {
        if (!value.isObject())
            throw DefinitionError{QStringLiteral("%1 must be a JSON object").arg(what)};
        return value.toObject();
    }

    static QJsonArray array(const QJsonObject &owner, const QString &key, const QString &where)
    {
        const QJsonValue value = owner.value(key);
        if (value.isUndefined())
            return {};
        if (!value.isArray())
            throw DefinitionError{QStringLiteral("%1: \"%2\" must be a list").arg(where, key)};
        return value.toArray();
    }

    static bool flag(const QJsonObject &owner, const QString &key, bool fallback, const QString &where)
    {
        const QJsonValue value = owner.value(key);
        if (value.isUndefined())
            return fallback;
        if (!value.isBool())
            throw DefinitionError{QStringLiteral("%1: \"%2\" must be true or false").arg(where, key)};
        return value.toBool();
    }

    static QString identifier(const QJsonObject &owner, const QString &where, bool upper)
    {
        static const QRegularExpression upperName(QStringLiteral("^[A-Z][A-Za-z0-9]*$"));
        static const QRegularExpression lowerName(QStringLiteral("^[a-z][A-Za-z0-9]*$"));
        const QString name = owner.value(QStringLiteral("name")).toString();
        if (!(upper ? upperName : lowerName).match(name).hasMatch())
            throw DefinitionError{QStringLiteral("%1: \"%2\" is not a valid %3 name")
                                      .arg(where, name, upper ? QStringLiteral("type") : QStringLiteral("member"))};
        return name;
    }

    void checkFields(const QJsonObject &owner, const QStringList &known, const QString &where)
    {
        for (const QString &key : owner.keys()) {
            if (!known.contains(key))
                throw DefinitionError{QStringLiteral("%1: unknown field \"%2\"").arg(where, key)};
        }
    }

    Property readProperty(const QJsonObject &json, const QString &where, const QStringList &reserved)
    {
        Property property;
        property.name = identifier(json, where, false);
        const QString inside = QStringLiteral("%1.%2").arg(where, property.name);
        if (reserved.contains(property.name))
            throw DefinitionError{QStringLiteral("%1: the name is taken by the base type").arg(inside)};
        const QString type = json.value(QStringLiteral("type")).toString();
        if (type == QStringLiteral("string")) {
            property.kind = ValueKind::string;
        } else if (type == QStringLiteral("number")) {
            property.kind = ValueKind::number;
        } else if (_objectNames.contains(type)) {
            property.kind = ValueKind::object;
            property.objectType = type;
        } else {
            throw DefinitionError{QStringLiteral("%1: unknown type \"%2\"").arg(inside, type)};
        }
        return property;
    }

    QList<Property> readProperties(const QJsonObject &owner, const QString &where, const QStringList &reserved,
                                   bool allowObjects)
    {
        QList<Property> properties;
        QSet<QString> names;
        for (const QJsonValue &value : array(owner, QStringLiteral("properties"), where)) {
            const QJsonObject json = object(value, QStringLiteral("%1: a property").arg(where));
            checkFields(json, {QStringLiteral("name"), QStringLiteral("type")}, where);
            Property property = readProperty(json, where, reserved);
            if (!allowObjects && property.kind == ValueKind::object)
                throw DefinitionError{QStringLiteral("%1.%2: must be a string or a number").arg(where, property.name)};
            if (names.contains(property.name))
                throw DefinitionError{QStringLiteral("%1: \"%2\" is declared twice").arg(where, property.name)};
            names.insert(property.name);
            properties.append(property);
        }
        return properties;
    }

    ObjectType readObject(const QJsonObject &json)
    {
        ObjectType type;
        type.name = identifier(json, QStringLiteral("object type"), true);
        checkFields(json, {QStringLiteral("name"), QStringLiteral("properties")}, type.name);
        claimTypeName(type.name);
        type.properties = readProperties(
            json, type.name,
            {QStringLiteral("identifier"), QStringLiteral("displayString"), QStringLiteral("pronunciationHint")},
            false);
        _objectNames.insert(type.name);
        return type;
    }

    IntentType readIntent(const QJsonObject &json)
    {
        IntentType intent;
        intent.name = identifier(json, QStringLiteral("intent"), true);
        const QString &where = intent.name;
        if (!intent.name.endsWith(QStringLiteral("Intent")) || intent.name == QStringLiteral("Intent"))
            throw DefinitionError{QStringLiteral("%1: an intent's name ends with \"Intent\"").arg(where)};
        checkFields(json,
                    {QStringLiteral("name"), QStringLiteral("handleRequired"), QStringLiteral("parameters"),
                     QStringLiteral("response")},
                    where);
        for (const QString &suffix :
             {QString(), QStringLiteral("Response"), QStringLiteral("ResponseCode"), QStringLiteral("Handling")})
            claimTypeName(intent.name + suffix);
        intent.handleRequired = flag(json, QStringLiteral("handleRequired"), true, where);

        QSet<QString> parameterNames;
        for (const QJsonValue &value : array(json, QStringLiteral("parameters"), where)) {
            const QJsonObject parameterJson = object(value, QStringLiteral("%1: a parameter").arg(where));
            checkFields(parameterJson,
                        {QStringLiteral("name"), QStringLiteral("type"), QStringLiteral("resolvable"),
                         QStringLiteral("dynamicOptions")},
                        where);
            Parameter parameter;
            parameter.property = readProperty(parameterJson, where, {QStringLiteral("identifier")});
            const QString inside = QStringLiteral("%1.%2").arg(where, parameter.property.name);
            parameter.resolvable = flag(parameterJson, QStringLiteral("resolvable"), false, inside);
            parameter.dynamicOptions = flag(parameterJson, QStringLiteral("dynamicOptions"), false, inside);
            if ((parameter.resolvable || parameter.dynamicOptions) && parameter.property.kind != ValueKind::object)
                throw DefinitionError{
                    QStringLiteral("%1: only object parameters are resolved or offer options").arg(inside)};
            if (parameterNames.contains(parameter.property.name))
                throw DefinitionError{QStringLiteral("%1: declared twice").arg(inside)};
            parameterNames.insert(parameter.property.name);
            intent.parameters.append(parameter);
        }

        const QString responseWhere = where + QStringLiteral("Response");
        const QJsonObject response =
            object(json.value(QStringLiteral("response")).isUndefined() ? QJsonValue(QJsonObject())
                                                                        : json.value(QStringLiteral("response")),
                   responseWhere);
        checkFields(response, {QStringLiteral("properties"), QStringLiteral("success"), QStringLiteral("codes")},
                    responseWhere);
        intent.responseProperties =
            readProperties(response, responseWhere, {QStringLiteral("code"), QStringLiteral("userActivity")}, false);
        if (response.contains(QStringLiteral("success"))) {
            const QString success = response.value(QStringLiteral("success")).toString();
            const bool known = std::any_of(intent.responseProperties.cbegin(), intent.responseProperties.cend(),
                                           [&](const Property &property) { return property.name == success; });
            if (!known)
                throw DefinitionError{
                    QStringLiteral("%1: \"success\" names no property of the response").arg(responseWhere)};
            intent.successProperty = success;
        }
        QSet<QString> codeNames;
        QSet<qint64> codeValues;
        for (const ResponseCode &code : kStandardCodes)
            codeNames.insert(code.name);
        for (const QJsonValue &value : array(response, QStringLiteral("codes"), responseWhere)) {
            const QJsonObject codeJson = object(value, QStringLiteral("%1: a code").arg(responseWhere));
            checkFields(codeJson, {QStringLiteral("name"), QStringLiteral("value")}, responseWhere);
            ResponseCode code;
            code.name = identifier(codeJson, responseWhere, false);
            const QJsonValue number = codeJson.value(QStringLiteral("value"));
            code.value = number.toInteger(-1);
            if (!number.isDouble() || code.value < kFirstCustomCode || double(code.value) != number.toDouble())
                throw DefinitionError{QStringLiteral("%1.%2: a custom code is a whole number from %3 up")
                                          .arg(responseWhere, code.name)
                                          .arg(kFirstCustomCode)};
            if (codeNames.contains(code.name) || codeValues.contains(code.value))
                throw DefinitionError{QStringLiteral("%1.%2: name or value used twice").arg(responseWhere, code.name)};
            codeNames.insert(code.name);
            codeValues.insert(code.value);
            intent.customCodes.append(code);
        }
        return intent;
    }

    void claimTypeName(const QString &name)
    {
        if (_typeNames.contains(name))
            throw DefinitionError{QStringLiteral("the type name %1 is declared twice").arg(name)};
        _typeNames.insert(name);
        if (name.endsWith(QStringLiteral("ResolutionResult")))
            throw DefinitionError{QStringLiteral("%1: the suffix ResolutionResult is reserved").arg(name)};
        _typeNames.insert(name + QStringLiteral("ResolutionResult"));
    }

    QSet<QString> _objectNames;
    QSet<QString> _typeNames;
};

// ---- writing -------------------------------------------------------------

const QString kPlatform = QStringLiteral("platform::intents::");

QString valueType(const Property &property)
{
    switch (property.kind) {
    case ValueKind::string:
        return QStringLiteral("QString");
    case ValueKind::number:
        return QStringLiteral("double");
    case ValueKind::object:
        return property.objectType;
    }
    return {};
}

QString storedType(const Property &property)
{
    return QStringLiteral("std::optional<%1>").arg(valueType(property));
}

QString encodeCall(const Property &property)
{
    switch (property.kind) {
    case ValueKind::string:
        return QStringLiteral("coder.encodeString(QStringLiteral(\"%1\"), _%1);").arg(property.name);
    case ValueKind::number:
        return QStringLiteral("coder.encodeNumber(QStringLiteral(\"%1\"), _%1);").arg(property.name);
    case ValueKind::object:
        return QStringLiteral("coder.encodeObject(QStringLiteral(\"%1\"), _%1);").arg(property.name);
    }
    return {};
}

QString decodeExpression(const Property &property)
{
    switch (property.kind) {
    case ValueKind::string:
        return QStringLiteral("coder.decodeString(QStringLiteral(\"%1\"))").arg(property.name);
    case ValueKind::number:
        return QStringLiteral("coder.decodeNumber(QStringLiteral(\"%1\"))").arg(property.name);
    case ValueKind::object:
        return QStringLiteral("coder.decodeObjectOfClass<%1>(QStringLiteral(\"%2\"))")
            .arg(property.objectType, property.name);
    }
    return {};
}

class Writer
{
public:
    Writer(const Definition &definition, QString definitionName, QString baseName, QString nameSpace)
        : _definition(definition)
        , _definitionName(std::move(definitionName))
        , _baseName(std::move(baseName))
        , _namespace(std::move(nameSpace))
    {
    }

    QString header()
    {
        QString text;
        QTextStream out(&text);
        out << banner() << "#pragma once\n\n";
        for (const char *include : {"Intent", "IntentError", "IntentObject", "IntentResponse", "KeyedArchiver",
                                    "ObjectCollection", "ObjectResolutionResult", "ResponseCode", "UserActivity"})
            out << "#include \"platform/intents/" << include << ".h\"\n";
        out << "\n#include <QList>\n#include <QString>\n\n#include <array>\n#include <functional>\n#include "
               "<optional>\n\n";

        out << "namespace " << _namespace << " {\n\n";
        for (const ObjectType &type : _definition.objects)
            writeObjectDeclaration(out, type);
        for (const IntentType &intent : _definition.intents)
            writeCodeDeclaration(out, intent);
        out << "} // namespace " << _namespace << "\n\n";

        out << "namespace platform::intents {\n\n";
        for (const IntentType &intent : _definition.intents) {
            const QList<ResponseCode> codes = kStandardCodes + intent.customCodes;
            out << "template <>\nstruct ResponseCodeTraits<" << _namespace << "::" << intent.name
                << "ResponseCode>\n{\n    static constexpr std::array<qint64, " << codes.size() << "> rawValues{";
            for (qsizetype i = 0; i < codes.size(); ++i)
                out << (i ? ", " : "") << codes[i].value;
            out << "};\n};\n\n";
        }
        out << "} // namespace platform::intents\n\n";

        out << "namespace " << _namespace << " {\n\n";
        for (const IntentType &intent : _definition.intents) {
            writeResponseDeclaration(out, intent);
            writeIntentDeclaration(out, intent);
            writeHandling(out, intent);
        }
        out << "} // namespace " << _namespace << "\n";
        return text;
    }

    QString source()
    {
        QString text;
        QTextStream out(&text);
        out << banner() << "#include \"" << _baseName << ".h\"\n\nnamespace " << _namespace << " {\n";
        for (const ObjectType &type : _definition.objects)
            writeObjectDefinition(out, type);
        for (const IntentType &intent : _definition.intents) {
            writeResponseDefinition(out, intent);
            writeIntentDefinition(out, intent);
        }
        out << "\n} // namespace " << _namespace << "\n";
        return text;
    }

private:
    QString banner() const
    {
        return QStringLiteral("// Generated by pelzu_intent_generator from %1: edit the definition, not this file.\n\n")
            .arg(_definitionName);
    }

    static void writeAccessors(QTextStream &out, const QList<Property> &properties)
    {
        for (const Property &property : properties) {
            out << "    const " << storedType(property) << " &" << property.name << "() const { return _"
                << property.name << "; }\n";
            out << "    void set" << upperFirst(property.name) << "(" << storedType(property) << " " << property.name
                << ") { _" << property.name << " = std::move(" << property.name << "); }\n";
        }
        if (!properties.isEmpty())
            out << "\n";
    }

    static void writeCoding(QTextStream &out, const QString &type)
    {
        out << "    static QString className() { return QStringLiteral(\"" << type << "\"); }\n";
        out << "    void encodeWithCoder(" << kPlatform << "KeyedArchiver &coder) const;\n";
        out << "    static std::optional<" << type << "> initWithCoder(" << kPlatform << "KeyedUnarchiver &coder);\n";
    }

    static void writeFields(QTextStream &out, const QList<Property> &properties)
    {
        for (const Property &property : properties)
            out << "    " << storedType(property) << " _" << property.name << ";\n";
    }

    static void writeObjectDeclaration(QTextStream &out, const ObjectType &type)
    {
        out << "class " << type.name << " : public " << kPlatform << "IntentObject\n{\npublic:\n";
        out << "    using IntentObject::IntentObject;\n\n";
        writeAccessors(out, type.properties);
        out << "    bool operator==(const " << type.name << " &) const = default;\n\n";
        writeCoding(out, type.name);
        if (!type.properties.isEmpty()) {
            out << "\nprivate:\n";
            writeFields(out, type.properties);
        }
        out << "};\n\n";

        const QString result = type.name + QStringLiteral("ResolutionResult");
        const QString single = lowerFirst(type.name);
        out << "class " << result << "\n    : public " << kPlatform << "ObjectResolutionResult<" << type.name << ", "
            << result << ">\n{\npublic:\n";
        out << "    static " << result << " successWithResolved" << type.name << "(const " << type.name << " &resolved"
            << type.name << ")\n    {\n        return successWithResolvedObject(resolved" << type.name << ");\n    }\n";
        out << "    static " << result << " disambiguationWith" << type.name << "sToDisambiguate(const QList<"
            << type.name << "> &" << single << "sToDisambiguate)\n    {\n"
            << "        return disambiguationWithObjectsToDisambiguate(" << single << "sToDisambiguate);\n    }\n";
        out << "    static " << result << " confirmationRequiredWith" << type.name << "ToConfirm(const " << type.name
            << " &" << single << "ToConfirm)\n    {\n        return confirmationRequiredWithObjectToConfirm(" << single
            << "ToConfirm);\n    }\n";
        out << "};\n\n";
    }

    static void writeCodeDeclaration(QTextStream &out, const IntentType &intent)
    {
        out << "enum class " << intent.name << "ResponseCode : qint64 {\n";
        for (const ResponseCode &code : kStandardCodes + intent.customCodes)
            out << "    " << code.name << " = " << code.value << ",\n";
        out << "};\n\n";
    }

    static void writeResponseDeclaration(QTextStream &out, const IntentType &intent)
    {
        const QString response = intent.name + QStringLiteral("Response");
        out << "class " << response << " : public " << kPlatform << "IntentResponse\n{\npublic:\n";
        out << "    using Code = " << intent.name << "ResponseCode;\n\n";
        out << "    " << response << "() = default;\n";
        out << "    " << response << "(Code code, std::optional<" << kPlatform << "UserActivity> userActivity);\n";
        if (intent.successProperty) {
            const Property &property = successProperty(intent);
            out << "    // A success response (no user activity) carrying the " << property.name << ".\n";
            out << "    static " << response << " successIntentResponseWith" << upperFirst(property.name) << "(const "
                << valueType(property) << " &" << property.name << ");\n";
        }
        out << "\n    Code code() const { return _code; }\n";
        writeAccessors(out, intent.responseProperties);
        out << "    bool operator==(const " << response << " &) const = default;\n\n";
        writeCoding(out, response);
        out << "\nprivate:\n    Code _code = Code::unspecified;\n";
        writeFields(out, intent.responseProperties);
        out << "};\n\n";
    }

    static QList<Property> parameterProperties(const IntentType &intent)
    {
        QList<Property> properties;
        for (const Parameter &parameter : intent.parameters)
            properties.append(parameter.property);
        return properties;
    }

    static void writeIntentDeclaration(QTextStream &out, const IntentType &intent)
    {
        out << "class " << intent.name << " : public " << kPlatform << "Intent\n{\npublic:\n";
        writeAccessors(out, parameterProperties(intent));
        out << "    bool operator==(const " << intent.name << " &) const = default;\n\n";
        writeCoding(out, intent.name);
        if (!intent.parameters.isEmpty()) {
            out << "\nprivate:\n";
            writeFields(out, parameterProperties(intent));
        }
        out << "};\n\n";
    }

    static void writeHandling(QTextStream &out, const IntentType &intent)
    {
        const QString action = intent.name.chopped(int(QStringLiteral("Intent").size()));
        const QString intentArgument = QStringLiteral("const %1 &intent").arg(intent.name);
        const QString unnamedIntent = QStringLiteral("const %1 & /*intent*/").arg(intent.name);
        const QString responseCompletion = QStringLiteral("std::function<void(%1Response)>").arg(intent.name);

        QStringList required;
        QStringList optional;
        if (intent.handleRequired)
            required << QStringLiteral("virtual void handle%1(%2, %3 completion) = 0;")
                            .arg(action, intentArgument, responseCompletion);
        else
            optional << QStringLiteral("virtual bool ") +
                            QStringLiteral("handle%1(%2, %3 /*completion*/)")
                                .arg(action, unnamedIntent, responseCompletion) +
                            QStringLiteral(" { return false; }");
        optional << QStringLiteral("virtual bool confirm%1(%2, %3 /*completion*/) { return false; }")
                        .arg(action, unnamedIntent, responseCompletion);

        for (const Parameter &parameter : intent.parameters) {
            const QString name = upperFirst(parameter.property.name);
            const QString type = parameter.property.objectType;
            if (parameter.resolvable)
                required << QStringLiteral("virtual void resolve%1For%2(%3, std::function<void(%4ResolutionResult)> "
                                           "completion) = 0;")
                                .arg(name, action, intentArgument, type);
            if (parameter.dynamicOptions) {
                required << QStringLiteral("virtual void provide%1OptionsCollectionFor%2(\n        %3,\n        "
                                           "std::function<void(std::optional<%4ObjectCollection<%5>>, "
                                           "std::optional<%4IntentError>)> completion) = 0;")
                                .arg(name, action, intentArgument, kPlatform, type);
                optional << QStringLiteral("virtual std::optional<%1> default%2For%3(%4) { return std::nullopt; }")
                                .arg(type, name, action, unnamedIntent);
                optional << QStringLiteral("virtual bool provide%1OptionsFor%2(\n        %3,\n        "
                                           "std::function<void(std::optional<QList<%4>>, "
                                           "std::optional<%5IntentError>)> /*completion*/)\n    {\n        return "
                                           "false;\n    }")
                                .arg(name, action, unnamedIntent, type, kPlatform);
            }
        }

        out << "// Handles " << intent.name << ". The optional steps answer false (or no object)\n"
            << "// when a handler leaves them out, and the system's default applies.\n";
        out << "class " << intent.name << "Handling\n{\npublic:\n    virtual ~" << intent.name
            << "Handling() = default;\n\n";
        for (const QString &method : required)
            out << "    " << method << "\n";
        out << "\n    // Optional.\n";
        for (const QString &method : optional)
            out << "    " << method << "\n";
        out << "};\n\n";
    }

    static const Property &successProperty(const IntentType &intent)
    {
        return *std::find_if(intent.responseProperties.cbegin(), intent.responseProperties.cend(),
                             [&](const Property &property) { return property.name == *intent.successProperty; });
    }

    static void writeEncode(QTextStream &out, const QString &type, const QString &baseCall,
                            const QList<Property> &properties, const QString &extra = {})
    {
        out << "\nvoid " << type << "::encodeWithCoder(" << kPlatform << "KeyedArchiver &coder) const\n{\n";
        out << "    " << baseCall << "\n";
        if (!extra.isEmpty())
            out << "    " << extra << "\n";
        for (const Property &property : properties)
            out << "    " << encodeCall(property) << "\n";
        out << "}\n";
    }

    static void writeDecodeFields(QTextStream &out, const QString &variable, const QList<Property> &properties)
    {
        for (const Property &property : properties)
            out << "    " << variable << "._" << property.name << " = " << decodeExpression(property) << ";\n";
        out << "    return " << variable << ";\n}\n";
    }

    static void writeObjectDefinition(QTextStream &out, const ObjectType &type)
    {
        writeEncode(out, type.name, QStringLiteral("encodeObjectWithCoder(coder);"), type.properties);
        out << "\nstd::optional<" << type.name << "> " << type.name << "::initWithCoder(" << kPlatform
            << "KeyedUnarchiver &coder)\n{\n";
        out << "    " << type.name << " object;\n    if (!object.decodeObjectWithCoder(coder))\n"
            << "        return std::nullopt;\n";
        writeDecodeFields(out, QStringLiteral("object"), type.properties);
    }

    static void writeResponseDefinition(QTextStream &out, const IntentType &intent)
    {
        const QString response = intent.name + QStringLiteral("Response");
        out << "\n"
            << response << "::" << response << "(Code code, std::optional<" << kPlatform
            << "UserActivity> userActivity)\n    : _code(code)\n{\n    setUserActivity(std::move(userActivity));\n}\n";
        if (intent.successProperty) {
            const Property &property = successProperty(intent);
            out << "\n"
                << response << " " << response << "::successIntentResponseWith" << upperFirst(property.name)
                << "(const " << valueType(property) << " &" << property.name << ")\n{\n";
            out << "    " << response << " response(Code::success, std::nullopt);\n";
            out << "    response._" << property.name << " = " << property.name << ";\n    return response;\n}\n";
        }
        writeEncode(out, response, QStringLiteral("encodeResponseWithCoder(coder);"), intent.responseProperties,
                    QStringLiteral("coder.encodeInteger(QStringLiteral(\"code\"), %1rawValue(_code));").arg(kPlatform));
        out << "\nstd::optional<" << response << "> " << response << "::initWithCoder(" << kPlatform
            << "KeyedUnarchiver &coder)\n{\n";
        out << "    const std::optional<qint64> raw = coder.decodeInteger(QStringLiteral(\"code\"));\n";
        out << "    if (!raw)\n        return std::nullopt;\n";
        out << "    const std::optional<Code> code = " << kPlatform << "responseCodeFromRawValue<Code>(*raw);\n";
        out << "    if (!code) {\n        coder.failWithError(QStringLiteral(\"%1 is not a code of " << response
            << "\").arg(*raw));\n        return std::nullopt;\n    }\n";
        out << "    " << response << " response(*code, std::nullopt);\n";
        out << "    response.decodeResponseWithCoder(coder);\n";
        writeDecodeFields(out, QStringLiteral("response"), intent.responseProperties);
    }

    static void writeIntentDefinition(QTextStream &out, const IntentType &intent)
    {
        writeEncode(out, intent.name, QStringLiteral("encodeIntentWithCoder(coder);"), parameterProperties(intent));
        out << "\nstd::optional<" << intent.name << "> " << intent.name << "::initWithCoder(" << kPlatform
            << "KeyedUnarchiver &coder)\n{\n";
        out << "    " << intent.name << " intent;\n    if (!intent.decodeIntentWithCoder(coder))\n"
            << "        return std::nullopt;\n";
        writeDecodeFields(out, QStringLiteral("intent"), parameterProperties(intent));
    }

    const Definition &_definition;
    QString _definitionName;
    QString _baseName;
    QString _namespace;
};

bool writeIfChanged(const QString &path, const QString &text, QString *error)
{
    const QByteArray bytes = text.toUtf8();
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == bytes)
        return true;
    existing.close();
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size()) {
        *error = QStringLiteral("%1: %2").arg(path, file.errorString());
        return false;
    }
    return true;
}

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

    Definition definition;
    try {
        definition = Reader().read(document.object());
    } catch (const DefinitionError &error) {
        return fail(QStringLiteral("%1: %2").arg(definitionPath, error.reason));
    }

    if (!outputDir.mkpath(QStringLiteral(".")))
        return fail(QStringLiteral("cannot create %1").arg(outputDir.path()));
    Writer writer(definition, QFileInfo(definitionPath).fileName(), baseName, nameSpace);
    QString error;
    if (!writeIfChanged(outputDir.filePath(baseName + QStringLiteral(".h")), writer.header(), &error) ||
        !writeIfChanged(outputDir.filePath(baseName + QStringLiteral(".cpp")), writer.source(), &error))
        return fail(error);
    return 0;
}
