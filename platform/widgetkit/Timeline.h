#pragma once

#include "platform/widgetkit/WidgetFamily.h"

#include <QDateTime>
#include <QList>
#include <QSizeF>

#include <optional>

namespace platform::widgetkit {

// When the host asks a provider for its next timeline.
struct TimelineReloadPolicy
{
    enum class Kind {
        atEnd, // once the last entry's date has come
        after, // once `date` has come
        never, // only when asked to reload
    };
    Kind kind = Kind::atEnd;
    QDateTime date; // only for `after`

    static TimelineReloadPolicy atEnd() { return {Kind::atEnd, {}}; }
    static TimelineReloadPolicy after(QDateTime date) { return {Kind::after, std::move(date)}; }
    static TimelineReloadPolicy never() { return {Kind::never, {}}; }

    bool operator==(const TimelineReloadPolicy &) const = default;
};

// Entries to show, each from its date on, and when to ask again.
template <typename Entry> struct Timeline
{
    QList<Entry> entries;
    TimelineReloadPolicy policy;
};

// What the host tells a provider about the place it asks for.
struct TimelineProviderContext
{
    WidgetFamily family = WidgetFamily::systemSmall;
    // True when the entry is for the widget gallery's preview, not a placed widget.
    bool isPreview = false;
    QSizeF displaySize;
};

// The entry to draw at `now`: the latest whose date is not in the future. None
// while every entry still lies ahead. Entries need a `date` member.
template <typename Entry> std::optional<qsizetype> currentEntryIndex(const QList<Entry> &entries, const QDateTime &now)
{
    std::optional<qsizetype> current;
    for (qsizetype i = 0; i < entries.size(); ++i)
        if (entries[i].date <= now && (!current || entries[*current].date <= entries[i].date))
            current = i;
    return current;
}

// When the drawn entry changes next (the earliest date still ahead), if ever.
template <typename Entry> std::optional<QDateTime> nextEntryDate(const QList<Entry> &entries, const QDateTime &now)
{
    std::optional<QDateTime> next;
    for (const Entry &entry : entries)
        if (entry.date > now && (!next || entry.date < *next))
            next = entry.date;
    return next;
}

// When the host should ask for a new timeline, if ever by itself.
template <typename Entry> std::optional<QDateTime> reloadDate(const Timeline<Entry> &timeline)
{
    switch (timeline.policy.kind) {
    case TimelineReloadPolicy::Kind::after:
        return timeline.policy.date;
    case TimelineReloadPolicy::Kind::atEnd: {
        std::optional<QDateTime> last;
        for (const Entry &entry : timeline.entries)
            if (!last || entry.date > *last)
                last = entry.date;
        return last;
    }
    case TimelineReloadPolicy::Kind::never:
        return std::nullopt;
    }
    Q_UNREACHABLE();
}

} // namespace platform::widgetkit
