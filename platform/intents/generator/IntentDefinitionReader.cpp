/*
 * Reads a JSON intent definition into a Definition, checking it as it goes and throwing
 * DefinitionError at the first fault. All object types are read before any intent, so every intent
 * parameter can name any declared object type. Every generated type name, including each intent's
 * Response, ResponseCode and Handling names and each name's ResolutionResult form, is claimed in
 * one shared set so no two generated types can collide. Unknown fields are rejected at every level
 * instead of being ignored.
 */
#include "IntentDefinition.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace intentgen {

// Names and raw values match StandardResponseCode; custom code names are checked against these
// names.
const QList<ResponseCode> kStandardCodes = {
    {QStringLiteral("unspecified"), 0},
    {QStringLiteral("ready"), 1},
    {QStringLiteral("continueInApp"), 2},
    {QStringLiteral("inProgress"), 3},
    {QStringLiteral("success"), 4},
    {QStringLiteral("failure"), 5},
    {QStringLiteral("failureRequiringAppLaunch"), 6},
};

// Changes only the first character; an empty name stays empty because left(1) and mid(1) are both
// empty.
QString upperFirst(const QString &name)
{
    return name.left(1).toUpper() + name.mid(1);
}

QString lowerFirst(const QString &name)
{
    return name.left(1).toLower() + name.mid(1);
}

namespace {

class Reader
{
public:
    // Both lists may be absent, but at least one intent is required; objects come first so
    // _objectNames is complete before any parameter type is looked up.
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

    // A missing key reads as an empty list, so absent sections are allowed; any other non-array
    // value, JSON null included, is an error.
    static QJsonArray array(const QJsonObject &owner, const QString &key, const QString &where)
    {
        const QJsonValue value = owner.value(key);
        if (value.isUndefined())
            return {};
        if (!value.isArray())
            throw DefinitionError{QStringLiteral("%1: \"%2\" must be a list").arg(where, key)};
        return value.toArray();
    }

    // Only a missing key takes the fallback; null, a number or the string "true" is rejected.
    static bool flag(const QJsonObject &owner, const QString &key, bool fallback, const QString &where)
    {
        const QJsonValue value = owner.value(key);
        if (value.isUndefined())
            return fallback;
        if (!value.isBool())
            throw DefinitionError{QStringLiteral("%1: \"%2\" must be true or false").arg(where, key)};
        return value.toBool();
    }

    // A missing or non-string name becomes an empty string, which fails both patterns and is
    // reported with empty quotes. Type names start upper case and member names lower case,
    // followed only by ASCII letters and digits: "fooBar2" is a valid member name, "foo_bar" is
    // not.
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
        // The error names the owner, not the unknown field's own path.
        for (const QString &key : owner.keys()) {
            if (!known.contains(key))
                throw DefinitionError{QStringLiteral("%1: unknown field \"%2\"").arg(where, key)};
        }
    }

    // `reserved` holds names the generated type already has from its base, e.g. displayString for
    // object types.
    Property readProperty(const QJsonObject &json, const QString &where, const QStringList &reserved)
    {
        Property property;
        property.name = identifier(json, where, false);
        const QString inside = QStringLiteral("%1.%2").arg(where, property.name);
        if (reserved.contains(property.name))
            throw DefinitionError{QStringLiteral("%1: the name is taken by the base type").arg(inside)};
        // A missing or non-string type reads as empty and falls through to the unknown-type error.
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
            // Object types and responses pass false, so only intent parameters can hold objects.
            if (!allowObjects && property.kind == ValueKind::object)
                throw DefinitionError{QStringLiteral("%1.%2: must be a string or a number").arg(where, property.name)};
            // Duplicates are checked per owner; the same property name may appear in different
            // types.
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
        // Claimed before the properties are read, so a repeated type name fails before its body is
        // checked.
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
        // "PlayIntent" passes; "Play" and a bare "Intent" are refused.
        if (!intent.name.endsWith(QStringLiteral("Intent")) || intent.name == QStringLiteral("Intent"))
            throw DefinitionError{QStringLiteral("%1: an intent's name ends with \"Intent\"").arg(where)};
        checkFields(json,
                    {QStringLiteral("name"), QStringLiteral("handleRequired"), QStringLiteral("parameters"),
                     QStringLiteral("response")},
                    where);
        // Claims the intent's own name and three companion names, e.g. OrderIntent,
        // OrderIntentResponse, OrderIntentResponseCode and OrderIntentHandling, each with its
        // ResolutionResult form.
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
            // Parameters may be strings, numbers or objects; only identifier is reserved because
            // the intent base already provides it.
            parameter.property = readProperty(parameterJson, where, {QStringLiteral("identifier")});
            const QString inside = QStringLiteral("%1.%2").arg(where, parameter.property.name);
            parameter.resolvable = flag(parameterJson, QStringLiteral("resolvable"), false, inside);
            parameter.dynamicOptions = flag(parameterJson, QStringLiteral("dynamicOptions"), false, inside);
            // Resolution and dynamic options apply to object values only, e.g. a number parameter
            // with "resolvable": true is rejected.
            if ((parameter.resolvable || parameter.dynamicOptions) && parameter.property.kind != ValueKind::object)
                throw DefinitionError{
                    QStringLiteral("%1: only object parameters are resolved or offer options").arg(inside)};
            if (parameterNames.contains(parameter.property.name))
                throw DefinitionError{QStringLiteral("%1: declared twice").arg(inside)};
            parameterNames.insert(parameter.property.name);
            intent.parameters.append(parameter);
        }

        const QString responseWhere = where + QStringLiteral("Response");
        // A missing response reads as an empty object: no properties, no success property and only
        // the standard codes. A present non-object response is rejected.
        const QJsonObject response =
            object(json.value(QStringLiteral("response")).isUndefined() ? QJsonValue(QJsonObject())
                                                                        : json.value(QStringLiteral("response")),
                   responseWhere);
        checkFields(response, {QStringLiteral("properties"), QStringLiteral("success"), QStringLiteral("codes")},
                    responseWhere);
        intent.responseProperties =
            readProperties(response, responseWhere, {QStringLiteral("code"), QStringLiteral("userActivity")}, false);
        if (response.contains(QStringLiteral("success"))) {
            // A non-string value reads as empty, which matches no property because property names
            // are never empty.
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
        // Seeding with the standard names makes a custom code named e.g. "success" a duplicate;
        // standard values need no seeding because custom values start at 100.
        for (const ResponseCode &code : kStandardCodes)
            codeNames.insert(code.name);
        for (const QJsonValue &value : array(response, QStringLiteral("codes"), responseWhere)) {
            const QJsonObject codeJson = object(value, QStringLiteral("%1: a code").arg(responseWhere));
            checkFields(codeJson, {QStringLiteral("name"), QStringLiteral("value")}, responseWhere);
            ResponseCode code;
            code.name = identifier(codeJson, responseWhere, false);
            const QJsonValue number = codeJson.value(QStringLiteral("value"));
            // toInteger(-1) gives -1 for non-numbers and fractions, so the range test rejects
            // them: 100.5 becomes -1 and fails, 150 passes. The last comparison rejects a double
            // that does not convert exactly.
            code.value = number.toInteger(-1);
            if (!number.isDouble() || code.value < kFirstCustomCode || double(code.value) != number.toDouble())
                throw DefinitionError{QStringLiteral("%1.%2: a custom code is a whole number from %3 up")
                                          .arg(responseWhere, code.name)
                                          .arg(kFirstCustomCode)};
            // Names must be unique across standard and custom codes; values only among the custom
            // ones.
            if (codeNames.contains(code.name) || codeValues.contains(code.value))
                throw DefinitionError{QStringLiteral("%1.%2: name or value used twice").arg(responseWhere, code.name)};
            codeNames.insert(code.name);
            codeValues.insert(code.value);
            intent.customCodes.append(code);
        }
        return intent;
    }

    // Also claims Name + "ResolutionResult", so a type Foo and a type FooResolutionResult cannot
    // both exist; names ending in that suffix are refused outright.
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

} // namespace

// A fresh Reader per call, so the name sets never carry over between definitions.
Definition readDefinition(const QJsonObject &root)
{
    return Reader().read(root);
}

} // namespace intentgen
