// How long PelzuWidgetIntents takes to read one large request, written to it
// through a pipe in 4 KiB pieces as a slow client would. The request is served
// in-process (the answer goes to /dev/null); its operation is one the extension
// does not serve, so no database is read and only the reading is measured.
// Reading must stay linear in the request's size, up to the 1 MiB limit.

#include "widget/intents/IntentsExtension.h"
#include "widget/intents/IntentsExtensionProtocol.h"

#include <QCoreApplication>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <thread>
#include <unistd.h>

namespace {

QByteArray largeRequest(qsizetype size)
{
    widget::intents::OptionsRequest request;
    request.operation = QString(size, QLatin1Char('x'));
    return platform::intents::archivedData(request);
}

void BM_ReadLargeRequest(benchmark::State &state)
{
    const QByteArray request = largeRequest(qsizetype(state.range(0)));
    std::FILE *sink = std::fopen("/dev/null", "wb");
    widget::intents::IntentHandler handler;
    for (auto _ : state) {
        int pipeEnds[2];
        if (::pipe(pipeEnds) != 0) {
            state.SkipWithError("pipe");
            break;
        }
        std::thread writer([&request, in = pipeEnds[1]] {
            for (qsizetype at = 0; at < request.size();) {
                const ssize_t n =
                    ::write(in, request.constData() + at, size_t(std::min<qsizetype>(4096, request.size() - at)));
                if (n <= 0)
                    break;
                at += n;
            }
            ::close(in);
        });
        const int status = widget::intents::serveIntentsExtension(pipeEnds[0], sink, handler);
        writer.join();
        ::close(pipeEnds[0]);
        if (status != 0) {
            state.SkipWithError("the request was not served");
            break;
        }
    }
    std::fclose(sink);
    state.SetBytesProcessed(state.iterations() * request.size());
}
BENCHMARK(BM_ReadLargeRequest)
    ->Arg(4 << 10)
    ->Arg(64 << 10)
    ->Arg(256 << 10)
    ->Arg(1000 << 10)
    ->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
