/*
 * Maps each icon code point used by the screens to the name of the icon font's ligature, and draws
 * icons by that name. One static table holds every entry: materialIcons exposes it whole,
 * materialIconName searches it, and paintMaterialIcon draws through materialIconName, so an icon
 * missing from the table is never drawn.
 */
#include "widgets/material-icons.h"

#include "widgets/app-fonts.h"

#include <QPainter>

#include <algorithm>
#include <array>

namespace app {

namespace {

// Where the font has no glyph of the exact icon, one of the same role stands in.
constexpr std::array table{
    MaterialIcon{icons::add, "add", "add a device"},
    MaterialIcon{icons::check, "check_circle", "check mark: awake, domain resolves, same subnet"},
    MaterialIcon{icons::chevronBack, "chevron_left", "back chevron"},
    MaterialIcon{icons::chevronForward, "chevron_right", "forward chevron"},
    MaterialIcon{icons::clear, "clear", "cross: wake failed"},
    MaterialIcon{icons::close, "close", "close"},
    MaterialIcon{icons::trash, "delete", "delete"},
    MaterialIcon{icons::devices, "devices", "all devices"},
    MaterialIcon{icons::done, "done", "check mark: wake succeeded"},
    MaterialIcon{icons::edit, "edit", "edit"},
    MaterialIcon{icons::help, "help_outline", "help: troubleshooting"},
    MaterialIcon{icons::info, "info_outline", "notice: different subnet"},
    MaterialIcon{icons::lock, "lock", "padlock: lock"},
    MaterialIcon{icons::menu, "menu", "menu"},
    MaterialIcon{icons::moreHorizontal, "more_horiz", "horizontal ellipsis"},
    MaterialIcon{icons::moreVertical, "more_vert", "vertical ellipsis"},
    MaterialIcon{icons::networkStatus, "network_check", "awake status"},
    MaterialIcon{icons::sleep, "nightlight_round", "night: sleep"},
    MaterialIcon{icons::powerOff, "power_off", "power off: shutdown"},
    MaterialIcon{icons::power, "power_settings_new", "power: wake"},
    MaterialIcon{icons::pending, "pending", "pending: pinging"},
    MaterialIcon{icons::restart, "restart_alt", "restart: reboot"},
    MaterialIcon{icons::timeout, "timer_off", "time-out: not awake, domain does not resolve"},
    MaterialIcon{icons::newFolder, "create_new_folder", "new folder"},
    MaterialIcon{icons::computer, "computer", "computer"},
    MaterialIcon{icons::scan, "radar", "scan the network"},
    MaterialIcon{icons::networkInfo, "lan", "network information"},
    MaterialIcon{icons::folder, "folder", "folder"},
    MaterialIcon{icons::guide, "menu_book", "guide"},
    MaterialIcon{icons::vpn, "vpn_lock", "VPN active"},
    MaterialIcon{icons::dropDownArrow, "arrow_drop_down", "drop-down arrow"},
};

} // namespace

std::span<const MaterialIcon> materialIcons()
{
    // The table has static storage, so the returned span stays valid for the program's lifetime.
    return table;
}

QString materialIconName(char32_t codePoint)
{
    // A linear search in table order; if two entries shared a code point, the first would win.
    const auto it = std::find_if(table.begin(), table.end(),
                                 [codePoint](const MaterialIcon &icon) { return icon.codePoint == codePoint; });
    // An unknown code point gives an empty QString, which is how paintMaterialIcon tells it to
    // draw nothing.
    return it == table.end() ? QString() : QString::fromLatin1(it->name);
}

void paintMaterialIcon(QPainter &painter, const QRectF &box, char32_t codePoint, const QColor &color)
{
    const QString name = materialIconName(codePoint);
    if (name.isEmpty())
        return;
    // The glyph is sized to the shorter side so it fits either way: a 24 by 32 box gives a size of
    // 24.
    const qreal size = std::min(box.width(), box.height());
    // A box that is empty or inverted in either direction draws nothing and leaves the painter
    // untouched.
    if (size <= 0)
        return;
    // save and restore keep the font and pen changes from leaking into the caller's painter.
    painter.save();
    painter.setFont(iconFont(size));
    painter.setPen(color);
    // The ligature name is drawn as text; the icon font turns the whole word into one glyph.
    painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine, name);
    painter.restore();
}

} // namespace app
