/*
 * Shrinks outgoing bytes in two independent ways: run-length coding and deflated blocks.
 * RleEncoder carries its escape byte and an unfinished run from one Write to the next, so output
 * is complete only after Flush. WriteBlock tries _compress, which borrows the calling thread's
 * reusable zlib stream, and falls back to a stored block when nothing is gained.
 */
#include "base/network/Compress.h"

#include "base/thread/Logger.h"
#include "base/thread/RwLock.h"

#include <cstdlib>
#include <pthread.h>

namespace {
constexpr size_t kChunk = 1024;
}

// A run of the escape byte first moves the escape elsewhere, after which the byte is an ordinary
// one: a single F7 under escape F7 becomes F7 00 F3 F7. Runs up to 3 go out plain, as the coded
// form takes 3 bytes itself.
uint8_t* RleEncoder::EmitRun(uint8_t* p)
{
    if (runLen == 0)
        return p;
    if (runByte == escape) {
        uint8_t f = escape == 0xF7 ? 0xF3 : 0xF7;
        *p++ = escape;
        *p++ = 0;
        *p++ = f;
        escape = f;
    }
    if (runLen <= 3) {
        for (uint32_t i = 0; i < runLen; ++i)
            *p++ = runByte;
    } else {
        *p++ = escape;
        *p++ = static_cast<uint8_t>(runLen);
        *p++ = runByte;
    }
    runLen = 0;
    return p;
}

void RleEncoder::Write(const uint8_t* data, size_t n, IStreamBuffer& out)
{
    while (n > 0) {
        size_t take = n < kChunk ? n : kChunk;
        // Every input byte costs at most 4 output bytes (a lone escape-valued byte).
        uint8_t* start = out.PrepareWrite(static_cast<uint32_t>(take * 4 + 8));
        uint8_t* p = start;
        size_t i = 0;
        if (runLen != 0) {
            // Continue the run left pending by the previous call.
            while (i < take && data[i] == runByte && runLen < 255) {
                ++runLen;
                ++i;
            }
            if (i < take)
                p = EmitRun(p);
        }
        while (i < take) {
            uint8_t c = data[i];
            // Caps a run at 255, the most its one count byte can hold.
            size_t lim = take - i < 255 ? take : i + 255;
            size_t j = i + 1;
            while (j < lim && data[j] == c)
                ++j;
            runByte = c;
            runLen = static_cast<uint32_t>(j - i);
            i = j;
            if (i == take)
                break; // may go on in the next call
            if (runLen == 1 && c != escape) {
                *p++ = c;
                runLen = 0;
            } else {
                p = EmitRun(p);
            }
        }
        out.CommitWrite(static_cast<uint32_t>(p - start));
        data += take;
        n -= take;
    }
}

void RleEncoder::Flush(IStreamBuffer& out)
{
    if (runLen == 0)
        return;
    // The longest output is 6 bytes: 3 to change the escape and 3 for the run.
    uint8_t* start = out.PrepareWrite(8);
    uint8_t* p = EmitRun(start);
    out.CommitWrite(static_cast<uint32_t>(p - start));
}

// ---- per-thread deflate stream ----

namespace {
pthread_key_t s_thread_zlib_stream;
bool s_key_made = false;
RwLock s_key_lock;

void destr_zlib_stream(void* p)
{
    auto* z = static_cast<z_stream*>(p);
    deflateEnd(z);
    delete z;
}
} // namespace

void zip_compressed_buffer_init_static()
{
    s_key_lock.WriteLock();
    // Tested again under the lock, so threads arriving together create one key; after a failure a
    // later call tries again.
    if (!s_key_made && pthread_key_create(&s_thread_zlib_stream, destr_zlib_stream) == 0)
        s_key_made = true;
    s_key_lock.WriteUnlock();
}

z_stream* get_thread_z_stream()
{
    if (!s_key_made)
        zip_compressed_buffer_init_static();
    if (!s_key_made)
        return nullptr;
    auto* z = static_cast<z_stream*>(pthread_getspecific(s_thread_zlib_stream));
    if (z)
        return z;
    z = new z_stream{};
    if (deflateInit(z, 1) != Z_OK) {
        delete z;
        return nullptr;
    }
    // A stream that cannot be attached to the thread would have no owner to free it at thread
    // exit.
    if (pthread_setspecific(s_thread_zlib_stream, z) != 0) {
        LOG_E("GetThreadZStream, pthread_setspecific failed.");
        deflateEnd(z);
        delete z;
        return nullptr;
    }
    return z;
}

// The block is a mark byte, the plain length, the packed length and the deflate data. For 300
// bytes the lengths are 2 wide, so it starts C2 01 2C and the data begins at offset 5.
int _compress(unsigned char* out, unsigned int* size, const unsigned char* data, unsigned int len)
{
    unsigned w = zipblock::Width(len);
    unsigned head = 1 + 2 * w;
    if (*size <= head)
        return Z_BUF_ERROR;
    z_stream* z = get_thread_z_stream();
    if (!z)
        return Z_STREAM_ERROR;
    out[0] = static_cast<unsigned char>(zipblock::kCompressed + w);
    zipblock::PutBE(out + 1, len, w);
    // Keeps the stream's memory but forgets the previous block, so total_out below counts this
    // block alone.
    deflateReset(z);
    z->next_in = const_cast<Bytef*>(data);
    z->avail_in = len;
    z->next_out = out + head;
    z->avail_out = *size - head;
    int r = deflate(z, Z_FINISH);
    if (r != Z_STREAM_END)
        return r == Z_OK ? Z_BUF_ERROR : r;
    auto clen = static_cast<uint32_t>(z->total_out);
    zipblock::PutBE(out + 1 + w, clen, w);
    *size = head + clen;
    return Z_OK;
}

void zipblock::WriteBlock(IStreamBuffer& out, const uint8_t* data, uint32_t len)
{
    if (len >= kMinCompress) {
        // One less than the smallest stored form, so a compressed block is kept only if shorter:
        // 100 bytes take 102 stored and at most 101 here. A failed try is never committed, and the
        // stored block overwrites it.
        unsigned space = len + 1;
        uint8_t* p = out.PrepareWrite(space);
        if (_compress(p, &space, data, len) == Z_OK) {
            out.CommitWrite(space);
            return;
        }
    }
    unsigned w = Width(len);
    uint8_t head[5];
    head[0] = static_cast<uint8_t>(kStored + w);
    PutBE(head + 1, len, w);
    out.Append(head, 1 + w);
    out.Append(data, len);
}
