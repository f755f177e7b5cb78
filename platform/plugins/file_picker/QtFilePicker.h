#pragma once

#include "platform/plugins/file_picker/FilePicker.h"

namespace platform::plugins {

// The file picker of the desktop: Qt's file dialogs, application-modal. The
// user interface installs it with FilePicker::setInstance at start-up.
class QtFilePicker final : public FilePicker
{
public:
    // Writes through QSaveFile, so a failed write leaves what was there.
    QCoro::Task<std::optional<QString>> saveFile(QString suggestedName, QStringList allowedExtensions,
                                                 QByteArray bytes) override;
    QCoro::Task<std::optional<QString>> pickFile(QStringList allowedExtensions) override;

    // The dialogs' name filter, e.g. "CSV (*.csv)" for {"csv"}.
    static QString nameFilter(const QStringList &allowedExtensions);
};

} // namespace platform::plugins
