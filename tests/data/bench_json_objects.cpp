// Reading one JSON object with many keys, in the order a writer might give them:
// ascending, descending or shuffled, with ASCII and with Japanese keys.
#include "base/strict_json.h"

#include <QByteArray>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <numeric>
#include <random>

namespace {

enum Order { ascending, descending, shuffled };

QByteArray objectWithKeys(int count, Order order, bool japanese)
{
    QList<int> numbers(count);
    std::iota(numbers.begin(), numbers.end(), 0);
    if (order == descending)
        std::reverse(numbers.begin(), numbers.end());
    if (order == shuffled)
        std::shuffle(numbers.begin(), numbers.end(), std::mt19937(7));
    QByteArray json = "{";
    for (int n : numbers) {
        // Zero-padded, so that the text order is the number order.
        const QByteArray digits = QByteArray::number(n).rightJustified(8, '0');
        json += '"' + (japanese ? QByteArray("鍵") + digits : "k" + digits) + "\":" + QByteArray::number(n) + ',';
    }
    json.back() = '}';
    return json;
}

void BM_ObjectKeys(benchmark::State &state)
{
    const QByteArray json = objectWithKeys(int(state.range(0)), Order(state.range(1)), state.range(2) != 0);
    for (auto _ : state) {
        std::optional<QJsonValue> value = parseStrictJson(json);
        benchmark::DoNotOptimize(value);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}

} // namespace

// keys, order (0 ascending, 1 descending, 2 shuffled), Japanese keys
BENCHMARK(BM_ObjectKeys)
    ->ArgsProduct({{200'000}, {ascending, descending, shuffled}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);
