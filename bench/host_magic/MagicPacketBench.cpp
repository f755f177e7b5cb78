#include "host/shared/MacAddress.h"
#include "host/shared/WakeOnLanService.h"

#include <benchmark/benchmark.h>

// Parsing the MAC text and building the 102-byte packet, as each wake does.
static void BM_MagicPacket(benchmark::State &state)
{
    const host::MacAddress mac(QStringLiteral("AA:BB:CC:DD:EE:FF"));
    for (auto _ : state) {
        auto packet = host::WakeOnLanService::magicPacket(mac);
        benchmark::DoNotOptimize(packet);
    }
}
BENCHMARK(BM_MagicPacket);

// A text that the pattern rejects: the cost of a refused wake.
static void BM_MagicPacketInvalidMac(benchmark::State &state)
{
    const host::MacAddress mac(QStringLiteral("AA:BB:CC:DD:EE:FG"));
    for (auto _ : state) {
        auto packet = host::WakeOnLanService::magicPacket(mac);
        benchmark::DoNotOptimize(packet);
    }
}
BENCHMARK(BM_MagicPacketInvalidMac);
