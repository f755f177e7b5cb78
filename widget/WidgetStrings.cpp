/*
 * Looks up a key in a fixed table of UTF-16 texts and returns the column for the locale's
 * language. lookup scans the table linearly and converts the chosen literal to a QString. The two
 * text overloads wrap lookup with a fallback: one returns a caller-given default, the other
 * returns the key itself. Keys are compared exactly, case included, which is why "device" and
 * "Device" are separate entries. The table is constexpr, so the only allocation per call is the
 * returned string.
 */
#include "widget/WidgetStrings.h"

#include <array>

namespace widget {

namespace {

// One catalog entry: a key and its text in each language, all pointing to string literals that
// last for the whole program.
struct Text
{
    const char16_t *key;
    const char16_t *en;
    const char16_t *de;
    const char16_t *fr;
    const char16_t *zh;
};

// Keys are the views', the controls' and the intents' own.
constexpr std::array catalog{
    Text{u"Pelzu", u"Pelzu", u"Pelzu", u"Pelzu", u"Pelzu"},
    Text{u"widgetDescription", u"Widget to control devices within Pelzu", u"Widget zum Steuern der Geräte in Pelzu",
         u"Widget pour contrôler les appareils de Pelzu", u"用于控制 Pelzu 中设备的小组件"},
    Text{u"awake", u"awake", u"wach", u"éveillé", u"已唤醒"},
    Text{u"asleep", u"asleep", u"schläft", u"en veille", u"休眠中"},
    Text{u"wakeUp", u"Wake up", u"Aufwecken", u"Réveiller", u"唤醒"},
    Text{u"shutdown", u"Shut down", u"Herunterfahren", u"Éteindre", u"关机"},
    Text{u"reboot", u"Reboot", u"Neu starten", u"Redémarrer", u"重启"},
    Text{u"sleep", u"Sleep", u"Ruhezustand", u"Veille", u"睡眠"},
    Text{u"lock", u"Lock", u"Sperren", u"Verrouiller", u"锁定"},
    Text{u"noDeviceSelected", u"No device selected", u"Kein Gerät ausgewählt", u"Aucun appareil sélectionné",
         u"未选择设备"},
    Text{u"noDeviceSelectedHint", u"Touch and hold the widget, then choose Edit Widget to pick a device",
         u"Halten Sie das Widget gedrückt und wählen Sie Widget bearbeiten, um ein Gerät auszuwählen",
         u"Maintenez le widget appuyé, puis choisissez Modifier le widget pour choisir un appareil",
         u"长按小组件，然后选择“编辑小组件”来选取设备"},
    Text{u"noDeviceSelectedHintShort", u"Edit the widget to pick one", u"Widget bearbeiten, um eins zu wählen",
         u"Modifiez le widget pour en choisir un", u"编辑小组件以选择设备"},
    Text{u"controlConfigurationTitle", u"Choose a device", u"Gerät auswählen", u"Choisir un appareil", u"选择设备"},
    Text{u"device", u"Device", u"Gerät", u"Appareil", u"设备"},
    Text{u"Device", u"Device", u"Gerät", u"Appareil", u"设备"},
    Text{u"Device Id", u"Device Id", u"Geräte-ID", u"Identifiant de l'appareil", u"设备 ID"},
    Text{u"Pelzu Widget Configuration", u"Pelzu Widget Configuration", u"Pelzu-Widget-Konfiguration",
         u"Configuration du widget Pelzu", u"Pelzu 小组件配置"},
    Text{u"Wake On Lan Intent", u"Wake On Lan Intent", u"Wake-on-LAN", u"Wake-on-LAN", u"网络唤醒"},
    Text{u"Shutdown Intent", u"Shutdown Intent", u"Herunterfahren", u"Éteindre", u"关机"},
    Text{u"Reboot Intent", u"Reboot Intent", u"Neu starten", u"Redémarrer", u"重启"},
    Text{u"Sleep Intent", u"Sleep Intent", u"Ruhezustand", u"Veille", u"睡眠"},
    Text{u"Lock Intent", u"Lock Intent", u"Sperren", u"Verrouiller", u"锁定"},
    Text{u"controlWakeDisplayName", u"Wake Device", u"Gerät aufwecken", u"Réveiller l'appareil", u"唤醒设备"},
    Text{u"controlWakeDescription", u"Sends a Wake-on-LAN magic packet to the chosen device",
         u"Sendet ein Wake-on-LAN-Magic-Packet an das gewählte Gerät",
         u"Envoie un paquet magique Wake-on-LAN à l'appareil choisi", u"向所选设备发送网络唤醒魔术包"},
    Text{u"controlShutdownDisplayName", u"Shut Down Device", u"Gerät herunterfahren", u"Éteindre l'appareil",
         u"关闭设备"},
    Text{u"controlShutdownDescription", u"Asks Pelzu Companion on the chosen device to shut it down",
         u"Bittet Pelzu Companion auf dem gewählten Gerät, es herunterzufahren",
         u"Demande à Pelzu Companion d'éteindre l'appareil choisi", u"请求所选设备上的 Pelzu Companion 关闭该设备"},
    Text{u"controlRebootDisplayName", u"Reboot Device", u"Gerät neu starten", u"Redémarrer l'appareil", u"重启设备"},
    Text{u"controlRebootDescription", u"Asks Pelzu Companion on the chosen device to restart it",
         u"Bittet Pelzu Companion auf dem gewählten Gerät, es neu zu starten",
         u"Demande à Pelzu Companion de redémarrer l'appareil choisi", u"请求所选设备上的 Pelzu Companion 重启该设备"},
    Text{u"controlSleepDisplayName", u"Sleep Device", u"Gerät in Ruhezustand", u"Mettre l'appareil en veille",
         u"使设备睡眠"},
    Text{u"controlSleepDescription", u"Asks Pelzu Companion on the chosen device to put it to sleep",
         u"Bittet Pelzu Companion auf dem gewählten Gerät, es in den Ruhezustand zu versetzen",
         u"Demande à Pelzu Companion de mettre l'appareil choisi en veille",
         u"请求所选设备上的 Pelzu Companion 使该设备进入睡眠"},
    Text{u"controlLockDisplayName", u"Lock Device", u"Gerät sperren", u"Verrouiller l'appareil", u"锁定设备"},
    Text{u"controlLockDescription", u"Asks Pelzu Companion on the chosen device to lock it",
         u"Bittet Pelzu Companion auf dem gewählten Gerät, es zu sperren",
         u"Demande à Pelzu Companion de verrouiller l'appareil choisi", u"请求所选设备上的 Pelzu Companion 锁定该设备"},
};

// Returns the column that matches the language. The switch has a case for each of en, de, fr and
// zh, and control past it is marked unreachable. A new language therefore needs a column in Text,
// a case here and texts in every entry.
const char16_t *pick(const Text &text, WidgetStrings::Language language)
{
    switch (language) {
    case WidgetStrings::Language::en:
        return text.en;
    case WidgetStrings::Language::de:
        return text.de;
    case WidgetStrings::Language::fr:
        return text.fr;
    case WidgetStrings::Language::zh:
        return text.zh;
    }
    Q_UNREACHABLE();
}

} // namespace

// The first entry whose key matches exactly wins, so a repeated key would hide its later entries.
// languageFor runs only on a hit. Example: "sleep" with a German locale returns "Ruhezustand",
// while "Sleep" matches no key and returns none.
std::optional<QString> WidgetStrings::lookup(QStringView key, const QLocale &locale)
{
    for (const Text &text : catalog)
        if (key == QStringView(text.key))
            return QString::fromUtf16(pick(text, languageFor(locale)));
    return std::nullopt;
}

// Example: text(u"lock", u"?") gives "Lock" in English, and text(u"unknown", u"?") gives "?".
QString WidgetStrings::text(QStringView key, const QString &defaultValue, const QLocale &locale)
{
    return lookup(key, locale).value_or(defaultValue);
}

// A missing entry shows its key instead of empty text. Example: text(u"unknown") returns
// "unknown".
QString WidgetStrings::text(QStringView key, const QLocale &locale)
{
    return lookup(key, locale).value_or(key.toString());
}

} // namespace widget
