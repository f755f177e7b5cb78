#pragma once

#include "types/host-resolver.h"

namespace app {

// The system resolver (getaddrinfo: IPv4 only for wake addresses, or every
// family). It blocks for as long as DNS takes, so each lookup runs on a worker
// thread and answers on the UI thread. Nothing is cached here.
class SystemHostResolver final : public HostResolver, public AnyAddressResolver
{
public:
    QCoro::Task<QList<QHostAddress>> lookupIpv4(QString host) override;
    QCoro::Task<QList<QHostAddress>> lookupAnyFamily(QString host) override;

private:
    static QCoro::Task<QList<QHostAddress>> lookup(QString host, int family);
};

} // namespace app
