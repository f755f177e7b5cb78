/*
 * Works out light or dark from the application palette and keeps it current. The constructor reads
 * it once and installs itself as an event filter on the GUI application. Each palette-change event
 * re-reads it, and brightnessChanged is emitted only when the value really differs.
 */
#include "platform/plugins/appearance/LinuxAppearance.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPalette>

namespace platform::plugins {

namespace {

// qGuiApp casts whatever application there is; a program without a GUI (a QCoreApplication) has none.
QGuiApplication *guiApplication()
{
    return qobject_cast<QGuiApplication *>(QCoreApplication::instance());
}

} // namespace

LinuxAppearance::LinuxAppearance()
    : _brightness(read())
{
    if (QGuiApplication *application = guiApplication())
        application->installEventFilter(this);
}

Brightness LinuxAppearance::brightnessOf(const QPalette &palette)
{
    const int window = palette.color(QPalette::Active, QPalette::Window).lightness();
    const int text = palette.color(QPalette::Active, QPalette::WindowText).lightness();
    // Lightness runs from 0 to 255: a window of 30 under text of 220 is dark, and equal values
    // count as light.
    return window < text ? Brightness::Dark : Brightness::Light;
}

Brightness LinuxAppearance::read()
{
    return guiApplication() ? brightnessOf(QGuiApplication::palette()) : Brightness::Light;
}

bool LinuxAppearance::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == QCoreApplication::instance() && event->type() == QEvent::ApplicationPaletteChange) {
        const Brightness now = read();
        if (now != _brightness) {
            _brightness = now;
            Q_EMIT brightnessChanged(now);
        }
    }
    // Returns the base result, so the palette change still reaches the application after it has
    // been observed.
    return Appearance::eventFilter(watched, event);
}

} // namespace platform::plugins
