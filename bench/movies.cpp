// Movie loading and playing speed.
// Plain timed driver: loading the content kit's menu movies as the menus do (a fresh player per movie
// and pass, definition and first frame), against zlib inflating the same movie bodies in alternated
// passes of the same run; load throughput of a large compressed movie against zlib inflating its body
// alone; and microseconds per root advance with 1k and 10k characters on stage.
//   cmake -S . -B build-movies-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DREEF_BENCH=ON
//   ninja -C build-movies-bench bench_movies && build-movies-bench/bench/bench_movies [--against OTHER]
// --load DIR [PASSES] loads the movies below DIR (as --write DIR leaves them) and prints each pass;
// --large N loads the large movie N times alone (both for a profiler).
// With --against, OTHER (this benchmark built from another tree) loads the same movie files in
// alternated rounds with this one, and both medians are printed side by side.
#include "content_kit/KitFiles.h"
#include "fplayer/src/base/ut_misc.h"
#include "fplayer/src/fplayer/movie_definition.h"
#include "fplayer/src/fplayer/player.h"
#include "fplayer/src/fplayer/root.h"
#include "support/PlayerTestKit.h"
#include "authoring/SwfTags.h"
#include "Ratio.h"

#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace authoring;
using namespace testkit;
namespace tags = authoring::swftags;

namespace {

void quiet(bool, const char*) {}

// Loading a movie may cost at most this many times inflating its body.
constexpr double kLoadGoal = 15;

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

void LoadThroughput(int profileLoads = 0)
{
    uint16_t frames = 0;
    const tags::Bytes body = LargeMovie(20000, 300, &frames);
    SwfWriter::MovieHeader h;
    h.frameCount = frames;
    const SwfWriter::Bytes movie = SwfWriter::movie(h, body, true);
    const SwfWriter::Bytes plain = SwfWriter::movie(h, body, false);
    MemoryMovies files;
    files.add("big.swf", movie);
    for (int i = 0; i < profileLoads; ++i) {
        fplayer::smart_ptr<fplayer::player> p(new fplayer::player(nullptr));
        fplayer::smart_ptr<fplayer::movie_definition> def(p->create_movie("big.swf"));
    }
    if (profileLoads > 0)
        return;

    // Loading only, as for the kit's movies: the player is made before and torn down after the clock.
    const double load = bench::BestOf(
        [&] {
            fplayer::smart_ptr<fplayer::player> p(new fplayer::player(nullptr));
            const double t0 = bench::ProcessCpu();
            fplayer::smart_ptr<fplayer::movie_definition> def(p->create_movie("big.swf"));
            return bench::ProcessCpu() - t0;
        },
        5);
    std::vector<uint8_t> out(plain.size());
    const double inflate = bench::BestSeconds([&] {
        uLongf n = (uLongf)out.size();
        uncompress(out.data(), &n, movie.data() + 8, (uLong)(movie.size() - 8));
    });
    const double mb = plain.size() / 1e6;
    std::printf("load %.1f MB movie (%.1f MB compressed): %.1f MB/s; zlib inflate alone %.1f MB/s\n", mb,
                movie.size() / 1e6, mb / load, mb / inflate);
    bench::Report("large movie load", load, "zlib inflate of the body", inflate, kLoadGoal);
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

namespace fs = std::filesystem;

// The kit's menu movies, written below `dir` as the kit lays them out ("ui/LGM.swf", ...).
bool WriteKitMovies(const std::string& dir)
{
    kit::DataFiles all, movies;
    kit::AddMovies(all);
    for (kit::DataFile& f : all)
        if (f.path.size() > 4 && f.path.compare(f.path.size() - 4, 4, ".swf") == 0)
            movies.push_back(std::move(f));
    return kit::WriteDataDir(movies, dir);
}

// Every .swf below dir/ui, by name.
std::vector<std::string> MovieNames(const std::string& dir)
{
    std::vector<std::string> names;
    std::error_code ec;
    for (const fs::directory_entry& e : fs::directory_iterator(dir + "/ui", ec))
        if (e.path().extension() == ".swf")
            names.push_back("ui/" + e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The movies' files, in the order of `names`.
std::vector<SwfWriter::Bytes> ReadMovies(const std::string& dir, const std::vector<std::string>& names)
{
    std::vector<SwfWriter::Bytes> bytes;
    for (const std::string& name : names) {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        bytes.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    return bytes;
}

// CPU seconds of loading each movie once, by a fresh player each; negative when one does not load.
double LoadPass(const std::vector<std::string>& names)
{
    double total = 0;
    for (const std::string& name : names) {
        // Loading only: the player's teardown is not timed.
        fplayer::smart_ptr<fplayer::player> p(new fplayer::player(nullptr));
        const double t0 = bench::ProcessCpu();
        fplayer::smart_ptr<fplayer::root> r = p->load_file(name.c_str());
        total += bench::ProcessCpu() - t0;
        if (!r) {
            std::fprintf(stderr, "%s did not load\n", name.c_str());
            return -1;
        }
    }
    return total;
}

// The kit's movies loaded against zlib inflating their bodies (the bytes after the 8-byte header, deflated
// once beforehand), pass for pass in turn; the medians' ratio.
int KitMoviesAgainstInflate(const std::string& dir)
{
    const std::vector<std::string> names = MovieNames(dir);
    const std::vector<SwfWriter::Bytes> bytes = ReadMovies(dir, names);
    MemoryMovies files;
    std::vector<std::vector<uint8_t>> deflated;
    size_t largest = 0;
    for (size_t i = 0; i < names.size(); ++i) {
        files.add(names[i], bytes[i]);
        const SwfWriter::Bytes& b = bytes[i];
        if (b.size() < 8)
            return 1;
        uLongf n = compressBound((uLong)(b.size() - 8));
        std::vector<uint8_t> z(n);
        if (compress(z.data(), &n, b.data() + 8, (uLong)(b.size() - 8)) != Z_OK)
            return 1;
        z.resize(n);
        deflated.push_back(std::move(z));
        largest = std::max(largest, b.size());
    }
    std::vector<uint8_t> out(largest);
    std::vector<double> loads, inflates;
    for (int pass = 0; pass < 9; ++pass) {
        const double load = LoadPass(names);
        if (load < 0)
            return 1;
        loads.push_back(load);
        const double t0 = bench::ProcessCpu();
        for (size_t i = 0; i < deflated.size(); ++i) {
            uLongf n = (uLongf)out.size();
            uncompress(out.data(), &n, deflated[i].data(), (uLong)deflated[i].size());
            bench::Keep(out.data());
        }
        inflates.push_back(bench::ProcessCpu() - t0);
    }
    bench::Report("kit movies load", Median(loads), "zlib inflate of bodies", Median(inflates), kLoadGoal);
    return 0;
}

// One process's share of the comparison: `passes` passes over the movies in `dir`, each movie loaded
// by a fresh player (its load_file: definition and first frame); prints each pass's CPU milliseconds as "@@ pass MS" and, with `perMovie`, each
// movie's median.
int LoadKitMovies(const std::string& dir, int passes, bool perMovie)
{
    const std::vector<std::string> names = MovieNames(dir);
    if (names.empty()) {
        std::fprintf(stderr, "no movies below %s/ui\n", dir.c_str());
        return 1;
    }
    MemoryMovies files;
    const std::vector<SwfWriter::Bytes> bytes = ReadMovies(dir, names);
    for (size_t i = 0; i < names.size(); ++i)
        files.add(names[i], bytes[i]);
    std::vector<std::vector<double>> each(names.size());
    for (int pass = 0; pass < passes; ++pass) {
        double total = 0;
        for (size_t i = 0; i < names.size(); ++i) {
            // Loading only: the player's teardown is not timed.
            fplayer::smart_ptr<fplayer::player> p(new fplayer::player(nullptr));
            const double t0 = bench::ProcessCpu();
            fplayer::smart_ptr<fplayer::root> r = p->load_file(names[i].c_str());
            const double ms = (bench::ProcessCpu() - t0) * 1e3;
            if (!r) {
                std::fprintf(stderr, "%s did not load\n", names[i].c_str());
                return 1;
            }
            each[i].push_back(ms);
            total += ms;
        }
        std::printf("@@ pass %.3f\n", total);
    }
    if (perMovie)
        for (size_t i = 0; i < names.size(); ++i)
            std::printf("  %-18s %8.2f ms\n", names[i].c_str(), Median(each[i]));
    return 0;
}

// Runs `binary --load DIR PASSES` and collects its pass times.
std::vector<double> PassTimes(const std::string& binary, const std::string& dir, int passes)
{
    std::vector<double> times;
    const std::string cmd = binary + " --load " + dir + " " + std::to_string(passes) + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return times;
    char line[512];
    double ms = 0;
    while (std::fgets(line, sizeof line, p))
        if (std::sscanf(line, "@@ pass %lf", &ms) == 1)
            times.push_back(ms);
    pclose(p);
    return times;
}

// The kit's movies loaded by this build, and by `other` in alternated rounds when given.
int KitMovieLoading(const char* self, const std::string& other)
{
    const std::string dir = (fs::temp_directory_path() / ("reef_movies_" + std::to_string(getpid()))).string();
    if (!WriteKitMovies(dir)) {
        std::fprintf(stderr, "the kit's movies could not be written below %s\n", dir.c_str());
        return 1;
    }
    std::printf("kit movies, CPU ms a pass over all of them (each movie by a fresh player):\n");
    LoadKitMovies(dir, 5, true);
    const int rounds = 7, passes = 5;
    std::vector<double> ours, theirs;
    for (int r = 0; r < rounds; ++r) {
        if (!other.empty()) {
            const std::vector<double> t = PassTimes(other, dir, passes);
            theirs.insert(theirs.end(), t.begin(), t.end());
        }
        const std::vector<double> t = PassTimes(self, dir, passes);
        ours.insert(ours.end(), t.begin(), t.end());
    }
    std::printf("kit movies load: this build %.2f ms a pass (median of %zu)", Median(ours), ours.size());
    if (!theirs.empty())
        std::printf("; %s %.2f ms (median of %zu); speed-up %.2fx", other.c_str(), Median(theirs), theirs.size(),
                    Median(theirs) / Median(ours));
    std::printf("\n");
    const int against = KitMoviesAgainstInflate(dir);
    std::error_code ec;
    fs::remove_all(dir, ec);
    return ours.empty() || (!other.empty() && theirs.empty()) || against != 0 ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    fplayer::register_log_callback(quiet);
    const std::vector<std::string> args(argv + 1, argv + argc);
    // --write DIR: the kit's movies only, for a profiler's --load runs.
    if (args.size() >= 2 && args[0] == "--write")
        return WriteKitMovies(args[1]) ? 0 : 1;
    if (args.size() >= 2 && args[0] == "--large") {
        LoadThroughput(std::max(1, std::atoi(args[1].c_str())));
        return 0;
    }
    if (args.size() >= 2 && args[0] == "--load")
        return LoadKitMovies(args[1], args.size() > 2 ? std::atoi(args[2].c_str()) : 5, false);
    const int status = KitMovieLoading(argv[0], args.size() >= 2 && args[0] == "--against" ? args[1] : "");
    LoadThroughput();
    AdvanceCost(1000);
    AdvanceCost(10000);
    return status;
}
