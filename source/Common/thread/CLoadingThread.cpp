/*
 * Turns each load request into a heap descriptor that LoadJob consumes, on the CMultiThread worker
 * or directly on the calling thread. Loads that end off the game thread go into a queue, from
 * which ProcessFinished takes one per call to run its callback. s_lock guards that queue, the
 * cancel marks, the id counter and the opener, while s_buff_mutex guards only the count of buffer
 * bytes handed out. Some paths free a buffer while holding s_lock, so the order is s_lock first,
 * then s_buff_mutex; taking them the other way round could deadlock.
 */
#include "Common/thread/CLoadingThread.h"

#include "Common/thread/CMultiThread.h"
#include "Common/thread/GameThreadId.h"
#include "base/thread/Logger.h"

#include <chrono>
#include <cstdlib>

bool CLoadingThread::s_enableLoadingThread = true;
std::mutex CLoadingThread::s_lock;
std::deque<ThreadLoadingDesc> CLoadingThread::s_finishedQueue;
std::set<int> CLoadingThread::s_cancelVector;
unsigned CLoadingThread::s_jobid = 0;
std::mutex CLoadingThread::s_buff_mutex;
std::condition_variable CLoadingThread::s_buff_cond;
int CLoadingThread::s_alloc_size = 0;
LoadingFileOpener CLoadingThread::s_opener = nullptr;

namespace {
// A worker waiting for buffer memory gives up waiting after this long: a leaked buffer
// must not stall loading for good.
const auto kBufferWaitLimit = std::chrono::seconds(10);
} // namespace

CLoadingThread::CLoadingThread()
{
    // The byte count is static, so a new instance restarts it. Buffers handed out earlier remain
    // allocated, and the clamp in DeleteBuffer absorbs their later return.
    std::lock_guard<std::mutex> lock(s_buff_mutex);
    s_alloc_size = 0;
}

CLoadingThread::~CLoadingThread()
{
    s_buff_cond.notify_all();
    if (s_instance.load() == this)
        s_instance = nullptr;
}

void CLoadingThread::SetFileOpener(LoadingFileOpener opener)
{
    std::lock_guard<std::mutex> lock(s_lock);
    s_opener = opener;
}

int CLoadingThread::AddLoadingJob(const char* path, void (*callback)(ThreadLoadingDesc*), void* userData1,
                                  void* userData2, int mode, char* buffer, int size, bool loadAtOnce)
{
    ThreadLoadingDesc* job = new ThreadLoadingDesc();
    job->callback = callback;
    job->userData1 = userData1;
    job->userData2 = userData2;
    job->buffer = buffer;
    // A size without a buffer is ignored: LoadJob then takes the size from the file and allocates
    // the buffer itself.
    job->size = buffer ? size : 0;
    job->mode = mode;
    job->path = path ? path : "";
    if (s_enableLoadingThread && !loadAtOnce) {
        int id;
        {
            std::lock_guard<std::mutex> lock(s_lock);
            id = (int)s_jobid;
            if (++s_jobid >= kJobIdWrap)
                s_jobid = 0;
        }
        job->jobId = id;
        CMultiThread::instance()->AddThreadJob(&CLoadingThread::LoadJob, job, &CLoadingThread::DropQueuedJob);
        // The worker may already have run and deleted the job, so the id comes from the local
        // copy, not from the descriptor.
        return id;
    }
    // Id -1 keeps the job out of all cancel handling. On the game thread the callback runs before
    // this function returns; on another thread the job still goes through the finished queue.
    job->jobId = -1;
    LoadJob(job);
    return -1;
}

// The caller must hold s_lock. Finding a mark also removes it, so one CancelJob call stops one
// job.
bool CLoadingThread::TakeCancelled(int jobId)
{
    auto it = s_cancelVector.find(jobId);
    if (it == s_cancelVector.end())
        return false;
    s_cancelVector.erase(it);
    return true;
}

// A buffer supplied by the caller is left alone, as is userData2 in the other modes. The freed
// pointers are nulled, so dropping the same descriptor again frees nothing twice.
void CLoadingThread::DropJob(ThreadLoadingDesc& job)
{
    if (job.ownBuffer && job.buffer) {
        DeleteBuffer(job.buffer, job.size);
        job.buffer = nullptr;
    }
    if (job.mode == 0 && job.userData2) {
        std::free(job.userData2);
        job.userData2 = nullptr;
    }
}

void CLoadingThread::DropQueuedJob(void* arg)
{
    ThreadLoadingDesc* job = static_cast<ThreadLoadingDesc*>(arg);
    if (!job)
        return;
    {
        // The mark goes away with its job, or it would linger for an id that will not run.
        std::lock_guard<std::mutex> lock(s_lock);
        TakeCancelled(job->jobId);
    }
    DropJob(*job);
    delete job;
}

// Owns the descriptor and deletes it on every path. Cancellation is checked twice: before the file
// is opened, which saves the read, and after it, for a cancel that came during the load.
void* CLoadingThread::LoadJob(void* arg)
{
    ThreadLoadingDesc* job = static_cast<ThreadLoadingDesc*>(arg);
    if (!job)
        return nullptr;
    const bool onGameThread = IsGameThread();
    LoadingFileOpener opener;
    {
        std::lock_guard<std::mutex> lock(s_lock);
        // Copied under the lock and called outside it, so slow file access does not hold up
        // CancelJob or ProcessFinished.
        opener = s_opener;
        if (job->jobId >= 0) {
            // With marks 3 and 5 set, job 4 runs: mark 3 is erased as stale and mark 5 stays for
            // its own job.
            if (TakeCancelled(job->jobId)) {
                DropJob(*job);
                delete job;
                return nullptr;
            }
            // Jobs run in id order, so a cancellation of an older id is stale.
            s_cancelVector.erase(s_cancelVector.begin(), s_cancelVector.lower_bound(job->jobId));
        }
    }

    // Stays -1 when there is no opener, the file does not open or its size is refused. Such a job
    // still reaches its callback, which has to check the result.
    job->result = -1;
    ILoadingFile* file = opener ? opener(job->path.c_str(), job->mode) : nullptr;
    if (file) {
        bool ok = true;
        // With a caller's buffer the file size is not looked at; the read is limited by the size
        // given with the buffer.
        if (!job->buffer) {
            const long fileSize = file->getSize();
            if (fileSize < 0 || fileSize > kMaxFileSize) {
                LOG_E("loading %s: unusable file size %ld", job->path.c_str(), fileSize);
                ok = false;
            } else {
                job->size = (int)fileSize;
                job->buffer = GetBuffer(job->size);
                job->ownBuffer = true;
            }
        }
        if (ok && job->size >= 0)
            job->result = job->size > 0 ? file->read(job->buffer, job->size) : 0;
        file->release();
    }

    if (onGameThread) {
        // The descriptor is deleted right after the callback, so the callback must not keep the
        // pointer. The data buffer is not freed with it: one from GetBuffer goes back through
        // DeleteBuffer with the same size.
        if (job->callback)
            job->callback(job);
        delete job;
        return nullptr;
    }
    {
        // Checking the mark and queueing the job under one lock leaves no gap: CancelJob either
        // finds the job in the queue or has set its mark before this check.
        std::lock_guard<std::mutex> lock(s_lock);
        // Cancelled while it loaded: it is dropped here, never called back.
        if (job->jobId >= 0 && TakeCancelled(job->jobId)) {
            DropJob(*job);
        } else {
            s_finishedQueue.push_back(*job);
        }
    }
    delete job;
    return nullptr;
}

// Off the game thread this waits until the request fits the budget. With 400000 bytes held, 200000
// more would make 600000, above 524288, so it waits. With nothing held any size passes, or a file
// larger than the budget could never load. The game thread does not wait, because the callbacks
// that ProcessFinished runs there may be what returns memory.
char* CLoadingThread::GetBuffer(int size)
{
    if (size < 0)
        size = 0;
    std::unique_lock<std::mutex> lock(s_buff_mutex);
    if (!IsGameThread()) {
        // One deadline for the whole loop: wakeups that do not free enough do not restart the ten
        // seconds.
        const auto deadline = std::chrono::steady_clock::now() + kBufferWaitLimit;
        while (s_alloc_size != 0 && s_alloc_size + size > kBufferBudget) {
            if (s_buff_cond.wait_until(lock, deadline) == std::cv_status::timeout) {
                LOG_W("loading buffers: %d bytes held for too long, going over the budget", s_alloc_size);
                break;
            }
        }
    }
    s_alloc_size += size;
    lock.unlock();
    // An empty file still gets a real one-byte array, so its buffer is not null, though it adds 0
    // to the count.
    return new char[size > 0 ? size : 1];
}

// The size must be the one passed to GetBuffer, as the count relies on it.
void CLoadingThread::DeleteBuffer(char* buffer, int size)
{
    {
        std::lock_guard<std::mutex> lock(s_buff_mutex);
        s_alloc_size -= size;
        if (s_alloc_size < 0)
            s_alloc_size = 0;
    }
    // Waiters ask for different sizes, so all are woken; a single wakeup could go to one that
    // still does not fit.
    s_buff_cond.notify_all();
    delete[] buffer;
}

// A finished job is removed and freed here. For any other id a mark is left, which LoadJob or
// DropQueuedJob picks up.
void CLoadingThread::CancelJob(int jobId)
{
    if (jobId < 0)
        return;
    std::lock_guard<std::mutex> lock(s_lock);
    for (auto it = s_finishedQueue.begin(); it != s_finishedQueue.end(); ++it) {
        if (it->jobId == jobId) {
            // Copied first, because erase destroys the queue element that DropJob needs.
            ThreadLoadingDesc job = *it;
            s_finishedQueue.erase(it);
            DropJob(job);
            return;
        }
    }
    s_cancelVector.insert(jobId);
}

bool CLoadingThread::ProcessFinished()
{
    ThreadLoadingDesc job;
    {
        std::lock_guard<std::mutex> lock(s_lock);
        if (s_finishedQueue.empty())
            return true;
        // Taken out of the queue before the callback, which then runs without s_lock. It may
        // therefore add or cancel jobs; with the non-recursive mutex held, that would deadlock.
        job = std::move(s_finishedQueue.front());
        s_finishedQueue.pop_front();
    }
    if (job.callback)
        job.callback(&job);
    // Asked again after the callback, since the worker may have queued another job meanwhile.
    std::lock_guard<std::mutex> lock(s_lock);
    return s_finishedQueue.empty();
}

int CLoadingThread::AllocatedBytes()
{
    std::lock_guard<std::mutex> lock(s_buff_mutex);
    return s_alloc_size;
}

size_t CLoadingThread::FinishedCount()
{
    std::lock_guard<std::mutex> lock(s_lock);
    return s_finishedQueue.size();
}

size_t CLoadingThread::CancelledCount()
{
    std::lock_guard<std::mutex> lock(s_lock);
    return s_cancelVector.size();
}

void CLoadingThread::ResetForTests()
{
    std::deque<ThreadLoadingDesc> finished;
    {
        std::lock_guard<std::mutex> lock(s_lock);
        // Swapped out so that the buffers are freed after s_lock is released.
        finished.swap(s_finishedQueue);
        s_cancelVector.clear();
        s_jobid = 0;
    }
    for (auto& job : finished)
        DropJob(job);
    std::lock_guard<std::mutex> lock(s_buff_mutex);
    s_alloc_size = 0;
}
