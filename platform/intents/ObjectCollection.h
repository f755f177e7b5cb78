/*
 * Holds the options a handler offers, grouped in sections that may have a title, with a flattened
 * view across all sections.
 */
#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace platform::intents {

template <typename Object> struct ObjectSection
{
    std::optional<QString> title;
    QList<Object> items;

    bool operator==(const ObjectSection &) const = default;
};

// The options a handler offers for a parameter, in sections.
template <typename Object> class ObjectCollection
{
public:
    // One section without a title.
    explicit ObjectCollection(QList<Object> items)
        : _sections{ObjectSection<Object>{std::nullopt, std::move(items)}}
    {
    }
    explicit ObjectCollection(QList<ObjectSection<Object>> sections)
        : _sections(std::move(sections))
    {
    }

    const QList<ObjectSection<Object>> &sections() const { return _sections; }

    QList<Object> allItems() const
    {
        // Concatenates the sections in order and keeps duplicates, e.g. sections [a, b] and [c, a]
        // give [a, b, c, a].
        QList<Object> items;
        for (const auto &section : _sections)
            items += section.items;
        return items;
    }

    // Compares sections in order, titles included, so the same items split into different sections
    // compare unequal.
    bool operator==(const ObjectCollection &) const = default;

private:
    QList<ObjectSection<Object>> _sections;
};

} // namespace platform::intents
