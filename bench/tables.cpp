// Loading a 10,000-row item table against a raw read of the same file.
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DREEF_BENCH=ON
//   ninja -C build-bench bench_tables && build-bench/bench/bench_tables
// The ratio of BM_LoadItemTable to BM_RawReadItemTable is the cost of decoding.
#include "Game/data/ItemRows.h"
#include "base/data/ftable/TableCache.h"
#include "base/io/IReadResFile.h"

#include "support/TableWriter.h"
#include "support/TempDir.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

const std::string& TableFile()
{
    static testkit::TempDir dir;
    static const std::string path = [] {
        std::vector<ItemPrototype> rows(10000);
        for (uint32_t k = 0; k < rows.size(); ++k) {
            rows[k].id = k + 1;
            rows[k].kind = k % 7;
            rows[k].nameId = 100000 + k;
            rows[k].attrs[0] = k;
            rows[k].c96 = "icon_" + std::to_string(k);
            rows[k].c101 = "model_" + std::to_string(k % 50);
        }
        std::string p = dir.file("items.tbl");
        testkit::WriteFileBytes(p, testkit::WriteTable(rows));
        return p;
    }();
    return path;
}

void BM_RawReadItemTable(benchmark::State& state)
{
    const std::string& path = TableFile();
    std::vector<char> buffer;
    for (auto _ : state) {
        IReadResFile* f = createReadFile(path.c_str());
        buffer.resize(size_t(f->getSize()));
        benchmark::DoNotOptimize(f->read(buffer.data(), unsigned(buffer.size())));
        f->drop();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(buffer.size()));
}
BENCHMARK(BM_RawReadItemTable)->Unit(benchmark::kMillisecond);

void BM_LoadItemTable(benchmark::State& state)
{
    const std::string& path = TableFile();
    for (auto _ : state) {
        CFileTableCache<ItemPrototype> table;
        bool ok = table.LoadData(path.c_str(), LOAD_FLAG_NONE, MULTILANG_EN, false, "");
        if (!ok || table.GetNumRows() != 10000) state.SkipWithError("load failed");
        benchmark::DoNotOptimize(table.GetEntry(5000));
    }
}
BENCHMARK(BM_LoadItemTable)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
