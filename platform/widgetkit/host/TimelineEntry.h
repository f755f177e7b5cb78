#pragma once

#include <QDateTime>

#include <memory>

namespace platform::widgetkit {

// An entry as the host holds it, whatever the widget's own entry type: the
// host reads only the date; the widget's view reads the value.
struct TimelineEntry
{
    virtual ~TimelineEntry() = default;
    QDateTime date;
};

using EntryPointer = std::shared_ptr<const TimelineEntry>;

template <typename Entry> struct BoxedEntry final : TimelineEntry
{
    explicit BoxedEntry(Entry entry)
        : value(std::move(entry))
    {
        date = value.date;
    }
    Entry value;
};

template <typename Entry> EntryPointer boxEntry(Entry entry)
{
    return std::make_shared<const BoxedEntry<Entry>>(std::move(entry));
}

// The widget's own entry, or none when `entry` holds another type.
template <typename Entry> const Entry *unboxEntry(const EntryPointer &entry)
{
    const auto *boxed = dynamic_cast<const BoxedEntry<Entry> *>(entry.get());
    return boxed ? &boxed->value : nullptr;
}

} // namespace platform::widgetkit
