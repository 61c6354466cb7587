// Loading a 10,000-row item table against a raw read of the same file; prints the ratio beside its goal.
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DREEF_BENCH=ON
//   ninja -C build-bench bench_tables && build-bench/bench/bench_tables
#include "Game/data/ItemRows.h"
#include "base/data/ftable/TableCache.h"
#include "base/io/IReadResFile.h"

#include "authoring/TableWriter.h"
#include "support/TempDir.h"

#include "Ratio.h"

#include <cstdio>
#include <cstdlib>
#include <memory>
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
        authoring::WriteFileBytes(p, authoring::WriteTable(rows));
        return p;
    }();
    return path;
}

// Both in this process on the same file, each into memory of its own making. The clock covers
// the read or the load only: the raw read's buffer is freed and the table with its rows
// destroyed after it stops, so neither side pays for tearing down what it made. Neither fills
// its buffer before reading into it.
double RawRead(const std::string& path)
{
    std::unique_ptr<char[]> buffer;
    return bench::BestOf(
        [&] {
            buffer.reset();
            const double t0 = bench::ProcessCpu();
            IReadResFile* f = createReadFile(path.c_str());
            const auto size = size_t(f->getSize());
            buffer = std::make_unique_for_overwrite<char[]>(size);
            if (f->read(buffer.get(), unsigned(size)) != int(size)) std::exit(1);
            f->drop();
            return bench::ProcessCpu() - t0;
        },
        15);
}

double Load(const std::string& path)
{
    std::unique_ptr<CFileTableCache<ItemPrototype>> table;
    return bench::BestOf(
        [&] {
            table = std::make_unique<CFileTableCache<ItemPrototype>>();
            const double t0 = bench::ProcessCpu();
            const bool ok = table->LoadData(path.c_str(), LOAD_FLAG_NONE, MULTILANG_EN, false, "");
            const double t = bench::ProcessCpu() - t0;
            if (!ok || table->GetNumRows() != 10000 || !table->GetEntry(5000)) {
                std::fprintf(stderr, "load failed\n");
                std::exit(1);
            }
            table.reset();
            return t;
        },
        15);
}

}  // namespace

int main()
{
    const std::string& path = TableFile();
    RawRead(path);
    Load(path);
    bench::Report("10,000-row table load", Load(path), "raw read of the file", RawRead(path), 2.0);
    return 0;
}
