#include "platform/widgetkit/host/Placement.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

namespace platform::widgetkit {

namespace {

constexpr QLatin1StringView placementsKey("placements");
constexpr QLatin1StringView idKey("id");
constexpr QLatin1StringView typeKey("type");
constexpr QLatin1StringView kindKey("kind");
constexpr QLatin1StringView familyKey("family");
constexpr QLatin1StringView configurationKey("configuration");
constexpr QLatin1StringView widgetType("widget");
constexpr QLatin1StringView controlType("control");

void setError(QString *error, const QString &text)
{
    if (error)
        *error = text;
}

} // namespace

PlacementStore::PlacementStore(QString path)
    : _path(std::move(path))
{
}

QJsonObject PlacementStore::toJson(const Placement &placement)
{
    QJsonObject json{
        {idKey, placement.id.toString(QUuid::WithoutBraces)},
        {typeKey, placement.type == Placement::Type::widget ? widgetType : controlType},
        {kindKey, placement.kind},
        {configurationKey, placement.configuration.toJson()},
    };
    if (placement.type == Placement::Type::widget)
        json.insert(familyKey, familyName(placement.family));
    return json;
}

std::optional<Placement> PlacementStore::fromJson(const QJsonObject &json)
{
    Placement placement;
    placement.id = QUuid::fromString(json.value(idKey).toString());
    placement.kind = json.value(kindKey).toString();
    const QString type = json.value(typeKey).toString();
    if (placement.id.isNull() || placement.kind.isEmpty())
        return std::nullopt;
    if (type == widgetType) {
        placement.type = Placement::Type::widget;
        const auto family = familyFromName(json.value(familyKey).toString());
        if (!family)
            return std::nullopt;
        placement.family = *family;
    } else if (type == controlType) {
        placement.type = Placement::Type::control;
    } else {
        return std::nullopt;
    }
    placement.configuration = WidgetConfiguration::fromJson(json.value(configurationKey).toObject());
    return placement;
}

QList<Placement> PlacementStore::load(QString *error) const
{
    QFile file(_path);
    if (!file.exists())
        return {};
    const auto unreadable = [&](const QString &why) {
        // Kept for the user rather than overwritten by the next save.
        const QString aside = _path + QStringLiteral(".unreadable");
        QFile::remove(aside);
        QFile::rename(_path, aside);
        setError(error, QStringLiteral("%1: %2 (moved to %3)").arg(_path, why, aside));
        return QList<Placement>();
    };
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("%1: %2").arg(_path, file.errorString()));
        return {};
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll(), &parseError);
    file.close();
    if (parseError.error != QJsonParseError::NoError || !document.isObject() ||
        !document.object().value(placementsKey).isArray())
        return unreadable(QStringLiteral("not a placements file"));
    QList<Placement> placements;
    for (const QJsonValue &value : document.object().value(placementsKey).toArray())
        if (const auto placement = fromJson(value.toObject()))
            placements.append(*placement);
    return placements;
}

bool PlacementStore::save(const QList<Placement> &placements, QString *error) const
{
    if (!QDir().mkpath(QFileInfo(_path).absolutePath())) {
        setError(error, QStringLiteral("cannot create the folder of %1").arg(_path));
        return false;
    }
    QJsonArray array;
    for (const Placement &placement : placements)
        array.append(toJson(placement));
    QSaveFile file(_path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, QStringLiteral("%1: %2").arg(_path, file.errorString()));
        return false;
    }
    file.write(QJsonDocument(QJsonObject{{placementsKey, array}}).toJson());
    if (!file.commit()) {
        setError(error, QStringLiteral("%1: %2").arg(_path, file.errorString()));
        return false;
    }
    return true;
}

} // namespace platform::widgetkit
