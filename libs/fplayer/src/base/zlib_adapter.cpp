/*
 * Presents a zlib-compressed stretch of one ut_file as another ut_file that yields the
 * decompressed bytes. make_inflater allocates the state and hands it to the new ut_file with a set
 * of callbacks, which get it back as their data pointer. Reads pull compressed blocks from the
 * source and inflate them; seeks are built on reads, because the data can only be decoded
 * forwards. The source's position is part of the state, so nothing else may move it while the
 * inflater is in use.
 */
#include "fplayer/src/base/ut_file.h"

#include <zlib.h>

#include <cstring>
#include <new>

namespace fplayer {
namespace zlib_adapter {

namespace {

const int ZBUF_SIZE = 4096;

struct inflater {
    ut_file* m_in;
    z_stream m_zstream;
    // A position in the compressed source, whereas m_logical_stream_pos counts decompressed bytes.
    int m_initial_stream_pos;
    int m_logical_stream_pos;
    bool m_at_eof;
    unsigned char m_rawdata[ZBUF_SIZE];
    bool m_error;
};

int inflate_from_stream(inflater* inf, void* dst, int bytes)
{
    if (inf->m_error || bytes <= 0)
        return 0;
    z_stream& z = inf->m_zstream;
    z.next_out = static_cast<Bytef*>(dst);
    z.avail_out = (uInt)bytes;
    for (;;) {
        // Refill only once the input is used up: a call that stops on a full output leaves
        // compressed bytes here for the next one.
        if (z.avail_in == 0) {
            const int got = inf->m_in->read_bytes(inf->m_rawdata, ZBUF_SIZE);
            // A source that runs dry sets neither m_at_eof nor m_error; the caller just gets a
            // short count.
            if (got <= 0)
                break;
            z.next_in = inf->m_rawdata;
            z.avail_in = (uInt)got;
        }
        const int err = inflate(&z, Z_SYNC_FLUSH);
        if (err == Z_STREAM_END) {
            inf->m_at_eof = true;
            break;
        }
        if (err != Z_OK) {
            inf->m_error = true;
            break;
        }
        if (z.avail_out == 0)
            break;
    }
    // avail_out is the part not filled: 100 bytes asked with 30 left over gives 70. Bytes made
    // before an error still count.
    const int produced = bytes - (int)z.avail_out;
    inf->m_logical_stream_pos += produced;
    return produced;
}

int inflate_read(void* dst, int bytes, void* data)
{
    return inflate_from_stream(static_cast<inflater*>(data), dst, bytes);
}

int inflate_write(const void*, int, void*)
{
    return 0;
}

int inflate_seek(int pos, void* data)
{
    inflater* inf = static_cast<inflater*>(data);
    if (inf->m_error)
        return ut_file::TU_FILE_SEEK_ERROR;
    // Going back means decoding again from the start. A seek from 5000 to 4500 resets, then skips
    // 4096 and 404 bytes.
    if (pos < inf->m_logical_stream_pos) {
        inf->m_at_eof = false;
        if (inflateReset(&inf->m_zstream) != Z_OK)
            inf->m_error = true;
        inf->m_zstream.next_in = inf->m_rawdata;
        // Buffered input belongs to the old position; dropping it forces a refill from the rewound
        // source.
        inf->m_zstream.avail_in = 0;
        inf->m_in->set_position(inf->m_initial_stream_pos);
        inf->m_logical_stream_pos = 0;
        if (inf->m_error)
            return ut_file::TU_FILE_SEEK_ERROR;
    }
    unsigned char scratch[ZBUF_SIZE];
    while (inf->m_logical_stream_pos < pos) {
        int step = pos - inf->m_logical_stream_pos;
        if (step > ZBUF_SIZE)
            step = ZBUF_SIZE;
        if (inflate_from_stream(inf, scratch, step) <= 0 || inf->m_error)
            break;
    }
    return inf->m_logical_stream_pos == pos ? ut_file::TU_FILE_NO_ERROR : ut_file::TU_FILE_SEEK_ERROR;
}

int inflate_seek_to_end(void* data)
{
    inflater* inf = static_cast<inflater*>(data);
    if (inf->m_error)
        return ut_file::TU_FILE_SEEK_ERROR;
    unsigned char scratch[ZBUF_SIZE];
    while (!inf->m_at_eof && !inf->m_error) {
        if (inflate_from_stream(inf, scratch, ZBUF_SIZE) <= 0)
            break;
    }
    return inf->m_error ? ut_file::TU_FILE_SEEK_ERROR : ut_file::TU_FILE_NO_ERROR;
}

int inflate_tell(const void* data)
{
    return static_cast<const inflater*>(data)->m_logical_stream_pos;
}

bool inflate_get_eof(void* data)
{
    return static_cast<inflater*>(data)->m_at_eof;
}

int inflate_close(void* data)
{
    inflater* inf = static_cast<inflater*>(data);
    // Leave the source just after the compressed data.
    if (inf->m_zstream.avail_in > 0)
        inf->m_in->set_position(inf->m_in->get_position() - (int)inf->m_zstream.avail_in);
    // inflateEnd needs the z_stream inside the block, so it comes before the free. The source
    // itself stays open.
    const int err = inflateEnd(&inf->m_zstream);
    free_internal(inf, sizeof(inflater));
    return err != Z_OK ? ut_file::TU_FILE_CLOSE_ERROR : ut_file::TU_FILE_NO_ERROR;
}

} // namespace

ut_file* make_inflater(ut_file* source)
{
    inflater* inf = static_cast<inflater*>(malloc_internal(sizeof(inflater)));
    // Zeroed allocator fields make zlib use its own default allocator, so this must precede
    // inflateInit.
    std::memset(static_cast<void*>(inf), 0, sizeof(inflater));
    inf->m_in = source;
    inf->m_initial_stream_pos = source->get_position();
    inf->m_zstream.next_in = inf->m_rawdata;
    inf->m_zstream.avail_in = 0;
    // A failure is not reported here: the ut_file is still made, but its reads return 0 and its
    // seeks fail.
    if (inflateInit(&inf->m_zstream) != Z_OK)
        inf->m_error = true;
    return new ut_file(inf, inflate_read, inflate_write, inflate_seek, inflate_seek_to_end, inflate_tell,
                       inflate_get_eof, inflate_close);
}

} // namespace zlib_adapter
} // namespace fplayer
