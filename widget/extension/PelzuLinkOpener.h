#pragma once

#include <QString>
#include <QUrl>

namespace widget {

// Hands a widget's link to Pelzu the way a second start does: starts `Pelzu`
// with the link, which passes it to the running instance or opens the
// application on it. Only "pelzu:" links are handed over.
class PelzuLinkOpener
{
public:
    // `pelzuProgram`: Pelzu next to this program, as in the application bundle.
    explicit PelzuLinkOpener(QString pelzuProgram = defaultProgram());

    static QString defaultProgram();
    const QString &program() const { return _program; }

    // False (with a warning logged) when the link is not ours or Pelzu cannot be started.
    bool open(const QUrl &url) const;

private:
    QString _program;
};

} // namespace widget
