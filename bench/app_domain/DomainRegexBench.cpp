// Deciding whether a wake address is a host name, for "a", n "-" and ".com"
// (a valid host name): the backtracking regular-expression engine on the
// pattern against the automaton matchesDomainRegex() uses. The counter
// "decided" is 1 when the answer was right; the engine gives up on the
// longer texts and reports no match.

#include "types/domain-regex.h"

#include <QRegularExpression>

#include <benchmark/benchmark.h>

namespace {

QString hostName(qsizetype dashes)
{
    return QStringLiteral("a") + QString(dashes, u'-') + QStringLiteral(".com");
}

void regularExpressionEngine(benchmark::State &state)
{
    const QRegularExpression pattern(app::domainRegex);
    const QString text = hostName(state.range(0));
    bool matched = false;
    for (auto _ : state) {
        matched = pattern.match(text).hasMatch();
        benchmark::DoNotOptimize(matched);
    }
    state.counters["decided"] = matched ? 1 : 0;
}

void automaton(benchmark::State &state)
{
    const QString text = hostName(state.range(0));
    bool matched = false;
    for (auto _ : state) {
        matched = app::matchesDomainRegex(text);
        benchmark::DoNotOptimize(matched);
    }
    state.counters["decided"] = matched ? 1 : 0;
}

BENCHMARK(regularExpressionEngine)->Arg(8)->Arg(16)->Arg(20)->Arg(59)->Unit(benchmark::kMicrosecond);
BENCHMARK(automaton)->Arg(8)->Arg(16)->Arg(20)->Arg(59)->Arg(100000)->Unit(benchmark::kMicrosecond);

} // namespace
