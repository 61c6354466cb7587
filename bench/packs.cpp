// Pack extraction and MD5 against Debian's tools and liblzma on the same bytes.
// Plain timed driver: prints each pair of times, the ratio ours / peer and its goal.
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DREEF_BENCH=ON
//   ninja -C build/bench bench_packs && build/bench/bench/bench_packs [MB]
// Tool comparisons run both sides as whole processes started the same way (this program
// re-runs itself to extract); the liblzma comparison runs both sides in this process on warm
// memory. Times are CPU seconds, the best of five.
#include "base/io/PackResReader.h"
#include "base/io/ReadResFile.h"
#include "base/md5/MD5.h"
#include "base/thread/Logger.h"
#include "authoring/PackWriter.h"
#include "support/TempDir.h"

#include "Ratio.h"

#include <lzma.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <unistd.h>
#include <string>
#include <vector>

using namespace authoring;
using namespace testkit;
using bench::BestSeconds;
using bench::Report;
using bench::BestProcessSeconds;

namespace {

// Reads every listed entry whole; returns the bytes read, or -1 when one cannot be opened. An entry
// that lies in memory once opened (deflated, LZMA) is taken in place, as the client's loaders take it:
// copying it into a buffer of the bench's own would be work the peers do not do either (xz and unzip
// write their output straight to /dev/null). Windows onto the pack are read through one buffer,
// allocated on the first window so that a run without any pays for none.
long ExtractAll(const std::string& pack, const std::vector<std::string>& names)
{
    IReadResFile* file = createReadFile(pack.c_str());
    if (!file)
        return -1;
    auto* reader = new CPackResReader(file, true, true);
    file->drop();
    long total = 0;
    constexpr unsigned kBuffer = 1u << 20;
    std::unique_ptr<char[]> buf;
    for (const std::string& n : names) {
        IReadResFile* f = reader->openFile(n.c_str());
        if (!f) {
            total = -1;
            break;
        }
        if (f->isAllInMemory()) {
            bench::Keep(f->getBuffer(nullptr));
            total += f->getSize();
        } else {
            if (!buf)
                buf.reset(new char[kBuffer]);
            for (int got; (got = f->read(buf.get(), kBuffer)) > 0;)
                total += got;
        }
        f->drop();
    }
    reader->drop();
    return total;
}

std::string Md5Of(const std::string& path)
{
    MD5 m;
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return "";
    std::vector<char> buf(1 << 20);
    for (size_t n; (n = std::fread(buf.data(), 1, buf.size(), f)) > 0;)
        m.feed(buf.data(), static_cast<int>(n));
    std::fclose(f);
    return m.hex();
}

std::vector<std::string> Lines(const std::string& path)
{
    std::vector<std::string> out;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        out.push_back(line);
    return out;
}

std::string WriteList(const std::string& path, const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& n : names)
        text.append(n).append("\n");
    WriteFileBytes(path, text);
    return path;
}

// The child side of the whole-process comparisons.
int RunChild(int argc, char** argv)
{
    const std::string mode = argv[1];
    if (mode == "--extract" && argc == 4)
        return ExtractAll(argv[2], Lines(argv[3])) < 0 ? 1 : 0;
    if (mode == "--md5" && argc == 3) {
        const std::string digest = Md5Of(argv[2]);
        std::printf("%s  %s\n", digest.c_str(), argv[2]);
        return digest.empty() ? 1 : 0;
    }
    std::fprintf(stderr, "usage: bench_packs [MB] | --extract PACK LIST | --md5 FILE\n");
    return 2;
}

// liblzma as xz drives it: one stream reused for every file, decoded through a 64 KiB buffer.
size_t DecodeWithLiblzma(lzma_stream& zs, const std::vector<std::string>& files)
{
    size_t total = 0;
    static uint8_t out[1 << 16];
    for (const std::string& f : files) {
        if (lzma_alone_decoder(&zs, UINT64_MAX) != LZMA_OK)
            std::exit(1);
        zs.next_in = reinterpret_cast<const uint8_t*>(f.data());
        zs.avail_in = f.size();
        lzma_ret ret = LZMA_OK;
        while (ret == LZMA_OK) {
            zs.next_out = out;
            zs.avail_out = sizeof out;
            ret = lzma_code(&zs, LZMA_FINISH);
            total += sizeof out - zs.avail_out;
        }
        if (ret != LZMA_STREAM_END)
            std::exit(1);
    }
    return total;
}

} // namespace

int main(int argc, char** argv)
{
    Logger::newInstance()->SetLevel(0);
    if (argc > 1 && argv[1][0] == '-')
        return RunChild(argc, argv);
    const size_t entries = argc > 1 ? static_cast<size_t>(std::atoi(argv[1])) : 100; // of 1 MiB each
    TempDir dir;
    const std::string pack = dir.file("bench.bin"), zipRef = dir.file("ref.zip");

    // 40% stored (random), 40% deflated (text), 20% LZMA (text).
    PackWriter all, zipOnly;
    std::vector<std::string> zipNames, lzmaNames, allNames, lzmaBytes;
    std::string lzmaFiles;
    for (size_t i = 0; i < entries; ++i) {
        const std::string name = std::string("e").append(std::to_string(i));
        const size_t kind = i % 5;
        if (kind < 2) {
            all.add(name, TestBytes(1 << 20, static_cast<uint32_t>(i)));
            zipOnly.add(name, all.entries().back().data);
            zipNames.push_back(name);
        } else if (kind < 4) {
            all.add(name, TestBytes(1 << 20, static_cast<uint32_t>(i), true), PackMethod::Deflate);
            zipOnly.add(all.entries().back());
            zipNames.push_back(name);
        } else {
            PackEntry e;
            e.name = name;
            e.data = TestBytes(1 << 20, static_cast<uint32_t>(i), true);
            e.method = PackMethod::Lzma;
            lzmaBytes.push_back(LzmaFile(e.data, 1));
            e.raw = lzmaBytes.back() + std::string("\x00\x4B\x00\x51\xFF\x56", 6);
            const std::string path = dir.file(name + ".lzma");
            WriteFileBytes(path, lzmaBytes.back());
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
    std::printf("pack: %zu entries of 1 MiB (%zu LZMA)\n", entries, lzmaNames.size());

    const std::string self = "/proc/self/exe";
    char exe[4096];
    const ssize_t len = readlink(self.c_str(), exe, sizeof exe - 1);
    if (len <= 0)
        return 1;
    exe[len] = '\0';
    const std::string us = std::string(exe) + " ";
    const std::string zipList = WriteList(dir.file("zip.txt"), zipNames);
    const std::string lzmaList = WriteList(dir.file("lzma.txt"), lzmaNames);

    std::printf("-- whole processes, same bytes\n");
    const double oursZip = BestProcessSeconds(us + "--extract " + pack + " " + zipList + " > /dev/null");
    const double unzip = BestProcessSeconds("unzip -p " + zipRef + " > /dev/null");
    Report("stored + deflate entries", oursZip, "unzip -p", unzip, 1.0); // unzip checks CRC-32s

    const double oursLzma = BestProcessSeconds(us + "--extract " + pack + " " + lzmaList + " > /dev/null");
    const double xz = BestProcessSeconds("xz -dc --format=lzma" + lzmaFiles + " > /dev/null");
    Report("LZMA entries", oursLzma, "xz -dc --format=lzma", xz, 1.0);

    const double oursMd5 = BestProcessSeconds(us + "--md5 " + pack + " > /dev/null");
    const double md5sum = BestProcessSeconds("md5sum " + pack + " > /dev/null");
    Report("MD5 of the pack", oursMd5, "md5sum", md5sum);

    std::printf("-- in this process, warm\n");
    ExtractAll(pack, lzmaNames);
    const double oursLzmaWarm = BestSeconds([&] { ExtractAll(pack, lzmaNames); });
    lzma_stream zs = LZMA_STREAM_INIT;
    const double liblzma = BestSeconds([&] { DecodeWithLiblzma(zs, lzmaBytes); });
    lzma_end(&zs);
    Report("LZMA entries", oursLzmaWarm, "liblzma, one stream", liblzma, 1.0);

    long bytes = 0;
    const double oursAll = BestSeconds([&] { bytes = ExtractAll(pack, allNames); });
    std::printf("%-26s ours %8.4f s   (%.0f MB/s)\n", "every entry", oursAll, static_cast<double>(bytes) / oursAll / 1e6);

    // The members' CRC-32 check on its own: one pass of zlib's crc32 over what they hold as
    // stored (the content, or the LZMA file for LZMA members), part of every time above.
    uLong sink = 0;
    const double crcOnly = BestSeconds([&] {
        for (const PackEntry& e : all.entries()) {
            const std::string& b = e.raw.empty() ? e.data : e.raw;
            sink ^= crc32(0, reinterpret_cast<const Bytef*>(b.data()), static_cast<uInt>(b.size()));
        }
    });
    std::printf("%-26s      %8.4f s   (%.1f%% of every entry; %.0f MB/s)  [%lx]\n", "CRC-32 check alone", crcOnly,
                100.0 * crcOnly / oursAll, static_cast<double>(bytes) / crcOnly / 1e6, sink & 0xF);
    return 0;
}
