/*
 * Builds small SWF movies in memory and checks what the bitmap tags turn into: lossless, JPEG and
 * native-image tags, and the inflate step beneath them. The tag tests load a movie, let the
 * recorder capture what the bitmap factories were asked to make, then compare kind, size and bytes
 * along with the character registered under the tag's id and the messages logged. The last two
 * tests call inflate_wrapper directly on memory files, first with hand-made streams and then side
 * by side with zlib.
 */
#include "fplayer/src/base/ut_file.h"
#include "fplayer/src/fplayer/bitmap_tags.h"
#include "fplayer/src/fplayer/generic_character.h"
#include "fplayer/src/fplayer/movie_def_impl.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/root.h"
#include "fplayer/src/fplayer/tag_loader.h"
#include "support/BitmapRecorder.h"
#include "support/PlayerTestKit.h"
#include "authoring/SwfMedia.h"
#include "authoring/SwfTags.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {
namespace test_BitmapTagsTest {

using namespace fplayer;
using authoring::SwfWriter;
namespace tags = authoring::swftags;
typedef std::vector<uint8_t> Bytes;

namespace {

// The player's empty bitmap reaches the handler as a 2x2 alpha bitmap.
const std::string kEmpty = "alpha";

// Loads a one-frame movie of the given tags through a player, recording the bitmap factories.
struct BitmapRig {
    // Members are destroyed in reverse order: the root goes first, then the player, while the log,
    // the files and the recorder are still alive. They also exist before the constructor body
    // loads the movie, so that load runs with them in place. Keep the player and root last when
    // adding members.
    testkit::PlayerLog log;
    testkit::MemoryMovies files;
    testkit::BitmapRecorder recorder;
    smart_ptr<player> p{new player(nullptr)};
    smart_ptr<root> r;

    explicit BitmapRig(const Bytes& tags)
    {
        files.add("m.swf", SwfWriter::movie(SwfWriter::MovieHeader(), tags::cat({tags, tags::showFrame()}), false));
        r = p->load_file("m.swf");
    }
    movie_def_impl* def() { return r->get_movie_definition(); }
    // Expects exactly one recorded bitmap. With none it records the failure and returns an empty
    // static record, so the caller's further checks fail normally instead of reading from an empty
    // vector.
    const testkit::BitmapRecorder::Made& only()
    {
        static const testkit::BitmapRecorder::Made none;
        EXPECT_EQ(1u, recorder.made.size());
        return recorder.made.empty() ? none : recorder.made.back();
    }
};

} // namespace

TEST(BitmapTags, LosslessFormatsGiveTheirPixels)
{
    struct Case {
        const char* what;
        // Types 20 and 36 differ in the result: 20 yields three bytes per pixel (rgb) and 36
        // yields four (rgba), whatever the format.
        uint16_t type;
        uint8_t format;
        uint16_t width;
        // One less than the number of color table entries: a value of 1 goes with two entries, six
        // bytes for rgb and eight for rgba.
        uint8_t tableSize;
        Bytes block;
        const char* kind;
        Bytes pixels;
    };
    // In the 565 rows the bytes 0x1F 0xF8 read as 0xF81F: red 31, green 0, blue 31. Shifting into
    // the high bits gives 0xF8, 0, 0xF8, with the low bits left clear, so full red is 0xF8 and not
    // 0xFF. In the 32-bit rgba rows the division by alpha truncates: 0x40 under alpha 0x80 is 64 *
    // 255 / 128 = 127.5, stored as 0x7F.
    const std::vector<Case> cases = {
        // Rows are (5 + 3) & ~3 = 8 indexes apart; index 7 is beyond the two entries and takes entry 0.
        {"mapped rgb", 20, 3, 5, 1,
         {10, 20, 30, 40, 50, 60, /*row 0*/ 1, 0, 1, 7, 0, 9, 9, 9, /*row 1*/ 0, 0, 0, 0, 1, 9, 9, 9},
         "rgb", {40, 50, 60, 10, 20, 30, 40, 50, 60, 10, 20, 30, 10, 20, 30,
                 10, 20, 30, 10, 20, 30, 10, 20, 30, 10, 20, 30, 40, 50, 60}},
        {"mapped rgba", 36, 3, 5, 1,
         {10, 20, 30, 1, 40, 50, 60, 2, /*row 0*/ 1, 0, 1, 1, 1, 9, 9, 9, /*row 1*/ 0, 0, 0, 0, 0, 9, 9, 9},
         "rgba", {40, 50, 60, 2, 10, 20, 30, 1, 40, 50, 60, 2, 40, 50, 60, 2, 40, 50, 60, 2,
                  10, 20, 30, 1, 10, 20, 30, 1, 10, 20, 30, 1, 10, 20, 30, 1, 10, 20, 30, 1}},
        // Little-endian 5-6-5; a one-pixel row is padded to four bytes.
        {"565 rgb", 20, 4, 1, 0, {0x1F, 0xF8, 0, 0, 0xE0, 0x07, 0, 0}, "rgb", {0xF8, 0x00, 0xF8, 0x00, 0xFC, 0x00}},
        {"565 rgba", 36, 4, 1, 0, {0x1F, 0xF8, 0, 0, 0xE0, 0x07, 0, 0}, "rgba",
         {0xF8, 0x00, 0xF8, 0xFF, 0x00, 0xFC, 0x00, 0xFF}},
        {"32-bit rgb", 20, 5, 1, 0, {9, 1, 2, 3, 9, 4, 5, 6}, "rgb", {1, 2, 3, 4, 5, 6}},
        // Premultiplied alpha-first; alpha 0 clears the pixel; channels above alpha clamp.
        {"32-bit rgba", 36, 5, 1, 0, {0x80, 0x40, 0x20, 0x00, 0x00, 10, 20, 30}, "rgba",
         {0x7F, 0x3F, 0x00, 0x80, 0, 0, 0, 0}},
        {"32-bit rgba clamps", 36, 5, 1, 0, {0x10, 0xFF, 0x20, 0x08, 0xFF, 0xFF, 0x80, 0x01}, "rgba",
         {0xFF, 0xFF, 0x7F, 0x10, 0xFF, 0x80, 0x01, 0xFF}},
        {"unknown format", 36, 7, 1, 0, {1, 2, 3, 4, 5, 6, 7, 8}, "rgba", {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The height is fixed at 2, so each block has to supply two rows, including any row
        // padding.
        BitmapRig rig(tags::defineBitsLossless(c.type, 7, c.format, c.width, 2, c.block, c.tableSize));
        const auto& made = rig.only();
        EXPECT_EQ(c.kind, made.kind);
        EXPECT_EQ(c.width, made.width);
        EXPECT_EQ(2, made.height);
        EXPECT_EQ(c.pixels, made.bytes);
        ASSERT_NE(nullptr, rig.def()->get_bitmap_character(7));
        EXPECT_EQ(1, rig.def()->get_bitmap_info_count());
        // Holds for the unknown format too: it gives cleared pixels of the declared size and logs
        // no error.
        EXPECT_EQ(0, rig.log.errors());
    }
}

TEST(BitmapTags, LosslessWithoutDataOrTooLargeIsEmpty)
{
    {
        // An empty pixel block is accepted quietly: the bitmap is the empty one and nothing is
        // logged.
        BitmapRig rig(tags::defineBitsLossless(20, 3, 5, 4, 4, {}));
        EXPECT_EQ(kEmpty, rig.only().kind);
        EXPECT_EQ(0, rig.log.errors());
    }
    {
        // 65535 * 65535 pixels at four bytes each is 17,179,344,900 bytes, which does not fit in
        // 32 bits, so the size has to be refused before a product like this is used for an
        // allocation.
        BitmapRig rig(tags::defineBitsLossless(36, 3, 5, 65535, 65535, {1, 2, 3, 4}));
        EXPECT_EQ(kEmpty, rig.only().kind);
        EXPECT_EQ(1, rig.log.count("too large"));
    }
    // A size within the cap, but more than a few compressed bytes can inflate to: nothing is allocated
    // for it. An honest block of the same kind still decodes.
    struct Case {
        uint16_t type;
        uint8_t format;
        uint16_t side;
        size_t blockBytes;
        bool empty;
    };
    // 4096 * 4096 pixels at four bytes need 67,108,864 bytes, while deflate expands by at most
    // about 1032 to 1, so a block made from four bytes cannot fill them. The 512 case holds
    // 1,048,576 zero bytes, which compress close to that limit, so a bound set too tight would
    // reject it.
    for (const Case& c : {Case{36, 5, 4096, 4, true}, Case{20, 3, 4096, 4, true}, Case{20, 4, 4096, 4, true},
                          Case{36, 9, 4096, 4, true}, Case{36, 5, 512, 4 * 512 * 512, false}}) {
        SCOPED_TRACE(testing::Message() << c.type << " format " << int(c.format) << " side " << c.side);
        BitmapRig rig(tags::defineBitsLossless(c.type, 3, c.format, c.side, c.side, Bytes(c.blockBytes, 0)));
        EXPECT_EQ(c.empty ? kEmpty : std::string("rgba"), rig.only().kind);
        EXPECT_EQ(c.empty ? 1 : 0, rig.log.count("compressed bytes can give"));
        // The id is registered even when the bitmap came out empty, so later tags can still refer
        // to it.
        EXPECT_NE(nullptr, rig.def()->get_bitmap_character(3));
    }
}

TEST(BitmapTags, MovieThatDoesNotDecodeBitmapsGetsEmptyOnesSilently)
{
    testkit::PlayerLog log;
    testkit::BitmapRecorder recorder;
    // The definition is read directly here instead of through a player's load_file, so the tag
    // loaders are registered first.
    ensure_loaders_registered();
    const Bytes movie = SwfWriter::movie(
        SwfWriter::MovieHeader(),
        tags::cat({tags::defineBitsLossless(20, 1, 5, 1, 1, {0, 1, 2, 3}), tags::defineBitsJpeg(6, 2), tags::showFrame()}),
        false);
    smart_ptr<movie_def_impl> def(
        new movie_def_impl(nullptr, movie_def_impl::DO_NOT_LOAD_BITMAPS, movie_def_impl::DO_LOAD_FONT_SHAPES));
    def->read(new ut_file(ut_file::memory_buffer, (int)movie.size(), movie.data()));
    ASSERT_EQ(2u, recorder.made.size());
    EXPECT_EQ(kEmpty, recorder.made[0].kind);
    EXPECT_EQ(kEmpty, recorder.made[1].kind);
    EXPECT_NE(nullptr, def->get_bitmap_character(2));
    // The JPEG tag logs an error when bitmaps are being loaded, as the next test shows; with
    // bitmap loading turned off it must stay silent.
    EXPECT_EQ(0, log.errors());
}

TEST(BitmapTags, JpegTagsGiveEmptyBitmapsWithTheirMessages)
{
    struct Case {
        uint16_t type;
        const char* message;
    };
    for (const Case& c : {Case{6, "not linked to jpeglib -- can't load jpeg image data"},
                          Case{21, "not linked to jpeglib -- can't load jpeg image data"},
                          Case{35, "not linked to jpeglib/zlib -- can't load jpeg/zipped image data"}}) {
        SCOPED_TRACE(c.type);
        // A shape over the bitmap's id still loads and places.
        BitmapRig rig(tags::cat({tags::jpegTables(), tags::defineBitsJpeg(c.type, 4),
                                 tags::defineShape(5, 0, 100, 0, 100), tags::placeObject(5, 1, SwfWriter::Matrix{})}));
        EXPECT_EQ(kEmpty, rig.only().kind);
        EXPECT_NE(nullptr, rig.def()->get_bitmap_character(4));
        EXPECT_EQ(1, rig.log.count(c.message));
        // The total is one as well, so the JPEG tables tag, the shape and its placement add no
        // errors of their own.
        EXPECT_EQ(1, rig.log.errors());
    }
}

TEST(BitmapTags, NativeImageKeepsItsDataAndTheNextTagFollowsTheTagEnd)
{
    // 64 bytes make 4 x 4 pixels of four bytes. The values i * 7 wrap at 256 (i = 37 gives 259,
    // stored as 3), so neighbouring bytes differ and a shifted copy would show.
    Bytes texture(64);
    for (size_t i = 0; i < texture.size(); i++)
        texture[i] = (uint8_t)(i * 7);
    // The extra bytes resemble a tag: 0x3F 0x03 reads as 0x033F, which in a SWF tag header is type
    // 12 with the length field 63 that announces a separate 32-bit length. A reader that resumed
    // there instead of at the tag's end would lose the second image.
    for (bool compressed : {false, true}) {
        SCOPED_TRACE(compressed);
        // Bytes after the zlib stream inside the tag are never taken for the next tag.
        BitmapRig rig(tags::cat({tags::nativeImage(9, 4, 4, texture, compressed, {0x3F, 0x03, 0x00}),
                                 tags::nativeImage(10, 2, 2, {1, 2, 3}, false)}));
        ASSERT_EQ(2u, rig.recorder.made.size());
        const auto& first = rig.recorder.made[0];
        EXPECT_EQ("native", first.kind);
        EXPECT_EQ(4, first.width);
        EXPECT_EQ(4, first.height);
        EXPECT_EQ(texture, first.bytes);
        EXPECT_EQ((Bytes{1, 2, 3}), rig.recorder.made[1].bytes);
        EXPECT_NE(nullptr, rig.def()->get_bitmap_character(10));
        EXPECT_EQ(2, rig.def()->get_bitmap_info_count());
        EXPECT_EQ(0, rig.log.errors());
    }
}

TEST(BitmapTags, NativeImageShortOrOverclaimingIsBoundedByItsTag)
{
    {
        SwfWriter w;
        // Ten bytes: id 1, width 4, height 4, a zero flag byte, and three of the four bytes of the
        // size. The header needs 2 + 2 + 2 + 1 + 4 = 11, so this tag makes neither a bitmap nor a
        // character, and the following one loads as usual.
        w.tag(200, {1, 0, 4, 0, 4, 0, 0, 9, 0, 0});
        BitmapRig rig(tags::cat({w.data(), tags::nativeImage(2, 1, 1, {5}, false)}));
        ASSERT_EQ(1u, rig.recorder.made.size());
        EXPECT_EQ(Bytes{5}, rig.recorder.made[0].bytes);
        EXPECT_EQ(nullptr, rig.def()->get_bitmap_character(1));
        EXPECT_EQ(1, rig.log.count("shorter than its 11-byte header"));
    }
    {
        // A raw size of 1000 with three bytes present keeps the three.
        SwfWriter body;
        // The fields in order are id, width, height, flag byte and 32-bit data size, followed by
        // the data itself.
        body.u16(1);
        body.u16(1);
        body.u16(1);
        body.u8(0);
        body.u32(1000);
        body.bytes(Bytes{7, 8, 9});
        SwfWriter w;
        w.tag(200, body.data());
        BitmapRig rig(tags::cat({w.data(), tags::nativeImage(2, 1, 1, {5}, false)}));
        ASSERT_EQ(2u, rig.recorder.made.size());
        EXPECT_EQ((Bytes{7, 8, 9}), rig.recorder.made[0].bytes);
        // Had the first image taken the 1000 bytes it claims, it would have swallowed this tag.
        EXPECT_EQ(Bytes{5}, rig.recorder.made[1].bytes);
        EXPECT_EQ(1, rig.log.count("more than its tag can hold"));
    }
}

TEST(BitmapTags, InflateWrapperStopsAtTheStreamEndAndOnBadInput)
{
    const Bytes raw = {1, 2, 3, 4, 5, 6, 7, 8};
    Bytes z = SwfWriter::zlib(raw);
    const size_t stream_length = z.size();
    // Two bytes after the stream, which the wrapper must leave unread: the position afterwards is
    // the stream's length, not the file's.
    z.insert(z.end(), {0xAA, 0xBB});
    struct Case {
        const char* what;
        Bytes input;
        int buffer;
        // A negative value leaves the count unchecked; the bytes are still compared up to whatever
        // count was returned.
        int produced;
        int position; // -1: not checked
        const char* message;
    };
    Bytes corrupt = z;
    // The first two bytes are the zlib header, so this damages the start of the deflate data. In
    // zlib's codes -3 is a data error and -5 a buffer error.
    corrupt[2] ^= 0xFF;
    const std::vector<Case> cases = {
        {"whole stream", z, 8, 8, (int)stream_length, nullptr},
        {"truncated", Bytes(z.begin(), z.begin() + 4), 8, -1, 4, "input ends before the zlib stream"},
        {"corrupt", corrupt, 8, -1, -1, "inflate() returned -3"},
        {"buffer too small", z, 4, 4, -1, "inflate() returned -5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testkit::PlayerLog log;
        ut_file in(ut_file::memory_buffer, (int)c.input.size(), c.input.data());
        // Filled with 0xEE so that the zeros expected after the produced bytes must have been
        // written by the wrapper.
        Bytes out(8, 0xEE);
        const int produced = inflate_wrapper(&in, out.data(), c.buffer);
        if (c.produced >= 0) {
            EXPECT_EQ(c.produced, produced);
        }
        for (int i = produced; i < c.buffer; i++)
            EXPECT_EQ(0, out[i]) << i;
        for (int i = 0; i < produced; i++)
            EXPECT_EQ(raw[i], out[i]) << i;
        if (c.position >= 0) {
            EXPECT_EQ(c.position, in.get_position());
        }
        EXPECT_EQ(c.message ? 1 : 0, log.errors());
        if (c.message) {
            EXPECT_EQ(1, log.count(c.message));
        }
    }
    // The input bound is honoured even when the file goes on.
    testkit::PlayerLog log;
    ut_file in(ut_file::memory_buffer, (int)z.size(), z.data());
    Bytes out(8);
    // The last argument caps the input at three bytes, although the file holds the whole stream
    // and more. Running into the cap is reported just like a file that ends early.
    inflate_wrapper(&in, out.data(), 8, 3);
    EXPECT_EQ(3, in.get_position());
    EXPECT_EQ(1, log.count("input ends before the zlib stream"));
}

// The wrapper gives what zlib's own inflate gives for the whole input at once: the same bytes and
// count on good streams (across its input blocks, with bytes after the stream left unread) and on
// damaged ones (cut short, bytes flipped, a wrong check value).
TEST(BitmapTags, InflateWrapperMatchesZlibOnGoodAndDamagedStreams)
{
    // Pixels that compress poorly enough for the stream to span several input blocks.
    Bytes raw(600000);
    // A fixed seed and wrapping 32-bit arithmetic give the same pixels on each run.
    uint32_t x = 99;
    for (size_t i = 0; i < raw.size(); i++) {
        x = x * 1103515245u + 12345u;
        // Every fourth byte is 255, like opaque alpha. The others are at most 6 + 599999 / 4096 =
        // 6 + 146 = 152, so the cast loses nothing.
        raw[i] = (uint8_t)((i % 4 == 0) ? 255 : (x >> 16) % 7 + i / 4096);
    }
    const Bytes z = SwfWriter::zlib(raw);
    // The cut and flip offsets below, up to 65536 * 2 + 77, rely on a stream this long.
    ASSERT_GT(z.size(), (size_t)3 * 65536);
    const auto flipped = [&z](size_t at) {
        Bytes d = z;
        d[at] ^= 0x5A;
        return d;
    };
    const auto cut = [&z](size_t n) { return Bytes(z.begin(), z.begin() + (long)n); };
    Bytes trailing = z;
    trailing.insert(trailing.end(), 100, 0xCC);
    struct Case {
        const char* what;
        Bytes input;
        size_t buffer;
        bool errors;
    };
    // Cutting off or damaging the check value comes after the pixel data, so such streams can
    // yield all their bytes and must still count as errors.
    const std::vector<Case> cases = {
        {"whole", z, raw.size(), false},
        {"bytes after the stream", trailing, raw.size(), false},
        {"empty stream", SwfWriter::zlib(Bytes()), 0, false},
        {"small buffer", z, raw.size() / 3, true},
        {"cut in the header", cut(1), raw.size(), true},
        {"cut in the first block", cut(1000), raw.size(), true},
        {"cut at a block's end", cut(65536), raw.size(), true},
        {"cut in a later block", cut(65536 * 2 + 77), raw.size(), true},
        {"cut before the check value", cut(z.size() - 4), raw.size(), true},
        {"flipped header", flipped(0), raw.size(), true},
        {"flipped early", flipped(40), raw.size(), true},
        {"flipped past a block", flipped(70000), raw.size(), true},
        {"flipped check value", flipped(z.size() - 1), raw.size(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // One byte more than needed, so that data() is not null for the zero-sized buffer; zlib's
        // inflate rejects a null output pointer.
        Bytes expected(c.buffer + 1, 0);
        z_stream ref{};
        ASSERT_EQ(Z_OK, inflateInit(&ref));
        ref.next_in = const_cast<Bytef*>(c.input.data());
        ref.avail_in = (uInt)c.input.size();
        ref.next_out = expected.data();
        ref.avail_out = (uInt)c.buffer;
        // With the whole input present and Z_FINISH, zlib returns Z_STREAM_END only once the
        // stream is complete and its check value matches.
        const int refErr = inflate(&ref, Z_FINISH);
        const size_t refProduced = ref.total_out;
        const size_t refUsed = ref.total_in;
        inflateEnd(&ref);

        testkit::PlayerLog log;
        ut_file in(ut_file::memory_buffer, (int)c.input.size(), c.input.data());
        Bytes out(c.buffer + 1, 0xEE);
        const int produced = inflate_wrapper(&in, out.data(), (int)c.buffer);
        EXPECT_EQ((int)refProduced, produced);
        EXPECT_TRUE(std::equal(out.begin(), out.begin() + produced, expected.begin()));
        // The count is clamped at zero before the cast, since a negative one would become a huge
        // index and skip this check.
        for (size_t i = (size_t)std::max(produced, 0); i < c.buffer; i++)
            ASSERT_EQ(0, out[i]) << i;
        // The spare byte keeps its fill value, which shows that the wrapper did not write past the
        // size it was given.
        EXPECT_EQ(0xEE, out[c.buffer]);
        EXPECT_EQ(c.errors, log.errors() > 0);
        // Ties the table to zlib itself: a case marked as an error must be one that zlib does not
        // finish either.
        EXPECT_EQ(c.errors, refErr != Z_STREAM_END);
        if (!c.errors) {
            // Compared for good streams only. With 100 bytes appended, the file must be left at
            // the end of the stream, where zlib stopped consuming.
            EXPECT_EQ((int)refUsed, in.get_position());
        }
    }
}

}  // namespace test_BitmapTagsTest
}  // namespace
