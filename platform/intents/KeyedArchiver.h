#pragma once

#include <QByteArray>
#include <QCborMap>
#include <QCborValue>
#include <QString>
#include <QVariantMap>

#include <concepts>
#include <optional>

namespace platform::intents {

class KeyedArchiver;
class KeyedUnarchiver;

// A type that can be archived and read back only as itself. Its archive is
// tagged with className(); reading it as any other class is refused.
template <typename T>
concept SecureCoding = requires(const T &object, KeyedArchiver &archiver, KeyedUnarchiver &unarchiver)
{
    {
        T::className()
        } -> std::convertible_to<QString>;
    object.encodeWithCoder(archiver);
    {
        T::initWithCoder(unarchiver)
        } -> std::same_as<std::optional<T>>;
};

// Collects an object's fields by key. Absent optionals are left out.
class KeyedArchiver
{
public:
    void encodeString(const QString &key, const std::optional<QString> &value);
    void encodeNumber(const QString &key, std::optional<double> value);
    void encodeInteger(const QString &key, std::optional<qint64> value);
    void encodeMap(const QString &key, const std::optional<QVariantMap> &value);
    template <SecureCoding T> void encodeObject(const QString &key, const std::optional<T> &object);

    template <SecureCoding T> static QCborMap encodedObject(const T &object);

private:
    QCborMap _fields;
};

// Reads fields back by key. A field that is present but of another type, or
// an object of another class, fails the whole unarchiver.
class KeyedUnarchiver
{
public:
    explicit KeyedUnarchiver(QCborMap fields);

    bool containsValueForKey(const QString &key) const;
    std::optional<QString> decodeString(const QString &key);
    std::optional<double> decodeNumber(const QString &key);
    std::optional<qint64> decodeInteger(const QString &key);
    std::optional<QVariantMap> decodeMap(const QString &key);
    template <SecureCoding T> std::optional<T> decodeObjectOfClass(const QString &key);

    template <SecureCoding T> static std::optional<T> decodedObject(const QCborValue &value, QString *error);

    void failWithError(const QString &reason);
    bool failed() const { return _error.has_value(); }
    QString error() const { return _error.value_or(QString()); }

private:
    QCborMap _fields;
    std::optional<QString> _error;
};

// The key under which an archive names its class.
QString classKey();

template <SecureCoding T> QCborMap KeyedArchiver::encodedObject(const T &object)
{
    KeyedArchiver archiver;
    object.encodeWithCoder(archiver);
    QCborMap fields = archiver._fields;
    fields.insert(classKey(), QString(T::className()));
    return fields;
}

template <SecureCoding T> void KeyedArchiver::encodeObject(const QString &key, const std::optional<T> &object)
{
    if (object)
        _fields.insert(key, encodedObject(*object));
}

template <SecureCoding T> std::optional<T> KeyedUnarchiver::decodedObject(const QCborValue &value, QString *error)
{
    const QString expected = T::className();
    if (!value.isMap()) {
        *error = QStringLiteral("expected an archived %1, found no object").arg(expected);
        return std::nullopt;
    }
    const QCborMap fields = value.toMap();
    const QCborValue tag = fields.value(classKey());
    if (!tag.isString()) {
        *error = QStringLiteral("expected an archived %1, found an object without class").arg(expected);
        return std::nullopt;
    }
    if (tag.toString() != expected) {
        *error = QStringLiteral("expected an archived %1, found %2").arg(expected, tag.toString());
        return std::nullopt;
    }
    KeyedUnarchiver unarchiver(fields);
    std::optional<T> object = T::initWithCoder(unarchiver);
    if (unarchiver.failed()) {
        *error = QStringLiteral("%1: %2").arg(expected, unarchiver.error());
        return std::nullopt;
    }
    if (!object)
        *error = QStringLiteral("%1: incomplete archive").arg(expected);
    return object;
}

template <SecureCoding T> std::optional<T> KeyedUnarchiver::decodeObjectOfClass(const QString &key)
{
    if (!containsValueForKey(key))
        return std::nullopt;
    QString reason;
    std::optional<T> object = decodedObject<T>(_fields.value(key), &reason);
    if (!object)
        failWithError(QStringLiteral("%1: %2").arg(key, reason));
    return object;
}

// The archive of one object, as bytes.
template <SecureCoding T> QByteArray archivedData(const T &object)
{
    return QCborValue(KeyedArchiver::encodedObject(object)).toCbor();
}

// Reads an archive made by archivedData(), refusing anything that is not a
// complete, well-typed archive of exactly T.
template <SecureCoding T> std::optional<T> unarchivedObjectOfClass(const QByteArray &data, QString *error = nullptr)
{
    QString reason;
    QCborParserError parseError;
    const QCborValue value = QCborValue::fromCbor(data, &parseError);
    std::optional<T> object;
    if (parseError.error != QCborError::NoError)
        reason = QStringLiteral("unreadable archive: %1").arg(parseError.errorString());
    else
        object = KeyedUnarchiver::decodedObject<T>(value, &reason);
    if (!object && error)
        *error = reason;
    return object;
}

} // namespace platform::intents
