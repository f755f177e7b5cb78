#pragma once

#include "cubit/network_info_cubit/network_info_state.h"
#include "types/device.h"
#include "widgets/selected-device.widget.h"

#include <QCoro/QCoroTask>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>

namespace app {

class AnyAddressResolver;
class AppLocalizations;
class CardSurface;
class CubitProvider;
class IconView;
class StatusPill;
class TextLine;
struct AppTheme;

struct DeviceNetworkInfoStyle
{
    qreal iconSize;
    qreal gap; // between rows and between the two cells of a row
    qreal labelSize;
    qreal valueSize;
    qreal subValueSize;
};

namespace styles {
inline constexpr DeviceNetworkInfoStyle deviceNetworkInfo{
    .iconSize = 30,
    .gap = 10,
    .labelSize = 12,
    .valueSize = 15,
    .subValueSize = 12,
};
} // namespace styles

// One label and value of the card, with an optional smaller line below.
class InfoCell final : public QWidget
{
    Q_OBJECT

public:
    InfoCell(const DeviceNetworkInfoStyle &style, QWidget *parent = nullptr);

    void set(const QString &label, const QString &value, const std::optional<QString> &subValue);
    void setColors(const QColor &text, const QColor &secondary);

    TextLine *label() const { return _label; }
    TextLine *value() const { return _value; }
    TextLine *subValue() const { return _subValue; }

private:
    TextLine *_label;
    TextLine *_value;
    TextLine *_subValue;
};

// Why a wake may or may not reach the selected device: the computer's own
// address and mask, the wake address (and what a host name resolves to), the
// MAC address, and one verdict chip. A host name is looked up once for as
// long as the wake address stays the same.
class DeviceNetworkInfo final : public QWidget
{
    Q_OBJECT

public:
    DeviceNetworkInfo(CubitProvider &cubits, const AppLocalizations &localizations,
                      std::shared_ptr<AnyAddressResolver> resolver, QWidget *parent = nullptr,
                      const DeviceNetworkInfoStyle &style = styles::deviceNetworkInfo);
    ~DeviceNetworkInfo() override;

    // Whether `text` is taken for a host name: anything but four dot-separated integers.
    static bool _isDomain(const QString &text);
    // The four parts shifted together (no range check); none for text that is
    // not four integers ("Invalid IP").
    static std::optional<qint64> _ipToInt(const QString &text);
    // Whether both addresses lie in the same network under `mask`; none when
    // anything is missing or unreadable, or the mask is 0.
    static std::optional<bool> _sameNetwork(const std::optional<QString> &address,
                                            const std::optional<QString> &otherAddress,
                                            const std::optional<QString> &mask);
    // The chip for the card's inputs; none when it shows no chip.
    static std::optional<PillLook> verdict(const AppLocalizations &localizations, const NetworkInfoState &network,
                                           bool isDomain, const QString &wakeAddress,
                                           const std::optional<QString> &resolved);

    std::optional<PillLook> shownVerdict() const { return _verdict; }
    StatusPill *chip() const { return _chip; }
    InfoCell *sourceCell() const { return _source; }
    InfoCell *targetCell() const { return _target; }
    InfoCell *maskCell() const { return _mask; }
    InfoCell *macCell() const { return _mac; }
    // How many lookups were started, and how many have ended (followed, or dropped for a newer
    // wake address).
    int lookupsStarted() const { return _lookups; }
    int lookupsEnded() const { return _lookupsEnded; }

private:
    struct Lookup
    {
        QString host;
        bool done = false;
        std::optional<QString> address;
    };

    void rebuild();
    void applyTheme(const AppTheme &theme);
    // The kept lookup of `host`, started now unless it is the one kept already.
    const Lookup &lookupFor(const QString &host);
    QCoro::Task<> resolve(QString host, quint64 generation);

    CubitProvider &_cubits;
    const AppLocalizations &_localizations;
    std::shared_ptr<AnyAddressResolver> _resolver;
    const DeviceNetworkInfoStyle _style;

    CardSurface *_card;
    IconView *_icon;
    StatusPill *_chip;
    InfoCell *_source;
    InfoCell *_target;
    InfoCell *_mask;
    InfoCell *_mac;

    std::optional<Lookup> _domain;
    quint64 _generation = 0; // of the kept lookup; a finished older one is not followed
    int _lookups = 0;
    int _lookupsEnded = 0;
    std::optional<PillLook> _verdict;
    DevicePtr _device;
    NetworkInfoState _network;
    std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

} // namespace app
