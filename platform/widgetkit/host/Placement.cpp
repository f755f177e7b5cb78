/*
 * Turns placements into a JSON object of the form {"placements": [...]} and back, and reads and
 * writes that object at one path. load opens the file with open and fstat so that non-regular and
 * oversized files are refused before reading. Files that cannot be used are moved aside, and
 * single entries that fromJson rejects are skipped. save creates the folder and writes through
 * QSaveFile, so the old file is replaced only on commit. Family is written only for widgets and
 * read only for widgets.
 */
#include "platform/widgetkit/host/Placement.h"

#include "platform/posix/SystemError.h"
#include "platform/posix/UniqueFd.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSaveFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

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

// `error` is an optional out parameter; a null pointer means the caller wants no text.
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
    // The id is written without braces, and the type as "widget" or "control".
    QJsonObject json{
        {idKey, placement.id.toString(QUuid::WithoutBraces)},
        {typeKey, placement.type == Placement::Type::widget ? widgetType : controlType},
        {kindKey, placement.kind},
        {configurationKey, placement.configuration.toJson()},
    };
    // Controls carry no family in the file, so a loaded control always has the default family.
    if (placement.type == Placement::Type::widget)
        json.insert(familyKey, familyName(placement.family));
    return json;
}

std::optional<Placement> PlacementStore::fromJson(const QJsonObject &json)
{
    Placement placement;
    // A missing or malformed id gives a null UUID, which is rejected just below.
    placement.id = QUuid::fromString(json.value(idKey).toString());
    placement.kind = json.value(kindKey).toString();
    const QString type = json.value(typeKey).toString();
    // A rejected entry is dropped on its own by load; it does not make the whole file unreadable.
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
    // A missing or non-object configuration becomes an empty object.
    placement.configuration = WidgetConfiguration::fromJson(json.value(configurationKey).toObject());
    return placement;
}

QList<Placement> PlacementStore::load(QString *error) const
{
    const QByteArray nativePath = QFile::encodeName(_path);
    // For a file that exists but cannot be used. An earlier ".unreadable" copy is removed first,
    // because QFile::rename does not replace an existing file.
    const auto unreadable = [&](const QString &why) {
        // Kept for the user rather than overwritten by the next save.
        const QString aside = _path + QStringLiteral(".unreadable");
        QFile::remove(aside);
        QFile::rename(_path, aside);
        setError(error, QStringLiteral("%1: %2 (moved to %3)").arg(_path, why, aside));
        return QList<Placement>();
    };
    // Without O_NONBLOCK a FIFO would hold the open until someone writes to it.
    const posix::UniqueFd fd(::open(nativePath.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    // ENOENT means nothing is stored yet: an empty list with no error. Other open failures report
    // an error but leave the file in place.
    if (!fd.isValid()) {
        if (errno == ENOENT)
            return {};
        setError(error, QStringLiteral("%1: %2").arg(_path, posix::systemError(errno)));
        return {};
    }
    struct stat info
    {
    };
    // fstat on the open descriptor checks the very file that is then read, not whatever the path
    // names later.
    if (::fstat(fd.get(), &info) != 0) {
        setError(error, QStringLiteral("%1: %2").arg(_path, posix::systemError(errno)));
        return {};
    }
    // Directories, FIFOs and devices are moved aside.
    if (!S_ISREG(info.st_mode))
        return unreadable(QStringLiteral("not a regular file"));
    // For example, a file of 1048577 bytes is refused, while one of exactly 1048576 bytes is read.
    if (info.st_size > maxFileSize)
        return unreadable(QStringLiteral("larger than %1 bytes").arg(maxFileSize));
    QFile file;
    // DontCloseHandle keeps the UniqueFd as the descriptor's only owner; it closes the descriptor
    // when it goes out of scope.
    if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::DontCloseHandle)) {
        setError(error, QStringLiteral("%1: %2").arg(_path, file.errorString()));
        return {};
    }
    // At most one byte past the limit: a file that grew meanwhile is still refused.
    const QByteArray bytes = file.read(maxFileSize + 1);
    file.close();
    // A read of 1048577 bytes means the file exceeded the limit after fstat.
    if (bytes.size() > maxFileSize)
        return unreadable(QStringLiteral("larger than %1 bytes").arg(maxFileSize));
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &parseError);
    // Valid JSON whose top level lacks a "placements" array counts as unreadable too.
    if (parseError.error != QJsonParseError::NoError || !document.isObject() ||
        !document.object().value(placementsKey).isArray())
        return unreadable(QStringLiteral("not a placements file"));
    QList<Placement> placements;
    // A non-object entry becomes an empty object, which fromJson rejects for its null id.
    for (const QJsonValue &value : document.object().value(placementsKey).toArray())
        if (const auto placement = fromJson(value.toObject()))
            placements.append(*placement);
    return placements;
}

bool PlacementStore::save(const QList<Placement> &placements, QString *error) const
{
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(QFileInfo(_path).absolutePath())) {
        setError(error, QStringLiteral("cannot create the folder of %1").arg(_path));
        return false;
    }
    QJsonArray array;
    for (const Placement &placement : placements)
        array.append(toJson(placement));
    // QSaveFile writes to a temporary file and replaces the path only on commit; on any failure
    // the previous file stays.
    QSaveFile file(_path);
    if (!file.open(QIODevice::WriteOnly)) {
        setError(error, QStringLiteral("%1: %2").arg(_path, file.errorString()));
        return false;
    }
    file.write(QJsonDocument(QJsonObject{{placementsKey, array}}).toJson());
    // A failed write makes commit fail, so write errors are reported here as well.
    if (!file.commit()) {
        setError(error, QStringLiteral("%1: %2").arg(_path, file.errorString()));
        return false;
    }
    return true;
}

} // namespace platform::widgetkit
