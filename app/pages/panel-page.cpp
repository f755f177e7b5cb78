/*
 * Builds the frame shared by device-panel pages as one zero-margin column: a header holding a
 * centred drag handle over the title row, a fixed-height divider, then an empty body layout for
 * the subclass to fill. The divider's colour comes from ThemeCubit through its palette.
 */
#include "pages/panel-page.h"

#include "cubit/theme_cubit/theme_cubit.h"
#include "main/cubit-provider.h"
#include "platform/bloc/Bloc.h"
#include "widgets/drag-handle.widget.h"
#include "widgets/panel-header-row.widget.h"

#include <QVBoxLayout>

namespace app {

PanelPage::PanelPage(CubitProvider &cubits, const QString &title, QWidget *trailing, QWidget *parent,
                     const PanelPageStyle &style)
    : QWidget(parent)
    , _cubits(cubits)
    , _trailing(trailing)
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *header = new QWidget(this);
    auto *headerColumn = new QVBoxLayout(header);
    headerColumn->setContentsMargins(style.headerPadding);
    headerColumn->setSpacing(0);
    headerColumn->addWidget(new DragHandle(header), 0, Qt::AlignHCenter);
    headerColumn->addSpacing(style.handleGap);
    _header = panelHeaderRow(cubits, title, trailing, header);
    headerColumn->addWidget(_header);
    column->addWidget(header);

    _divider = new QWidget(this);
    _divider->setFixedHeight(style.dividerHeight);
    // Without auto-fill the divider would not paint its palette's Window colour and would show as
    // an empty gap.
    _divider->setAutoFillBackground(true);
    column->addWidget(_divider);

    _body = new QVBoxLayout;
    _body->setContentsMargins(0, 0, 0, 0);
    _body->setSpacing(0);
    // Stretch 1 gives the body every spare pixel; the header and divider keep their hinted
    // heights.
    column->addLayout(_body, 1);

    platform::bloc::builder(cubits.get<ThemeCubit>(), this, [this](const ThemeState &state) {
        QPalette palette = _divider->palette();
        palette.setColor(QPalette::Window, state.theme.dividerColor);
        _divider->setPalette(palette);
    });
}

} // namespace app
