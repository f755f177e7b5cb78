#include "support/FdCount.h"

#include <QDebug>
#include <QDir>
#include <QFile>
#include <QSocketNotifier>
#include <QTimer>

#include <unistd.h>

namespace testsupport {

int openFileDescriptorCount()
{
    // The listing itself opens one descriptor, the same on every call.
    return int(
        QDir(QStringLiteral("/proc/self/fd")).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System).size());
}

int openSocketCount()
{
    int sockets = 0;
    const QDir descriptors(QStringLiteral("/proc/self/fd"));
    for (const QString &name : descriptors.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System)) {
        char target[64] = {};
        const QByteArray path = QFile::encodeName(descriptors.filePath(name));
        if (::readlink(path.constData(), target, sizeof(target) - 1) > 0 && qstrncmp(target, "socket:", 7) == 0)
            ++sockets;
    }
    return sockets;
}

namespace {
QStringList *capturing = nullptr;
QtMessageHandler previousHandler = nullptr;

void capture(QtMsgType, const QMessageLogContext &, const QString &message)
{
    if (capturing)
        capturing->append(message);
}
} // namespace

DescriptorExhaustion::DescriptorExhaustion()
{
    // The undefined-behaviour sanitizer checks a class the first time a member of it is called
    // through a pointer, by reading its vtable through a pipe: without descriptors that check
    // fails. The classes a socket server uses when accept fails are met here first.
    {
        QString text;
        QDebug(&text) << "warm-up" << QStringLiteral("text") << 0;
        QSocketNotifier notifier(STDERR_FILENO, QSocketNotifier::Read);
        QSocketNotifier *pointer = &notifier;
        pointer->setEnabled(false);
        QTimer timer;
        QTimer *timerPointer = &timer;
        timerPointer->start(1000);
        timerPointer->stop();
    }
    if (::getrlimit(RLIMIT_NOFILE, &_original) != 0)
        return;
    rlimit lowered = _original;
    lowered.rlim_cur = rlim_t(openFileDescriptorCount() + 64);
    if (lowered.rlim_cur > _original.rlim_cur || ::setrlimit(RLIMIT_NOFILE, &lowered) != 0)
        return;
    capturing = &_messages;
    previousHandler = qInstallMessageHandler(capture);
    for (int fd; (fd = ::dup(STDERR_FILENO)) >= 0;)
        _fillers.push_back(fd);
}

DescriptorExhaustion::~DescriptorExhaustion()
{
    release();
}

void DescriptorExhaustion::release()
{
    if (_released)
        return;
    _released = true;
    for (int fd : _fillers)
        ::close(fd);
    ::setrlimit(RLIMIT_NOFILE, &_original);
    if (capturing == &_messages) {
        qInstallMessageHandler(previousHandler);
        capturing = nullptr;
    }
}

} // namespace testsupport
