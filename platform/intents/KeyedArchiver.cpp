/*
 * Implements the typed field writers and readers over one CBOR map. Writers skip absent optionals,
 * so the key is then missing. Readers return nothing for a missing key; for a present key of the
 * wrong CBOR type they record an error on the unarchiver and still return nothing, so callers
 * cannot tell the two apart without failed(). Only the first error is kept, so the message names
 * the earliest bad field.
 */
#include "platform/intents/KeyedArchiver.h"

namespace platform::intents {

QString classKey()
{
    return QStringLiteral("$class");
}

void KeyedArchiver::encodeString(const QString &key, const std::optional<QString> &value)
{
    if (value)
        _fields.insert(key, *value);
}

void KeyedArchiver::encodeNumber(const QString &key, std::optional<double> value)
{
    if (value)
        _fields.insert(key, *value);
}

void KeyedArchiver::encodeInteger(const QString &key, std::optional<qint64> value)
{
    if (value)
        _fields.insert(key, *value);
}

void KeyedArchiver::encodeMap(const QString &key, const std::optional<QVariantMap> &value)
{
    // Stored as a nested CBOR map so the whole archive stays one CBOR tree; decodeMap turns it
    // back with toVariantMap.
    if (value)
        _fields.insert(key, QCborMap::fromVariantMap(*value));
}

KeyedUnarchiver::KeyedUnarchiver(QCborMap fields)
    : _fields(std::move(fields))
{
}

bool KeyedUnarchiver::containsValueForKey(const QString &key) const
{
    return _fields.contains(key);
}

std::optional<QString> KeyedUnarchiver::decodeString(const QString &key)
{
    // A missing key is not an error: optional fields are simply left out by the archiver.
    if (!containsValueForKey(key))
        return std::nullopt;
    const QCborValue value = _fields.value(key);
    if (!value.isString()) {
        failWithError(QStringLiteral("%1 is not text").arg(key));
        return std::nullopt;
    }
    return value.toString();
}

std::optional<double> KeyedUnarchiver::decodeNumber(const QString &key)
{
    if (!containsValueForKey(key))
        return std::nullopt;
    const QCborValue value = _fields.value(key);
    if (value.isDouble())
        return value.toDouble();
    if (value.isInteger()) // whole numbers travel as CBOR integers
        return double(value.toInteger());
    failWithError(QStringLiteral("%1 is not a number").arg(key));
    return std::nullopt;
}

std::optional<qint64> KeyedUnarchiver::decodeInteger(const QString &key)
{
    if (!containsValueForKey(key))
        return std::nullopt;
    const QCborValue value = _fields.value(key);
    // Unlike decodeNumber, a double here is refused even when whole, e.g. 3.0 fails the
    // unarchiver.
    if (!value.isInteger()) {
        failWithError(QStringLiteral("%1 is not an integer").arg(key));
        return std::nullopt;
    }
    return value.toInteger();
}

std::optional<QVariantMap> KeyedUnarchiver::decodeMap(const QString &key)
{
    if (!containsValueForKey(key))
        return std::nullopt;
    const QCborValue value = _fields.value(key);
    if (!value.isMap()) {
        failWithError(QStringLiteral("%1 is not a map").arg(key));
        return std::nullopt;
    }
    return value.toMap().toVariantMap();
}

void KeyedUnarchiver::failWithError(const QString &reason)
{
    if (!_error) // the first reason is the one worth reporting
        _error = reason;
}

} // namespace platform::intents
