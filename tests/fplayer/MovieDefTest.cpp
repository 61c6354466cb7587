/*
 * Checks how a movie file is read into a movie_def_impl: header values, frame labels, the tags
 * kept for each frame, sprites, damaged files and the character dictionary. Tests assemble a file
 * in memory with SwfWriter, pass it to load() and query the result. Tags are dispatched through a
 * table shared by the process, so a test that needs labels or actions creates a TestLoaders before
 * loading. The action loaders store counted_tag objects, and g_live_tags then shows whether the
 * movie frees what it was given. PlayerLog catches the messages the reader writes.
 */
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/movie_def_impl.h"
#include "fplayer/src/fplayer/sprite_definition.h"
#include "fplayer/src/fplayer/stream.h"
#include "fplayer/src/fplayer/tag_loader.h"
#include "support/PlayerTestKit.h"
#include "authoring/SwfWriter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace {
namespace test_MovieDefTest {

using namespace fplayer;
using authoring::SwfWriter;

namespace {

// Raised and lowered by counted_tag, so it must be back at 0 once a movie is gone. A tag left over
// from one test would upset the count in the next.
int g_live_tags = 0;

// Stands in for a real action: it does nothing when played and only makes its own lifetime
// visible.
struct counted_tag : execute_tag {
    counted_tag() { g_live_tags++; }
    ~counted_tag() override { g_live_tags--; }
};

void frame_label_loader(stream* in, int tag_type, movie_definition_sub* m)
{
    // ASSERT_EQ returns from the function on failure, which compiles only because loaders return
    // void.
    ASSERT_EQ(43, tag_type);
    ut_string name;
    in->read_string(&name);
    m->add_frame_name(name.c_str());
}

void do_action_loader(stream*, int, movie_definition_sub* m)
{
    // The movie takes the tag over; nothing here deletes it, and the tests check that the movie
    // does.
    m->add_execute_tag(new counted_tag);
}

void init_action_loader(stream* in, int, movie_definition_sub* m)
{
    // The body begins with a 16-bit id, low byte first, so the bytes 7, 0 in the test below are id
    // 7.
    m->add_init_action(in->read_u16(), new counted_tag);
}

// A loader that reads beyond its own tag: the stream cuts it off at the tag end.
void greedy_loader(stream* in, int, movie_definition_sub*)
{
    // Asks for 64 bytes, far more than the 2-byte body that the test gives this tag.
    for (int i = 0; i < 16; i++)
        in->read_u32();
}

// Registers the test loaders for the life of a test and empties the table afterwards.
struct TestLoaders {
    // Clears first, so that a tag type without a loader here is really unknown. Tags 0 and 1 are
    // not registered because the reader handles the end and the frame count itself.
    TestLoaders()
    {
        clears_tag_loaders();
        register_tag_loader(43, frame_label_loader);
        register_tag_loader(12, do_action_loader);
        register_tag_loader(59, init_action_loader);
        register_tag_loader(77, greedy_loader);
    }
    ~TestLoaders() { clears_tag_loaders(); }
};

// Reads a movie from a heap block of exactly its size, so ASan sees any overrun.
smart_ptr<movie_def_impl> load(const std::vector<uint8_t>& bytes)
{
    // An empty movie still gets a block of one byte, while the file below is told the true size of
    // 0.
    std::unique_ptr<uint8_t[]> block(new uint8_t[bytes.size() ? bytes.size() : 1]);
    // data() of an empty vector may be null, and memcpy must not be given a null pointer even for
    // 0 bytes.
    if (!bytes.empty())
        std::memcpy(block.get(), bytes.data(), bytes.size());
    smart_ptr<movie_def_impl> m = new movie_def_impl(nullptr, movie_def_impl::DO_LOAD_BITMAPS, movie_def_impl::DO_NOT_LOAD_FONT_SHAPES);
    m->read(new ut_file(ut_file::memory_buffer, (int)bytes.size(), block.get()));
    return m;
}

SwfWriter::Bytes showFrame()
{
    SwfWriter w;
    w.tag(1, {});
    return w.data();
}

SwfWriter::Bytes label(const std::string& name)
{
    // The body is written on its own first, because the tag header in front of it carries its
    // length.
    SwfWriter body;
    body.string(name);
    SwfWriter w;
    w.tag(43, body.data());
    return w.data();
}

SwfWriter::Bytes concat(std::initializer_list<SwfWriter::Bytes> parts)
{
    SwfWriter::Bytes out;
    for (const auto& p : parts)
        out.insert(out.end(), p.begin(), p.end());
    return out;
}

} // namespace

TEST(MovieDefTest, HeaderValuesOfPlainAndCompressedMovies)
{
    // Sizes go in as twips, 20 to a pixel, and come out as whole pixels rounded up: 9600 gives
    // 480, while 9601 is 480.05 and gives 481. A frame count of 0 is read as 1.
    struct Case {
        bool compressed;
        uint8_t version;
        int32_t width, height;
        double rate;
        uint16_t frames;
        float wantWidth, wantHeight, wantRate;
        int wantFrames;
    } cases[] = {
        {false, 8, 9600, 6400, 24.0, 3, 480, 320, 24.0f, 3},
        {true, 10, 9600, 6400, 12.5, 2, 480, 320, 12.5f, 2},
        {false, 6, 9601, 6401, 30.0, 0, 481, 321, 30.0f, 1},
        {true, 9, 20, 20, 1.0, 0, 1, 1, 1.0f, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "compressed " << c.compressed << " width " << c.width);
        testkit::PlayerLog log;
        SwfWriter::MovieHeader h;
        h.version = c.version;
        h.width = c.width;
        h.height = c.height;
        h.frameRate = c.rate;
        h.frameCount = c.frames;
        const auto bytes = SwfWriter::movie(h, concat({showFrame(), showFrame()}), c.compressed);
        auto m = load(bytes);
        EXPECT_EQ(c.version, m->get_version());
        EXPECT_EQ(c.wantWidth, m->get_width_pixels());
        EXPECT_EQ(c.wantHeight, m->get_height_pixels());
        EXPECT_FLOAT_EQ(c.wantRate, m->get_frame_rate());
        EXPECT_EQ(c.wantFrames, m->get_frame_count());
        // Counts the two show-frame tags really present, whatever the header claims: 3, 2 or 0 in
        // these cases.
        EXPECT_EQ(2, m->get_loading_frame());
        EXPECT_TRUE(m->is(8) && m->is(9) && m->is(10));
        EXPECT_FALSE(m->is(11));
        // The file length stands in bytes 4 to 7, low byte first. The top byte is cast before the
        // shift so that it cannot run into the sign bit of an int.
        const uint32_t length = bytes[4] | (bytes[5] << 8) | (bytes[6] << 16) | ((uint32_t)bytes[7] << 24);
        // Compressed positions count from the first inflated byte.
        EXPECT_EQ((int)(c.compressed ? length - 8 : length), m->get_file_bytes());
        EXPECT_EQ(m->get_file_bytes(), m->get_loaded_bytes());
        EXPECT_EQ(0, log.errors());
    }
}

TEST(MovieDefTest, NamedFramesTheLaterLabelWinsIgnoringCase)
{
    TestLoaders loaders;
    testkit::PlayerLog log;
    SwfWriter::MovieHeader h;
    h.frameCount = 6;
    // "Intro" sits on frame 2 and "INTRO" on frame 5, after five show-frame tags. Both are the
    // same name to the lookup, so 5 is the answer.
    auto tags = concat({label("start"), showFrame(), showFrame(), label("Intro"), showFrame(), showFrame(),
                        showFrame(), label("INTRO"), label("menu_in"), showFrame()});
    for (bool compressed : {false, true}) {
        auto m = load(SwfWriter::movie(h, tags, compressed));
        int frame = -1;
        EXPECT_TRUE(m->get_labeled_frame("intro", &frame));
        EXPECT_EQ(5, frame);
        EXPECT_TRUE(m->get_labeled_frame("START", &frame));
        EXPECT_EQ(0, frame);
        EXPECT_TRUE(m->get_labeled_frame("Menu_In", &frame));
        EXPECT_EQ(5, frame);
        // Set to a value no frame has, to show that a failed lookup leaves the caller's variable
        // alone.
        frame = -1;
        EXPECT_FALSE(m->get_labeled_frame("outro", &frame));
        EXPECT_EQ(-1, frame);
    }
    EXPECT_EQ(0, log.errors());
}

TEST(MovieDefTest, ControlTagsGoToTheirFramesAndAreOwned)
{
    TestLoaders loaders;
    SwfWriter w;
    // A control tag belongs to the frame closed by the next show-frame tag: two actions and an
    // init action go to frame 0, nothing to frame 1 and one action to frame 2.
    w.tag(12, {});
    w.tag(12, {});
    w.tag(59, {7, 0});
    w.tag(1, {});
    w.tag(1, {});
    w.tag(12, {});
    w.tag(1, {});
    // Past the header's three frames: the lists grow to hold these.
    w.tag(12, {});
    w.tag(59, {8, 0});
    w.tag(1, {});
    SwfWriter::MovieHeader h;
    h.frameCount = 3;
    {
        testkit::PlayerLog log;
        auto m = load(SwfWriter::movie(h, w.data(), true));
        ASSERT_EQ(4, m->get_frame_count());
        EXPECT_EQ(2, m->get_playlist(0).size());
        EXPECT_EQ(0, m->get_playlist(1).size());
        EXPECT_EQ(1, m->get_playlist(2).size());
        EXPECT_EQ(1, m->get_playlist(3).size());
        // Init actions are kept apart from the playlist, which is why frame 0 counts two tags
        // above although three were written for it.
        ASSERT_NE(nullptr, m->get_init_actions(0));
        EXPECT_EQ(1, m->get_init_actions(0)->size());
        ASSERT_NE(nullptr, m->get_init_actions(3));
        EXPECT_EQ(1, m->get_init_actions(3)->size());
        EXPECT_EQ(nullptr, m->get_init_actions(4));
        EXPECT_TRUE(m->has_init_actions());
        // Four actions and two init actions, all still held by the movie.
        EXPECT_EQ(6, g_live_tags);
        EXPECT_EQ(0, log.count("beyond the frame count"));
    }
    // The block above has destroyed the movie, and its tags must have gone with it.
    EXPECT_EQ(0, g_live_tags);
}

// A sprite keeps its frames' tags in one list: each frame sees its own run, in order, and frames
// past the header's count still get theirs.
TEST(MovieDefTest, SpriteFramesSeeTheirOwnTags)
{
    TestLoaders loaders;
    // Added after TestLoaders, whose constructor empties the table; its destructor removes this
    // one as well.
    register_tag_loader(39, sprite_loader);
    struct Case {
        std::vector<int> frames; // the frame of each action tag, in file order
        int headerFrames;
        std::vector<int> sizes; // tags per frame after loading
    };
    const Case cases[] = {
        {{0, 0, 2}, 3, {2, 0, 1}},
        {{}, 2, {0, 0}},
        {{1, 1, 1, 4}, 2, {0, 3, 0, 0, 1}},
        {{0}, 0, {1}}, // a count of 0 is one frame
    };
    for (const Case& c : cases) {
        SwfWriter body;
        // A sprite body starts with its character id and frame count, followed by a tag list of
        // its own.
        body.u16(5);
        body.u16((uint16_t)c.headerFrames);
        int frame = 0;
        for (int f : c.frames) {
            // Closes frames until the wanted one is open. For 0, 0, 2 this writes two actions, two
            // show-frame tags and the third action, and the tag after the loop closes frame 2.
            for (; frame < f; ++frame)
                body.tag(1, {});
            body.tag(12, {});
        }
        body.tag(1, {});
        body.tag(0, {});
        SwfWriter w;
        w.tag(39, body.data());
        w.tag(1, {});
        {
            auto m = load(SwfWriter::movie(SwfWriter::MovieHeader{}, w.data(), false));
            auto* sprite = static_cast<movie_definition*>(m->get_character_def(5));
            ASSERT_NE(nullptr, sprite);
            ASSERT_EQ((int)c.sizes.size(), sprite->get_frame_count()) << c.headerFrames;
            // Collects the tags of all frames. As many different pointers as tags written means
            // that no tag was lost or given to two frames.
            std::vector<execute_tag*> seen;
            for (int f = 0; f < sprite->get_frame_count(); ++f) {
                const frame_tags tags = sprite->get_playlist(f);
                EXPECT_EQ(c.sizes[f], tags.size()) << "frame " << f;
                for (int i = 0; i < tags.size(); ++i)
                    seen.push_back(tags[i]);
            }
            EXPECT_EQ(c.frames.size(), std::set<execute_tag*>(seen.begin(), seen.end()).size());
            // The main movie has no actions of its own, so the live tags are those of the sprite.
            EXPECT_EQ((int)c.frames.size(), g_live_tags);
        }
        EXPECT_EQ(0, g_live_tags);
    }
}

TEST(MovieDefTest, EndTagInsideASpriteDoesNotEndItsTimeline)
{
    TestLoaders loaders;
    register_tag_loader(39, sprite_loader);
    testkit::PlayerLog log;
    SwfWriter body;
    body.u16(5);
    body.u16(2);
    body.tag(12, {});
    body.tag(1, {});
    body.tag(0, {});
    // Written behind the first End tag: this action must still land in frame 1, because the sprite
    // runs to the end of its tag body and not to the first End.
    body.tag(12, {});
    body.tag(1, {});
    body.tag(0, {});
    SwfWriter w;
    w.tag(39, body.data());
    w.bytes(label("after"));
    w.tag(1, {});
    auto m = load(SwfWriter::movie(SwfWriter::MovieHeader{}, w.data(), false));
    auto* sprite = static_cast<movie_definition*>(m->get_character_def(5));
    ASSERT_NE(nullptr, sprite);
    ASSERT_EQ(2, sprite->get_frame_count());
    EXPECT_EQ(1, sprite->get_playlist(0).size());
    EXPECT_EQ(1, sprite->get_playlist(1).size());
    EXPECT_EQ(0, log.count("hit stream-end tag"));
    // Without a pointer for the frame number the lookup only tells whether the label exists.
    // Finding it shows that the main movie went on behind the sprite.
    EXPECT_TRUE(m->get_labeled_frame("after", nullptr));
}

TEST(MovieDefTest, UnknownTagIsLoggedAndSkipped)
{
    TestLoaders loaders;
    testkit::PlayerLog log;
    SwfWriter w;
    w.tag(65, {1, 2, 3, 4, 5});
    w.tag(77, {1, 2}); // a loader overreading its tag does not derail the walk
    w.bytes(label("after"));
    w.tag(1, {});
    auto m = load(SwfWriter::movie(SwfWriter::MovieHeader{}, w.data(), false));
    EXPECT_EQ(1, log.count("*** no tag loader for type 65\n"));
    int frame = -1;
    EXPECT_TRUE(m->get_labeled_frame("after", &frame));
    // Neither odd tag closes a frame, so the label still belongs to frame 0.
    EXPECT_EQ(0, frame);
    EXPECT_EQ(m->get_file_bytes(), m->get_loaded_bytes());
}

TEST(MovieDefTest, EndTagInTheMiddleStopsLoading)
{
    TestLoaders loaders;
    testkit::PlayerLog log;
    SwfWriter w;
    w.bytes(label("first"));
    w.tag(1, {});
    // Unlike in a sprite, an End tag in the main movie stops the walk: "second" is never read and
    // one frame is loaded, although the header promises two.
    w.tag(0, {});
    w.bytes(label("second"));
    w.tag(1, {});
    SwfWriter::MovieHeader h;
    h.frameCount = 2;
    auto m = load(SwfWriter::movie(h, w.data(), false));
    EXPECT_EQ(1, log.count("warning: hit stream-end tag, but not at the end of the file yet; stopping for safety\n"));
    EXPECT_TRUE(m->get_labeled_frame("first", nullptr));
    EXPECT_FALSE(m->get_labeled_frame("second", nullptr));
    EXPECT_EQ(1, m->get_loading_frame());
}

TEST(MovieDefTest, NotASwfSignatureLoadsNothing)
{
    TestLoaders loaders;
    testkit::PlayerLog log;
    auto bytes = SwfWriter::movie(SwfWriter::MovieHeader{}, label("x"), false);
    // Spoils only the first letter of the signature; the rest of the file stays valid, so the
    // refusal comes from the signature alone.
    bytes[0] = 'G';
    auto m = load(bytes);
    EXPECT_EQ(1, log.count("fplayer::movie_def_impl::read() -- file does not start with a SWF header!\n"));
    // A refused file leaves the count at 0, whereas a header that says 0 is raised to 1.
    EXPECT_EQ(0, m->get_frame_count());
    EXPECT_FALSE(m->get_labeled_frame("x", nullptr));
}

// Truncated or lying movies: every case is a logged failure, reads stay inside the data, the walk ends.
TEST(MovieDefTest, CorruptMoviesAreLoggedFailures)
{
    TestLoaders loaders;
    SwfWriter::MovieHeader h;
    h.frameCount = 2;
    const auto tags = concat({label("a"), showFrame(), label("b"), showFrame()});
    const auto plain = SwfWriter::movie(h, tags, false);
    const auto packed = SwfWriter::movie(h, tags, true);

    // Takes a copy and overwrites the length field, low byte first. Of the lengths used below, 7
    // is smaller than the 8 bytes up to the end of the field itself, and 0xFFFFFFF0 is -16 when
    // taken as a signed 32-bit number.
    auto setLength = [](std::vector<uint8_t> b, uint32_t len) {
        b[4] = len & 0xff;
        b[5] = (len >> 8) & 0xff;
        b[6] = (len >> 16) & 0xff;
        b[7] = len >> 24;
        return b;
    };
    // Keeps the first n bytes; n must not exceed the size. Cutting at 10 leaves the 8 fixed bytes
    // and two bytes of the rectangle.
    auto cut = [](const std::vector<uint8_t>& b, size_t n) { return std::vector<uint8_t>(b.begin(), b.begin() + n); };

    struct Case {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    // Entry 7, the compressed movie with a false length, gets its final bytes further down by
    // index. A case inserted before it shifts that index.
    std::vector<Case> cases = {
        {"empty file", {}},
        {"short header", cut(plain, 5)},
        {"length below 8", setLength(plain, 7)},
        {"huge length", setLength(plain, 0xFFFFFFF0u)},
        {"plain length past the data", setLength(plain, (uint32_t)plain.size() + 100)},
        {"plain cut in the rectangle", cut(plain, 10)},
        {"plain cut in a tag", cut(plain, plain.size() - 6)},
        {"compressed length past the data", setLength(packed, setLength(packed, 0)[4] + 0x1000)},
        {"compressed cut short", cut(packed, packed.size() / 2)},
        {"compressed body garbage", [&] {
             auto b = packed;
             // Starts behind the 8 plain bytes, so the file still passes as a compressed movie and
             // the failure comes from inflating it.
             for (size_t i = 8; i < b.size(); i++)
                 b[i] ^= 0x5A;
             return b;
         }()},
    };
    {
        // A tag whose length runs past the file end.
        SwfWriter w;
        w.bytes(label("a"));
        // Announces 5000 bytes of label, of which a single one follows.
        w.tagHeader(43, 5000, true);
        w.u8('x');
        cases.push_back({"tag past the end", SwfWriter::movie(h, w.data(), false, false)});
    }
    // The real inflated length of the compressed movie, for the lying-length case above.
    {
        // Both movies have the same header values and tags, so the plain one is as long as the
        // other is after inflating. Adding 0x1000 claims 4096 bytes that do not exist.
        const uint32_t real = (uint32_t)plain.size();
        cases[7].bytes = setLength(packed, real + 0x1000);
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Made anew for each case, so that an error from one file cannot satisfy the check for the
        // next.
        testkit::PlayerLog log;
        auto m = load(c.bytes);
        // A length past the data still ends at the End tag, which reports the early end.
        EXPECT_GE(log.errors() + log.count("hit stream-end tag"), 1);
        EXPECT_LE(m->get_loaded_bytes(), m->get_file_bytes());
        // The files hold two show-frame tags at most, so a higher number would mean that frames
        // were made out of damaged data.
        EXPECT_LE(m->get_loading_frame(), 2);
    }
}

TEST(MovieDefTest, DictionaryExportsAndImports)
{
    testkit::PlayerLog log;
    // No file is read here: the dictionary, export and import calls are made directly on an empty
    // movie.
    smart_ptr<movie_def_impl> m = new movie_def_impl(nullptr, movie_def_impl::DO_LOAD_BITMAPS, movie_def_impl::DO_NOT_LOAD_FONT_SHAPES);
    smart_ptr<character_def> a = new character_def;
    smart_ptr<character_def> b = new character_def;
    m->add_character(3, a.get_ptr());
    EXPECT_EQ(a.get_ptr(), m->get_character_def(3));
    // Adding under an id already in use replaces the entry.
    m->add_character(3, b.get_ptr());
    EXPECT_EQ(b.get_ptr(), m->get_character_def(3));
    EXPECT_EQ(nullptr, m->get_character_def(4));

    m->export_resource("Btn", a.get_ptr());
    // Export names ignore case, so this replaces "Btn" and the lookup of "BTN" finds b.
    m->export_resource("btn", b.get_ptr());
    EXPECT_EQ(b.get_ptr(), m->get_exported_resource("BTN"));
    EXPECT_EQ(nullptr, m->get_exported_resource("other"));

    m->add_import("a.swf", 10, "x");
    m->add_import("b.swf", 11, "y");
    // The same address as "a.swf" apart from case: the visitor sees it once, in the spelling that
    // came first.
    m->add_import("A.SWF", 12, "z");
    struct Visitor : movie_definition::import_visitor {
        std::vector<std::string> urls;
        void visit(const char* url) override { urls.push_back(url); }
    } v;
    m->visit_imported_movies(&v);
    EXPECT_EQ((std::vector<std::string>{"a.swf", "b.swf"}), v.urls);

    // Id 11 was announced by an import but has not been resolved. The lookup gives null, as for
    // the unknown id 4, and also logs that it is still waiting.
    EXPECT_EQ(nullptr, m->get_character_def(11));
    EXPECT_EQ(1, log.count("get_character_def(): character_id 11 is still waiting to be imported\n"));
}

}  // namespace test_MovieDefTest
}  // namespace
