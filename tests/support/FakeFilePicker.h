#pragma once

#include "platform/plugins/file_picker/FilePicker.h"

#include <QCoro/QCoroTimer>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace testsupport {

// Plays the user at the file dialogs: saves go to a real file the test names
// and picks give the path the test names; none cancels. Every request is
// recorded. Answers come from the event loop, as a real dialog's would.
class FakeFilePicker final : public platform::plugins::FilePicker
{
public:
    struct SaveRequest
    {
        QString suggestedName;
        QStringList allowedExtensions;
        QByteArray bytes;
    };

    QCoro::Task<std::optional<QString>> saveFile(QString suggestedName, QStringList allowedExtensions,
                                                 QByteArray bytes) override
    {
        saves.append({suggestedName, allowedExtensions, bytes});
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        if (saveError)
            throw platform::plugins::FilePickerError(*saveError);
        if (!savePath)
            co_return std::nullopt;
        QFile file(*savePath);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
            throw platform::plugins::FilePickerError(file.errorString());
        co_return savePath;
    }

    QCoro::Task<std::optional<QString>> pickFile(QStringList allowedExtensions) override
    {
        picks.append(allowedExtensions);
        co_await QCoro::sleepFor(std::chrono::milliseconds(0));
        co_return pickPath;
    }

    std::optional<QString> savePath;  // where a save writes; none: the user cancels
    std::optional<QString> saveError; // a save fails with this reason
    std::optional<QString> pickPath;  // the file picked; none: the user cancels

    QList<SaveRequest> saves;
    QList<QStringList> picks;
};

} // namespace testsupport
