#pragma once

// Line-by-line talk with a test peer process: the test reads the peer's
// stdout as lines, the peer reads its commands from stdin as lines.
// Header-only, so peer programs can use it without the test support library.

#include <QByteArray>
#include <QCoreApplication>
#include <QObject>
#include <QProcess>
#include <QSocketNotifier>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <unistd.h>

namespace testsupport {

// Appends every complete line the process writes on stdout to `lines`.
inline void collectLines(QProcess &process, QStringList &lines)
{
    auto partial = std::make_shared<QByteArray>();
    QObject::connect(&process, &QProcess::readyReadStandardOutput, &process, [&process, &lines, partial] {
        *partial += process.readAllStandardOutput();
        qsizetype end;
        while ((end = partial->indexOf('\n')) >= 0) {
            lines << QString::fromUtf8(partial->left(end));
            partial->remove(0, end + 1);
        }
    });
}

// Calls `onLine` for every non-empty line on stdin (trimmed); quits the
// application at the end of input.
inline void readStdinLines(QObject *context, std::function<void(const QString &)> onLine)
{
    auto *notifier = new QSocketNotifier(STDIN_FILENO, QSocketNotifier::Read, context);
    auto buffer = std::make_shared<QByteArray>();
    QObject::connect(notifier, &QSocketNotifier::activated, context, [notifier, buffer, onLine = std::move(onLine)] {
        char chunk[4096];
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) {
            notifier->setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        buffer->append(chunk, got);
        qsizetype end;
        while ((end = buffer->indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(buffer->left(end)).trimmed();
            buffer->remove(0, end + 1);
            if (!line.isEmpty())
                onLine(line);
        }
    });
}

} // namespace testsupport
