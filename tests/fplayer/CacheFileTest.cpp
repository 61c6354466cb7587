/*
 * Feeds cache files of tesselated shape meshes to a loaded movie and checks which are accepted,
 * which message each damaged one logs, and where reading stops. CacheRig supplies the movie
 * definition and a log emptied after loading, and GscWriter builds the input bytes, which go to
 * input_cached_data through a memory file or through FailingFile. Further tests write a cache and
 * read it back, and check that the player opens one only when the global setting is on.
 */
#include "fplayer/src/base/ut_file.h"
#include "fplayer/src/fplayer/fplayer_shape.h"
#include "fplayer/src/fplayer/movie_def_impl.h"
#include "fplayer/src/fplayer/player.h"
#include "authoring/GscWriter.h"
#include "support/PlayerTestKit.h"
#include "authoring/SwfTags.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {
namespace test_CacheFileTest {

using namespace fplayer;
using authoring::GscWriter;
using authoring::SwfWriter;
namespace tags = authoring::swftags;
typedef std::vector<uint8_t> Bytes;

namespace {

// A movie of two shapes (ids 1 and 2) loaded through a player.
struct CacheRig {
    // Members are built in this order and destroyed in reverse, so the log and the movie files
    // exist before the player and outlast it.
    testkit::PlayerLog log;
    testkit::MemoryMovies files;
    smart_ptr<player> p{new player(nullptr)};
    movie_def_impl* def = nullptr;

    CacheRig()
    {
        files.add("m.swf", SwfWriter::movie(SwfWriter::MovieHeader(),
                                            tags::cat({tags::defineShape(1, 0, 100, 0, 100),
                                                       tags::defineShape(2, 0, 50, 0, 50), tags::showFrame()}),
                                            false));
        def = static_cast<movie_def_impl*>(p->create_movie("m.swf"));
        // Loading may log lines of its own; clearing them lets the tests count the messages of the
        // cache reader alone.
        log.lines().clear();
    }
};

// A file that reports a read error once its bytes are used up.
struct FailingFile {
    Bytes bytes;
    size_t pos = 0;
    // The callbacks get this object's address as their data, so a copied or moved FailingFile
    // would still read from the old one. Only read, tell and eof are supplied, which limits the
    // file to reading forward.
    ut_file file{this, read, nullptr, nullptr, nullptr, tell, eof, nullptr};

    // Hands out at most what is left, so a request for 4 bytes with 2 left returns 2. Only a call
    // that finds nothing left sets the error and returns 0.
    static int read(void* dst, int n, void* data)
    {
        FailingFile* f = static_cast<FailingFile*>(data);
        const size_t left = f->bytes.size() - f->pos;
        if (left == 0) {
            f->file.set_error(ut_file::TU_FILE_OPEN_ERROR);
            return 0;
        }
        const size_t k = (size_t)n < left ? (size_t)n : left;
        std::memcpy(dst, f->bytes.data() + f->pos, k);
        f->pos += k;
        return (int)k;
    }
    static int tell(const void* data) { return (int)static_cast<const FailingFile*>(data)->pos; }
    // End of file is never reported, so the reader can learn that the bytes ran out only from the
    // error state.
    static bool eof(void*) { return false; }
};

} // namespace

TEST(CacheFile, EachFailureHasItsMessage)
{
    struct Case {
        const char* what;
        Bytes file;
        const char* message; // null: none
    };
    // Entries are matched by id and not by position: the second case lists shape 2 before shape 1
    // and is still accepted.
    const std::vector<Case> cases = {
        {"only the end marker", GscWriter().end().bytes(), nullptr},
        {"shapes without meshes", GscWriter().entry(2, GscWriter::noMeshes()).entry(1, GscWriter::noMeshes()).end().bytes(),
         nullptr},
        {"wrong signature", GscWriter(6, "gsx").end().bytes(), "cache file does not have the correct format; skipping\n"},
        {"old version", GscWriter(5).end().bytes(), "cached data is version 5, but we require version 6; skipping\n"},
        // A later entry that would match does not help.
        {"unknown id", GscWriter().entry(99).entry(1, GscWriter::noMeshes()).end().bytes(),
         "sync error in cache file (reading characters)!  Skipping rest of cache data.\n"},
        {"no end marker", GscWriter().entry(1, GscWriter::noMeshes()).bytes(),
         "unexpected eof reading cache file (characters); skipping\n"},
    };
    // Each case expects exactly one error in all, so a reader that went on after the first failure
    // and logged again would fail here. The new rig keeps the counts apart.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CacheRig rig;
        ut_file in(ut_file::memory_buffer, (int)c.file.size(), c.file.data());
        rig.def->input_cached_data(&in);
        EXPECT_EQ(c.message ? 1 : 0, rig.log.errors());
        if (c.message) {
            EXPECT_EQ(1, rig.log.count(std::string(c.message)));
        }
    }
    // As in the case without an end marker, the bytes stop after an entry, but here the file
    // reports an error and not its end, which gives a different message.
    CacheRig rig;
    FailingFile failing;
    failing.bytes = GscWriter().entry(1).bytes();
    rig.def->input_cached_data(&failing.file);
    EXPECT_EQ(1, rig.log.count("error reading cache file (characters); skipping\n"));
}

TEST(CacheFile, ARecordThatFailsEndsTheReadingBeforeItsBytesAreTakenForIds)
{
    // One mesh set of tolerance 1.0 and no layers.
    const Bytes goodMeshes = {1, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F, 0, 0, 0, 0};
    // One mesh set whose layer count is beyond any shape's; the shape's bytes do not end where it stops.
    const Bytes badMeshes = {1, 0, 0, 0, 0x00, 0x00, 0x80, 0x3F, 0x88, 0x13, 0, 0};
    // After the bad record, bytes that read as an entry for shape 2.
    Bytes after = {2, 0};
    after.insert(after.end(), goodMeshes.begin(), goodMeshes.end());
    // The entry with id -1 is there only to be cut off: its two id bytes are removed below, so
    // that the prepared tail follows the bad record directly. The end marker is then added again
    // after the tail.
    const Bytes file = GscWriter().entry(1, badMeshes).entry(-1, {}).bytes();
    Bytes crafted(file.begin(), file.end() - 2);
    crafted.insert(crafted.end(), after.begin(), after.end());
    crafted.insert(crafted.end(), {0xFF, 0xFF});
    CacheRig rig;
    ut_file in(ut_file::memory_buffer, (int)crafted.size(), crafted.data());
    rig.def->input_cached_data(&in);
    auto* shape2 = static_cast<shape_character_def*>(rig.def->get_character_def(2));
    ASSERT_NE(nullptr, shape2);
    // Had the reader gone on after the bad record, it would have taken the tail for an entry of
    // shape 2 and stored one mesh set.
    EXPECT_EQ(0, shape2->cached_mesh_count());
    EXPECT_EQ(1, rig.log.count("error reading cache file (characters); skipping\n"));
    // An honest record for the same shape still loads.
    CacheRig honest;
    // The control case: the same mesh bytes under the same id give one mesh set, so the zero above
    // comes from the reader stopping and not from unusable bytes.
    const Bytes good = GscWriter().entry(2, goodMeshes).end().bytes();
    ut_file goodIn(ut_file::memory_buffer, (int)good.size(), good.data());
    honest.def->input_cached_data(&goodIn);
    EXPECT_EQ(1, static_cast<shape_character_def*>(honest.def->get_character_def(2))->cached_mesh_count());
    EXPECT_EQ(0, honest.log.errors());
}

TEST(CacheFile, WrittenFileReadsBackWithoutMessages)
{
    CacheRig rig;
    ut_file out(ut_file::memory_buffer);
    // Nothing has been drawn, so the shapes have no meshes to write and each entry is just its id
    // and a count: 4 + 2 * 6 + 2 = 18 bytes.
    rig.def->output_cached_data(&out, cache_options());
    const int size = out.get_position();
    // Header, two entries of an id and a mesh count, the end marker.
    ASSERT_EQ(4 + 2 * (2 + 4) + 2, size);
    Bytes written((size_t)size);
    // Writing leaves the position at the end, which is how the size was found; without going back
    // to 0 the read would return nothing.
    out.set_position(0);
    ASSERT_EQ(size, out.read_bytes(written.data(), size));
    EXPECT_EQ((Bytes{'g', 's', 'c', 6}), Bytes(written.begin(), written.begin() + 4));
    EXPECT_EQ((Bytes{0xFF, 0xFF}), Bytes(written.end() - 2, written.end()));
    ut_file in(ut_file::memory_buffer, size, written.data());
    rig.def->input_cached_data(&in);
    EXPECT_EQ(0, rig.log.errors());
}

TEST(CacheFile, ReadOnlyWhenTheSettingIsOn)
{
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        testkit::PlayerLog log;
        testkit::MemoryMovies files;
        files.add("m.swf", SwfWriter::movie(SwfWriter::MovieHeader(), tags::showFrame(), false));
        // The outdated version makes a read visible, since it logs a message, and also shows that
        // a rejected cache does not stop the movie from loading.
        files.add("m.swf.gsc", GscWriter(5).end().bytes());
        // The setting is global, so it is set before the movie is created and switched off right
        // after, or later tests would look for cache files as well.
        set_use_cache_files(on);
        smart_ptr<player> p(new player(nullptr));
        EXPECT_NE(nullptr, p->create_movie("m.swf"));
        set_use_cache_files(false);
        EXPECT_EQ(on ? 1 : 0, files.opens("m.swf.gsc"));
        EXPECT_EQ(on ? 1 : 0, log.count("cached data is version 5"));
    }
    EXPECT_FALSE(get_use_cache_files());
}

}  // namespace test_CacheFileTest
}  // namespace
