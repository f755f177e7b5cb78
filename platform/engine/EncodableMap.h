#pragma once

#include <QStringView>

#include <initializer_list>
#include <utility>
#include <vector>

namespace platform::engine {

class EncodableValue;

// A map of codec values. Keys may be of any value type; entries are kept in
// ascending key order (EncodableValue's ordering), so equal maps iterate and
// encode identically whatever order they were filled in.
class EncodableMap
{
public:
    using Entry = std::pair<EncodableValue, EncodableValue>;
    using const_iterator = std::vector<Entry>::const_iterator;

    EncodableMap();
    // A later entry with the same key replaces an earlier one.
    EncodableMap(std::initializer_list<Entry> entries);
    EncodableMap(const EncodableMap &other);
    EncodableMap(EncodableMap &&other) noexcept;
    EncodableMap &operator=(const EncodableMap &other);
    EncodableMap &operator=(EncodableMap &&other) noexcept;
    ~EncodableMap();

    qsizetype size() const;
    bool isEmpty() const;

    // Inserts or replaces the value under `key`.
    void insert(EncodableValue key, EncodableValue value);
    // Returns whether an entry was removed.
    bool remove(const EncodableValue &key);

    // nullptr when there is no such key.
    const EncodableValue *find(const EncodableValue &key) const;
    const EncodableValue *find(QStringView key) const;
    bool contains(const EncodableValue &key) const;
    bool contains(QStringView key) const;
    // The value under `key`, or a null value when there is none.
    const EncodableValue &value(const EncodableValue &key) const;
    const EncodableValue &value(QStringView key) const;

    // True when every key is a text (an empty map included).
    bool hasOnlyTextKeys() const;

    const_iterator begin() const;
    const_iterator end() const;

    // Takes entries in any order; fails (returns false, leaves `out` untouched)
    // when two entries have equal keys. Used by the decoder.
    static bool fromEntries(std::vector<Entry> entries, EncodableMap &out);

    friend bool operator==(const EncodableMap &a, const EncodableMap &b);

private:
    std::vector<Entry> _entries;
};

} // namespace platform::engine
