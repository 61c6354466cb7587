/*
 * Reads disk files through stdio and runs asynchronous reads on one worker thread shared by all
 * CReadFile objects. readAsync() packs a request into a descriptor and posts it; the worker takes
 * requests from the front of the queue, fills the caller's buffer with pread and runs the callback
 * on its own thread. One mutex guards the queue, the running request and the stop flag, and it is
 * released during the read and the callback. A file's destructor goes through forget(), because
 * requests hold a bare pointer to the file.
 */
#include "eng/io/CReadFile.h"

#include "eng/os/Printer.h"

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace eng {
namespace io {

// One queued or running asynchronous read. It keeps the stream open through
// its handle; the file object itself is the caller's to keep alive. Named in
// the namespace, as the queue that holds it is (the file class's friend).
struct SAsyncReadDesc {
    CReadFile* file;
    CFilePtr stream;
    IReadFile::AsyncReadCallback callback;
    void* userData;
    // Belongs to the caller and is written by the worker, so it must stay valid until the read has
    // finished.
    void* buffer;
    u32 size;
    s64 offset;
};

// The process-wide queue of asynchronous reads and its worker thread.
class CReadFileAsyncQueue {
public:
    ~CReadFileAsyncQueue()
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            m_stop = true;
            m_wake.notify_all();
        }
        // Joined after the lock is released, since the worker needs the mutex to see the stop
        // flag. It still carries out the requests left in the queue before it returns.
        if (m_worker.joinable())
            m_worker.join();
        for (SAsyncReadDesc* d : m_queue)
            delete d;
    }

    void post(SAsyncReadDesc* d)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The thread starts with the first request, so a process that reads only synchronously has
        // no worker. The new thread blocks on the mutex until this method has queued its request.
        if (!m_worker.joinable())
            m_worker = std::thread([this] { run(); });
        m_queue.push_back(d);
        m_wake.notify_all();
    }

    // Before a file goes: wait for its reads, or drop the queued ones when
    // called from the worker itself (a callback releasing its file).
    void forget(const CReadFile* file)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (!m_worker.joinable())
            return;
        // The worker cannot wait for itself: the request it is running ends only after the
        // callback that led here returns.
        if (std::this_thread::get_id() == m_worker.get_id()) {
            dropQueued(file);
            return;
        }
        // One fixed deadline for the whole loop, so wake-ups caused by other files' reads do not
        // extend the wait.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (pendingFor(file)) {
            if (m_idle.wait_until(lock, deadline) == std::cv_status::timeout) {
                dropQueued(file);
                break;
            }
        }
    }

    bool waitIdle(unsigned timeoutMs)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        // The running request counts as work until its callback has returned, so an empty queue
        // alone is not enough.
        return m_idle.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [this] { return m_queue.empty() && !m_running; });
    }

private:
    bool pendingFor(const CReadFile* file) const
    {
        if (m_running && m_running->file == file)
            return true;
        for (const SAsyncReadDesc* d : m_queue)
            if (d->file == file)
                return true;
        return false;
    }

    // Call with the mutex held. Dropped requests are deleted without their callback being run.
    void dropQueued(const CReadFile* file)
    {
        for (auto it = m_queue.begin(); it != m_queue.end();) {
            if ((*it)->file == file) {
                os::Printer::log("Asynchronous read dropped: its file was released first", ELL_ERROR);
                delete *it;
                it = m_queue.erase(it);
            } else {
                ++it;
            }
        }
    }

    void run()
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            // The predicate covers requests posted while the worker was busy, whose notification
            // nobody was waiting for.
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            if (m_queue.empty())
                return; // stopping with nothing left
            SAsyncReadDesc* d = m_queue.front();
            m_queue.pop_front();
            // Set under the same lock as the pop, so that the request is at no moment missing from
            // both the queue and m_running.
            m_running = d;
            lock.unlock();

            s32 result = 0;
            s32 error = 0;
            const int fd = fileno(d->stream->getStream());
            u32 done = 0;
            while (done < d->size) {
                // pread takes its own offset and leaves the descriptor's position alone, so
                // synchronous reads on the same stream are not disturbed. After a short read the
                // next round continues at offset + done.
                const ssize_t r = pread(fd, static_cast<char*>(d->buffer) + done, d->size - done, d->offset + done);
                if (r < 0) {
                    if (errno == EINTR)
                        continue;
                    error = errno;
                    break;
                }
                // End of file: the request completes with fewer bytes than asked for and no error.
                if (r == 0)
                    break;
                done += (u32)r;
            }
            // An error discards the partial count: 100 bytes followed by a failure are reported as
            // -1 with errno.
            result = error ? -1 : (s32)done;

            // The flag is cleared before the callback, which may release the file.
            d->file->ReadPending.store(false);
            if (d->callback)
                d->callback(result, error, d->file, d->userData);
            // Unpublished before it is freed: forget() reads the running request under the lock.
            lock.lock();
            m_running = nullptr;
            delete d;
            m_idle.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_idle;
    std::deque<SAsyncReadDesc*> m_queue;
    SAsyncReadDesc* m_running = nullptr;
    std::thread m_worker;
    bool m_stop = false;
};

namespace {

CReadFileAsyncQueue& Reader()
{
    static CReadFileAsyncQueue reader;
    return reader;
}

} // namespace

CReadFile::CReadFile(const char* fileName, bool headerScrambled)
    : FileSize(0), Filename(fileName ? fileName : ""), HeaderScrambled(headerScrambled)
{
    if (Filename.empty())
        return;
    File = CFileOpener::open(Filename.c_str(), "rb");
    if (!File)
        return;
    FILE* f = File->getStream();
    // The size is measured once here, so getSize() does not follow later growth of the file.
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long end = std::ftell(f);
        FileSize = end > 0 ? end : 0;
    }
    std::fseek(f, 0, SEEK_SET);
    HeaderScrambled = File->isHeaderScrambled() || headerScrambled;
    // The adjustment covers four bytes, so a shorter file is taken as stored plainly.
    if (FileSize < 4)
        HeaderScrambled = false;
}

CReadFile::~CReadFile()
{
    // Must come before the members are destroyed, because the worker uses the file object until
    // its callback has returned.
    Reader().forget(this);
}

s32 CReadFile::read(void* buffer, u32 sizeToRead)
{
    if (!File || !buffer)
        return 0;
    // Taken before fread moves the position, since the adjustment depends on where each byte lies
    // in the file.
    const long pos = getPos();
    const size_t r = std::fread(buffer, 1, sizeToRead, File->getStream());
    if (HeaderScrambled && pos >= 0 && pos <= 3) {
        u8* b = static_cast<u8*>(buffer);
        long count = 4 - pos;
        if (count > (long)r)
            count = (long)r; // only bytes actually read
        for (long i = 0; i < count; ++i) {
            const long q = pos + i;
            // Modulo 256 this subtracts q + 1. At file position 2 a stored 0x10 becomes 16 + 255 -
            // 2 = 269, which is 13 or 0x0D.
            b[i] = (u8)(b[i] + 255 - q);
        }
    }
    return (s32)r;
}

// Starts at the current position but does not advance it, so two calls in a row without a seek
// read the same bytes.
bool CReadFile::readAsync(void* buffer, u32 sizeToRead, AsyncReadCallback callback, void* userData)
{
    return readAsync(buffer, sizeToRead, getPos(), callback, userData);
}

bool CReadFile::readAsync(void* buffer, u32 sizeToRead, long offset, AsyncReadCallback callback, void* userData)
{
    if (!File || !buffer || offset < 0)
        return false;
    SAsyncReadDesc* d = new SAsyncReadDesc{this, File, callback, userData, buffer, sizeToRead, (s64)offset};
    // Set before posting: the worker may finish at once, and setting it afterwards would overwrite
    // its cleared flag.
    ReadPending.store(true);
    Reader().post(d);
    return true;
}

bool CReadFile::seek(long finalPos, bool relativeMovement)
{
    if (!File)
        return false;
    return std::fseek(File->getStream(), finalPos, relativeMovement ? SEEK_CUR : SEEK_SET) == 0;
}

IReadFile* CReadFile::clone(bool keepPosition) const
{
    // The clone opens the resolved path as a stream of its own, so the two positions move
    // independently.
    CReadFile* c = new CReadFile(getFullPath(), HeaderScrambled);
    if (!c->isOpen()) {
        c->drop();
        return nullptr;
    }
    // Copies the state of this object over what the constructor worked out from the opened path.
    c->HeaderScrambled = HeaderScrambled && c->FileSize >= 4;
    if (keepPosition)
        c->seek(getPos(), false);
    return c;
}

long CReadFile::getPos() const
{
    return File ? std::ftell(File->getStream()) : 0;
}

const char* CReadFile::getFullPath() const
{
    return File ? File->getPath().c_str() : Filename.c_str();
}

bool CReadFile::waitAsyncIdle(unsigned timeoutMs)
{
    return Reader().waitIdle(timeoutMs);
}

IReadFile* createReadFile(const char* fileName)
{
    // The caller receives an open file or null, never a closed object, and drops the file when
    // done with it.
    CReadFile* f = new CReadFile(fileName);
    if (f->isOpen())
        return f;
    f->drop();
    return nullptr;
}

} // namespace io
} // namespace eng
