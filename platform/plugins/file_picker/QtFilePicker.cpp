/*
 * Desktop file picking with QFileDialog. Both pickFile and saveFile build a dialog with makeDialog
 * and await chosenPath. saveFile then writes the bytes itself, and turns any open, write or commit
 * failure into a FilePickerError. Each dialog is owned by the coroutine that awaits it, so it
 * lives exactly as long as that call.
 */
#include "platform/plugins/file_picker/QtFilePicker.h"

#include <QCoro/QCoroSignal>
#include <QFileDialog>
#include <QSaveFile>

#include <memory>

namespace platform::plugins {

namespace {

std::unique_ptr<QFileDialog> makeDialog(QFileDialog::AcceptMode mode, const QStringList &allowedExtensions)
{
    // No parent: the dialog belongs to the coroutine that waits for it, so no
    // window can delete it while the coroutine still waits for its answer.
    auto dialog = std::make_unique<QFileDialog>();
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->setAcceptMode(mode);
    // A save dialog may name a file that does not exist yet; an open dialog only accepts an
    // existing one.
    dialog->setFileMode(mode == QFileDialog::AcceptSave ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    if (!allowedExtensions.isEmpty()) {
        dialog->setNameFilter(QtFilePicker::nameFilter(allowedExtensions));
        // A name typed without an extension gets the first allowed one, e.g. "report" becomes
        // "report.csv" for {"csv", "txt"}. With an empty list there is no filter and no default
        // suffix.
        dialog->setDefaultSuffix(allowedExtensions.first());
    }
    return dialog;
}

// Shows the dialog and waits for its answer: the chosen path, or none.
QCoro::Task<std::optional<QString>> chosenPath(QFileDialog &dialog)
{
    // open() rather than exec(): the dialog runs on the event loop while the coroutine suspends
    // until finished is emitted.
    dialog.open();
    const int result = co_await qCoro(&dialog, &QDialog::finished);
    const QStringList files = dialog.selectedFiles();
    // Cancelling, or an accept with no selection or an empty first path, gives none.
    if (result != QDialog::Accepted || files.isEmpty() || files.first().isEmpty())
        co_return std::nullopt;
    co_return files.first();
}

} // namespace

QString QtFilePicker::nameFilter(const QStringList &allowedExtensions)
{
    QStringList patterns;
    for (const QString &extension : allowedExtensions)
        patterns.append(QStringLiteral("*.") + extension);
    // For {"csv", "txt"} this gives "CSV/TXT (*.csv *.txt)": the extensions joined by '/' and
    // upper-cased, then one "*.ext" pattern per extension.
    return QStringLiteral("%1 (%2)").arg(allowedExtensions.join(QLatin1Char('/')).toUpper(),
                                         patterns.join(QLatin1Char(' ')));
}

QCoro::Task<std::optional<QString>> QtFilePicker::saveFile(QString suggestedName, QStringList allowedExtensions,
                                                           QByteArray bytes)
{
    const auto dialog = makeDialog(QFileDialog::AcceptSave, allowedExtensions);
    // The suggested name only pre-fills the dialog; the user may change both name and folder.
    dialog->selectFile(suggestedName);
    const std::optional<QString> path = co_await chosenPath(*dialog);
    if (!path)
        co_return std::nullopt;

    // QSaveFile writes to a temporary file and only commit() puts it in place of the target.
    QSaveFile file(*path);
    if (!file.open(QIODevice::WriteOnly))
        throw FilePickerError(QStringLiteral("cannot write %1: %2").arg(*path, file.errorString()));
    // A short write counts as a failure as well, and so does a failed commit.
    if (file.write(bytes) != bytes.size() || !file.commit())
        throw FilePickerError(QStringLiteral("cannot write %1: %2").arg(*path, file.errorString()));
    co_return path;
}

QCoro::Task<std::optional<QString>> QtFilePicker::pickFile(QStringList allowedExtensions)
{
    const auto dialog = makeDialog(QFileDialog::AcceptOpen, allowedExtensions);
    co_return co_await chosenPath(*dialog);
}

} // namespace platform::plugins
