#pragma once

#include <QString>

#include <memory>
#include <optional>

namespace platform::plugins {

// Where the programs of one application group keep what they share, and where
// the application keeps its own documents.
class AppGroupDirectory
{
public:
    virtual ~AppGroupDirectory() = default;

    // The container directory shared by the group `groupId`, or none when the
    // platform has no such container.
    virtual std::optional<QString> containerDirectory(const QString &groupId) const = 0;

    // The application's documents folder, or none.
    virtual std::optional<QString> documentsDirectory() const = 0;

    // The locator in force: the one the program installed at start-up, null before.
    static std::shared_ptr<const AppGroupDirectory> instance();

    // Installs the locator in force; a null pointer leaves none.
    static void setInstance(std::shared_ptr<const AppGroupDirectory> locator);
};

} // namespace platform::plugins
