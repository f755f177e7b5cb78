/*
 * Supplies the pieces shared by the swipeable lists: icon painters, Edit and Delete actions built
 * from one RowActionStyle, a guard that forgets a dismissed row's key in its SwipeGroup, and a
 * coroutine that turns a store call's runtime_error into a logged false.
 */
#include "pages/row-actions.helper.h"

#include "lang/app-localizations.h"
#include "pages/pages-log.h"
#include "platform/ui/SwipeGroup.h"
#include "widgets/material-icons.h"

#include <QPainter>

#include <stdexcept>

namespace app {

platform::ui::SwipeIconPainter swipeIcon(char32_t icon)
{
    // The icon is captured by value, so the painter can outlive this call.
    return [icon](QPainter &painter, const QRectF &box, const QColor &color) {
        paintMaterialIcon(painter, box, icon, color);
    };
}

platform::ui::SwipeAction editRowAction(const AppLocalizations &localizations, const RowActionStyle &style,
                                        std::function<void()> onTap)
{
    return {.label = localizations.editAction(),
            .icon = swipeIcon(icons::edit),
            .background = style.editColor,
            .foreground = style.foreground,
            .horizontalPadding = style.padding,
            .closesOnTap = true,
            .onTap = std::move(onTap)};
}

platform::ui::SwipeAction deleteRowAction(const AppLocalizations &localizations, const RowActionStyle &style,
                                          std::function<void()> onTap)
{
    return {.label = localizations.deleteAction(),
            .icon = swipeIcon(icons::trash),
            .background = style.deleteColor,
            .foreground = style.foreground,
            .horizontalPadding = style.padding,
            .closesOnTap = false,
            .onTap = std::move(onTap)};
}

DismissedRow::DismissedRow(platform::ui::SwipeGroup *rows, QString key)
    : _rows(rows)
    , _key(std::move(key))
{
}

DismissedRow::~DismissedRow()
{
    forget();
}

void DismissedRow::forget()
{
    // QPointer turns null if the group was destroyed first, and clearing _rows makes a second
    // forget, such as the destructor's after an explicit one, do nothing.
    if (_rows)
        _rows->forget(_key);
    _rows = nullptr;
}

QCoro::Task<bool> storeSucceeded(QCoro::Task<> call, QString what)
{
    try {
        co_await std::move(call);
    } catch (const std::runtime_error &error) {
        qCWarning(lcPages).noquote() << what << "failed:" << error.what();
        co_return false;
    }
    co_return true;
}

} // namespace app
