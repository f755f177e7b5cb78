/*
 * Looks up a watch text by its key in a fixed table of translations and returns the entry for the
 * language chosen at construction. The lookup scans the rows in order and compares the key with
 * each row's Latin-1 key. A key with no row comes back unchanged, so a missing entry shows its key
 * rather than failing.
 */
#include "watch/WatchTexts.h"

#include <array>

namespace watch {

namespace {

// One table row: the lookup key and its text in each of the four languages, stored as UTF-8
// literals and converted on each lookup.
struct Row
{
    const char *key;
    const char *en;
    const char *de;
    const char *fr;
    const char *zh;
};

// clang-format off
constexpr std::array<Row, 11> table{{
    {"Pelzu", "Pelzu", "Pelzu", "Pelzu", "Pelzu"},
    {"noDevices", "No devices", "Keine Geräte", "Aucun appareil", "没有设备"},
    {"addDevicesOnIphone", "Add devices in Pelzu on your computer", "Fügen Sie Geräte in Pelzu auf Ihrem Computer hinzu",
     "Ajoutez des appareils dans Pelzu sur votre ordinateur", "请在电脑上的 Pelzu 中添加设备"},
    {"awake", "Awake", "Wach", "Éveillé", "已唤醒"},
    {"asleep", "Asleep", "Schläft", "En veille", "休眠中"},
    {"phoneUnreachable", "Pelzu is not reachable", "Pelzu ist nicht erreichbar", "Pelzu est injoignable", "无法连接 Pelzu"},
    {"wakeUp", "Wake up", "Aufwecken", "Réveiller", "唤醒"},
    {"shutdown", "Shut down", "Herunterfahren", "Éteindre", "关机"},
    {"reboot", "Reboot", "Neu starten", "Redémarrer", "重启"},
    {"sleep", "Sleep", "Ruhezustand", "Veille", "睡眠"},
    {"lock", "Lock", "Sperren", "Verrouiller", "锁定"},
}};
// clang-format on

} // namespace

QString WatchTexts::text(QAnyStringView keyView) const
{
    // The key is converted to a QString once, so every row is compared against the same value.
    const QString key = keyView.toString();
    for (const Row &row : table) {
        if (key != QLatin1StringView(row.key))
            continue;
        switch (_language) {
        case Language::en:
            return QString::fromUtf8(row.en);
        case Language::de:
            return QString::fromUtf8(row.de);
        case Language::fr:
            return QString::fromUtf8(row.fr);
        case Language::zh:
            return QString::fromUtf8(row.zh);
        }
    }
    // No row matched. For example, text("missing") returns "missing".
    return key;
}

} // namespace watch
