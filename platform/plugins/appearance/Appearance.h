#pragma once

#include <QObject>

#include <memory>

namespace platform::plugins {

// The platform's appearance: light or dark.
enum class Brightness { Light, Dark };

// Tells the platform's current brightness and reports each change of it.
class Appearance : public QObject
{
    Q_OBJECT

public:
    ~Appearance() override;

    virtual Brightness brightness() const = 0;

    // The appearance in force: the one the program installed at start-up, null before.
    static std::shared_ptr<Appearance> instance();

    // Installs the appearance in force; a null pointer leaves none.
    static void setInstance(std::shared_ptr<Appearance> appearance);

Q_SIGNALS:
    // Once per change, with the new brightness; never for a repeat of the current one.
    void brightnessChanged(platform::plugins::Brightness brightness);

protected:
    Appearance() = default;
};

} // namespace platform::plugins
