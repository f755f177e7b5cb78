/*
 * Builds a three-slot title row: a left slot with a back button or an empty box, a stretching
 * centred title, and a right slot with the caller's widget or an empty box. Both side slots use
 * style.sideWidth, so the title's centre matches the row's. A theme subscription recolours the
 * title and the chevron.
 */
#include "widgets/panel-header-row.widget.h"

#include "cubit/device_management_cubit/device_management_cubit.h"
#include "cubit/theme_cubit/theme_cubit.h"
#include "main/cubit-provider.h"
#include "platform/bloc/Bloc.h"
#include "platform/plugins/haptics/Haptics.h"
#include "widgets/app-fonts.h"
#include "widgets/material-icons.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

namespace app {

namespace {

// The back chevron, drawn in the theme's text colour.
class BackButton final : public QAbstractButton
{
public:
    BackButton(int boxSize, int iconSize, QWidget *parent)
        : QAbstractButton(parent)
        , _iconSize(iconSize)
    {
        // The box is square and fixed in size, and paintEvent centres the icon inside it, so
        // boxSize may be larger than iconSize.
        setFixedSize(boxSize, boxSize);
        setFocusPolicy(Qt::NoFocus);
    }

    void setColor(const QColor &color)
    {
        _color = color;
        // Repaints at once so the chevron takes the new colour.
        update();
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        QRectF box(0, 0, _iconSize, _iconSize);
        box.moveCenter(QRectF(rect()).center());
        paintMaterialIcon(painter, box, icons::chevronBack, _color);
    }

private:
    int _iconSize;
    QColor _color;
};

// Placeholder with the back button's width, so the title stays centred whether or not a side holds
// a widget.
QWidget *emptyBox(int width, QWidget *parent)
{
    auto *box = new QWidget(parent);
    box->setFixedWidth(width);
    return box;
}

} // namespace

PanelHeaderRow::PanelHeaderRow(CubitProvider &cubits, const QString &title, QWidget *trailing, QWidget *parent,
                               const PanelHeaderStyle &style)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    auto &pages = cubits.get<DeviceManagementCubit>();
    // With a stack of one page there is nothing to pop, so the left slot gets an empty box.
    if (pages.stack().size() > 1) {
        auto *back = new BackButton(style.sideWidth, style.iconSize, this);
        _back = back;
        // The lambda holds references to the provider and the cubit, so both must outlive this
        // row.
        connect(back, &QAbstractButton::clicked, this, [&cubits, &pages] {
            cubits.haptics().selectionClick();
            pages.pop();
        });
        row->addWidget(back, 0, Qt::AlignVCenter);
    } else {
        row->addWidget(emptyBox(style.sideWidth, this), 0, Qt::AlignVCenter);
    }

    _title = new QLabel(title, this);
    _title->setAlignment(Qt::AlignCenter);
    _title->setWordWrap(true);
    _title->setFont(textFont(style.titleFontSize));
    row->addWidget(_title, 1, Qt::AlignVCenter);

    // Reparented so the row owns the caller's widget and deletes it with itself.
    if (trailing)
        trailing->setParent(this);
    row->addWidget(trailing ? trailing : emptyBox(style.sideWidth, this), 0, Qt::AlignVCenter);

    platform::bloc::builder(cubits.get<ThemeCubit>(), this,
                            [this](const ThemeState &state) { applyTheme(state.theme); });
}

QAbstractButton *PanelHeaderRow::backButton() const
{
    return _back.data();
}

void PanelHeaderRow::applyTheme(const AppTheme &theme)
{
    QPalette titlePalette = _title->palette();
    titlePalette.setColor(QPalette::WindowText, theme.textColor);
    _title->setPalette(titlePalette);
    // The static_cast holds because _back is only ever set to a BackButton. QPointer yields null
    // when there is no back button or it has been deleted.
    if (auto *back = static_cast<BackButton *>(_back.data()))
        back->setColor(theme.textColor);
}

PanelHeaderRow *panelHeaderRow(CubitProvider &cubits, const QString &title, QWidget *trailing, QWidget *parent)
{
    return new PanelHeaderRow(cubits, title, trailing, parent);
}

} // namespace app
