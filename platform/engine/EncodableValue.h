#pragma once

#include "platform/engine/EncodableMap.h"

#include <QByteArray>
#include <QString>
#include <QStringView>

#include <compare>
#include <concepts>
#include <cstdint>
#include <iosfwd>
#include <variant>
#include <vector>

class QDebug;

namespace platform::engine {

using EncodableList = std::vector<EncodableValue>;

// One value of the channel message codec: null, bool, 64-bit integer, double,
// text, bytes, list or map. Integers and doubles are distinct types (1 != 1.0).
class EncodableValue
{
public:
    enum class Type { Null, Bool, Int, Double, String, Bytes, List, Map };
    // Alternatives are in the order of Type.
    using Variant =
        std::variant<std::monostate, bool, std::int64_t, double, QString, QByteArray, EncodableList, EncodableMap>;

    EncodableValue() = default;
    EncodableValue(std::nullptr_t) {}
    // A template so that pointers do not silently become booleans.
    template <std::same_as<bool> B>
    EncodableValue(B value)
        : _value(value)
    {
    }
    // Any integer that fits in 64 signed bits; unsigned 64-bit values might not, so they are refused.
    template <std::integral I>
    requires(!std::same_as<I, bool> && (std::is_signed_v<I> || sizeof(I) < sizeof(std::int64_t)))
        EncodableValue(I value)
        : _value(static_cast<std::int64_t>(value))
    {
    }
    EncodableValue(double value)
        : _value(value)
    {
    }
    EncodableValue(const char *utf8)
        : _value(QString::fromUtf8(utf8))
    {
    }
    EncodableValue(QString value)
        : _value(std::move(value))
    {
    }
    EncodableValue(QStringView value)
        : _value(value.toString())
    {
    }
    EncodableValue(QLatin1StringView value)
        : _value(QString(value))
    {
    }
    EncodableValue(QByteArray bytes)
        : _value(std::move(bytes))
    {
    }
    EncodableValue(EncodableList list)
        : _value(std::move(list))
    {
    }
    EncodableValue(EncodableMap map)
        : _value(std::move(map))
    {
    }

    Type type() const { return static_cast<Type>(_value.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isBool() const { return type() == Type::Bool; }
    bool isInt() const { return type() == Type::Int; }
    bool isDouble() const { return type() == Type::Double; }
    // An integer or a double.
    bool isNumber() const { return isInt() || isDouble(); }
    bool isString() const { return type() == Type::String; }
    bool isBytes() const { return type() == Type::Bytes; }
    bool isList() const { return type() == Type::List; }
    bool isMap() const { return type() == Type::Map; }

    // Each accessor gives the fallback (or an empty value) when the type differs.
    bool toBool(bool fallback = false) const;
    std::int64_t toInt(std::int64_t fallback = 0) const;
    // Integers convert; other types give the fallback.
    double toDouble(double fallback = 0.0) const;
    QString toString() const;
    QByteArray toBytes() const;
    const EncodableList &toList() const;
    const EncodableMap &toMap() const;

    // Lookups by text key in a map value; a null value / nullptr / false when
    // this is no map or the key is absent.
    const EncodableValue &value(QStringView key) const;
    const EncodableValue *find(QStringView key) const;
    bool contains(QStringView key) const;

    const Variant &variant() const { return _value; }
    Variant &variant() { return _value; }

    // Total order: by type first, then by value. Doubles: -0.0 equals 0.0 and
    // NaN equals NaN and sorts after every other double, so values can be map keys.
    friend std::weak_ordering operator<=>(const EncodableValue &a, const EncodableValue &b);
    friend bool operator==(const EncodableValue &a, const EncodableValue &b)
    {
        return (a <=> b) == std::weak_ordering::equivalent;
    }

    // A short readable rendering for logs and diagnostics.
    QString toDebugString() const;

private:
    Variant _value;
};

QDebug operator<<(QDebug debug, const EncodableValue &value);
// Lets GoogleTest print values in failure messages.
void PrintTo(const EncodableValue &value, std::ostream *os);

} // namespace platform::engine
