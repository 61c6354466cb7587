/*
 * Turns bitmap tags of a movie stream into bitmap characters and registers them with the movie
 * definition under the id read from the tag. The lossless path weighs the claimed size against the
 * tag's compressed bytes, inflates the pixel block through inflate_wrapper(), and rewrites it as
 * RGB or RGBA before the renderer makes a bitmap_info of it. JPEG image tags end as empty bitmaps,
 * so their ids are still registered. Header fields must be read first and in order, because the
 * later size checks count the bytes left after them.
 */
#include "fplayer/src/fplayer/bitmap_tags.h"

#include "fplayer/src/base/image.h"
#include "fplayer/src/base/membuf.h"
#include "fplayer/src/base/ut_file.h"
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/generic_character.h"
#include "fplayer/src/fplayer/movie_definition.h"
#include "fplayer/src/fplayer/render_handler.h"
#include "fplayer/src/fplayer/stream.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace fplayer {

namespace {

// Compressed bytes handed to zlib at a time.
const int INFLATE_BLOCK = 64 << 10;

} // namespace

int inflate_wrapper(ut_file* in, void* buffer, int buffer_bytes, int input_end)
{
    if (buffer == nullptr || buffer_bytes < 0)
        buffer_bytes = 0;
    z_stream z;
    // Zeroed allocator fields make zlib use its default allocator, and an avail_in of 0 makes the
    // loop below read a block before it first calls inflate().
    std::memset(&z, 0, sizeof z);
    z.next_out = static_cast<Bytef*>(buffer);
    z.avail_out = (uInt)buffer_bytes;
    int err = inflateInit(&z);
    if (err != Z_OK) {
        log_error("error: inflate_wrapper() inflateInit() returned %d\n", err);
        if (buffer_bytes > 0)
            std::memset(buffer, 0, (size_t)buffer_bytes);
        return 0;
    }
    std::vector<Bytef> block;
    for (;;) {
        // A new block is read only once zlib has used up the last one, so resizing the vector
        // cannot move memory that next_in still points into.
        if (z.avail_in == 0) {
            // The request is cut to what lies before input_end: with 100 bytes left it asks for
            // 100, not 65536, and with none left it ends in the error below.
            const int left = input_end - in->get_position();
            const int want = std::min(left, INFLATE_BLOCK);
            if (block.size() < (size_t)std::max(want, 0))
                block.resize((size_t)want);
            const int got = want > 0 ? in->read_bytes(block.data(), want) : 0;
            if (got <= 0) {
                log_error("error: inflate_wrapper() input ends before the zlib stream\n");
                break;
            }
            z.next_in = block.data();
            z.avail_in = (uInt)got;
        }
        err = inflate(&z, Z_SYNC_FLUSH);
        if (err == Z_STREAM_END)
            break;
        // Z_BUF_ERROR lands here too: when the buffer is full but the stream goes on, inflate()
        // can make no progress, and leaving the loop keeps it from spinning.
        if (err != Z_OK) {
            log_error("error: inflate_wrapper() inflate() returned %d\n", err);
            break;
        }
    }
    // The input is left just after the stream, as if it had been read a byte at a time.
    if (err == Z_STREAM_END && z.avail_in > 0)
        in->set_position(in->get_position() - (int)z.avail_in);
    const int produced = buffer_bytes - (int)z.avail_out;
    // A short stream leaves a defined tail: with a 1000-byte buffer and avail_out at 200, produced
    // is 800 and bytes 800 to 999 are cleared.
    if (produced < buffer_bytes)
        std::memset(static_cast<Bytef*>(buffer) + produced, 0, (size_t)(buffer_bytes - produced));
    err = inflateEnd(&z);
    if (err != Z_OK)
        log_error("error: inflate_wrapper() inflateEnd() return %d\n", err);
    return produced;
}

namespace {

// No menu image comes near this; a bigger claim is a corrupt tag.
const long long MAX_LOSSLESS_PIXELS = 4096LL * 4096LL;
const long long MAX_NATIVE_BYTES = 64LL << 20;
// zlib cannot expand a byte into more than this many.
const long long ZLIB_MAX_RATIO = 1032;

// Comes out zero or negative once reading has reached or passed the tag's end, so callers compare
// it and don't use it as an unsigned size.
int bytes_left(stream* in)
{
    return in->get_tag_end_position() - in->get_position();
}

void add_bitmap(movie_definition_sub* m, int id, bitmap_info* bi)
{
    // The smart_ptr holds the character through set_id() and the registration, and drops this
    // function's reference on return.
    smart_ptr<bitmap_character> ch(new bitmap_character(m->get_player(), bi, nullptr));
    ch->set_id(id);
    m->add_bitmap_character(id, ch.get_ptr());
}

// Inflates the rest of the tag into out; the stream cannot go past the tag.
void inflate_block(stream* in, uint8_t* out, size_t n)
{
    inflate_wrapper(in->get_underlying_stream(), out, (int)n, in->get_tag_end_position());
}

struct pixel {
    uint8_t r, g, b, a;
};

// Calls pixel_at for each pixel, row by row. Rows are found through scanline(), so padding between
// them is respected; bpp must be 3 or 4, and with 3 the alpha is dropped.
template <class F>
void fill(image_base* im, int bpp, F pixel_at)
{
    for (int y = 0; y < im->m_height; y++) {
        uint8_t* row = scanline(im, y);
        for (int x = 0; x < im->m_width; x++) {
            const pixel p = pixel_at((size_t)x, (size_t)y);
            uint8_t* d = row + (size_t)x * bpp;
            d[0] = p.r;
            d[1] = p.g;
            d[2] = p.b;
            if (bpp == 4)
                d[3] = p.a;
        }
    }
}

// Colour-mapped: the table, then rows of one-byte indexes padded to four bytes.
void decode_mapped(stream* in, image_base* im, int bpp)
{
    const size_t w = (size_t)im->m_width, h = (size_t)im->m_height;
    // The byte stores the entry count less one, so 255 means 256 entries. It lies outside the zlib
    // stream and has to be read before inflating.
    const size_t entries = (size_t)in->read_u8() + 1;
    const size_t table = entries * bpp;
    const size_t pitch = (w + 3) & ~(size_t)3;
    // Table and rows come from one zlib stream and share one block. With 10 entries of 4 bytes and
    // a width of 5, the table takes 40 bytes and the pitch is 8, so pixel (2, 1) has its index at
    // 40 + 8 + 2 = 50.
    std::vector<uint8_t> block(table + pitch * h);
    inflate_block(in, block.data(), block.size());
    fill(im, bpp, [&](size_t x, size_t y) {
        size_t index = block[table + y * pitch + x];
        // An index past the table would read pixel rows as colours; it takes entry 0 instead.
        if (index >= entries)
            index = 0;
        const uint8_t* e = &block[index * bpp];
        return pixel{e[0], e[1], e[2], bpp == 4 ? e[3] : (uint8_t)255};
    });
}

// 16-bit pixels, little-endian 5-6-5, rows padded to four bytes.
void decode_565(stream* in, image_base* im, int bpp)
{
    const size_t w = (size_t)im->m_width, h = (size_t)im->m_height;
    const size_t pitch = (2 * w + 3) & ~(size_t)3;
    std::vector<uint8_t> block(pitch * h);
    inflate_block(in, block.data(), block.size());
    fill(im, bpp, [&](size_t x, size_t y) {
        const uint8_t* p = &block[y * pitch + 2 * x];
        const unsigned v = p[0] | (p[1] << 8);
        // Each channel is moved to the top of its byte and the low bits stay zero: 0xF81F gives
        // 248, 0, 248 and 0xFFFF gives 248, 252, 248.
        return pixel{(uint8_t)((v >> 8) & 0xF8), (uint8_t)((v >> 3) & 0xFC), (uint8_t)((v << 3) & 0xF8), 255};
    });
}

// Alpha must not be 0, as it is the divisor. A value of 64 under alpha 128 gives 127; a value
// above its alpha, such as 200 under 100, would give 510 and is held at 255.
uint8_t unpremultiply(unsigned value, unsigned alpha)
{
    return (uint8_t)std::min(255u, value * 255u / alpha);
}

// 32-bit pixels: (ignored, red, green, blue) for tag 20; premultiplied (alpha, red, green, blue)
// for tag 36, inflated straight into the image and turned around in place.
void decode_32(stream* in, image_base* im, int bpp)
{
    const size_t n = (size_t)im->m_width * im->m_height * 4;
    if (bpp == 4) {
        // Writes width * height * 4 bytes in one run, which relies on the RGBA image's rows being
        // packed without padding.
        inflate_block(in, im->m_data, n);
        for (uint8_t* q = im->m_data; q < im->m_data + n; q += 4) {
            const unsigned a = q[0];
            // The whole pixel is worked out before any byte is overwritten, since source and
            // target are the same four bytes: (128, 64, 128, 0) becomes (127, 255, 0, 128). Alpha
            // 0 is split off to avoid dividing by it.
            const pixel p = a == 0 ? pixel{0, 0, 0, 0}
                                   : pixel{unpremultiply(q[1], a), unpremultiply(q[2], a), unpremultiply(q[3], a),
                                           (uint8_t)a};
            q[0] = p.r;
            q[1] = p.g;
            q[2] = p.b;
            q[3] = p.a;
        }
        return;
    }
    std::vector<uint8_t> block(n);
    inflate_block(in, block.data(), n);
    fill(im, bpp, [&](size_t x, size_t y) {
        const uint8_t* p = &block[(y * im->m_width + x) * 4];
        return pixel{p[1], p[2], p[3], 255};
    });
}

void decode_lossless(stream* in, int format, image_base* im, int bpp)
{
    // An unknown format matches no decoder, and its image then stays all zero.
    std::memset(im->m_data, 0, (size_t)im->m_pitch * im->m_height);
    if (format == 3)
        decode_mapped(in, im, bpp);
    else if (format == 4)
        decode_565(in, im, bpp);
    else if (format == 5)
        decode_32(in, im, bpp);
}

// The bytes the format's compressed block inflates to (for an unknown format, the image itself).
long long lossless_block_bytes(int format, int bpp, long long w, long long h)
{
    // The colour table is left out, so the figure is slightly low and the caller's check leans
    // towards decoding. The long long arguments keep 4 * 65535 * 65535 from overflowing.
    if (format == 3)
        return ((w + 3) & ~3LL) * h;
    if (format == 4)
        return ((2 * w + 3) & ~3LL) * h;
    if (format == 5)
        return 4 * w * h;
    return bpp * w * h;
}

// The image is freed on return, so the bitmap_info must not keep a pointer into it.
bitmap_info* lossless_bitmap(stream* in, int tag_type, int format, int w, int h)
{
    if (tag_type == 36) {
        std::unique_ptr<image_rgba> im(create_rgba(w, h));
        decode_lossless(in, format, im.get(), 4);
        return render::create_bitmap_info_rgba(im.get());
    }
    std::unique_ptr<image_rgb> im(create_rgb(w, h));
    decode_lossless(in, format, im.get(), 3);
    return render::create_bitmap_info_rgb(im.get());
}

// A JPEG tag: no decoder is linked, so the id gets an empty bitmap.
void empty_bitmap(movie_definition_sub* m, int id, const char* message)
{
    // The message is logged only when bitmaps are wanted; the id is registered either way.
    if (m->get_create_bitmaps() == 0)
        log_error("%s", message);
    add_bitmap(m, id, render::create_bitmap_info_empty());
}

} // namespace

void define_native_image_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    fplayer_assert(tag_type == 200);
    // The header is three 16-bit fields, one byte and a 32-bit size: 6 + 1 + 4 = 11. A shorter tag
    // registers no bitmap.
    if (bytes_left(in) < 11) {
        log_error("define_native_image_loader: a tag of %d bytes is shorter than its 11-byte header; skipped\n",
                  bytes_left(in));
        return;
    }
    const int id = in->read_u16();
    const int width = in->read_u16();
    const int height = in->read_u16();
    const bool compressed = in->read_u8() != 0;
    long long size = in->read_u32();
    const long long left = bytes_left(in);
    // Bounds the allocation by the tag itself: 10 compressed bytes allow at most 10320, and
    // uncompressed data no more than the bytes present. The result also fits the int casts below.
    const long long cap = compressed ? std::min(MAX_NATIVE_BYTES, left * ZLIB_MAX_RATIO) : left;
    if (size > cap) {
        log_error("define_native_image_loader: bitmap %d claims %lld bytes, more than its tag can hold; %lld kept\n",
                  id, size, cap);
        size = cap;
    }
    membuf* data = new membuf();
    data->resize((int)size);
    std::memset(data->data(), 0, (size_t)size);
    if (compressed)
        inflate_wrapper(in->get_underlying_stream(), data->data(), (int)size, in->get_tag_end_position());
    else
        in->get_underlying_stream()->read_fully(data, -1);
    add_bitmap(m, id, render::create_bitmap_info_native(width, height, data));
}

void define_bits_lossless_2_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    fplayer_assert(tag_type == 20 || tag_type == 36);
    const int id = in->read_u16();
    const int format = in->read_u8();
    const int width = in->read_u16();
    const int height = in->read_u16();
    bitmap_info* bi = nullptr;
    // The tests run from cheap to costly and each outcome sets bi, so the id is registered even
    // when nothing is decoded.
    if (m->get_create_bitmaps() != 0 || bytes_left(in) <= 0) {
        bi = render::create_bitmap_info_empty();
    } else if ((long long)width * height > MAX_LOSSLESS_PIXELS) {
        log_error("define_bits_lossless_2_loader: bitmap %d of %dx%d pixels is too large; left empty\n", id, width,
                  height);
        bi = render::create_bitmap_info_empty();
    } else if (lossless_block_bytes(format, tag_type == 36 ? 4 : 3, width, height) >
               bytes_left(in) * ZLIB_MAX_RATIO) {
        // The image would be allocated whole for data the tag cannot hold.
        log_error("define_bits_lossless_2_loader: bitmap %d of %dx%d pixels needs more than its %d compressed "
                  "bytes can give; left empty\n",
                  id, width, height, bytes_left(in));
        bi = render::create_bitmap_info_empty();
    } else {
        bi = lossless_bitmap(in, tag_type, format, width, height);
    }
    add_bitmap(m, id, bi);
}

void define_bits_jpeg_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    fplayer_assert(tag_type == 6);
    empty_bitmap(m, in->read_u16(), "fplayer is not linked to jpeglib -- can't load jpeg image data!\n");
}

void define_bits_jpeg2_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    fplayer_assert(tag_type == 21);
    empty_bitmap(m, in->read_u16(), "fplayer is not linked to jpeglib -- can't load jpeg image data!\n");
}

void define_bits_jpeg3_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    fplayer_assert(tag_type == 35);
    const int id = in->read_u16();
    // Steps over the 32-bit value after the id; it isn't used.
    in->read_u32();
    empty_bitmap(m, id, "fplayer is not linked to jpeglib/zlib -- can't load jpeg/zipped image data!\n");
}

// Reads nothing from the stream, as no JPEG data is decoded that would need the tables.
void jpeg_tables_loader(stream*, int tag_type, movie_definition_sub*)
{
    fplayer_assert(tag_type == 8);
}

} // namespace fplayer
