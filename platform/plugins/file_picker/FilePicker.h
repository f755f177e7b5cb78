#pragma once

#include <QByteArray>
#include <QCoro/QCoroTask>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <stdexcept>

namespace platform::plugins {

// A picked or chosen file could not be written or the picker is missing.
class FilePickerError : public std::runtime_error
{
public:
    explicit FilePickerError(const QString &reason);
    const QString &reason() const noexcept { return _reason; }

private:
    QString _reason;
};

// Lets the user choose files. Extensions are given without the dot ("csv").
class FilePicker
{
public:
    virtual ~FilePicker() = default;

    // Asks where to save, offering `suggestedName` and files with one of
    // `allowedExtensions`, and writes `bytes` there. Gives the path written, or
    // none when the user cancelled. Throws FilePickerError when writing fails.
    virtual QCoro::Task<std::optional<QString>> saveFile(QString suggestedName, QStringList allowedExtensions,
                                                         QByteArray bytes) = 0;

    // Lets the user pick one existing file with one of `allowedExtensions`.
    // Gives its path, or none when the user cancelled.
    virtual QCoro::Task<std::optional<QString>> pickFile(QStringList allowedExtensions) = 0;

    // The picker in force; none until the user interface has installed one
    // (the dialogs need Qt Widgets, which the device core does not link).
    static std::shared_ptr<FilePicker> instance();

    // Replaces the picker in force; a null pointer leaves none.
    static void setInstance(std::shared_ptr<FilePicker> picker);
};

} // namespace platform::plugins
