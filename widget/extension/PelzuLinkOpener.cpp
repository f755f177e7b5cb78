/*
 * Starts the Pelzu executable as a detached process and passes a "pelzu:" URL as its only
 * argument; any other URL is refused and logged. The program path is fixed at construction and by
 * default is the file named Pelzu in this executable's folder.
 */
#include "widget/extension/PelzuLinkOpener.h"

#include <QCoreApplication>
#include <QDir>
#include <QLoggingCategory>
#include <QProcess>

Q_LOGGING_CATEGORY(lcLinkOpener, "pelzu.widgethost.links")

namespace widget {

PelzuLinkOpener::PelzuLinkOpener(QString pelzuProgram)
    : _program(std::move(pelzuProgram))
{
}

// Resolved from the running executable's folder, so a QCoreApplication must already exist,
// including when this runs as a default argument.
QString PelzuLinkOpener::defaultProgram()
{
    return QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("Pelzu"));
}

bool PelzuLinkOpener::open(const QUrl &url) const
{
    if (!url.isValid() || url.scheme() != QLatin1String("pelzu")) {
        qCWarning(lcLinkOpener) << "not opened, not a pelzu link:" << url.toString();
        return false;
    }
    // Detached: Pelzu may become the running application and outlive the widget host.
    if (!QProcess::startDetached(_program, {url.toString(QUrl::FullyEncoded)})) {
        qCWarning(lcLinkOpener) << "cannot start" << _program << "for" << url.toString();
        return false;
    }
    return true;
}

} // namespace widget
