/*
 * Holds the process-wide file picker in a function-local static shared pointer: instance hands out
 * a copy and setInstance replaces it. FilePickerError keeps its reason both as a QString and as
 * the runtime_error message.
 */
#include "platform/plugins/file_picker/FilePicker.h"

namespace platform::plugins {

namespace {

// Used from the UI thread only.
std::shared_ptr<FilePicker> &current()
{
    static std::shared_ptr<FilePicker> picker;
    return picker;
}

} // namespace

FilePickerError::FilePickerError(const QString &reason)
    : std::runtime_error(reason.toStdString())
    , _reason(reason)
{
}

std::shared_ptr<FilePicker> FilePicker::instance()
{
    return current();
}

void FilePicker::setInstance(std::shared_ptr<FilePicker> picker)
{
    current() = std::move(picker);
}

} // namespace platform::plugins
