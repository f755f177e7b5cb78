#pragma once

#include "platform/ui/SwipeActionPane.h"

#include <QColor>
#include <QCoro/QCoroTask>
#include <QPointer>
#include <QString>

#include <chrono>
#include <functional>

namespace platform::ui {
class SwipeGroup;
}

namespace app {

class AppLocalizations;

// How long a row deleted by its "Delete" action takes to collapse.
inline constexpr std::chrono::milliseconds deleteCollapse{300};

// The swipe actions that the folder list and the folder contents share.
struct RowActionStyle
{
    QColor editColor;
    QColor deleteColor;
    QColor foreground; // labels and icons of every action
    qreal padding;     // beside each action's label
};

namespace styles {
inline const RowActionStyle rowActions{
    .editColor = QColor(0xFF000000),
    .deleteColor = QColor(0xFFF44336),
    .foreground = QColor(0xFFFFFFFF),
    .padding = 5,
};
} // namespace styles

// Paints the Material icon `icon` as a swipe action's icon.
platform::ui::SwipeIconPainter swipeIcon(char32_t icon);

// "Edit", which closes its pane when tapped, and "Delete", whose pane stays
// for the dismissal its tap starts.
platform::ui::SwipeAction editRowAction(const AppLocalizations &localizations, const RowActionStyle &style,
                                        std::function<void()> onTap);
platform::ui::SwipeAction deleteRowAction(const AppLocalizations &localizations, const RowActionStyle &style,
                                          std::function<void()> onTap);

// Held by a delete started from a swipe row: forgets the row's key when told,
// or at the latest when it goes, however the delete ended. Forgotten, the row
// comes back at rest (after a failure: forget before reloading the list), and
// a later entry given the same key does not show dismissed.
class DismissedRow
{
public:
    DismissedRow(platform::ui::SwipeGroup *rows, QString key);
    ~DismissedRow();
    DismissedRow(const DismissedRow &) = delete;
    DismissedRow &operator=(const DismissedRow &) = delete;

    void forget();

private:
    QPointer<platform::ui::SwipeGroup> _rows;
    QString _key;
};

// Awaits `call`, a store call; a store failure is logged as "<what> failed"
// with its reason, and gives false.
QCoro::Task<bool> storeSucceeded(QCoro::Task<> call, QString what);

} // namespace app
