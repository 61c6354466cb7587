// Movie loading and playing speed.
// Plain timed driver: load throughput of a large compressed movie against zlib inflating its
// body alone, and microseconds per root advance with 1k and 10k characters on stage.
//   cmake -S . -B build-movies-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DREEF_BENCH=ON
//   ninja -C build-movies-bench bench_movies && build-movies-bench/bench/bench_movies
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/movie_definition.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/root.h"
#include "support/PlayerTestKit.h"
#include "authoring/SwfTags.h"
#include "Ratio.h"

#include <zlib.h>

#include <cstdio>
#include <vector>

using namespace authoring;
using namespace testkit;
namespace tags = authoring::swftags;

namespace {

void quiet(bool, const char*) {}

tags::Place placing(uint16_t id, uint16_t depth, int x)
{
    tags::Place p;
    p.hasCharacter = true;
    p.character = id;
    p.depth = depth;
    p.hasMatrix = true;
    p.matrix.translateX = x;
    return p;
}

// Many shapes, then frames that place, move and remove them.
SwfWriter::Bytes LargeMovie(int shapes, int frames, uint16_t* frameCount)
{
    std::vector<tags::Bytes> body;
    for (int i = 1; i <= shapes; ++i)
        body.push_back(tags::defineShape((uint16_t)i, 0, 20 * (i % 97 + 1), 0, 400));
    for (int f = 0; f < frames; ++f) {
        for (int d = 1; d <= 100; ++d) {
            tags::Place p = placing((uint16_t)(1 + (f * 100 + d) % shapes), (uint16_t)d, f * 10 + d);
            p.hasCharacter = f == 0;
            p.move = f != 0;
            body.push_back(tags::place(p));
        }
        body.push_back(tags::showFrame());
    }
    *frameCount = (uint16_t)frames;
    return tags::cat(body);
}

void LoadThroughput()
{
    uint16_t frames = 0;
    const tags::Bytes body = LargeMovie(20000, 300, &frames);
    SwfWriter::MovieHeader h;
    h.frameCount = frames;
    const SwfWriter::Bytes movie = SwfWriter::movie(h, body, true);
    const SwfWriter::Bytes plain = SwfWriter::movie(h, body, false);
    MemoryMovies files;
    files.add("big.swf", movie);

    const double load = bench::BestSeconds([&] {
        fplayer::smart_ptr<fplayer::player> p(new fplayer::player(nullptr));
        fplayer::smart_ptr<fplayer::movie_definition> def(p->create_movie("big.swf"));
    });
    std::vector<uint8_t> out(plain.size());
    const double inflate = bench::BestSeconds([&] {
        uLongf n = (uLongf)out.size();
        uncompress(out.data(), &n, movie.data() + 8, (uLong)(movie.size() - 8));
    });
    const double mb = plain.size() / 1e6;
    std::printf("load %.1f MB movie (%.1f MB compressed): %.1f MB/s; zlib inflate alone %.1f MB/s; ratio %.2f\n", mb,
                movie.size() / 1e6, mb / load, mb / inflate, load / inflate);
}

void AdvanceCost(int characters)
{
    // Each clip is two characters: the clip and the shape it moves every frame.
    const int clips = characters / 2;
    const tags::Bytes sprite = tags::defineSprite(
        2, 2, tags::cat({tags::place(placing(1, 1, 0)), tags::showFrame(), [] {
                             tags::Place m = placing(1, 1, 200);
                             m.hasCharacter = false;
                             m.move = true;
                             return tags::place(m);
                         }(),
                         tags::showFrame()}));
    std::vector<tags::Bytes> body{tags::defineShape(1, 0, 200, 0, 200), sprite};
    for (int i = 0; i < clips; ++i)
        body.push_back(tags::place(placing(2, (uint16_t)(i + 1), i * 20)));
    body.push_back(tags::showFrame());
    SwfWriter::MovieHeader h;
    MemoryMovies files;
    files.add("stage.swf", SwfWriter::movie(h, tags::cat(body), false));
    fplayer::smart_ptr<fplayer::player> p(new fplayer::player(nullptr));
    fplayer::smart_ptr<fplayer::root> r = p->load_file("stage.swf");
    const float frame = r->get_frame_time();
    r->advance(frame);
    const int rounds = 200;
    const double s = bench::BestSeconds([&] {
        for (int i = 0; i < rounds; ++i)
            r->advance(frame);
    });
    std::printf("advance with %d characters: %.1f us\n", characters, s / rounds * 1e6);
}

} // namespace

int main()
{
    fplayer::register_log_callback(quiet);
    LoadThroughput();
    AdvanceCost(1000);
    AdvanceCost(10000);
    return 0;
}
