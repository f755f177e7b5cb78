#pragma once

#include "platform/widgetkit/WidgetConfiguration.h"
#include "platform/widgetkit/WidgetFamily.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace platform::widgetkit {

// One widget or control the user has placed, with its configuration.
struct Placement
{
    enum class Type { widget, control };

    QUuid id;
    Type type = Type::widget;
    QString kind;
    WidgetFamily family = WidgetFamily::systemSmall; // widgets only
    WidgetConfiguration configuration;

    bool operator==(const Placement &) const = default;
};

// Keeps the placements in one JSON file (in the application group's
// container), so they come back on the next start. Writes replace the file
// whole, never leaving half a file behind.
class PlacementStore
{
public:
    explicit PlacementStore(QString path);

    const QString &path() const { return _path; }

    // Far above any real set of placements.
    static constexpr qint64 maxFileSize = 1024 * 1024;

    // The stored placements; none stored is an empty list. Only a regular file of
    // at most maxFileSize bytes is read: anything else, or a file that cannot be
    // read as placements, is moved aside (".unreadable") rather than overwritten
    // later, and gives the empty list with `error` set.
    QList<Placement> load(QString *error = nullptr) const;
    bool save(const QList<Placement> &placements, QString *error = nullptr) const;

    static QJsonObject toJson(const Placement &placement);
    static std::optional<Placement> fromJson(const QJsonObject &json);

private:
    QString _path;
};

} // namespace platform::widgetkit
