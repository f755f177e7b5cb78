/*
 * Builds the window's scrollable page: an empty-state hint, a column of widget frames and a
 * four-wide grid of control frames. Each frame holds a view plus Edit and Remove buttons. The
 * window never changes placements itself: menu actions and buttons call the host, and the host's
 * placementAdded, placementChanged, placementRemoved and controlsReloaded signals drive addFrame,
 * refreshFrame, removeFrame and refreshControls. The colour scheme and rendering mode are kept
 * here and pushed to every view and to the page palette by applyEnvironment.
 */
#include "platform/widgetkit/host/WidgetHostWindow.h"

#include "platform/widgetkit/host/ConfigurationDialog.h"
#include "platform/widgetkit/host/ControlView.h"
#include "platform/widgetkit/host/WidgetView.h"

#include <QAction>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace platform::widgetkit {

namespace {
// Controls fill rows left to right: the control at index i goes to row i / 4, column i % 4, so the
// fifth control (i = 4) starts row 1 at column 0.
constexpr int controlColumns = 4;

// Covers the two families switched on; any other value reaches Q_UNREACHABLE.
QString familyLabel(WidgetFamily family)
{
    switch (family) {
    case WidgetFamily::systemSmall:
        return QObject::tr("Small");
    case WidgetFamily::systemMedium:
        return QObject::tr("Medium");
    }
    Q_UNREACHABLE();
}
} // namespace

WidgetHostWindow::WidgetHostWindow(WidgetHost &host, QWidget *parent)
    : QMainWindow(parent)
    , _host(host)
{
    setWindowTitle(tr("Widgets"));
    auto *scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    auto *page = new QWidget(scroll);
    // Kept so applyEnvironment can repaint the backdrop later.
    _page = page;
    // Without auto-fill the page would not paint its Window palette colour, and the scheme's
    // backdrop would not show.
    page->setAutoFillBackground(true);
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    _emptyHint = new QLabel(tr("Nothing placed yet: add a widget or a control from the menus."), page);
    _emptyHint->setWordWrap(true);
    layout->addWidget(_emptyHint);
    _widgetsLayout = new QVBoxLayout;
    _widgetsLayout->setSpacing(12);
    layout->addLayout(_widgetsLayout);
    _controlsLayout = new QGridLayout;
    _controlsLayout->setHorizontalSpacing(12);
    _controlsLayout->setVerticalSpacing(12);
    layout->addLayout(_controlsLayout);
    // The stretch keeps the frames packed at the top when they do not fill the window.
    layout->addStretch(1);
    scroll->setWidget(page);
    setCentralWidget(scroll);
    resize(420, 640);

    buildMenus();
    // These connections are made before the existing placements are added, so a placement added
    // later also reaches addFrame.
    connect(&_host, &WidgetHost::placementAdded, this, &WidgetHostWindow::addFrame);
    connect(&_host, &WidgetHost::placementChanged, this, &WidgetHostWindow::refreshFrame);
    connect(&_host, &WidgetHost::placementRemoved, this, &WidgetHostWindow::removeFrame);
    connect(&_host, &WidgetHost::controlsReloaded, this, &WidgetHostWindow::refreshControls);
    // Only placements the host can back get a frame: a widget needs a timeline and a control needs
    // content, so placements of unknown kinds are skipped.
    for (const Placement &placement : _host.placements())
        if (_host.timeline(placement.id) || _host.controlContent(placement.id))
            addFrame(placement.id);
    // Run last so the page palette and every view just built take the starting scheme and mode.
    applyEnvironment();
}

void WidgetHostWindow::buildMenus()
{
    QMenu *add = menuBar()->addMenu(tr("&Add"));
    // Each widget gets one menu entry per supported family; a widget supporting both small and
    // medium therefore appears twice.
    for (const WidgetDeclaration &declaration : _host.bundle().widgets) {
        for (const WidgetFamily family : declaration.supportedFamilies) {
            QAction *action = add->addAction(tr("%1 Widget (%2)…").arg(declaration.displayName, familyLabel(family)));
            action->setToolTip(declaration.description);
            connect(action, &QAction::triggered, this,
                    [this, kind = declaration.kind, family] { addWidgetInteractively(kind, family); });
        }
    }
    QMenu *controls = add->addMenu(tr("Control"));
    for (const ControlDeclaration &declaration : _host.bundle().controls) {
        QAction *action = controls->addAction(declaration.displayName + QStringLiteral("…"));
        action->setToolTip(declaration.description);
        connect(action, &QAction::triggered, this, [this, kind = declaration.kind] { addControlInteractively(kind); });
    }
    QMenu *view = menuBar()->addMenu(tr("&View"));
    _accented = view->addAction(tr("Accented Rendering"));
    _accented->setCheckable(true);
    connect(_accented, &QAction::toggled, this,
            [this](bool on) { setRenderingMode(on ? WidgetRenderingMode::accented : WidgetRenderingMode::fullColor); });
}

std::optional<WidgetConfiguration> WidgetHostWindow::askConfiguration(const QString &title,
                                                                      const QList<ConfigurationParameter> &parameters,
                                                                      const WidgetConfiguration &current)
{
    // With nothing to ask, no dialog is shown and the current configuration is returned unchanged,
    // so a parameterless widget is placed at once.
    if (parameters.isEmpty())
        return current;
    ConfigurationDialog dialog(title, parameters, current, this);
    // Cancelling yields nullopt, which every caller treats as "place or change nothing".
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.configuration();
}

std::optional<QUuid> WidgetHostWindow::addWidgetInteractively(const QString &kind, WidgetFamily family)
{
    const WidgetDeclaration *declaration = _host.widget(kind);
    if (!declaration)
        return std::nullopt;
    // A new widget starts the dialog from an empty configuration.
    const auto configuration = askConfiguration(declaration->displayName, declaration->parameters, {});
    if (!configuration)
        return std::nullopt;
    return _host.addWidget(kind, family, *configuration);
}

std::optional<QUuid> WidgetHostWindow::addControlInteractively(const QString &kind)
{
    const ControlDeclaration *declaration = _host.control(kind);
    if (!declaration)
        return std::nullopt;
    // A control that prompts for its configuration is placed only once it has been asked.
    const auto configuration = declaration->promptsForUserConfiguration
                                   ? askConfiguration(declaration->displayName, declaration->parameters, {})
                                   : std::optional<WidgetConfiguration>(WidgetConfiguration());
    if (!configuration)
        return std::nullopt;
    return _host.addControl(kind, *configuration);
}

bool WidgetHostWindow::editInteractively(const QUuid &id)
{
    const auto placement = _host.placement(id);
    if (!placement)
        return false;
    // The placement's type picks which kind of declaration to look up; if no declaration of that
    // kind exists, editing is refused.
    const bool isWidget = placement->type == Placement::Type::widget;
    const WidgetDeclaration *widget = isWidget ? _host.widget(placement->kind) : nullptr;
    const ControlDeclaration *control = isWidget ? nullptr : _host.control(placement->kind);
    if (!widget && !control)
        return false;
    const auto configuration =
        askConfiguration(widget ? widget->displayName : control->displayName,
                         widget ? widget->parameters : control->parameters, placement->configuration);
    // A cancelled dialog returns false without calling reconfigure.
    return configuration && _host.reconfigure(id, *configuration);
}

// Controls have no timeline, so they are never redacted; a widget is redacted while its timeline
// still shows the placeholder.
WidgetEnvironment WidgetHostWindow::environmentFor(const Placement &placement) const
{
    const TimelineController *timeline = _host.timeline(placement.id);
    const bool placeholder = timeline && timeline->showsPlaceholder();
    return {placement.family, _scheme, _mode, placeholder ? RedactionReasons::placeholder : RedactionReasons::none};
}

void WidgetHostWindow::addFrame(const QUuid &id)
{
    const auto placement = _host.placement(id);
    // A duplicate signal for an id that already has a frame is ignored.
    if (!placement || _frames.contains(id))
        return;
    auto *frame = new QWidget;
    auto *layout = new QVBoxLayout(frame);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    if (placement->type == Placement::Type::widget) {
        TimelineController *timeline = _host.timeline(id);
        const WidgetDeclaration *declaration = _host.widget(placement->kind);
        // Without a timeline or a declaration there is nothing to draw, so the half-built frame is
        // deleted and no frame is recorded.
        if (!timeline || !declaration) {
            delete frame;
            return;
        }
        // The declaration makes the concrete view, parented to the frame so it dies with it.
        WidgetView *view = declaration->makeView(frame);
        view->setEnvironment(environmentFor(*placement));
        view->showEntry(timeline->currentEntry());
        // The view is the connection's context, so the handler stops once the view is destroyed.
        // The environment is recomputed before the entry is shown, so redaction clears on the same
        // update.
        connect(timeline, &TimelineController::entryChanged, view, [this, view, id](const EntryPointer &entry) {
            // The first real entry lifts the placeholder's redaction.
            if (const auto current = _host.placement(id))
                view->setEnvironment(environmentFor(*current));
            view->showEntry(entry);
        });
        connect(view, &WidgetView::openUrlRequested, this, [this](const QUrl &url) { _host.openUrl(url); });
        connect(view, &WidgetView::runIntentRequested, this,
                [this](std::shared_ptr<const AppIntent> intent) { _host.runIntent(std::move(intent)); });
        layout->addWidget(view, 0, Qt::AlignLeft);
        _widgetViews.insert(id, view);
    } else {
        auto *view = new ControlView(frame);
        // A control the host has no content for is shown with a default template rather than
        // skipped.
        view->setContent(_host.controlContent(id).value_or(ControlButtonTemplate{}));
        view->setDark(_scheme == ColorScheme::dark);
        connect(view, &ControlView::runIntentRequested, this,
                [this](std::shared_ptr<const AppIntent> intent) { _host.runIntent(std::move(intent)); });
        layout->addWidget(view, 0, Qt::AlignHCenter);
        _controlViews.insert(id, view);
    }
    auto *buttons = new QHBoxLayout;
    auto *edit = new QToolButton(frame);
    edit->setText(placement->type == Placement::Type::widget ? tr("Edit Widget…") : tr("Edit Control…"));
    auto *remove = new QToolButton(frame);
    remove->setText(tr("Remove"));
    connect(edit, &QToolButton::clicked, this, [this, id] { editInteractively(id); });
    // Removal goes through the host; the frame disappears only when the host signals
    // placementRemoved.
    connect(remove, &QToolButton::clicked, this, [this, id] { _host.remove(id); });
    buttons->addWidget(edit);
    buttons->addWidget(remove);
    buttons->addStretch(1);
    layout->addLayout(buttons);
    _frames.insert(id, frame);
    // Widgets stack in the order they were added; controls are recorded in _controlOrder and the
    // whole grid is rebuilt.
    if (placement->type == Placement::Type::widget) {
        _widgetsLayout->addWidget(frame);
    } else {
        _controlOrder.append(id);
        relayoutControls();
    }
    // The hint is shown only while no frame exists.
    _emptyHint->setVisible(_frames.isEmpty());
}

void WidgetHostWindow::refreshFrame(const QUuid &id)
{
    // Only controls need refreshing here; widget views update themselves through their timeline's
    // entryChanged.
    if (ControlView *view = _controlViews.value(id))
        view->setContent(_host.controlContent(id).value_or(ControlButtonTemplate{}));
}

void WidgetHostWindow::removeFrame(const QUuid &id)
{
    _widgetViews.remove(id);
    _controlViews.remove(id);
    _controlOrder.removeAll(id);
    if (QWidget *frame = _frames.take(id))
        frame->deleteLater();
    // Rebuilding the grid closes the gap: after removing index 1 of three controls, the former
    // index 2 moves to column 1.
    relayoutControls();
    _emptyHint->setVisible(_frames.isEmpty());
}

void WidgetHostWindow::refreshControls()
{
    for (auto it = _controlViews.constBegin(); it != _controlViews.constEnd(); ++it)
        it.value()->setContent(_host.controlContent(it.key()).value_or(ControlButtonTemplate{}));
}

void WidgetHostWindow::relayoutControls()
{
    // Every control frame is taken out first, then re-added at positions derived from its index in
    // _controlOrder, so the grid always mirrors that list's order.
    for (const QUuid &id : std::as_const(_controlOrder))
        _controlsLayout->removeWidget(_frames.value(id));
    for (qsizetype i = 0; i < _controlOrder.size(); ++i)
        _controlsLayout->addWidget(_frames.value(_controlOrder[i]), int(i / controlColumns), int(i % controlColumns));
}

void WidgetHostWindow::setColorScheme(ColorScheme scheme)
{
    _scheme = scheme;
    applyEnvironment();
}

void WidgetHostWindow::setRenderingMode(WidgetRenderingMode mode)
{
    _mode = mode;
    // setChecked emits toggled, which calls back into this method; this check makes that nested
    // call find the action already matching and stop there.
    if (_accented->isChecked() != (mode == WidgetRenderingMode::accented))
        _accented->setChecked(mode == WidgetRenderingMode::accented);
    applyEnvironment();
}

void WidgetHostWindow::applyEnvironment()
{
    // The home screen's backdrop and its labels follow the appearance too.
    const bool dark = _scheme == ColorScheme::dark;
    QPalette palette = _page->palette();
    // Only the scheme chooses between the two fixed colours for the backdrop and its text.
    palette.setColor(QPalette::Window, dark ? QColor(0x17, 0x18, 0x1D) : QColor(0xEC, 0xED, 0xF2));
    palette.setColor(QPalette::WindowText, dark ? QColor(0xF2, 0xF3, 0xF7) : QColor(0x1A, 0x1C, 0x24));
    _page->setPalette(palette);
    // Widget views get a fresh environment each, so scheme, mode and redaction stay in step;
    // control views only learn dark or light.
    for (auto it = _widgetViews.constBegin(); it != _widgetViews.constEnd(); ++it)
        if (const auto placement = _host.placement(it.key()))
            it.value()->setEnvironment(environmentFor(*placement));
    for (ControlView *view : std::as_const(_controlViews))
        view->setDark(_scheme == ColorScheme::dark);
}

WidgetView *WidgetHostWindow::widgetView(const QUuid &id) const
{
    // Null for ids with no widget frame; the same holds for the two lookups below.
    return _widgetViews.value(id);
}

ControlView *WidgetHostWindow::controlView(const QUuid &id) const
{
    return _controlViews.value(id);
}

QWidget *WidgetHostWindow::frame(const QUuid &id) const
{
    return _frames.value(id);
}

} // namespace platform::widgetkit
