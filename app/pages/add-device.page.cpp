/*
 * A scrolling form page on a panel, used both to add a device and to edit one. It holds a help
 * line with a tutorial link, five input fields bound to the DeviceForm's controls, a folder
 * selector with a popup menu, a submit button and a keyboard spacer. Three cubit subscriptions
 * drive it: the theme recolours it, folder changes refresh the selector, and keyboard changes
 * resize the spacer and scroll the focused field into view. A valid submit builds a Device, starts
 * the add or edit coroutine without waiting, and moves the device-management pages to the
 * receiving folder. Mode decides the form type, title, button label, analytics event names and
 * whether the id is kept.
 */
#include "pages/add-device.page.h"

#include "cubit/alert_cubit/alert_cubit.h"
#include "cubit/device_cubit/device_cubit.h"
#include "cubit/device_group_cubit/device_group_cubit.h"
#include "cubit/keyboard_cubit/keyboard_cubit.h"
#include "cubit/theme_cubit/theme_cubit.h"
#include "factories/pelzu-website-url.factory.h"
#include "lang/app-localizations.h"
#include "main/cubit-provider.h"
#include "pages/pages-log.h"
#include "platform/bloc/Bloc.h"
#include "platform/coro/StartDetached.h"
#include "platform/plugins/analytics/Analytics.h"
#include "platform/plugins/haptics/Haptics.h"
#include "platform/plugins/url_opener/UrlOpener.h"
#include "platform/ui/FadingEdgeScrollArea.h"
#include "platform/ui/FadingEdges.h"
#include "platform/ui/PopupMenu.h"
#include "validators/port-validator.h"
#include "widgets/app-fonts.h"
#include "widgets/gradient-button.widget.h"
#include "widgets/icon-button.widget.h"
#include "widgets/input-field.widget.h"
#include "widgets/material-icons.h"
#include "widgets/widget.helper.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <stdexcept>

namespace app {

namespace {

// Appended to the website URL when the tutorial link is tapped.
const QString tutorialSuffix = QStringLiteral("?modalRef=pelzuTutorial#about");

// The folder selector's box: a filled, tappable rectangle holding the chosen name and the arrow.
class SelectorBox final : public QAbstractButton
{
public:
    // Pointing cursor and no keyboard focus: the box only reacts to clicks.
    explicit SelectorBox(QWidget *parent)
        : QAbstractButton(parent)
    {
        setCursor(Qt::PointingHandCursor);
        setFocusPolicy(Qt::NoFocus);
    }

    void setFill(const QColor &fill)
    {
        _fill = fill;
        update();
    }

    // Both hints come from the row layout buildSelector installs; with no layout they are an
    // invalid QSize.
    QSize sizeHint() const override { return layout() ? layout()->sizeHint() : QSize(); }
    QSize minimumSizeHint() const override { return layout() ? layout()->minimumSize() : QSize(); }

protected:
    // Paints only the fill; the name label and arrow draw themselves on top.
    void paintEvent(QPaintEvent *) override { QPainter(this).fillRect(rect(), _fill); }

private:
    QColor _fill;
};

// Both texts are HTML-escaped, so a translation holding < or & shows literally. The href is never
// read: any link activation on the help line opens the tutorial.
QString linkHtml(const QString &lead, const QString &link, const QColor &textColor, const QColor &linkColor)
{
    return QStringLiteral("<span style=\"color:%1\">%2</span><a href=\"tutorial\" style=\"color:%3; "
                          "font-weight:600; text-decoration:none\">%4</a>")
        .arg(textColor.name(), lead.toHtmlEscaped(), linkColor.name(), link.toHtmlEscaped());
}

} // namespace

DeviceFormPage::DeviceFormPage(Mode mode, CubitProvider &cubits, const AppLocalizations &localizations,
                               platform::plugins::Analytics &analytics, DevicePtr device, std::optional<qint64> groupId,
                               QWidget *parent, const DeviceFormPageStyle &style)
    : PanelPage(cubits, mode == Mode::Add ? localizations.addDeviceTitle() : localizations.editDeviceTitle(), nullptr,
                parent)
    , _mode(mode)
    , _localizations(localizations)
    , _analytics(analytics)
    , _device(std::move(device))
    , _style(style)
{
    // The add form takes the device pointer as is, possibly null, and prefills from it when it is
    // given. The edit form dereferences it, so Edit mode needs a device.
    if (_mode == Mode::Add)
        _form = std::make_unique<AddDeviceForm>(_device.get(), localizations);
    else
        _form = std::make_unique<EditDeviceForm>(*_device, localizations);
    // The given folder first; else the device's own.
    _selectedGroupId = groupId ? groupId : (_device ? _device->groupId() : std::nullopt);

    auto *frame = new QWidget(this);
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(style.bodyPadding.left(), style.bodyPadding.top(), style.bodyPadding.right(),
                                    style.bodyPadding.bottom());
    frameLayout->setSpacing(0);
    // The fading edges start in the current card colour; applyTheme repaints them when the theme
    // changes.
    _scroll = new platform::ui::FadingEdgeScrollArea(cubits.get<ThemeCubit>().state().theme.cardColor, frame);
    // Resizable content with no horizontal bar: the form's width follows the viewport, and only
    // vertical scrolling happens.
    _scroll->setWidgetResizable(true);
    _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The sheet shows through; only the fading edges are drawn in its colour.
    _scroll->viewport()->setAutoFillBackground(false);
    frameLayout->addWidget(_scroll);
    body()->addWidget(frame, 1);

    auto *content = new QWidget;
    content->setAutoFillBackground(false);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    _help = new QLabel(content);
    _help->setFont(textFont(style.helpFontSize));
    _help->setAlignment(Qt::AlignCenter);
    _help->setWordWrap(true);
    _help->setTextFormat(Qt::RichText);
    // Links take clicks, and the text cannot be selected.
    _help->setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    _help->setContentsMargins(0, 0, 0, style.helpSpacingBelow);
    connect(_help, &QLabel::linkActivated, this, [this] { openTutorial(); });
    column->addWidget(_help);

    buildFields(localizations);
    // Fields go into the column in the order buildFields appended them.
    for (InputField *field : std::as_const(_fields))
        column->addWidget(field);

    column->addWidget(buildSelector());

    _button = new GradientButton(_mode == Mode::Add ? localizations.addButton() : localizations.saveButton(), content);
    column->addWidget(_button, 0, Qt::AlignHCenter);
    column->addSpacing(style.buttonSpacingBelow);
    connect(_button, &QAbstractButton::clicked, this, [this] { submit(); });

    // The spacer grows to the keyboard's height so the lowest fields can scroll above the
    // keyboard. The stretch after it keeps the form at the top when there is room to spare.
    _spacer = new QWidget(content);
    _spacer->setFixedHeight(0);
    column->addWidget(_spacer);
    column->addStretch(1);
    _scroll->setWidget(content);
    // setWidget fills the content with the window colour; the sheet should show through instead.
    content->setAutoFillBackground(false);

    // The animated value drives the scroll bar, rounded to whole pixels; keyboardChanged sets
    // where it starts and where it ends.
    _keyboardScroll = new AnimatedValue(0, this);
    connect(_keyboardScroll, &AnimatedValue::valueChanged, this,
            [this](qreal value) { _scroll->verticalScrollBar()->setValue(int(std::lround(value))); });

    // Theme, folder and keyboard changes each rebuild only their part of the page.
    platform::bloc::builder(cubits.get<ThemeCubit>(), this,
                            [this](const ThemeState &state) { applyTheme(state.theme); });
    platform::bloc::builder(cubits.get<DeviceGroupCubit>(), this,
                            [this](const DeviceGroupState &) { showSelection(); });
    platform::bloc::builder(cubits.get<KeyboardCubit>(), this,
                            [this](const platform::bloc::StatePtr<KeyboardState> &state) { keyboardChanged(*state); });
}

DeviceFormPage::~DeviceFormPage() = default;

QScrollArea *DeviceFormPage::scrollArea() const
{
    return _scroll;
}

void DeviceFormPage::buildFields(const AppLocalizations &l)
{
    CubitProvider &provider = cubits();
    // Each field is bound to a FormControl. Its focus node and key pointers are what
    // keyboardChanged later uses to find the focused field's widget.
    const auto add = [&](FormControl &control, const QString &label, const QString &hint, KeyboardType keyboard,
                         QList<TextInputFormatter> formatters, std::optional<int> maxLength) {
        auto *field = new InputField(provider, label, hint, control.control, keyboard,
                                     {.focusNode = &control.focusNode,
                                      .key = &control.key,
                                      .inputFormatters = std::move(formatters),
                                      .maxLength = maxLength},
                                     this);
        _fields.append(field);
    };
    add(_form->name, l.nameLabel(), l.nameHint(), KeyboardType::Text, {}, std::nullopt);
    // Allowed characters per field: the MAC takes hex digits, '-' and ':'; the IP takes letters,
    // digits, '-' and '.'; the ping address takes digits and dots only.
    add(_form->macAddress, l.macAddressLabel(), l.macAddressHint(), KeyboardType::Text,
        {TextInputFormatter::allow(QStringLiteral("[0-9a-fA-F-:]"))}, std::nullopt);
    add(_form->ipAddress, l.ipAddressLabel(), l.ipAddressHint(), KeyboardType::NumberWithSign,
        {TextInputFormatter::allow(QStringLiteral("[0-9a-zA-Z-.]"))}, std::nullopt);
    add(_form->pingAddress, l.pingAddressLabel(), l.pingAddressHint(), KeyboardType::NumberWithSign,
        {TextInputFormatter::allow(QStringLiteral("[0-9.]"))}, std::nullopt);
    // The port takes digits only, at most five of them, so 99999 at most.
    add(_form->port, l.portLabel(), l.portHint(), KeyboardType::NumberWithSign, {TextInputFormatter::digitsOnly()}, 5);
}

QWidget *DeviceFormPage::buildSelector()
{
    _selector = new QWidget(this);
    auto *column = new QVBoxLayout(_selector);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto *box = new SelectorBox(_selector);
    auto *row = new QHBoxLayout(box);
    row->setContentsMargins(_style.selectorPadding);
    row->setSpacing(0);
    _selectorName = new QLabel(box);
    _selectorName->setFont(textFont(_style.selectorFontSize));
    // The name label and the arrow let clicks through, so a tap anywhere on the box reaches it and
    // opens the menu.
    _selectorName->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(_selectorName, 1);
    // Truncated to whole pixels: 14 stays 14.
    const int arrow = int(_style.selectorArrowSize);
    auto *arrowIcon = new IconButton(icons::dropDownArrow, arrow, arrow, box);
    arrowIcon->setAttribute(Qt::WA_TransparentForMouseEvents);
    _selectorArrow = arrowIcon;
    row->addWidget(arrowIcon, 0, Qt::AlignVCenter);
    column->addWidget(box);
    connect(box, &QAbstractButton::clicked, this, [this] { openFolderMenu(); });

    _selectorHint = new QLabel(_localizations.assignFolder(), _selector);
    _selectorHint->setFont(textFont(_style.selectorHintFontSize));
    _selectorHint->setWordWrap(true);
    _selectorHint->setContentsMargins(0, _style.selectorHintSpacingAbove, 0, _style.selectorHintSpacingBelow);
    column->addWidget(_selectorHint);
    return _selector;
}

void DeviceFormPage::applyTheme(const AppTheme &theme)
{
    _scroll->fadingEdges()->setBackground(theme.cardColor);
    _help->setText(
        linkHtml(_localizations.needSomeHelp(), _localizations.viewTutorialHere(), theme.textColor, _style.linkColor));
    // The name label's parent is the SelectorBox made in buildSelector, and the arrow is the
    // IconButton made there; both casts rely on that.
    static_cast<SelectorBox *>(_selectorName->parentWidget())->setFill(theme.inputFillColor);
    static_cast<IconButton *>(_selectorArrow)->setColor(theme.inputHintColor);
    QPalette hint = _selectorHint->palette();
    hint.setColor(QPalette::WindowText, theme.textColor);
    _selectorHint->setPalette(hint);
    // The selected name's colour depends on the theme, so the selection is shown again.
    showSelection();
}

void DeviceFormPage::showSelection()
{
    const auto &groups = cubits().get<DeviceGroupCubit>().state().groups;
    const AppTheme &theme = cubits().get<ThemeCubit>().state().theme;
    // With no folders there is nothing to choose, and the selector is hidden.
    _selector->setVisible(!groups.isEmpty());

    QString name = _localizations.noFolder();
    QColor color = theme.inputHintColor;
    // When a folder is chosen, the text takes the input colour. If no folder carries the chosen
    // id, the name stays "No folder" but keeps that colour.
    if (_selectedGroupId) {
        color = theme.inputTextColor;
        for (const DeviceGroup &group : groups) {
            if (group.id == _selectedGroupId) {
                name = group.name;
                break;
            }
        }
    }
    _selectorName->setText(name);
    QPalette palette = _selectorName->palette();
    palette.setColor(QPalette::WindowText, color);
    _selectorName->setPalette(palette);
}

void DeviceFormPage::openFolderMenu()
{
    // One menu at a time. _menu is a QPointer, so it reads null again once the menu has been
    // deleted.
    if (_menu)
        return;
    const AppTheme &theme = cubits().get<ThemeCubit>().state().theme;
    // "No folder" carries -1, which no folder id equals.
    const QString noFolderValue = QStringLiteral("-1");
    std::vector<platform::ui::PopupMenuItem> items;
    items.push_back({.value = noFolderValue,
                     .label = _localizations.noFolder(),
                     .textColor = theme.inputHintColor,
                     .pixelSize = int(_style.selectorFontSize)});
    for (const DeviceGroup &group : cubits().get<DeviceGroupCubit>().state().groups) {
        items.push_back({.value = QString::number(group.id.value_or(-1)),
                         .label = group.name,
                         .textColor = theme.inputTextColor,
                         .pixelSize = int(_style.selectorFontSize)});
    }
    auto *menu = new platform::ui::PopupMenu(this);
    platform::ui::PopupMenuStyle style = platform::ui::styles::popupMenu;
    style.background = theme.inputFillColor;
    menu->setStyle(style);
    menu->setFont(textFont(_style.selectorFontSize));
    menu->setItems(std::move(items));
    // Opens with the current choice marked: the folder's id as text, or -1 for none.
    menu->setInitialValue(_selectedGroupId ? QString::number(*_selectedGroupId) : noFolderValue);
    // The menu deletes itself, and the value is read back: "12" gives folder 12, "-1" gives no
    // folder.
    connect(menu, &platform::ui::PopupMenu::triggered, this, [this, menu, noFolderValue](const QString &value) {
        menu->deleteLater();
        selectGroup(value == noFolderValue ? std::nullopt : std::optional<qint64>(value.toLongLong()));
    });
    // Cancelling only removes the menu; the choice stays as it was.
    connect(menu, &platform::ui::PopupMenu::cancelled, menu, &QObject::deleteLater);
    _menu = menu;
    // Anchored at the selector box.
    menu->popup(_selectorName->parentWidget());
}

void DeviceFormPage::selectGroup(std::optional<qint64> groupId)
{
    _selectedGroupId = groupId;
    showSelection();
}

void DeviceFormPage::keyboardChanged(const KeyboardState &state)
{
    // The spacer follows the reported height on every keyboard change, whether the keyboard is
    // open or not.
    _spacer->setFixedHeight(int(std::lround(state.keyboardHeight)));
    // Only an open keyboard scrolls the form.
    if (!dynamic_cast<const KeyboardOpen *>(&state))
        return;
    // Only the first focused control counts. If its widget cannot be found, nothing scrolls.
    for (const FormControl *control : std::as_const(*_form).controls()) {
        if (!control->focusNode.hasFocus())
            continue;
        const auto *field = qobject_cast<const QWidget *>(control->key.currentWidget());
        if (!field)
            return;
        // The spacer must be in the scroll range before the form scrolls into it.
        _scroll->widget()->layout()->activate();
        QEvent request(QEvent::LayoutRequest);
        QCoreApplication::sendEvent(_scroll, &request);
        const QRect bounds = WidgetHelper::getBounds(*field);
        // A field's bottom is compared with the window height less the keyboard height. Bottom 700
        // with window 800 and keyboard 300 gives 700 − 500 = 200, so the form scrolls 200 further
        // down.
        const double overlap = (bounds.y() + bounds.height()) - (window()->height() - state.keyboardHeight);
        if (overlap > 0) {
            const qreal from = _scroll->verticalScrollBar()->value();
            // The animation starts from where the scroll bar is now, not from where an earlier
            // animation left its value.
            _keyboardScroll->jumpTo(from);
            _keyboardScroll->moveTo(from + overlap, Motion::Animate, _style.keyboardScrollDuration,
                                    _style.keyboardScrollCurve);
        }
        // Done after the first focused field, whether or not it needed scrolling.
        return;
    }
}

void DeviceFormPage::submit()
{
    // The page is on its way out after a valid tap: a second one must not store the device twice.
    if (_submitted)
        return;
    const bool adding = _mode == Mode::Add;
    // validate() returns a message for an invalid form and nothing for a valid one. The invalid
    // path logs, vibrates and shows the message as an error.
    if (const std::optional<QString> message = _form->validate()) {
        _analytics.logEvent(adding ? QStringLiteral("add_device_form_invalid")
                                   : QStringLiteral("edit_device_form_invalid"));
        cubits().haptics().heavyImpact();
        cubits().get<AlertCubit>().error(*message);
        return;
    }
    _analytics.logEvent(adding ? QStringLiteral("add_device_form_valid") : QStringLiteral("edit_device_form_valid"));
    cubits().haptics().selectionClick();
    // Set only after a valid form, so a tap on an invalid form can be retried.
    _submitted = true;
    store();
}

void DeviceFormPage::store()
{
    const bool adding = _mode == Mode::Add;
    _analytics.logEvent(adding ? QStringLiteral("add_device") : QStringLiteral("update_device"));

    CubitProvider &provider = cubits();
    const QList<DeviceGroup> groups = provider.get<DeviceGroupCubit>().state().groups;
    std::optional<DeviceGroup> target;
    // The chosen folder is looked up in a copy of the current folders; if it is no longer there,
    // target stays empty.
    if (_selectedGroupId) {
        for (const DeviceGroup &group : groups) {
            if (group.id == _selectedGroupId) {
                target = group;
                break;
            }
        }
    }

    // A folder deleted while the page was open is not stored: the device goes into no folder.
    const Device device(
        _form->name.control.text(), _form->ipAddress.control.text(), MacAddress(_form->macAddress.control.text()),
        int(parseInteger(_form->port.control.text()).value_or(0)), QHostAddress(_form->pingAddress.control.text()),
        adding ? std::nullopt : _device->id(), target ? target->id : std::nullopt);
    // A port that does not parse is stored as 0. An edit keeps the device's id, and an add leaves
    // it to the store.
    auto &devices = provider.get<DeviceCubit>();
    // A failed store is logged; the list shows what the store holds.
    platform::coro::startDetached(adding ? devices.addDevice(device) : devices.editDevice(device), this, lcPages);

    auto &pages = provider.get<DeviceManagementCubit>();
    // With folders, the pages go back to their start and the receiving folder's contents are
    // pushed on top. Without folders, the folder-contents state (target empty) is passed to reset
    // itself.
    if (!groups.isEmpty()) {
        pages.reset();
        pages.push(platform::bloc::makeState<FolderContentsState>(target));
    } else {
        pages.reset(platform::bloc::makeState<FolderContentsState>(target));
    }
}

void DeviceFormPage::openTutorial()
{
    // The website URL with the tutorial suffix, opened through the application's URL opener.
    platform::plugins::openLink(cubits().urlOpener(), PelzuWebsiteUrlFactory::url() + tutorialSuffix);
}

// AddDevice passes the given folder on; EditDevice passes none, so the device's own folder is
// preselected.
AddDevice::AddDevice(CubitProvider &cubits, const AppLocalizations &localizations,
                     platform::plugins::Analytics &analytics, DevicePtr device, std::optional<qint64> groupId,
                     QWidget *parent, const DeviceFormPageStyle &style)
    : DeviceFormPage(Mode::Add, cubits, localizations, analytics, std::move(device), groupId, parent, style)
{
}

EditDevice::EditDevice(CubitProvider &cubits, const AppLocalizations &localizations,
                       platform::plugins::Analytics &analytics, DevicePtr device, QWidget *parent,
                       const DeviceFormPageStyle &style)
    : DeviceFormPage(Mode::Edit, cubits, localizations, analytics, std::move(device), std::nullopt, parent, style)
{
}

} // namespace app
