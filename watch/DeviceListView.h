#pragma once

#include "watch/WatchDevice.h"
#include "watch/WatchTexts.h"

#include <QAbstractButton>
#include <QWidget>

class QScrollArea;
class QStackedLayout;
class QVBoxLayout;

namespace watch {

class PhoneConnection;
class StatusPill;

// One device of the list: its name over its awake state (when one is known) or its MAC text.
class DeviceRow : public QAbstractButton
{
    Q_OBJECT
public:
    static constexpr qreal radius = 16; // points

    DeviceRow(const WatchDevice &device, PhoneConnection &connection, const WatchTexts &texts,
              QWidget *parent = nullptr);

    const WatchDevice &device() const { return _device; }
    // The pill, or null while the row shows the MAC text.
    StatusPill *statusPill() const;
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void refresh();
    // Sized from the pill's current word.
    void placePill();

    WatchDevice _device;
    PhoneConnection &_connection;
    StatusPill *_pill;
};

// The empty list: a dashed circle with a computer, and where to add devices.
class EmptyDevicesView : public QWidget
{
    Q_OBJECT
public:
    explicit EmptyDevicesView(const WatchTexts &texts, QWidget *parent = nullptr);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    const WatchTexts &_texts;
};

// The root screen: the phone's devices, or the empty state when there are none.
class DeviceListView : public QWidget
{
    Q_OBJECT
public:
    DeviceListView(PhoneConnection &connection, const WatchTexts &texts, QWidget *parent = nullptr);

    QList<DeviceRow *> rows() const { return _rows; }
    bool showsEmptyState() const;

Q_SIGNALS:
    void deviceChosen(const watch::WatchDevice &device);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void rebuild();

    PhoneConnection &_connection;
    const WatchTexts &_texts;
    QStackedLayout *_pages;
    EmptyDevicesView *_empty;
    QScrollArea *_scroll;
    QVBoxLayout *_list;
    QList<DeviceRow *> _rows;
    bool _askedOnce = false;
};

} // namespace watch
