#pragma once

#include "types/host-resolver.h"

namespace app {

// The system resolver (getaddrinfo, IPv4 only). It blocks for as long as DNS
// takes, so each lookup runs on a worker thread and answers on the UI thread.
// Nothing is cached here.
class SystemHostResolver final : public HostResolver
{
public:
    QCoro::Task<QList<QHostAddress>> lookupIpv4(QString host) override;
};

} // namespace app
