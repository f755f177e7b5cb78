/*
 * Encodes and decodes the messages of the intents extension protocol. OptionsRequest is archived
 * through the keyed archiver under three keys. Answers are plain CBOR maps tagged with the
 * archive's class key. An error map holds domain, code and description. A collection map holds
 * sections, each with an optional title and an items array of individually archived devices.
 * decodeAnswer reverses encodeAnswer and reports the first problem it finds through the optional
 * error out-parameter.
 */
#include "widget/intents/IntentsExtensionProtocol.h"

#include <QCborArray>

namespace widget::intents {

using platform::intents::classKey;
using platform::intents::IntentError;
using platform::intents::KeyedArchiver;
using platform::intents::KeyedUnarchiver;

namespace {
constexpr QLatin1StringView collectionClass("ObjectCollection");
constexpr QLatin1StringView errorClass("IntentError");
} // namespace

// The keys must match those read in initWithCoder.
void OptionsRequest::encodeWithCoder(KeyedArchiver &coder) const
{
    coder.encodeString(QStringLiteral("operation"), operation);
    coder.encodeString(QStringLiteral("parameter"), parameter);
    coder.encodeObject(QStringLiteral("intent"), std::optional<PelzuWidgetConfigurationIntent>(intent));
}

// All three keys are required; if any is missing, the result is none, and the header's defaults
// are not filled in.
std::optional<OptionsRequest> OptionsRequest::initWithCoder(KeyedUnarchiver &coder)
{
    const auto operation = coder.decodeString(QStringLiteral("operation"));
    const auto parameter = coder.decodeString(QStringLiteral("parameter"));
    const auto intent = coder.decodeObjectOfClass<PelzuWidgetConfigurationIntent>(QStringLiteral("intent"));
    if (!operation || !parameter || !intent)
        return std::nullopt;
    return OptionsRequest{*operation, *parameter, *intent};
}

// The class key tells a reader which of the two shapes follows; an error map returns early without
// sections.
QCborMap encodeAnswer(const OptionsAnswer &answer)
{
    QCborMap map;
    if (const auto *error = std::get_if<IntentError>(&answer)) {
        map.insert(classKey(), errorClass);
        map.insert(QStringLiteral("domain"), error->domain);
        map.insert(QStringLiteral("code"), error->code);
        map.insert(QStringLiteral("description"), error->description);
        return map;
    }
    QCborArray sections;
    for (const auto &section : std::get<DeviceOptions>(answer).sections()) {
        QCborMap encoded;
        // A title is written only when present, so an absent title and an empty one stay distinct,
        // and decodeAnswer checks for the key.
        if (section.title)
            encoded.insert(QStringLiteral("title"), *section.title);
        QCborArray items;
        for (const auto &item : section.items)
            items.append(KeyedArchiver::encodedObject(item));
        encoded.insert(QStringLiteral("items"), items);
        sections.append(encoded);
    }
    map.insert(classKey(), collectionClass);
    map.insert(QStringLiteral("sections"), sections);
    return map;
}

std::optional<OptionsAnswer> decodeAnswer(const QCborValue &value, QString *error)
{
    auto fail = [error](const QString &why) -> std::optional<OptionsAnswer> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // A value that is not a map becomes an empty map with an empty class and is rejected as
    // neither shape.
    const QCborMap map = value.toMap();
    const QString kind = map.value(classKey()).toString();
    if (kind == errorClass) {
        // The description is not checked; a missing one decodes as an empty string.
        if (!map.value(QStringLiteral("domain")).isString() || !map.value(QStringLiteral("code")).isInteger())
            return fail(QStringLiteral("incomplete error"));
        return IntentError{map.value(QStringLiteral("domain")).toString(),
                           map.value(QStringLiteral("code")).toInteger(),
                           map.value(QStringLiteral("description")).toString()};
    }
    if (kind != collectionClass || !map.value(QStringLiteral("sections")).isArray())
        return fail(QStringLiteral("neither a collection nor an error"));
    QList<platform::intents::ObjectSection<WidgetConfigurationDevice>> sections;
    // A section value that is not a map, or that has no items array, decodes as an empty untitled
    // section.
    for (const QCborValue &sectionValue : map.value(QStringLiteral("sections")).toArray()) {
        const QCborMap section = sectionValue.toMap();
        platform::intents::ObjectSection<WidgetConfigurationDevice> decoded;
        if (section.contains(QStringLiteral("title")))
            decoded.title = section.value(QStringLiteral("title")).toString();
        for (const QCborValue &item : section.value(QStringLiteral("items")).toArray()) {
            QString why;
            auto object = KeyedUnarchiver::decodedObject<WidgetConfigurationDevice>(item, &why);
            // One unreadable item fails the whole answer, with the unarchiver's reason.
            if (!object)
                return fail(why);
            decoded.items.append(std::move(*object));
        }
        sections.append(std::move(decoded));
    }
    return DeviceOptions(std::move(sections));
}

} // namespace widget::intents
