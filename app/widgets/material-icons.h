#pragma once

#include <QColor>
#include <QRectF>
#include <QString>

#include <span>

class QPainter;

namespace app {

// The icons of the screens, by their Material Icons code points. The icon font
// installed here numbers its glyphs differently, so each code point is drawn
// through the font's ligature for the icon's name (see materialIconName).
namespace icons {
inline constexpr char32_t add = 0xE047;
inline constexpr char32_t check = 0xE15A; // awake pill, "Domain resolves", "Same subnet"
inline constexpr char32_t chevronBack = 0xE15E;
inline constexpr char32_t chevronForward = 0xE15F;
inline constexpr char32_t clear = 0xE168; // wake failed
inline constexpr char32_t close = 0xE16A; // closes the menu and the consent sheet
inline constexpr char32_t trash = 0xE1B9;
inline constexpr char32_t devices = 0xE1CB;
inline constexpr char32_t done = 0xE1F6; // wake succeeded
inline constexpr char32_t edit = 0xE21A;
inline constexpr char32_t help = 0xE309; // troubleshooting link
inline constexpr char32_t info = 0xE33D; // "Different subnet"
inline constexpr char32_t lock = 0xE3AE;
inline constexpr char32_t menu = 0xE3DC;
inline constexpr char32_t moreHorizontal = 0xE402;
inline constexpr char32_t moreVertical = 0xE404;
inline constexpr char32_t networkStatus = 0xE424; // awake-status card
inline constexpr char32_t sleep = 0xE430;
inline constexpr char32_t powerOff = 0xE4E2; // shutdown
inline constexpr char32_t power = 0xE4E3;    // wake
inline constexpr char32_t pending = 0xE501;  // "Pinging"
inline constexpr char32_t restart = 0xE531;
inline constexpr char32_t timeout = 0xEF28; // "Timeout", "Domain does not resolve"
inline constexpr char32_t newFolder = 0xEF8C;
inline constexpr char32_t computer = 0xEFB1;
inline constexpr char32_t scan = 0xF05A8;
inline constexpr char32_t networkInfo = 0xF062C; // network information card
inline constexpr char32_t folder = 0xF091;
inline constexpr char32_t guide = 0xF1C2;
inline constexpr char32_t vpn = 0xF4AB;
inline constexpr char32_t dropDownArrow = 0xE098; // the drop-down selector's arrow
} // namespace icons

struct MaterialIcon
{
    char32_t codePoint;
    const char *name; // the font's ligature
    const char *role;
};

// Every icon the screens use.
std::span<const MaterialIcon> materialIcons();

// The ligature name that draws `codePoint` in iconFont(); empty for a code point
// not in the table.
QString materialIconName(char32_t codePoint);

// Draws the icon centred in `box`, as large as the box's shorter side, in `color`.
// Draws nothing for an unknown code point.
void paintMaterialIcon(QPainter &painter, const QRectF &box, char32_t codePoint, const QColor &color);

} // namespace app
