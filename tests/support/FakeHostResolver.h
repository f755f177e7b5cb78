#pragma once

#include "types/host-resolver.h"

#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <QStringList>

namespace testsupport {

// A HostResolver with a fixed table: names it was given answer their
// addresses, names marked as failing throw, every other name has no address.
class FakeHostResolver final : public app::HostResolver
{
public:
    void add(const QString &host, QList<QHostAddress> addresses) { _table.insert(host, std::move(addresses)); }
    void failFor(const QString &host) { _failing.append(host); }

    QCoro::Task<QList<QHostAddress>> lookupIpv4(QString host) override
    {
        _queries.append(host);
        if (_failing.contains(host))
            throw app::AddressResolutionError(QStringLiteral("lookup failed: ") + host);
        co_return _table.value(host);
    }

    const QStringList &queries() const { return _queries; }

private:
    QHash<QString, QList<QHostAddress>> _table;
    QStringList _failing;
    QStringList _queries;
};

} // namespace testsupport
