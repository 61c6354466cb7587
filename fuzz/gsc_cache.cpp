// Reads arbitrary bytes as the character cache file (".gsc") of a movie with shapes, through
// create_movie with cache files on, then draws the movie with the cached meshes.
#include "driver/MovieInput.h"
#include "fplayer/src/base/ut_file.h"
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/movie_def_impl.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/root.h"
#include "driver/Seeds.h"
#include "authoring/GscWriter.h"
#include "support/RecordingRenderHandler.h"
#include "authoring/SwfTags.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

// Both entry points feed the player through an in-memory file opener: the cache bytes go to a path
// that contains ".gsc", a small generated movie to any other path. The fuzz entry copies its input
// into the cache buffer, loads the movie with cache files on, then advances and draws it. The seed
// entry plays the same movie and keeps the cache the player writes out. The buffers are globals
// because the opener receives only a path, so both must be set before load_file.
std::vector<uint8_t> s_gscMovie;
std::vector<uint8_t> g_cache;

fplayer::ut_file* open_file(const char* path)
{
    const std::vector<uint8_t>& bytes = std::strstr(path, ".gsc") ? g_cache : s_gscMovie;
    return new fplayer::ut_file(fplayer::ut_file::memory_buffer, (int)bytes.size(), bytes.data());
}

std::vector<uint8_t> movie()
{
    using namespace authoring;
    using namespace testkit;
    using namespace authoring::swftags;
    return SwfWriter::movie(SwfWriter::MovieHeader(),
                            cat({defineShape(1, 0, 2000, 0, 2000), defineShape(2, 100, 900, 0, 400),
                                 placeObject(1, 1, SwfWriter::Matrix{}), placeObject(2, 2, SwfWriter::Matrix{}),
                                 showFrame()}),
                            false);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fplayer::register_log_callback(fuzzmovie::quiet);
    fplayer::register_file_opener_callback(open_file);
    s_gscMovie = movie();
    g_cache.assign(data, data + size);
    // Declared before the player and the root, so it is destroyed after them.
    testkit::RecordingRenderHandler render;
    // The setting outlives this call, so it is switched off again right after the load, ahead of
    // the early return for a movie that failed to load.
    fplayer::set_use_cache_files(true);
    fplayer::smart_ptr<fplayer::player> p(new fplayer::player(nullptr));
    fplayer::smart_ptr<fplayer::root> r = p->load_file("movie.swf");
    fplayer::set_use_cache_files(false);
    if (!r)
        return 0;
    r->advance(r->get_frame_time());
    r->display();
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    using authoring::GscWriter;
    fplayer::register_log_callback(fuzzmovie::quiet);
    fplayer::register_file_opener_callback(open_file);
    s_gscMovie = movie();
    // Drops bytes left from an earlier run; a ".gsc" path then opens as an empty file.
    g_cache.clear();
    // The movie's own cache once its shapes were drawn (so they hold meshes).
    {
        testkit::RecordingRenderHandler render;
        fplayer::smart_ptr<fplayer::player> p(new fplayer::player(nullptr));
        fplayer::smart_ptr<fplayer::root> r = p->load_file("movie.swf");
        if (r) {
            r->advance(r->get_frame_time());
            r->display();
            fplayer::ut_file out(fplayer::ut_file::memory_buffer);
            r->get_movie_definition()->output_cached_data(&out, fplayer::cache_options());
            // After writing, the position equals the number of bytes written, so it has to be read
            // before the rewind below.
            const int n = out.get_position();
            std::string bytes((size_t)n, '\0');
            out.set_position(0);
            out.read_bytes(bytes.data(), n);
            seeds.push_back(bytes);
        }
    }
    // Built by hand and independent of the load above, so these seeds are added even when the
    // movie gives no root.
    for (const GscWriter& w : {GscWriter().end(), GscWriter().entry(1, GscWriter::noMeshes()).end(), GscWriter(5).end()})
        seeds.emplace_back(w.bytes().begin(), w.bytes().end());
}
