#pragma once
#include "base/thread/Singleton.h"

#include <condition_variable>
#include <deque>
#include <mutex>
#include <set>
#include <string>

// One file-loading job. Copied by value into the finished queue.
struct ThreadLoadingDesc {
    void (*callback)(ThreadLoadingDesc*) = nullptr;
    void* userData1 = nullptr;
    // For a mode-0 job that is cancelled, freed with free(): it must come from malloc.
    void* userData2 = nullptr;
    char* buffer = nullptr;
    int size = 0;
    int result = -1;
    int mode = 0;
    int jobId = -1;
    std::string path;
    // The loader allocated the buffer with GetBuffer (it frees it for a cancelled job).
    bool ownBuffer = false;
};

// A file as the loader needs it: its size, a read into a buffer and a release.
class ILoadingFile {
public:
    virtual long getSize() const = 0;
    // Bytes read, at most size.
    virtual int read(void* buffer, int size) = 0;
    virtual void release() = 0;

protected:
    virtual ~ILoadingFile() {}
};

// Opens a job's file: mode 0 through the engine file system, 1 or 2 through the game's
// world-file opener (2 passes true to it). Null when the file cannot be opened.
using LoadingFileOpener = ILoadingFile* (*)(const char* path, int mode);

// Reads files on the worker of CMultiThread and hands each finished job back to the game
// thread, one per ProcessFinished call. A cancelled job never calls back, whether it was
// queued, loading or already finished; a buffer the loader allocated for it is freed.
class CLoadingThread : public Singleton<CLoadingThread> {
public:
    static constexpr int kBufferBudget = 524288;
    // Files larger than this are refused rather than read into one buffer.
    static constexpr long kMaxFileSize = 256L * 1024 * 1024;
    static constexpr unsigned kJobIdWrap = 4026531839u;

    CLoadingThread();
    virtual ~CLoadingThread();

    // Returns the job id, or -1 when the job was loaded at once (load-at-once, or no worker).
    static int AddLoadingJob(const char* path, void (*callback)(ThreadLoadingDesc*), void* userData1,
                             void* userData2, int mode, char* buffer, int size, bool loadAtOnce);
    static void* LoadJob(void* desc);
    // A queued job the worker never ran: freed without a callback.
    static void DropQueuedJob(void* desc);
    static char* GetBuffer(int size);
    static void DeleteBuffer(char* buffer, int size);
    static void CancelJob(int jobId);
    // Game thread, once per frame: completes the oldest finished job. True when no finished
    // job is left afterwards.
    static bool ProcessFinished();

    static void SetFileOpener(LoadingFileOpener opener);

    // Tests and diagnostics.
    static int AllocatedBytes();
    static size_t FinishedCount();
    static size_t CancelledCount();
    // Drops every finished and cancelled job (their buffers freed), resets the counters.
    static void ResetForTests();

    static bool s_enableLoadingThread;

private:
    // Drops a job that will never call back: its loader buffer and, for mode 0, its second
    // user pointer are freed.
    static void DropJob(ThreadLoadingDesc& job);
    static bool TakeCancelled(int jobId);

    static std::mutex s_lock; // the finished queue, the cancel list and the id counter
    static std::deque<ThreadLoadingDesc> s_finishedQueue;
    static std::set<int> s_cancelVector;
    static unsigned s_jobid;

    static std::mutex s_buff_mutex;
    static std::condition_variable s_buff_cond;
    static int s_alloc_size;
    static LoadingFileOpener s_opener;
};
