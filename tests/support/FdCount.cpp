#include "support/FdCount.h"

#include <QDir>

namespace testsupport {

int openFileDescriptorCount()
{
    // The listing itself opens one descriptor, the same on every call.
    return int(QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

} // namespace testsupport
