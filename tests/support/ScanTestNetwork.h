#pragma once

// What the subnet-scan tests share: a test network in the test's own network
// namespace with companion agents on it, the Wi-Fi information that points a
// scan at it, and limits quick enough for a whole /24. For tests that link the
// device core (header only: the support library does not).

#include "services/network-scan.stream.h"
#include "support/Environment.h"
#include "support/FakeScanAgent.h"
#include "support/FakeWifiInfo.h"
#include "support/OwnNetworkNamespace.h"
#include "support/TestNetwork.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <memory>

namespace testsupport {

// Limits under which the silent hosts of a /24 take about a second.
inline app::NetworkScanLimits quickScanLimits()
{
    using namespace std::chrono_literals;
    app::NetworkScanLimits limits;
    limits.connectTimeout = 300ms;
    limits.answerTimeout = 300ms;
    limits.scanTimeout = 20s;
    return limits;
}

// A test on 10.213.<thirdOctet>.0/24, a network that exists only in the test's
// own namespace: the .1 is this process, hosts added by agent() answer, every
// other address is silent. Tests in one program may pick different networks.
class ScanNetworkTest : public ::testing::Test
{
protected:
    explicit ScanNetworkTest(int thirdOctet)
        : _thirdOctet(thirdOctet)
    {
    }

    // A fixture that adds to this checks `IsSkipped() || HasFatalFailure()` after it.
    void SetUp() override
    {
        PELZU_REQUIRE_ISOLATED_NETWORK();
        QString error;
        ASSERT_TRUE(enterOwnNetworkNamespace(&error)) << error.toStdString();
        _network = TestNetwork::create(_thirdOctet, false, &error);
        ASSERT_TRUE(_network) << error.toStdString();
    }

    QString address(int lastOctet) const { return QStringLiteral("10.213.%1.%2").arg(_thirdOctet).arg(lastOctet); }

    // The phone on the test network: its own address .1, the gateway .1.
    platform::plugins::WifiAddresses phoneOnNetwork() const
    {
        return {address(1), address(1), QStringLiteral("255.255.255.0")};
    }

    // An agent on .`lastOctet`, which becomes a local address (the .1 is one already).
    FakeScanAgent &agent(int lastOctet, FakeScanAgent::Reply reply)
    {
        QString error;
        if (lastOctet != 1) {
            EXPECT_TRUE(_network->addHost(lastOctet, &error)) << error.toStdString();
        }
        auto &slot = _agents[lastOctet];
        slot = std::make_unique<FakeScanAgent>(std::move(reply));
        EXPECT_TRUE(slot->listen(_network->address(lastOctet)));
        return *slot;
    }

    // An agent that sends `answer` and closes (with `close` false it keeps the connection open).
    FakeScanAgent &agent(int lastOctet, QByteArray answer, bool close = true)
    {
        FakeScanAgent::Reply reply;
        reply.first = std::move(answer);
        reply.close = close;
        return agent(lastOctet, std::move(reply));
    }

    TestNetwork &network() const { return *_network; }
    const std::map<int, std::unique_ptr<FakeScanAgent>> &agents() const { return _agents; }

private:
    int _thirdOctet;
    std::unique_ptr<TestNetwork> _network;
    std::map<int, std::unique_ptr<FakeScanAgent>> _agents;
};

} // namespace testsupport
