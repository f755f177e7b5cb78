/*
 * Drives QtFilePicker through real QFileDialogs. Each test starts a save or pick task, and
 * answered runs the event loop until a visible file dialog appears. It then lets a callback act as
 * the user on that dialog and waits for the task's result. Files live in a QTemporaryDir per test,
 * and contents reads a written file back or gives a marker when it cannot be opened.
 */
#include "platform/plugins/file_picker/QtFilePicker.h"
#include "support/EventLoop.h"
#include "support/WaitForTask.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using platform::plugins::FilePickerError;
using platform::plugins::QtFilePicker;
using testsupport::runUntil;
using testsupport::waitForTask;

namespace {

// Returns the first visible QFileDialog among the top-level widgets, or nullptr while none is
// shown; runUntil keeps polling until one appears.
QFileDialog *openDialog()
{
    for (QWidget *widget : QApplication::topLevelWidgets()) {
        if (auto *dialog = qobject_cast<QFileDialog *>(widget); dialog && dialog->isVisible())
            return dialog;
    }
    return nullptr;
}

// The dialog's OK: QFileDialog makes accept() protected, QDialog's is public.
void press(QDialog &dialog)
{
    dialog.accept();
}

// Runs `task` while `answer` plays the user's part in the dialog it opens.
template <typename T> T answered(QCoro::Task<T> task, const std::function<void(QFileDialog &)> &answer)
{
    QFileDialog *dialog = nullptr;
    // The assignment inside the predicate keeps the dialog found on the last poll.
    EXPECT_TRUE(runUntil([&] { return (dialog = openDialog()) != nullptr; }));
    // If no dialog appeared in time, the failure is recorded and the task is still waited on.
    if (dialog)
        answer(*dialog);
    return waitForTask(std::move(task));
}

QByteArray contents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

class QtFilePickerTest : public ::testing::Test
{
protected:
    QTemporaryDir folder;
    QtFilePicker picker;
    QString path(const QString &name) const { return QDir(folder.path()).filePath(name); }
};

TEST_F(QtFilePickerTest, SaveOffersTheSuggestedNameAndWritesTheBytesWhereTheUserChose)
{
    const QString target = path(QStringLiteral("backup.csv"));
    QString offered;
    QStringList filters;
    const auto saved = answered(picker.saveFile(QStringLiteral("device-configurations.csv"), {QStringLiteral("csv")},
                                                QByteArray("Name,Port\r\nA,9")),
                                [&](QFileDialog &dialog) {
                                    // Read before selectFile changes it, this is the file the
                                    // dialog offers before the user picks anything.
                                    offered = dialog.selectedFiles().value(0);
                                    filters = dialog.nameFilters();
                                    EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptSave);
                                    dialog.selectFile(target);
                                    press(dialog);
                                });
    EXPECT_TRUE(offered.endsWith(QStringLiteral("/device-configurations.csv"))) << offered.toStdString();
    // The extension list csv becomes the single name filter "CSV (*.csv)".
    EXPECT_EQ(filters, QStringList{QStringLiteral("CSV (*.csv)")});
    ASSERT_TRUE(saved.has_value());
    // The returned path is where the user chose to save, not the suggested name.
    EXPECT_EQ(*saved, target);
    EXPECT_EQ(contents(target), QByteArray("Name,Port\r\nA,9"));
}

TEST_F(QtFilePickerTest, CancelledSaveWritesNothing)
{
    const auto saved =
        answered(picker.saveFile(QStringLiteral("device-configurations.csv"), {QStringLiteral("csv")}, QByteArray("x")),
                 [&](QFileDialog &dialog) {
                     dialog.selectFile(path(QStringLiteral("never.csv")));
                     // reject is the user's cancel, so the selection made just before it must not
                     // be written.
                     dialog.reject();
                 });
    EXPECT_FALSE(saved.has_value());
    EXPECT_FALSE(QFile::exists(path(QStringLiteral("never.csv"))));
}

TEST_F(QtFilePickerTest, SaveThatCannotBeWrittenThrows)
{
    // A regular file where a folder should be: not writable, even for root.
    QFile blocker(path(QStringLiteral("not-a-folder")));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    const QString target = path(QStringLiteral("not-a-folder/out.csv"));
    // The write failure surfaces as a FilePickerError thrown out of the awaited task.
    EXPECT_THROW(
        answered(picker.saveFile(QStringLiteral("device-configurations.csv"), {QStringLiteral("csv")}, QByteArray("x")),
                 [&](QFileDialog &dialog) {
                     dialog.selectFile(target);
                     press(dialog);
                 }),
        FilePickerError);
}

TEST_F(QtFilePickerTest, PickGivesTheChosenFileOrNoneWhenCancelled)
{
    const QString existing = path(QStringLiteral("devices.csv"));
    // An empty file is created so the open dialog has an existing file to choose.
    QFile file(existing);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();

    const auto picked = answered(picker.pickFile({QStringLiteral("csv")}), [&](QFileDialog &dialog) {
        EXPECT_EQ(dialog.acceptMode(), QFileDialog::AcceptOpen);
        EXPECT_EQ(dialog.fileMode(), QFileDialog::ExistingFile);
        dialog.selectFile(existing);
        press(dialog);
    });
    ASSERT_TRUE(picked.has_value());
    EXPECT_EQ(*picked, existing);

    // Cancelling a pick gives an empty optional rather than an error.
    const auto cancelled =
        answered(picker.pickFile({QStringLiteral("csv")}), [](QFileDialog &dialog) { dialog.reject(); });
    EXPECT_FALSE(cancelled.has_value());
}

} // namespace
