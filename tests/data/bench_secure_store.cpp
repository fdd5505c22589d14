#include "data/sealed_box.h"
#include "data/secure_store.h"
#include "tests/support/benchmark_timing.h"
#include "tests/support/dummy_keychain.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace zaz;

namespace {

// A memo of about `bytes` bytes of UTF-8, Japanese and ASCII lines mixed.
StoredData memoOf(qsizetype bytes)
{
    const QString line = QStringLiteral("今日のメモ: 牛乳とパンを買う。\nMeeting at 10:00 with \"team\" \\ notes\n");
    QString text;
    while (text.toUtf8().size() < bytes)
        text += line.repeated(qMax<qsizetype>(1, (bytes - text.toUtf8().size()) / line.toUtf8().size()));
    StoredData data;
    data.notes.append(Note(text));
    return data;
}

// Page faults per iteration: whether the large buffers of each iteration reuse memory the
// allocator kept or fault fresh pages in weighs as much as the work on them.
class PageFaults {
public:
    explicit PageFaults(benchmark::State &state) : m_state(state), m_before(BenchmarkTiming::minorPageFaults()) { }
    ~PageFaults()
    {
        m_state.counters["faults"] =
            benchmark::Counter(BenchmarkTiming::minorPageFaults() - m_before, benchmark::Counter::kAvgIterations);
    }

private:
    benchmark::State &m_state;
    double m_before;
};

const DataKey &benchKey()
{
    static const DataKey key = *DataKey::generate();
    return key;
}

void BM_EncodeAndSeal(benchmark::State &state)
{
    const StoredData data = memoOf(state.range(0));
    for (auto _ : state) {
        std::optional<QByteArray> box = sealed_box::seal(benchKey(), *encodeStoredData(data));
        benchmark::DoNotOptimize(box);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_OpenAndDecode(benchmark::State &state)
{
    const QByteArray box = *sealed_box::seal(benchKey(), *encodeStoredData(memoOf(state.range(0))));
    const PageFaults faults(state);
    for (auto _ : state) {
        std::optional<StoredData> data = decodeStoredData(*sealed_box::open(benchKey(), box));
        benchmark::DoNotOptimize(data);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The least a load must do, to compare BM_Load with: open the box and turn its UTF-8
// into text, as the memo needs it.
void BM_OpenAndDecodeText(benchmark::State &state)
{
    const QByteArray box = *sealed_box::seal(benchKey(), *encodeStoredData(memoOf(state.range(0))));
    const PageFaults faults(state);
    for (auto _ : state) {
        QString text = QString::fromUtf8(*sealed_box::open(benchKey(), box));
        benchmark::DoNotOptimize(text);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// A whole save through the store: keychain lookup, encoding, sealing, atomic write;
// the second argument says whether the file is flushed to the disk.
void BM_Save(benchmark::State &state)
{
    QTemporaryDir dir;
    SecureStore store(std::make_unique<DummyKeychain>(), dir.path() + QStringLiteral("/personal-data.bin"));
    store.setFileSync(state.range(1) ? FileSync::ToDisk : FileSync::None);
    const StoredData data = memoOf(state.range(0));
    for (auto _ : state)
        store.save(data);
    if (store.errorMessage())
        state.SkipWithError("save failed");
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// Loading at launch: reading the file, the key, opening and decoding.
void BM_Load(benchmark::State &state)
{
    QTemporaryDir dir;
    SecureStore store(std::make_unique<DummyKeychain>(), dir.path() + QStringLiteral("/personal-data.bin"));
    store.save(memoOf(state.range(0)));
    const PageFaults faults(state);
    for (auto _ : state) {
        StoredData data = store.load();
        benchmark::DoNotOptimize(data);
    }
    if (store.errorMessage())
        state.SkipWithError("load failed");
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

constexpr int64_t kb = 1024;
constexpr int64_t mb = 1024 * kb;

} // namespace

BENCHMARK(BM_EncodeAndSeal)->Arg(kb)->Arg(100 * kb)->Arg(5 * mb)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenAndDecode)->Arg(kb)->Arg(100 * kb)->Arg(5 * mb)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OpenAndDecodeText)->Arg(kb)->Arg(100 * kb)->Arg(5 * mb)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Save)->ArgsProduct({{kb, 100 * kb, 5 * mb}, {0, 1}})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Load)->Arg(kb)->Arg(100 * kb)->Arg(5 * mb)->Unit(benchmark::kMicrosecond);
