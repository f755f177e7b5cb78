/*
 * Builds a card showing whether a wake can reach the selected device. Three cubit subscriptions
 * feed it: theme changes only recolour, while network-info and device changes both go through
 * rebuild, which fills the four InfoCells and chooses the verdict chip. A wake address that is not
 * four dot-separated integers is treated as a host name and resolved by a detached coroutine.
 * lookupFor keeps a single Lookup and a generation counter, so only the newest lookup's result is
 * applied, and the shared _alive flag lets a lookup that finishes after the widget is destroyed
 * return without touching it.
 */
#include "widgets/device-network-info.widget.h"

#include "constants/app-colors.h"
#include "constants/app-theme.h"
#include "cubit/device_cubit/device_cubit.h"
#include "cubit/network_info_cubit/network_info_cubit.h"
#include "cubit/theme_cubit/theme_cubit.h"
#include "lang/app-localizations.h"
#include "main/cubit-provider.h"
#include "platform/bloc/Bloc.h"
#include "platform/coro/StartDetached.h"
#include "types/host-resolver.h"
#include "widgets/card-pieces.widget.h"
#include "widgets/material-icons.h"
#include "widgets/status-pill.widget.h"

#include <QBoxLayout>
#include <QHostAddress>
#include <QLoggingCategory>

#include <exception>
#include <limits>

Q_LOGGING_CATEGORY(lcDeviceNetworkInfo, "pelzu.widgets.network-info")

namespace app {

namespace {

// The placeholder of a missing value, the same in every language.
const QString emDash = QStringLiteral("\u2014");

// A whole number as the card reads one: optional sign, decimal digits,
// surrounding spaces ignored; none when it is not one or does not fit.
std::optional<qint64> readInteger(const QString &text)
{
    bool ok = false;
    // Base 10, with an optional sign; empty text, any non-digit or a value beyond qint64 fails.
    // For example, " 42 " gives 42 and "4x" gives none.
    const qint64 value = text.trimmed().toLongLong(&ok, 10);
    if (!ok)
        return std::nullopt;
    return value;
}

} // namespace

InfoCell::InfoCell(const DeviceNetworkInfoStyle &style, QWidget *parent)
    : QWidget(parent)
{
    // Created without a parent; the layout below reparents each line to this cell when it is
    // added.
    _label = new TextLine(style.labelSize);
    _value = new TextLine(style.valueSize);
    _subValue = new TextLine(style.subValueSize);
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(_label);
    column->addWidget(_value);
    column->addWidget(_subValue);
    // Starts hidden; set shows it only when a sub-value is given.
    _subValue->hide();
    setAttribute(Qt::WA_TransparentForMouseEvents);
}

void InfoCell::set(const QString &label, const QString &value, const std::optional<QString> &subValue)
{
    _label->setText(label);
    _value->setText(value);
    // Empty text when there is none, so a hidden line keeps no stale value.
    _subValue->setText(subValue.value_or(QString()));
    _subValue->setVisible(subValue.has_value());
}

void InfoCell::setColors(const QColor &text, const QColor &secondary)
{
    _label->setColor(secondary);
    _value->setColor(text);
    _subValue->setColor(secondary);
}

DeviceNetworkInfo::DeviceNetworkInfo(CubitProvider &cubits, const AppLocalizations &localizations,
                                     std::shared_ptr<AnyAddressResolver> resolver, QWidget *parent,
                                     const DeviceNetworkInfoStyle &style)
    : QWidget(parent)
    , _cubits(cubits)
    , _localizations(localizations)
    , _resolver(std::move(resolver))
    , _style(style)
{
    _card = new CardSurface(this);
    _icon = new IconView(icons::networkInfo, _style.iconSize);
    // Starts with no label and no colour; rebuild fills it in before showing it.
    _chip = new StatusPill(icons::check, QString(), QColor());
    _source = new InfoCell(_style);
    _target = new InfoCell(_style);
    _mask = new InfoCell(_style);
    _mac = new InfoCell(_style);

    auto *column = new QVBoxLayout(_card);
    // Keeps the content off the card's shadow strip.
    column->setContentsMargins(_card->contentMargins());
    column->setSpacing(int(_style.gap));
    auto *top = new QHBoxLayout;
    top->addWidget(_icon, 0, Qt::AlignTop);
    top->addStretch(1);
    top->addWidget(_chip, 0, Qt::AlignTop);
    column->addLayout(top);
    // Two rows of two cells; equal stretch gives both cells of a row the same width.
    for (auto [left, right] : {std::pair{_source, _target}, std::pair{_mask, _mac}}) {
        auto *row = new QHBoxLayout;
        row->setSpacing(int(_style.gap));
        row->addWidget(left, 1, Qt::AlignTop);
        row->addWidget(right, 1, Qt::AlignTop);
        column->addLayout(row);
    }
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(_card);

    namespace bloc = platform::bloc;
    bloc::builder(_cubits.get<ThemeCubit>(), this, [this](const ThemeState &state) { applyTheme(state.theme); });
    bloc::builder(_cubits.get<NetworkInfoCubit>(), this, [this](const NetworkInfoState &state) {
        _network = state;
        rebuild();
    });
    bloc::builder(_cubits.get<DeviceCubit>(), this, [this](const DeviceState &state) {
        _device = state.selectedDevice;
        rebuild();
    });
}

// The resolve coroutine keeps its own copy of _alive, so after this it sees false and returns
// without using the freed widget.
DeviceNetworkInfo::~DeviceNetworkInfo()
{
    *_alive = false;
}

bool DeviceNetworkInfo::_isDomain(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return true;
    for (const QString &part : parts) {
        if (!readInteger(part))
            return true;
    }
    return false;
}

std::optional<qint64> DeviceNetworkInfo::_ipToInt(const QString &text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return std::nullopt;
    quint64 value = 0;
    for (const QString &part : parts) {
        const std::optional<qint64> number = readInteger(part);
        if (!number)
            return std::nullopt;
        // Unsigned, so shifting a large or negative part is well defined.
        value = (value << 8) | quint64(*number);
    }
    return qint64(value);
}

std::optional<bool> DeviceNetworkInfo::_sameNetwork(const std::optional<QString> &address,
                                                    const std::optional<QString> &otherAddress,
                                                    const std::optional<QString> &mask)
{
    if (!address || !otherAddress || !mask)
        return std::nullopt;
    const std::optional<qint64> maskValue = _ipToInt(*mask);
    // A zero mask gives no answer instead of placing every address in one network.
    if (!maskValue || *maskValue == 0)
        return std::nullopt;
    const std::optional<qint64> first = _ipToInt(*address);
    const std::optional<qint64> second = _ipToInt(*otherAddress);
    if (!first || !second)
        return std::nullopt;
    return (*first & *maskValue) == (*second & *maskValue);
}

std::optional<PillLook> DeviceNetworkInfo::verdict(const AppLocalizations &localizations,
                                                   const NetworkInfoState &network, bool isDomain,
                                                   const QString &wakeAddress, const std::optional<QString> &resolved)
{
    // Checked first, so an active VPN wins over both the host-name and the subnet verdicts.
    if (network.isVpnActive)
        return PillLook{icons::vpn, localizations.vpnActive(), QColor::fromRgba(colors::pendingAmber)};
    // For a host name, only whether an address was found matters. A lookup that is still running
    // also arrives with no address, so it shows the not-resolving chip until it ends.
    if (isDomain) {
        if (resolved)
            return PillLook{icons::check, localizations.domainResolves(), QColor::fromRgba(colors::successGreen)};
        return PillLook{icons::timeout, localizations.domainDoesNotResolve(), QColor::fromRgba(colors::errorRed)};
    }
    // Only an address literal is compared against the computer's Wi-Fi address; a host name's
    // resolved address is never compared.
    const std::optional<bool> same = _sameNetwork(network.wifiIp, wakeAddress, network.subnetMask);
    if (!same)
        return std::nullopt;
    if (*same)
        return PillLook{icons::check, localizations.sameSubnet(), QColor::fromRgba(colors::successGreen)};
    return PillLook{icons::info, localizations.differentSubnet(), QColor::fromRgba(colors::pendingAmber)};
}

const DeviceNetworkInfo::Lookup &DeviceNetworkInfo::lookupFor(const QString &host)
{
    // A new lookup starts only when none is kept or the host changed; the same host reuses the
    // kept result, including a failed one.
    if (!_domain || _domain->host != host) {
        _domain = Lookup{host, false, std::nullopt};
        // Bumping the generation makes any older lookup that finishes later be ignored.
        ++_generation;
        ++_lookups;
        platform::coro::startDetached(resolve(host, _generation), this, lcDeviceNetworkInfo);
    }
    return *_domain;
}

QCoro::Task<> DeviceNetworkInfo::resolve(QString host, quint64 generation)
{
    // Copied into the coroutine frame so both outlive the widget across the suspension.
    const std::shared_ptr<bool> alive = _alive;
    const std::shared_ptr<AnyAddressResolver> resolver = _resolver;
    std::optional<QString> address;
    try {
        // (No co_await inside a conditional expression: GCC 12 destroys its result twice.)
        QList<QHostAddress> found;
        // With no resolver, the list stays empty and the host shows as not resolving.
        if (resolver)
            found = co_await resolver->lookupAnyFamily(host);
        // The first IPv4 address, else the first of any family.
        for (const QHostAddress &candidate : found) {
            if (candidate.protocol() == QAbstractSocket::IPv4Protocol) {
                address = candidate.toString();
                break;
            }
        }
        // Falls back to another family, e.g. a host with only IPv6 addresses.
        if (!address && !found.isEmpty())
            address = found.first().toString();
    } catch (const std::exception &) {
        address.reset(); // shown as not resolving
    }
    // The card may be gone, or follow a newer wake address by now.
    if (!*alive)
        co_return;
    // Counts every lookup that ends while the widget is alive, including ones a newer address has
    // replaced.
    ++_lookupsEnded;
    // A result for an older generation, or with no lookup kept, is dropped.
    if (generation != _generation || !_domain)
        co_return;
    _domain->done = true;
    _domain->address = address;
    // rebuild calls lookupFor with the same host, which now returns this finished lookup without
    // starting another.
    rebuild();
}

void DeviceNetworkInfo::rebuild()
{
    // With no device, the card is hidden and the verdict cleared; updateGeometry lets the
    // enclosing layout resize.
    if (!_device) {
        _card->hide();
        _verdict.reset();
        updateGeometry();
        return;
    }
    _card->show();
    const QString wakeAddress = _device->ipAddressText();
    const bool isDomain = _isDomain(wakeAddress);
    std::optional<QString> resolved;
    if (isDomain) {
        const Lookup &lookup = lookupFor(wakeAddress);
        if (lookup.done)
            resolved = lookup.address;
    }

    _verdict = verdict(_localizations, _network, isDomain, wakeAddress, resolved);
    if (_verdict)
        _chip->setPill(_verdict->icon, _verdict->label, _verdict->color);
    // No chip when there is no verdict, e.g. an address literal while the Wi-Fi address or mask is
    // unknown.
    _chip->setVisible(_verdict.has_value());

    // Missing network values show an em dash.
    _source->set(_localizations.sourceIpLabel(), _network.wifiIp.value_or(emDash), std::nullopt);
    // The host name is shown with the resolved address below it, or the unresolvable text when
    // there is none, which includes while the lookup is still running.
    if (isDomain)
        _target->set(_localizations.targetAddressLabel(), wakeAddress,
                     resolved.value_or(_localizations.unresolvable()));
    else
        _target->set(_localizations.targetIpLabel(), wakeAddress, std::nullopt);
    _mask->set(_localizations.subnetMaskLabel(), _network.subnetMask.value_or(emDash), std::nullopt);
    _mac->set(_localizations.targetMacAddressLabel(), _device->macAddress().id, std::nullopt);
    updateGeometry();
}

void DeviceNetworkInfo::applyTheme(const AppTheme &theme)
{
    _card->setFill(theme.cardColor);
    _icon->setColor(theme.textColor);
    // The chip is not recoloured here; it keeps the colour of its verdict.
    for (InfoCell *cell : {_source, _target, _mask, _mac})
        cell->setColors(theme.textColor, theme.secondaryTextColor);
}

} // namespace app
