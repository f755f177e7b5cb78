/*
 * Implements the value type's typed accessors, map lookups, total ordering and debug text.
 * Accessors read the variant with get_if and fall back to a default, or to a function-local static
 * empty list, map or null value, so a reference can be returned even when the type does not match.
 * operator<=> orders first by Type index and then within the type, recursing through lists and
 * maps with compareSequences; EncodableMap sorts and searches its keys by this ordering.
 * toDebugString renders values recursively and backs both the QDebug operator and PrintTo.
 */
#include "platform/engine/EncodableValue.h"

#include <QDebug>
#include <QStringList>

#include <cmath>
#include <ostream>

namespace platform::engine {

namespace {

// A static, so value() can hand back a reference for a missing key or a non-map value.
const EncodableValue &nullValue()
{
    static const EncodableValue value;
    return value;
}

// NaN is neither less nor greater than anything under <, so it gets its own place: equivalent to
// any NaN and after every number, e.g. compareDoubles(NaN, 1e308) is greater. -0.0 and 0.0 pass
// both < tests and come out equivalent.
std::weak_ordering compareDoubles(double a, double b)
{
    const bool aNan = std::isnan(a);
    const bool bNan = std::isnan(b);
    if (aNan || bNan)
        return aNan == bNan ? std::weak_ordering::equivalent
                            : (aNan ? std::weak_ordering::greater : std::weak_ordering::less);
    if (a < b)
        return std::weak_ordering::less;
    if (b < a)
        return std::weak_ordering::greater;
    return std::weak_ordering::equivalent;
}

// Needs only <, which bool, int64, QString and QByteArray all provide, to give a three-way result.
template <typename T> std::weak_ordering compareOrdered(const T &a, const T &b)
{
    if (a < b)
        return std::weak_ordering::less;
    if (b < a)
        return std::weak_ordering::greater;
    return std::weak_ordering::equivalent;
}

// Lexicographic: the first unequal element decides, and if one sequence runs out first it is the
// lesser, e.g. [1, 2] before [1, 2, 0].
template <typename Range, typename Compare>
std::weak_ordering compareSequences(const Range &a, const Range &b, Compare compareElements)
{
    auto ia = a.begin();
    auto ib = b.begin();
    for (; ia != a.end() && ib != b.end(); ++ia, ++ib) {
        const auto order = compareElements(*ia, *ib);
        if (order != std::weak_ordering::equivalent)
            return order;
    }
    if (ia == a.end() && ib == b.end())
        return std::weak_ordering::equivalent;
    return ia == a.end() ? std::weak_ordering::less : std::weak_ordering::greater;
}

} // namespace

bool EncodableValue::toBool(bool fallback) const
{
    const auto *v = std::get_if<bool>(&_value);
    return v ? *v : fallback;
}

std::int64_t EncodableValue::toInt(std::int64_t fallback) const
{
    const auto *v = std::get_if<std::int64_t>(&_value);
    return v ? *v : fallback;
}

// An Int converts, so Int 3 reads as 3.0; integers beyond 2^53 may round in the cast.
double EncodableValue::toDouble(double fallback) const
{
    if (const auto *v = std::get_if<double>(&_value))
        return *v;
    if (const auto *v = std::get_if<std::int64_t>(&_value))
        return static_cast<double>(*v);
    return fallback;
}

QString EncodableValue::toString() const
{
    const auto *v = std::get_if<QString>(&_value);
    return v ? *v : QString();
}

QByteArray EncodableValue::toBytes() const
{
    const auto *v = std::get_if<QByteArray>(&_value);
    return v ? *v : QByteArray();
}

const EncodableList &EncodableValue::toList() const
{
    static const EncodableList empty;
    const auto *v = std::get_if<EncodableList>(&_value);
    return v ? *v : empty;
}

const EncodableMap &EncodableValue::toMap() const
{
    static const EncodableMap empty;
    const auto *v = std::get_if<EncodableMap>(&_value);
    return v ? *v : empty;
}

const EncodableValue &EncodableValue::value(QStringView key) const
{
    const auto *found = find(key);
    return found ? *found : nullValue();
}

const EncodableValue *EncodableValue::find(QStringView key) const
{
    const auto *map = std::get_if<EncodableMap>(&_value);
    return map ? map->find(key) : nullptr;
}

bool EncodableValue::contains(QStringView key) const
{
    return find(key) != nullptr;
}

std::weak_ordering operator<=>(const EncodableValue &a, const EncodableValue &b)
{
    // Values of different types order by Type index, so any Int is less than any Double and Int 1
    // never equals Double 1.0.
    if (a.type() != b.type())
        return compareOrdered(static_cast<int>(a.type()), static_cast<int>(b.type()));
    switch (a.type()) {
    case EncodableValue::Type::Null:
        return std::weak_ordering::equivalent;
    case EncodableValue::Type::Bool:
        return compareOrdered(std::get<bool>(a._value), std::get<bool>(b._value));
    case EncodableValue::Type::Int:
        return compareOrdered(std::get<std::int64_t>(a._value), std::get<std::int64_t>(b._value));
    case EncodableValue::Type::Double:
        return compareDoubles(std::get<double>(a._value), std::get<double>(b._value));
    case EncodableValue::Type::String:
        return compareOrdered(std::get<QString>(a._value), std::get<QString>(b._value));
    case EncodableValue::Type::Bytes:
        return compareOrdered(std::get<QByteArray>(a._value), std::get<QByteArray>(b._value));
    case EncodableValue::Type::List:
        return compareSequences(std::get<EncodableList>(a._value), std::get<EncodableList>(b._value),
                                [](const EncodableValue &x, const EncodableValue &y) { return x <=> y; });
    case EncodableValue::Type::Map:
        // Maps compare entry by entry in their sorted key order, key first and then value; e.g.
        // {a: 1} is less than {a: 2}, and {a: 9} is less than {b: 0}.
        return compareSequences(std::get<EncodableMap>(a._value), std::get<EncodableMap>(b._value),
                                [](const EncodableMap::Entry &x, const EncodableMap::Entry &y) {
                                    const auto byKey = x.first <=> y.first;
                                    return byKey != std::weak_ordering::equivalent ? byKey : x.second <=> y.second;
                                });
    }
    // Only reached for a Type value the switch does not cover.
    return std::weak_ordering::equivalent;
}

QString EncodableValue::toDebugString() const
{
    switch (type()) {
    case Type::Null:
        return QStringLiteral("null");
    case Type::Bool:
        return toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case Type::Int:
        return QString::number(toInt());
    case Type::Double:
        // Seventeen significant digits are printed, and the trailing d tells a double from an
        // integer: Double 1.0 prints as 1d, Int 1 as 1.
        return QString::number(toDouble(), 'g', 17) + QStringLiteral("d");
    case Type::String:
        return QLatin1Char('"') + toString() + QLatin1Char('"');
    case Type::Bytes:
        // Bytes print as lowercase hex, e.g. bytes(0aff).
        return QStringLiteral("bytes(%1)").arg(QString::fromLatin1(toBytes().toHex()));
    case Type::List: {
        QStringList parts;
        for (const auto &item : toList())
            parts << item.toDebugString();
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    case Type::Map: {
        QStringList parts;
        // Map entries print in key order, so equal maps print identically.
        for (const auto &[key, item] : toMap())
            parts << key.toDebugString() + QStringLiteral(": ") + item.toDebugString();
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    }
    return {};
}

QDebug operator<<(QDebug debug, const EncodableValue &value)
{
    // Restores the stream's quoting state after noquote, so later output on the same QDebug is
    // unaffected.
    QDebugStateSaver saver(debug);
    debug.noquote() << value.toDebugString();
    return debug;
}

void PrintTo(const EncodableValue &value, std::ostream *os)
{
    *os << value.toDebugString().toStdString();
}

} // namespace platform::engine
