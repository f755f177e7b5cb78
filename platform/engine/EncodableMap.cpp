/*
 * Keeps map entries in a vector sorted by key under EncodableValue's total order, so every lookup,
 * insert and removal is a binary search with std::lower_bound. The text-key overloads search the
 * same vector with compareToText, which places a non-text key before or after all texts by its
 * type, matching the order operator<=> gives, without building a temporary value. fromEntries
 * sorts the decoder's entries once and refuses duplicate keys instead of letting one replace
 * another.
 */
#include "platform/engine/EncodableMap.h"

#include "platform/engine/EncodableValue.h"

#include <algorithm>

namespace platform::engine {

namespace {

// Strict-less predicate for lower_bound: it finds the first entry whose key is not below `key`.
bool keyLess(const EncodableMap::Entry &entry, const EncodableValue &key)
{
    return entry.first < key;
}

// Text keys are the common case; this avoids building a value for each lookup.
std::weak_ordering compareToText(const EncodableValue &key, QStringView text)
{
    // Non-text keys are placed by Type alone; e.g. an Int key (Type 2) is less than any text and a
    // Bytes key (Type 5) greater, the same placement operator<=> gives.
    if (!key.isString())
        return key.type() < EncodableValue::Type::String ? std::weak_ordering::less : std::weak_ordering::greater;
    // The same code-unit comparison QString's < makes, so both kinds of search land on the same
    // position.
    const int order = QStringView(std::get<QString>(key.variant())).compare(text);
    return order < 0 ? std::weak_ordering::less
                     : (order > 0 ? std::weak_ordering::greater : std::weak_ordering::equivalent);
}

} // namespace

EncodableMap::EncodableMap() = default;
EncodableMap::EncodableMap(const EncodableMap &other) = default;
EncodableMap::EncodableMap(EncodableMap &&other) noexcept = default;
EncodableMap &EncodableMap::operator=(const EncodableMap &other) = default;
EncodableMap &EncodableMap::operator=(EncodableMap &&other) noexcept = default;
EncodableMap::~EncodableMap() = default;

// Goes through insert, so a repeated key keeps the later value: {{"a", 1}, {"a", 2}} yields the
// single entry a: 2.
EncodableMap::EncodableMap(std::initializer_list<Entry> entries)
{
    for (const auto &entry : entries)
        insert(entry.first, entry.second);
}

qsizetype EncodableMap::size() const
{
    return static_cast<qsizetype>(_entries.size());
}

bool EncodableMap::isEmpty() const
{
    return _entries.empty();
}

void EncodableMap::insert(EncodableValue key, EncodableValue value)
{
    // lower_bound gives the first entry not less than `key`; equality there means the key exists,
    // otherwise it is the position that keeps the vector sorted.
    auto it = std::lower_bound(_entries.begin(), _entries.end(), key, keyLess);
    if (it != _entries.end() && it->first == key)
        it->second = std::move(value);
    else
        _entries.emplace(it, std::move(key), std::move(value));
}

bool EncodableMap::remove(const EncodableValue &key)
{
    auto it = std::lower_bound(_entries.begin(), _entries.end(), key, keyLess);
    if (it == _entries.end() || it->first != key)
        return false;
    _entries.erase(it);
    return true;
}

const EncodableValue *EncodableMap::find(const EncodableValue &key) const
{
    auto it = std::lower_bound(_entries.begin(), _entries.end(), key, keyLess);
    return it != _entries.end() && it->first == key ? &it->second : nullptr;
}

const EncodableValue *EncodableMap::find(QStringView key) const
{
    // The same binary search as the value overload, comparing entries to the text directly.
    auto it = std::lower_bound(_entries.begin(), _entries.end(), key, [](const Entry &entry, QStringView text) {
        return compareToText(entry.first, text) == std::weak_ordering::less;
    });
    return it != _entries.end() && compareToText(it->first, key) == std::weak_ordering::equivalent ? &it->second
                                                                                                   : nullptr;
}

bool EncodableMap::contains(const EncodableValue &key) const
{
    return find(key) != nullptr;
}

bool EncodableMap::contains(QStringView key) const
{
    return find(key) != nullptr;
}

const EncodableValue &EncodableMap::value(const EncodableValue &key) const
{
    // A function-local static, so the returned reference stays valid after the call when the key
    // is missing.
    static const EncodableValue null;
    const auto *found = find(key);
    return found ? *found : null;
}

const EncodableValue &EncodableMap::value(QStringView key) const
{
    static const EncodableValue null;
    const auto *found = find(key);
    return found ? *found : null;
}

bool EncodableMap::hasOnlyTextKeys() const
{
    return std::all_of(_entries.begin(), _entries.end(), [](const Entry &entry) { return entry.first.isString(); });
}

EncodableMap::const_iterator EncodableMap::begin() const
{
    return _entries.begin();
}

EncodableMap::const_iterator EncodableMap::end() const
{
    return _entries.end();
}

bool EncodableMap::fromEntries(std::vector<Entry> entries, EncodableMap &out)
{
    // Sorting puts equal keys next to each other, so one adjacent_find pass finds any duplicate;
    // e.g. keys b, a, b become a, b, b and the map is refused.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry &a, const Entry &b) { return a.first < b.first; });
    const auto duplicate = std::adjacent_find(entries.begin(), entries.end(),
                                              [](const Entry &a, const Entry &b) { return a.first == b.first; });
    if (duplicate != entries.end())
        return false;
    // Only reached with no duplicates, so `out` is replaced wholesale here and stays untouched on
    // failure.
    out._entries = std::move(entries);
    return true;
}

bool operator==(const EncodableMap &a, const EncodableMap &b)
{
    // Both vectors are sorted, so element-wise comparison suffices; pair equality uses
    // EncodableValue's ==, under which keys 0.0 and -0.0 compare equal.
    return a._entries == b._entries;
}

} // namespace platform::engine
