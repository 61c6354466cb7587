/*
 * Runs the file loader with a real worker thread, in-memory files and a test thread that poses as
 * the game thread. AddLoadingJob queues a job, the worker reads it through OpenMem and MemFile,
 * and ProcessFinished later hands the result to OnLoaded, which records it in done. Paths starting
 * with gate/ hold the worker inside read, so a test can cancel or shut down at a known moment.
 * WaitForWorkerIdle settles the worker before counts are checked. Loader state is static, so the
 * fixture resets it before and after each test.
 */
#include "Common/thread/CLoadingThread.h"
#include "Common/thread/CMultiThread.h"
#include "Common/thread/GameThreadId.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace {

// In-memory files; "gate/..." files block their read until the test opens the gate.
struct Files {
    std::mutex m;
    std::condition_variable cv;
    std::map<std::string, std::string> content;
    bool gateOpen = true;
    bool inGate = false;
};
Files* g_files = nullptr;

class MemFile : public ILoadingFile {
public:
    explicit MemFile(std::string data, bool gated) : m_data(std::move(data)), m_gated(gated) {}
    long getSize() const override { return (long)m_data.size(); }
    int read(void* buffer, int size) override
    {
        if (m_gated) {
            std::unique_lock<std::mutex> lock(g_files->m);
            g_files->inGate = true;
            g_files->cv.notify_all();
            // Waiting gives the mutex up, which lets OpenGate set the flag. After five seconds the
            // read goes on even with the gate shut, so a failed test cannot hang the worker here.
            g_files->cv.wait_for(lock, std::chrono::seconds(5), [] { return g_files->gateOpen; });
        }
        const int n = std::min<int>(size, (int)m_data.size());
        std::memcpy(buffer, m_data.data(), (size_t)n);
        return n;
    }
    void release() override { delete this; }

private:
    std::string m_data;
    bool m_gated;
};

ILoadingFile* OpenMem(const char* path, int)
{
    std::lock_guard<std::mutex> lock(g_files->m);
    auto it = g_files->content.find(path);
    if (it == g_files->content.end())
        return nullptr;
    return new MemFile(it->second, std::strncmp(path, "gate/", 5) == 0);
}

struct Completion {
    int jobId;
    int result;
    std::string data;
    void* user1;
};
std::vector<Completion>* g_done = nullptr;

void OnLoaded(ThreadLoadingDesc* job)
{
    // The bytes are copied because the buffer may go back just below. A missing file arrives with
    // result -1, and its buffer is not read.
    std::string data;
    if (job->result > 0)
        data.assign(job->buffer, (size_t)job->result);
    g_done->push_back({job->jobId, job->result, data, job->userData1});
    // Only a buffer that the job owns is returned, together with its size, so that the loader's
    // byte count drops by the same amount; a caller's buffer stays with the caller.
    if (job->ownBuffer)
        CLoadingThread::DeleteBuffer(job->buffer, job->size);
}

class LoadingThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_files = &files;
        g_done = &done;
        files.content["a.bin"] = "alpha";
        files.content["b.bin"] = "bravo";
        files.content["gate/c.bin"] = "charlie";
        CLoadingThread::ResetForTests();
        CLoadingThread::SetFileOpener(&OpenMem);
        CMultiThread::newInstance();
        CLoadingThread::newInstance();
        gameThreadId = pthread_self(); // the test thread plays the game thread
    }
    void TearDown() override
    {
        {
            std::lock_guard<std::mutex> lock(files.m);
            files.gateOpen = true;
        }
        files.cv.notify_all();
        // The gate was opened first because this delete waits for the job in flight. The worker
        // side goes before the loader that its jobs use. If a test has already shut it down, mt is
        // null and the delete does nothing.
        CMultiThread* mt = CMultiThread::s_instance.get();
        CMultiThread::s_instance = nullptr;
        delete mt;
        CLoadingThread* lt = CLoadingThread::s_instance.get();
        CLoadingThread::s_instance = nullptr;
        delete lt;
        CLoadingThread::ResetForTests();
        CLoadingThread::SetFileOpener(nullptr);
        gameThreadId = 0;
    }

    // Runs ProcessFinished until n completions arrived (bounded).
    void WaitForCompletions(size_t n)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Reaching the deadline is not reported here, so callers check done.size() themselves.
        while (done.size() < n && std::chrono::steady_clock::now() < end) {
            CLoadingThread::ProcessFinished();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    // The one worker runs jobs in order, so once a marker job queued now has run, every
    // earlier job has finished (bounded). The count is static: a marker that runs late never
    // writes into a finished test's frame.
    void WaitForWorkerIdle()
    {
        static std::atomic<int> markersRun{0};
        const int target = markersRun.load() + 1;
        CMultiThread::instance()->AddThreadJob(
            [](void*) -> void* {
                ++markersRun;
                return nullptr;
            },
            nullptr, nullptr);
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (markersRun.load() < target && std::chrono::steady_clock::now() < end)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_GE(markersRun.load(), target) << "the worker did not reach the marker";
    }
    void WaitInGate()
    {
        std::unique_lock<std::mutex> lock(files.m);
        ASSERT_TRUE(files.cv.wait_for(lock, std::chrono::seconds(5), [&] { return files.inGate; }));
    }
    void OpenGate()
    {
        {
            // The flag changes under the mutex; otherwise a reader between its check and its sleep
            // could miss the notification.
            std::lock_guard<std::mutex> lock(files.m);
            files.gateOpen = true;
        }
        files.cv.notify_all();
    }

    Files files;
    std::vector<Completion> done;
};

TEST_F(LoadingThreadTest, JobsCompleteInOrderOnePerFrame)
{
    int a = CLoadingThread::AddLoadingJob("a.bin", &OnLoaded, (void*)1, nullptr, 0, nullptr, 0, false);
    int b = CLoadingThread::AddLoadingJob("b.bin", &OnLoaded, (void*)2, nullptr, 0, nullptr, 0, false);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 1);
    WaitForWorkerIdle();
    ASSERT_EQ(CLoadingThread::FinishedCount(), 2u);
    // One call delivers one job and returns false while more are waiting; true means the finished
    // list is empty.
    EXPECT_FALSE(CLoadingThread::ProcessFinished());
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].jobId, a);
    EXPECT_EQ(done[0].data, "alpha");
    EXPECT_TRUE(CLoadingThread::ProcessFinished());
    ASSERT_EQ(done.size(), 2u);
    EXPECT_EQ(done[1].data, "bravo");
    EXPECT_EQ(CLoadingThread::AllocatedBytes(), 0);
}

TEST_F(LoadingThreadTest, MissingFileCompletesWithMinusOne)
{
    CLoadingThread::AddLoadingJob("none.bin", &OnLoaded, nullptr, nullptr, 0, nullptr, 0, false);
    WaitForCompletions(1);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].result, -1);
    EXPECT_EQ(CLoadingThread::AllocatedBytes(), 0);
}

TEST_F(LoadingThreadTest, LoadAtOnceOnTheGameThreadCallsBackBeforeReturning)
{
    char buf[3];
    // An immediate load returns -1 instead of a job id. With three bytes of room, "alpha" is cut
    // to "alp".
    EXPECT_EQ(CLoadingThread::AddLoadingJob("a.bin", &OnLoaded, nullptr, nullptr, 0, buf, 3, true), -1);
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].data, "alp") << "a caller buffer limits the read";
}

TEST_F(LoadingThreadTest, LoadAtOnceOffTheGameThreadIsDeferredToTheGameThread)
{
    std::thread other([] { CLoadingThread::AddLoadingJob("a.bin", &OnLoaded, nullptr, nullptr, 0, nullptr, 0, true); });
    other.join();
    EXPECT_TRUE(done.empty());
    // No wait for the worker is needed: the result is already on the finished list when the other
    // thread's call returns, and only the callback is left to do.
    EXPECT_TRUE(CLoadingThread::ProcessFinished());
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].data, "alpha");
}

TEST_F(LoadingThreadTest, CancelledQueuedJobNeverCallsBackAndFreesItsData)
{
    files.gateOpen = false;
    int gate = CLoadingThread::AddLoadingJob("gate/c.bin", &OnLoaded, nullptr, nullptr, 0, nullptr, 0, false);
    WaitInGate(); // the worker is busy, so the next job stays queued
    void* owned = std::malloc(16);
    int queued = CLoadingThread::AddLoadingJob("a.bin", &OnLoaded, nullptr, owned, 0, nullptr, 0, false);
    CLoadingThread::CancelJob(queued);
    OpenGate();
    WaitForCompletions(1);
    // The wait above ends with the gate job; only the marker shows that the worker has also passed
    // the cancelled one, which is when its id leaves the list.
    WaitForWorkerIdle();
    while (!CLoadingThread::ProcessFinished()) {
    }
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].jobId, gate);
    EXPECT_EQ(CLoadingThread::CancelledCount(), 0u) << "the id left the cancel list when the worker reached it";
    EXPECT_EQ(CLoadingThread::AllocatedBytes(), 0);
    // ASan reports a leak if the second user pointer was not freed.
}

TEST_F(LoadingThreadTest, CancelledInFlightJobNeverCallsBackAndFreesItsBuffer)
{
    files.gateOpen = false;
    int gate = CLoadingThread::AddLoadingJob("gate/c.bin", &OnLoaded, nullptr, nullptr, 0, nullptr, 0, false);
    WaitInGate();
    EXPECT_EQ(CLoadingThread::AllocatedBytes(), 7) << "the buffer is held while loading";
    // Cancelling does not interrupt the read. The worker stays in the gate until it opens, and the
    // seven bytes held for "charlie" are then released without a callback.
    CLoadingThread::CancelJob(gate);
    OpenGate();
    WaitForWorkerIdle();
    EXPECT_TRUE(CLoadingThread::ProcessFinished());
    EXPECT_TRUE(done.empty());
    EXPECT_EQ(CLoadingThread::CancelledCount(), 0u);
    EXPECT_EQ(CLoadingThread::AllocatedBytes(), 0);
}

TEST_F(LoadingThreadTest, CancelledFinishedJobNeverCallsBack)
{
    int a = CLoadingThread::AddLoadingJob("a.bin", &OnLoaded, nullptr, nullptr, 0, nullptr, 0, false);
    WaitForWorkerIdle();
    ASSERT_EQ(CLoadingThread::FinishedCount(), 1u);
    CLoadingThread::CancelJob(a);
    EXPECT_TRUE(CLoadingThread::ProcessFinished());
    EXPECT_TRUE(done.empty());
    EXPECT_EQ(CLoadingThread::AllocatedBytes(), 0);
    EXPECT_EQ(CLoadingThread::CancelledCount(), 0u);
}

TEST_F(LoadingThreadTest, JobsStillQueuedAtShutdownAreDroppedWithoutACallback)
{
    files.gateOpen = false;
    int gate = CLoadingThread::AddLoadingJob("gate/c.bin", &OnLoaded, nullptr, nullptr, 0, nullptr, 0, false);
    WaitInGate();
    CLoadingThread::AddLoadingJob("a.bin", &OnLoaded, nullptr, std::malloc(16), 0, nullptr, 0, false);
    // The delete below blocks this thread until the gated job ends, so another thread has to open
    // the gate. The delay lets the shutdown begin first; otherwise the worker could move on to the
    // queued job.
    std::thread opener([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        OpenGate();
    });
    CMultiThread* mt = CMultiThread::s_instance.get();
    CMultiThread::s_instance = nullptr;
    delete mt; // the job in flight ends, the queued one never runs
    opener.join();
    while (!CLoadingThread::ProcessFinished()) {
    }
    CLoadingThread::ProcessFinished();
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(done[0].jobId, gate);
    EXPECT_EQ(CLoadingThread::AllocatedBytes(), 0);
    // ASan reports a leak if the dropped job or its second user pointer was not freed.
}

TEST_F(LoadingThreadTest, StaleCancellationsAreDropped)
{
    CLoadingThread::CancelJob(100);
    // Job ids start at 0 after the reset, so this cancels a job not yet added. The three jobs get
    // 0, 1 and 2: the entry for 0 is used up, while 100 stays listed because no id has reached it.
    CLoadingThread::CancelJob(0);
    for (int i = 0; i < 3; ++i)
        CLoadingThread::AddLoadingJob("a.bin", &OnLoaded, nullptr, nullptr, 0, nullptr, 0, false);
    WaitForWorkerIdle();
    while (!CLoadingThread::ProcessFinished()) {
    }
    EXPECT_EQ(done.size(), 2u) << "job 0 was cancelled";
    EXPECT_EQ(CLoadingThread::CancelledCount(), 1u) << "100 is still ahead";
}

TEST_F(LoadingThreadTest, BufferBudgetMakesTheWorkerWait)
{
    // With no game thread set, both threads in this test are subject to the budget.
    gameThreadId = 0;
    char* held = CLoadingThread::GetBuffer(400 * 1024);
    std::atomic<bool> granted{false};
    std::thread worker([&] {
        char* more = CLoadingThread::GetBuffer(200 * 1024);
        granted = true;
        CLoadingThread::DeleteBuffer(more, 200 * 1024);
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(granted.load()) << "400 + 200 KiB is over the budget";
    // Only 88 of the 400 KiB are reported, which leaves 312 on the count; 312 + 200 is exactly
    // 512, so reaching the limit is still allowed. The count no longer matches the memory held,
    // hence the reset before the next part.
    CLoadingThread::DeleteBuffer(held, 88 * 1024); // 312 KiB left: 512 KiB with the request
    worker.join();
    EXPECT_TRUE(granted.load());
    CLoadingThread::ResetForTests();

    char* big = CLoadingThread::GetBuffer(600 * 1024);
    EXPECT_EQ(CLoadingThread::AllocatedBytes(), 600 * 1024) << "alone, a larger buffer is granted";
    CLoadingThread::DeleteBuffer(big, 600 * 1024);
}

TEST_F(LoadingThreadTest, OnTheGameThreadTheBudgetMayBeExceeded)
{
    // SetUp made this thread the game thread, so the second request goes past 512 KiB and still
    // returns at once. Waiting would never end, since both buffers are released only further down.
    char* a = CLoadingThread::GetBuffer(500 * 1024);
    char* b = CLoadingThread::GetBuffer(500 * 1024);
    EXPECT_EQ(CLoadingThread::AllocatedBytes(), 1000 * 1024);
    CLoadingThread::DeleteBuffer(a, 500 * 1024);
    CLoadingThread::DeleteBuffer(b, 500 * 1024);
}

} // namespace
