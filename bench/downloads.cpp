// Resource downloads: a file fetched by the updater's worker (each chunk written and its progress
// record rewritten in place) from a local responder against `curl -C -` from the same responder
// (wall clock, median of 5 alternated passes), and the MD5 of a ~100 MB file against `md5sum` (CPU time).
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DREEF_BENCH=ON
//   ninja -C build-bench bench_downloads && build-bench/bench/bench_downloads [MB]
#include "Game/game/ResourceDownload.h"
#include "Game/game/ResourceUpdater.h"
#include "base/thread/Logger.h"
#include "support/HttpResponder.h"
#include "support/TempDir.h"

#include "Ratio.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

using WallClock = std::chrono::steady_clock;

class DoneListener : public DownLoadStateListener {
public:
    void stateChanged(DownLoadFileInfo, int kind) override
    {
        if (kind == 6)
            done = true;
    }
    std::atomic<bool> done{false};
};

// The worker as it was: the record also written through a truncating open after every chunk.
class TruncatingWorker : public DownLoadWorkingThread {
public:
    void OnReceiveData(const HttpResponse& response, const std::string& chunk, void* context) override
    {
        DownLoadWorkingThread::OnReceiveData(response, chunk, context);
        WriteWholeFile(getSaveFileName() + ".old.info", m_info.getSaveContent());
    }
};

double WallSeconds(const std::function<void()>& fn, int runs = 3)
{
    double best = 1e30;
    for (int i = 0; i < runs; ++i) {
        const auto t0 = WallClock::now();
        fn();
        best = std::min(best, std::chrono::duration<double>(WallClock::now() - t0).count());
    }
    return best;
}

double Median(std::vector<double> t)
{
    std::sort(t.begin(), t.end());
    return t[t.size() / 2];
}

std::string Bytes(size_t size)
{
    std::string out(size, '\0');
    uint32_t x = 12345;
    for (char& c : out) {
        x = x * 1664525u + 1013904223u;
        c = char(x >> 24);
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    const size_t mb = argc > 1 ? size_t(std::atoi(argv[1])) : 100;
    Logger::instance()->SetLevel(-1);
    testkit::TempDir dir;
    const std::string content = Bytes(mb << 20);

    // Each side's reply is made before its clock starts, for the request that side sends (ours asks
    // for the range from 0, curl for the whole file): copying 100 MB into a reply is the responder's
    // work, and a copy more for one side would decide the ratio.
    struct Prepared {
        std::string range;
        testkit::HttpReply reply;
        bool set = false;
    };
    std::mutex preparedLock;
    Prepared prepared;
    const auto prepare = [&](const std::string& range) {
        testkit::HttpRequestSeen request;
        if (!range.empty())
            request.headers.emplace_back("Range", range);
        std::lock_guard<std::mutex> lock(preparedLock);
        prepared = {range, testkit::HttpReply::Ranged(content, request), true};
    };
    testkit::HttpResponder server;
    server.Route("/data/pack.bin", [&](const testkit::HttpRequestSeen& r) {
        std::lock_guard<std::mutex> lock(preparedLock);
        if (prepared.set && r.Header("Range") == prepared.range) {
            prepared.set = false;
            return std::move(prepared.reply);
        }
        return testkit::HttpReply::Ranged(content, r);
    });
    ResourceUpdater::storageFilePath = dir.path() + "/";
    const auto fetch = [&](DownLoadWorkingThread& worker) {
        DoneListener listener;
        worker.m_listener = &listener;
        worker.m_info = DownLoadFileInfo("pack.bin", server.url("/data/pack.bin"), uint32_t(content.size()), "", 0);
        worker.openDownloadFile();
        worker.startDownload();
        while (!listener.done)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    const auto ours = [&] {
        DownLoadWorkingThread worker;
        fetch(worker);
    };
    const auto before = [&] {
        TruncatingWorker worker;
        fetch(worker);
    };
    const std::string curlFile = dir.file("curl.bin");
    const auto curl = [&] {
        bench::Shell("curl -s -C - -o '" + curlFile + "' '" + server.url("/data/pack.bin") + "'");
    };
    // Each side starts without its file, removed before its clock starts: freeing the last pass's
    // 100 MB is the file system's work, not the download's.
    const auto timed = [&](const std::string& file, const std::string& range, const std::function<void()>& fn) {
        std::remove(file.c_str());
        prepare(range);
        return WallSeconds(fn, 1);
    };
    // Passes alternate, so that every side sees the same load; the median of each counts (on a busy
    // machine one lucky pass would flatter either side).
    std::vector<double> oursT, curlT;
    for (int i = 0; i < 5; ++i) {
        oursT.push_back(timed(dir.file("pack.bin"), "bytes=0-", ours));
        curlT.push_back(timed(curlFile, "", curl));
    }
    const double oursMid = Median(oursT), curlMid = Median(curlT);
    std::printf("download %zu MB: ours %.0f MB/s, curl -C - %.0f MB/s (wall clock, median of 5 alternated passes)\n",
                mb, double(mb) / oursMid, double(mb) / curlMid);
    bench::Report("resource download", oursMid, "curl -C -", curlMid, 1.5);
    // One pass only, after the others: it costs seconds, and its disk traffic must not meet them.
    bench::Report("  truncating record (before)", timed(dir.file("pack.bin"), "bytes=0-", before), "curl -C -", curlMid);

    const std::string path = dir.file("md5.bin");
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(content.data(), 1, content.size(), f);
    std::fclose(f);
    std::string digest;
    const double md5Ours = bench::BestSeconds([&] { digest = getLocalFileMd5(path); }, 3);
    const double md5Peer = bench::BestProcessSeconds("md5sum '" + path + "' > /dev/null", 3);
    bench::Report("file MD5", md5Ours, "md5sum", md5Peer);
    return 0;
}
