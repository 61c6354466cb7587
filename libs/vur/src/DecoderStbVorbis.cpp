#include "vur/src/DecoderStbVorbis.h"
#include "vur/src/VurBytes.h"
#include "vur/src/VurMemory.h"
#include "vur/src/VurStream.h"

#include "base/thread/Logger.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <vector>
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>

namespace vur {

namespace {
constexpr unsigned kMaxSampleRate = 1000000;
// A mono stream sets up in about 170 KB, a stereo one at the highest quality in about 230 KB; a
// header needing over 64 MB is refused.
constexpr size_t kFirstArena = 128 * 1024;
constexpr size_t kMaxArena = 64 * 1024 * 1024;
} // namespace

namespace vorbisio {

int fgetc(StreamCursorInterface* cursor)
{
    unsigned char b = 0;
    if (!cursor || cursor->Read(&b, 1) != 1)
        return -1;
    return b;
}

size_t fread(void* dst, size_t size, size_t count, StreamCursorInterface* cursor)
{
    if (!cursor || size == 0 || count == 0 || size * count > INT_MAX)
        return 0;
    int got = cursor->Read(static_cast<unsigned char*>(dst), static_cast<int>(size * count));
    return got > 0 ? static_cast<size_t>(got) / size : 0;
}

long ftell(StreamCursorInterface* cursor) { return cursor ? cursor->Tell() : -1; }

int fseek(StreamCursorInterface* cursor, long offset, int origin)
{
    if (!cursor)
        return -1;
    cursor->Seek(static_cast<int>(offset), origin);
    return 0;
}

int fclose(StreamCursorInterface*) { return 0; }

namespace {

ssize_t CookieRead(void* cookie, char* buf, size_t size)
{
    return static_cast<ssize_t>(fread(buf, 1, size, static_cast<StreamCursorInterface*>(cookie)));
}

int CookieSeek(void* cookie, off64_t* offset, int whence)
{
    auto* cursor = static_cast<StreamCursorInterface*>(cookie);
    if (!cursor || *offset < INT_MIN || *offset > INT_MAX)
        return -1;
    int origin = whence == SEEK_END ? 2 : (whence == SEEK_CUR ? 1 : 0);
    int offs = static_cast<int>(*offset);
    // stdio counts the end seek from one past the last byte; the cursor from the last byte.
    if (origin == 2) {
        if (cursor->Seek(0, 2) != 0)
            return -1;
        origin = 1;
        offs += 1;
    }
    if (cursor->Seek(offs, origin) != 0)
        return -1;
    *offset = cursor->Tell();
    return 0;
}

int CookieClose(void* cookie) { return fclose(static_cast<StreamCursorInterface*>(cookie)); }

} // namespace

FILE* OpenCursor(StreamCursorInterface* cursor)
{
    if (!cursor)
        return nullptr;
    cookie_io_functions_t io{CookieRead, nullptr, CookieSeek, CookieClose};
    return fopencookie(cursor, "rb", io);
}

} // namespace vorbisio

namespace {

// The decoder sizes the comment header's vendor text, comment list and comments by their words
// and then reads them byte by byte: a word past the file's end would have it allocate, and read,
// up to 4 GB. Each word the header's first 64 KB hold is checked against the file's size.
bool CommentLengthsFit(FILE* file)
{
    if (std::fseek(file, 0, SEEK_END) != 0)
        return true;
    const long size = std::ftell(file);
    std::rewind(file);
    if (size <= 0)
        return true;
    std::vector<unsigned char> head(size_t(std::min<long>(size, 65536)));
    const size_t got = std::fread(head.data(), 1, head.size(), file);
    std::rewind(file);
    static const unsigned char kTag[] = {3, 'v', 'o', 'r', 'b', 'i', 's'};
    const auto at = std::search(head.begin(), head.begin() + long(got), std::begin(kTag), std::end(kTag));
    size_t pos = size_t(at - head.begin()) + sizeof kTag;
    const auto word = [&](uint32_t& w) {
        if (pos + 4 > got)
            return false;
        w = Le32(&head[pos]);
        pos += 4;
        return true;
    };
    uint32_t vendor = 0, count = 0;
    if (at == head.begin() + long(got) || !word(vendor))
        return true;
    if (vendor > uint32_t(size))
        return false;
    pos += vendor;
    if (!word(count))
        return true;
    if (count > uint32_t(size) / 4)
        return false;
    for (uint32_t i = 0, len = 0; i < count && word(len); ++i) {
        if (len > uint32_t(size))
            return false;
        pos += len;
    }
    return true;
}

} // namespace

DecoderCursorInterface* DecoderStbVorbis::CreateNewCursor(StreamCursorInterface* stream)
{
    return VurNew<DecoderStbVorbisCursor>(this, stream);
}

void DecoderStbVorbis::DestroyCursor(DecoderCursorInterface* cursor) { VurDelete(cursor); }

DecoderInterface* DecoderStbVorbisFactory(void*) { return VurNew<DecoderStbVorbis>(); }

DecoderStbVorbisCursor::DecoderStbVorbisCursor(DecoderStbVorbis* decoder, StreamCursorInterface* stream)
    : DecoderCursorInterface(decoder, stream)
{
    m_file = vorbisio::OpenCursor(stream);
    if (!m_file)
        return;
    if (!CommentLengthsFit(m_file)) {
        LOG_E("Ogg Vorbis comment header claims more bytes than the file holds");
        return;
    }
    m_vorbis = OpenInOwnMemory();
    if (!m_vorbis)
        return;
    stb_vorbis_info info = stb_vorbis_get_info(m_vorbis);
    unsigned frames = stb_vorbis_stream_length_in_samples(m_vorbis);
    // The rate sizes the emitter's buffers: a header's word is not taken beyond what an output plays.
    if (info.channels < 1 || info.sample_rate < 1 || info.sample_rate > kMaxSampleRate) {
        LOG_E("unsupported Ogg Vorbis format: %d channels, %u Hz", info.channels, info.sample_rate);
        return;
    }
    m_params.channels = info.channels;
    m_params.sampleRate = static_cast<int32_t>(info.sample_rate);
    m_params.bitsPerSample = 16;
    m_params.frames = frames > INT_MAX ? INT_MAX : static_cast<int32_t>(frames);
}

// The decoder leaks its scratch memory when a damaged setup header fails it halfway, so all its
// memory comes from a buffer the cursor owns, grown until the header fits.
stb_vorbis* DecoderStbVorbisCursor::OpenInOwnMemory()
{
    for (size_t bytes = kFirstArena; bytes <= kMaxArena; bytes *= 2) {
        m_arena.reset(new char[bytes]);
        const stb_vorbis_alloc arena{m_arena.get(), static_cast<int>(bytes)};
        std::rewind(m_file);
        int error = 0;
        if (stb_vorbis* vorbis = stb_vorbis_open_file(m_file, 0, &error, &arena))
            return vorbis;
        if (error != VORBIS_outofmem)
            break;
    }
    m_arena.reset();
    return nullptr;
}

DecoderStbVorbisCursor::~DecoderStbVorbisCursor()
{
    if (m_vorbis)
        stb_vorbis_close(m_vorbis);
    if (m_file)
        std::fclose(m_file);
}

int DecoderStbVorbisCursor::Decode(void* buffer, int bytes)
{
    const int ch = m_params.channels;
    if (!m_vorbis || !buffer || ch < 1 || bytes < ch * 2)
        return 0;
    int frames = stb_vorbis_get_samples_short_interleaved(m_vorbis, ch, static_cast<short*>(buffer), bytes / 2);
    if (frames < 0)
        frames = 0;
    m_delivered += frames;
    if (m_loop && (frames == 0 || m_delivered >= m_params.frames))
        Seek(0);
    else if (frames == 0)
        m_exhausted = true;
    return frames * ch * 2;
}

int DecoderStbVorbisCursor::Seek(unsigned frame)
{
    if (!m_vorbis || frame != 0)
        return -1;
    if (!stb_vorbis_seek_start(m_vorbis))
        return -1;
    m_delivered = 0;
    m_exhausted = false;
    return 0;
}

bool DecoderStbVorbisCursor::HasData()
{
    if (!m_stream || !m_vorbis)
        return false;
    if ((m_delivered >= m_params.frames || m_exhausted) && m_loop)
        Seek(0);
    return m_delivered < m_params.frames && !m_exhausted;
}

} // namespace vur
