// Pack extraction and MD5 throughput against Debian's tools on the same data.
// Plain timed driver: prints each time and the ratio ours / tool (lower is better).
//   cmake -S . -B build-packs-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DREEF_BENCH=ON
//   ninja -C build-packs-bench bench_packs && build-packs-bench/bench/bench_packs [MB]
#include "base/io/PackResReader.h"
#include "base/io/ReadResFile.h"
#include "base/md5/MD5.h"
#include "base/thread/Logger.h"
#include "support/PackWriter.h"
#include "support/TempDir.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

using namespace testkit;

namespace {

double Seconds(const std::function<void()>& fn, int runs = 3)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = std::chrono::steady_clock::now();
        fn();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        best = std::min(best, s);
    }
    return best;
}

void Shell(const std::string& cmd)
{
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "command failed: %s\n", cmd.c_str());
        std::exit(1);
    }
}

// Reads every listed entry whole; returns the bytes read.
size_t ExtractAll(const std::string& pack, const std::vector<std::string>& names)
{
    IReadResFile* file = createReadFile(pack.c_str());
    auto* reader = new CPackResReader(file, true, true);
    file->drop();
    size_t total = 0;
    std::vector<char> buf(1 << 20);
    for (const std::string& n : names) {
        IReadResFile* f = reader->openFile(n.c_str());
        if (!f) {
            std::fprintf(stderr, "cannot open %s\n", n.c_str());
            std::exit(1);
        }
        for (int got; (got = f->read(buf.data(), static_cast<unsigned>(buf.size()))) > 0;)
            total += static_cast<size_t>(got);
        f->drop();
    }
    reader->drop();
    return total;
}

void Report(const char* what, double ours, double tool, const char* toolName)
{
    std::printf("%-28s ours %7.3f s   %-22s %7.3f s   ratio %.2f\n", what, ours, toolName, tool, ours / tool);
}

} // namespace

int main(int argc, char** argv)
{
    Logger::newInstance()->SetLevel(0);
    const size_t totalMb = argc > 1 ? static_cast<size_t>(std::atoi(argv[1])) : 100;
    const size_t entryMb = 1;
    const size_t entries = totalMb / entryMb;
    TempDir dir;
    const std::string pack = dir.file("bench.bin"), zipRef = dir.file("ref.zip");

    // 40% stored (random), 40% deflated (text), 20% LZMA (text).
    PackWriter all, zipOnly;
    std::vector<std::string> zipNames, lzmaNames, allNames;
    std::string lzmaFiles;
    for (size_t i = 0; i < entries; ++i) {
        const std::string name = std::string("e").append(std::to_string(i));
        const size_t kind = i % 5;
        if (kind < 2) {
            all.add(name, TestBytes(entryMb << 20, static_cast<uint32_t>(i)));
            zipOnly.add(name, all.entries().back().data);
            zipNames.push_back(name);
        } else if (kind < 4) {
            all.add(name, TestBytes(entryMb << 20, static_cast<uint32_t>(i), true), PackMethod::Deflate);
            zipOnly.add(all.entries().back());
            zipNames.push_back(name);
        } else {
            PackEntry e;
            e.name = name;
            e.data = TestBytes(entryMb << 20, static_cast<uint32_t>(i), true);
            e.method = PackMethod::Lzma;
            const std::string lz = LzmaFile(e.data, 1);
            e.raw = lz + std::string("\x00\x4B\x00\x51\xFF\x56", 6);
            const std::string path = dir.file(name + ".lzma");
            WriteFileBytes(path, lz);
            lzmaFiles += " " + path;
            lzmaNames.push_back(name);
            all.add(e);
        }
        allNames.push_back(name);
    }
    if (!all.write(pack) || !zipOnly.write(zipRef)) {
        std::fprintf(stderr, "cannot write the packs\n");
        return 1;
    }
    std::printf("pack: %zu entries, %zu MB of content\n", entries, entries * entryMb);

    size_t bytes = 0;
    const double oursZip = Seconds([&] { bytes = ExtractAll(pack, zipNames); });
    const double unzip = Seconds([&] { Shell("unzip -p " + zipRef + " > /dev/null"); });
    Report("stored + deflate entries", oursZip, unzip, "unzip -p");

    const double oursLzma = Seconds([&] { ExtractAll(pack, lzmaNames); });
    const double xz = Seconds([&] { Shell("xz -dc --format=lzma" + lzmaFiles + " > /dev/null"); });
    Report("LZMA entries", oursLzma, xz, "xz -dc --format=lzma");

    const double oursAll = Seconds([&] { bytes = ExtractAll(pack, allNames); });
    std::printf("%-28s ours %7.3f s   (%.0f MB/s)\n", "every entry", oursAll, static_cast<double>(bytes) / oursAll / 1e6);

    std::string digest;
    const double oursMd5 = Seconds([&] {
        MD5 m;
        FILE* f = std::fopen(pack.c_str(), "rb");
        std::vector<char> buf(1 << 20);
        for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), f)) > 0;)
            m.feed(buf.data(), static_cast<int>(n));
        std::fclose(f);
        digest = m.hex();
    });
    const double md5sum = Seconds([&] { Shell("md5sum " + pack + " > /dev/null"); });
    Report("MD5 of the pack", oursMd5, md5sum, "md5sum");
    std::printf("digest %s\n", digest.c_str());
    return 0;
}
