// The whole client's frames: the real client in this process (headless, 960 x 640, uncapped on the
// simulated frame clock) on the content kit's data and the local server, from the start to the home
// aquarium, a while at home, then into a match with creatures, a robot and pickups. Prints the start-up
// phases to the first fish, then per frame at home and in the match: process and game-thread CPU,
// draw calls, texture bindings, the Flash renderer's batches, page faults and system time, the game
// thread's 50th/99th percentile, and the resident memory with its largest holders (by mapping,
// anonymous and file-backed).
// Without arguments it runs itself twice, side by side: with glibc's default heap thresholds and with
// the client's own (platform::KeepHeapResident, as reef sets them), and prints the ratio. Both are a
// first-ever start: a fresh home, so Mesa's shader cache is cold and llvmpipe compiles every shader
// variant. Then a third run starts again to the first fish on the second run's user directory and home
// (a person's second start: the shader cache warm) and prints its start-up beside the first start's.
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DREEF_BENCH=ON -DREEF_TESTS=ON
//   ninja -C build/bench bench_frames && build/bench/bench/bench_frames [home-frames [match-frames]]
// A child run is "--child default|resident [HOME [MATCH]] [--keep DIR] [--until-fish] [--draws]":
// --keep puts its user directory and home under DIR (kept for a later run), --until-fish ends it at
// the first fish. With --draws one run also prints what each kind of draw costs the
// rasteriser at home and in the match (DrawCosts.h; LP_NUM_THREADS=1 for figures that add up); its frame
// figures are then not the client's. LP_NUM_THREADS set by the caller is kept (to compare counts);
// otherwise the run takes the count the client fits to its frame.
#include "endtoend/EndToEndRun.h"
#include "endtoend/RoadToMap.h"
#include "endtoend/StartRoadSteps.h"
#include "DrawCosts.h"

#include "Game/app/ApplicationImpl.h"
#include "Game/engine/3d/ModelSupport.h"
#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/MenuLGM.h"
#include "Game/platform/linux/HeapSettings.h"
#include "Game/platform/linux/RasteriserThreads.h"
#include "content_kit/KitFiles.h"
#include "eng/video/IVideoDriver.h"
#include "fplayer/src/fplayer/buffered_renderer.h"

#include <SDL2/SDL_keycode.h>
#include <malloc.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

double Clock(clockid_t id)
{
    timespec t{};
    clock_gettime(id, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

double Wall() { return Clock(CLOCK_MONOTONIC); }

double Seconds(const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) / 1e6; }

// Figures go to stdout as "@@ name value" lines, which the parent collects between the client's log.
void Put(const std::string& name, double value) { std::printf("@@ %s %.4f\n", name.c_str(), value); }

// One "Name: N kB" line of /proc/self/status, in MiB.
double StatusMiB(const std::string& field)
{
    std::ifstream in("/proc/self/status");
    const std::string key = field + ":";
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0)
            return std::atof(line.c_str() + key.size()) / 1024.0;
    return 0;
}

// A player who leaves the keys alone for a minute is signed out of the match: the bench steers
// left and right for half a second every fifteen seconds of match time, as a person would.
void SteerNowAndThen(size_t matchFrame)
{
    constexpr size_t kEvery = 450, kHeld = 15;
    const int key = (matchFrame / kEvery) % 2 ? SDLK_LEFT : SDLK_RIGHT;
    if (matchFrame % kEvery == 1)
        testkit::EndToEndRun::Key(true, key);
    else if (matchFrame % kEvery == 1 + kHeld)
        testkit::EndToEndRun::Key(false, key);
}

double ResidentMiB() { return StatusMiB("VmRSS"); }

// The resident figure split: the heap and the drivers' anonymous maps against mapped files (libLLVM
// and the rasteriser's code count there); and the heap's bytes in use and held free.
struct Resident {
    double total = 0, anon = 0, file = 0, heapUsed = 0, heapFree = 0;
    static Resident Now()
    {
        const struct mallinfo2 heap = mallinfo2();
        return {ResidentMiB(), StatusMiB("RssAnon"), StatusMiB("RssFile") + StatusMiB("RssShmem"),
                double(heap.uordblks + heap.hblkhd) / 1048576.0, double(heap.fordblks) / 1048576.0};
    }
};

// The resident memory by mapping (a file's name, or [heap], [anon], [stack]), from /proc/self/smaps:
// who holds it, anonymous or file-backed.
struct Holder {
    double anon = 0, file = 0;
};

std::map<std::string, Holder> Holders()
{
    std::map<std::string, Holder> holders;
    std::ifstream in("/proc/self/smaps");
    Holder* current = nullptr;
    double rss = 0;
    for (std::string line; std::getline(in, line);) {
        if (line.empty())
            continue;
        const char c = line[0];
        if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) {
            // "start-end perms offset dev inode [path]": the path is the sixth field.
            size_t at = 0;
            for (int field = 0; field < 5 && at != std::string::npos; ++field)
                at = line.find_first_not_of(' ', line.find(' ', at));
            std::string name = at == std::string::npos ? "[anon]" : line.substr(at);
            if (const size_t slash = name.rfind('/'); name[0] == '/' && slash != std::string::npos)
                name = name.substr(slash + 1);
            current = &holders[name];
            rss = 0;
        } else if (current && line.rfind("Rss:", 0) == 0) {
            rss = std::atof(line.c_str() + 4) / 1024.0;
        } else if (current && line.rfind("Anonymous:", 0) == 0) {
            const double anon = std::atof(line.c_str() + 10) / 1024.0;
            current->anon += anon;
            current->file += rss - anon;
        }
    }
    return holders;
}

void PutHolders(const std::string& where, const std::map<std::string, Holder>& holders)
{
    constexpr size_t kLargest = 12;
    std::vector<std::pair<double, std::string>> bySize;
    for (const auto& [name, h] : holders)
        bySize.emplace_back(h.anon + h.file, name);
    std::sort(bySize.rbegin(), bySize.rend());
    bySize.resize(std::min(bySize.size(), kLargest));
    for (const auto& [size, name] : bySize) {
        const Holder& h = holders.at(name);
        if (h.anon > 0.05)
            Put(where + ".holder." + name + ".anon_mib", h.anon);
        if (h.file > 0.05)
            Put(where + ".holder." + name + ".file_mib", h.file);
    }
}

void PutResident(const std::string& where, const Resident& r)
{
    Put(where + ".rss_anon_mib", r.anon);
    Put(where + ".rss_file_mib", r.file);
    Put(where + ".heap_used_mib", r.heapUsed);
    Put(where + ".heap_free_mib", r.heapFree);
}

// One frame's costs, taken on the game thread after the frame was drawn.
struct Sample {
    double process = 0, game = 0, system = 0;
    double draws = 0, bindings = 0, flushes = 0, faults = 0;
};

class Recorder {
public:
    Sample Take()
    {
        rusage u{};
        getrusage(RUSAGE_SELF, &u);
        const double process = Clock(CLOCK_PROCESS_CPUTIME_ID), game = Clock(CLOCK_THREAD_CPUTIME_ID);
        const double system = Seconds(u.ru_stime), faults = double(u.ru_minflt + u.ru_majflt);
        const double flushes = double(fplayer::BufferedRenderer::flushCount());
        Sample s;
        s.process = process - m_process;
        s.game = game - m_game;
        s.system = system - m_system;
        s.faults = faults - m_faults;
        s.flushes = flushes - m_flushes;
        if (eng::video::IVideoDriver* driver = modelsupport::Driver()) {
            s.draws = driver->getDrawCallCount() + driver->getDrawCall2DCount();
            s.bindings = driver->getTextureBindingCount();
        }
        m_process = process;
        m_game = game;
        m_system = system;
        m_faults = faults;
        m_flushes = flushes;
        return s;
    }

private:
    double m_process = 0, m_game = 0, m_system = 0, m_faults = 0, m_flushes = 0;
};

double Percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size())))];
}

void PutFrames(const std::string& where, const std::vector<Sample>& frames)
{
    Put(where + ".frames", double(frames.size()));
    if (frames.empty())
        return;
    Sample sum;
    std::vector<double> game;
    for (const Sample& s : frames) {
        sum.process += s.process;
        sum.game += s.game;
        sum.system += s.system;
        sum.draws += s.draws;
        sum.bindings += s.bindings;
        sum.flushes += s.flushes;
        sum.faults += s.faults;
        game.push_back(s.game * 1e3);
    }
    const double n = double(frames.size());
    Put(where + ".process_ms", sum.process * 1e3 / n);
    Put(where + ".game_ms", sum.game * 1e3 / n);
    Put(where + ".game_p50_ms", Percentile(game, 0.50));
    Put(where + ".game_p99_ms", Percentile(game, 0.99));
    Put(where + ".game_max_ms", Percentile(game, 1.0));
    Put(where + ".system_ms", sum.system * 1e3 / n);
    Put(where + ".draw_calls", sum.draws / n);
    Put(where + ".texture_bindings", sum.bindings / n);
    Put(where + ".flash_flushes", sum.flushes / n);
    Put(where + ".page_faults", sum.faults / n);
}

const char* const kPhases[] = {"init", "idle", "update_resources", "open_packs_old", "open_packs",
                               "packs_open", "create_game", "running"};

// The road from "running" to the first fish, in the order a person sees it: each is put once, on
// the first frame it holds, with its frame number.
class RoadPhases {
public:
    void Look(uint64_t frame, double t, const testkit::RoadSeen& seen)
    {
        LGM* lgm = LGM::s_instance.get();
        CGameSession* session = CGameSession::s_instance.get();
        DlgBase* home = lgm ? lgm->GetDlg(LGM::DLG_AQUARIUM) : nullptr;
        Once("login_offered", frame, t, testkit::OfferedQuickLogin() != nullptr);
        Once("login_tapped", frame, t, seen.loginFrame != 0);
        Once("aquarium_room", frame, t, session && session->m_aquariumRoom.m_roomId != 0);
        Once("home_shown", frame, t, home && home->IsShow());
    }

private:
    void Once(const char* name, uint64_t frame, double t, bool holds)
    {
        if (!holds || !m_put.insert(name).second)
            return;
        Put(std::string("startup.") + name + "_s", t);
        Put(std::string("startup.") + name + "_frame", double(frame));
    }
    std::set<std::string> m_put;
};

struct ChildArgs {
    uint64_t homeFrames = 300, matchFrames = 3000;
    bool drawCosts = false, untilFish = false;
    std::string keepDir;
};

ChildArgs ParseChild(const std::vector<std::string>& args)
{
    ChildArgs c;
    std::vector<uint64_t> counts;
    for (size_t i = 2; i < args.size(); ++i) {
        if (args[i] == "--draws")
            c.drawCosts = true;
        else if (args[i] == "--until-fish")
            c.untilFish = true;
        else if (args[i] == "--keep" && i + 1 < args.size())
            c.keepDir = args[++i];
        else
            counts.push_back(std::strtoull(args[i].c_str(), nullptr, 10));
    }
    if (counts.size() > 0)
        c.homeFrames = std::max<uint64_t>(counts[0], 1);
    if (counts.size() > 1)
        c.matchFrames = std::max<uint64_t>(counts[1], 1);
    return c;
}

int Child(const ChildArgs& args)
{
    const uint64_t homeFrames = args.homeFrames, matchFrames = args.matchFrames;
    const bool drawCosts = args.drawCosts;
    // The client's own rasteriser thread count for the frame (or the user's), not the one the
    // end-to-end runs take to go side by side: the frame figures are the client's.
    platform::FitRasteriserThreads(960, 640);
    const char* threads = std::getenv("LP_NUM_THREADS");
    Put("process.rasteriser_threads", threads ? std::atof(threads) : 0);
    testkit::EndToEndRun run;
    if (!run.Ok()) {
        std::fprintf(stderr, "the content kit could not write its data directory\n");
        return 1;
    }
    if (!args.keepDir.empty() && !run.KeepUserFilesIn(args.keepDir)) {
        std::fprintf(stderr, "the user files cannot go to %s\n", args.keepDir.c_str());
        return 1;
    }
    // The kit was written in this process: hand its freed heap back, so that the resident figures
    // are the client's (the baseline is printed beside them).
    malloc_trim(0);
    Put("process.rss_before_client_mib", ResidentMiB());
    const std::string scenario = run.DataDir() + "/../bench.scenario";
    {
        std::ofstream out(scenario);
        // On a loaded machine 3,000 frames can outlast the match's three minutes on the server's
        // clock: the match is given an hour, so that its game over never cuts the match frames short.
        out << "match.time_limit_ms = 3600000\n"
            << "match.creatures_after = 154\nmatch.creature_speed = 3\n"
            << "match.robot_after = 154\nmatch.robot_speed = 1\n"
            << "match.pickups = " << kit::kKitCoinEntry << ":10:8:-6," << kit::kKitCoinEntry << ":10:-8:-6,"
            << kit::kKitBeanEntry << ":18:4:-10," << kit::kKitBeanEntry << ":18:-4:-10\n";
    }
    std::string error;
    if (!run.StartServer(error, {"--scenario", scenario})) {
        std::fprintf(stderr, "the local server did not start: %s\n", error.c_str());
        return 1;
    }
    run.SetDeviceLanguage("en");
    // Errors the client logs are the end-to-end runs' business; here they would only end the figures.
    run.AllowError("");

    // The road from home into the match takes a few thousand frames (it waits on the server's real
    // time); the run stops once the match frames are counted, so the bound only has to be generous.
    const uint64_t lastFrame = 8000 + homeFrames + matchFrames;
    // The home screen settles a little after the fish came before its frames count.
    constexpr uint64_t kSettle = 30;
    Recorder recorder;
    DrawCosts costs;
    // Draws are timed over the frames counted; a frame's draws come before its sample.
    const auto timeDraws = [&](bool on) { costs.SetOn(drawCosts && on && costs.Attach(modelsupport::Driver())); };
    const auto putDraws = [&](const char* where) {
        if (drawCosts) {
            costs.Detach();
            costs.Put(where);
        }
    };
    std::vector<Sample> home, match;
    int state = -1;
    double t0 = 0, cpu0 = 0;
    Resident home0, matchPeak;
    std::map<std::string, Holder> homeHolders, matchHolders;
    testkit::RoadSeen seen;
    seen.searched = true; // held back until the home frames are counted
    bool fishPut = false;
    RoadPhases road;
    // Each frame's wall time from "running" to the fish: which frames wait and which work.
    double lastFrameWall = 0;
    run.EachFrame(1, lastFrame, [&](testkit::EndToEndRun::Frame& frame) {
        if (frame.number == 1) {
            Put("startup.first_frame_s", Wall() - t0);
            Put("startup.first_frame_cpu_s", Clock(CLOCK_PROCESS_CPUTIME_ID) - cpu0);
        }
        if (ApplicationImpl* app = ApplicationImpl::Instance(); app && app->GetState() != state) {
            state = app->GetState();
            if (state >= 0 && state < 8) {
                Put(std::string("startup.") + kPhases[state] + "_s", Wall() - t0);
                // The game thread's own CPU, steadier than the wall clock on a loaded machine.
                Put(std::string("startup.") + kPhases[state] + "_game_cpu_s", Clock(CLOCK_THREAD_CPUTIME_ID));
            }
        }
        const Sample s = recorder.Take();
        const double now = Wall();
        if (!fishPut) {
            road.Look(frame.number, now - t0, seen);
            if (state == ApplicationImpl::STATE_RUNNING)
                Put("startup.frame_" + std::to_string(frame.number) + "_ms", (now - lastFrameWall) * 1e3);
            lastFrameWall = now;
        }
        if (seen.fishFrame && !fishPut) {
            fishPut = true;
            Put("startup.first_fish_s", Wall() - t0);
            Put("startup.first_fish_cpu_s", Clock(CLOCK_PROCESS_CPUTIME_ID) - cpu0);
            Put("startup.first_fish_game_cpu_s", Clock(CLOCK_THREAD_CPUTIME_ID));
            Put("startup.first_fish_frame", double(frame.number));
        }
        if (seen.fishFrame && frame.number > seen.fishFrame + kSettle && home.size() < homeFrames) {
            if (!home.empty())
                costs.CountFrame();
            timeDraws(true);
            home.push_back(s);
            if (home.size() == homeFrames) {
                putDraws("home");
                home0 = Resident::Now();
                homeHolders = Holders();
                seen.searched = false; // on to the match
            }
        }
        if (seen.playFrame && testkit::MatchState(Game::getInstance()) && match.size() < matchFrames) {
            if (!match.empty())
                costs.CountFrame();
            timeDraws(true);
            match.push_back(s);
            if (match.size() == matchFrames)
                putDraws("match");
            SteerNowAndThen(match.size());
            if (match.size() % 30 == 0)
                if (const Resident now = Resident::Now(); now.total > matchPeak.total) {
                    matchPeak = now;
                    matchHolders = Holders();
                }
        }
    });
    testkit::ScriptRoadToMap(run, run.DiscoveryUrl(), lastFrame, &seen);
    run.StopWhen([&] { return (args.untilFish && fishPut) || match.size() >= matchFrames; });
    t0 = Wall();
    cpu0 = Clock(CLOCK_PROCESS_CPUTIME_ID);
    // For a profile taken on the same clock (perf record -k CLOCK_MONOTONIC): where the phases begin.
    std::fprintf(stderr, "bench: the client starts at monotonic %.6f s\n", t0);
    const int status = run.RunClient(lastFrame, 960, 640);
    PutFrames("home", home);
    PutFrames("match", match);

    Put("home.rss_mib", home0.total);
    PutResident("home", home0);
    PutHolders("home", homeHolders);
    Put("match.rss_peak_mib", matchPeak.total);
    PutResident("match.peak", matchPeak);
    PutHolders("match.peak", matchHolders);
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    Put("process.max_rss_mib", double(u.ru_maxrss) / 1024.0);
    Put("client.status", status);
    return 0;
}

std::map<std::string, double> RunChild(const char* self, const char* heap, const std::string& args)
{
    std::map<std::string, double> figures;
    const std::string cmd = std::string(self) + " --child " + heap + " " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return figures;
    char line[4096];
    while (std::fgets(line, sizeof line, p)) {
        char name[256];
        double value = 0;
        if (std::sscanf(line, "@@ %255s %lf", name, &value) == 2)
            figures[name] = value;
    }
    pclose(p);
    return figures;
}

// How many compiled shader variants Mesa's disk cache under `home` holds: llvmpipe keeps one entry
// for each variant it generated code for.
double CachedVariants(const std::string& home)
{
    std::error_code ec;
    double n = 0;
    for (auto it = std::filesystem::recursive_directory_iterator(home + "/.cache/mesa_shader_cache", ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file(ec) && it->path().filename() != "index")
            ++n;
    return n;
}

// Each figure of `now` that `keep` takes, beside the same figure of `was` and their ratio.
template <class Keep>
void PrintBeside(const char* wasTitle, const char* nowTitle, const std::map<std::string, double>& was,
                 const std::map<std::string, double>& now, Keep keep)
{
    std::printf("%-32s %14s %14s %8s\n", "figure", wasTitle, nowTitle, "ratio");
    for (const auto& [name, value] : now) {
        if (!keep(name))
            continue;
        const auto it = was.find(name);
        const double before = it == was.end() ? 0 : it->second;
        std::printf("%-32s %14.3f %14.3f", name.c_str(), before, value);
        if (before > 0)
            std::printf(" %8.2f", value / before);
        std::printf("\n");
    }
}

// The start-up figures of the first start beside a repeated start's.
void PrintRepeatedStart(const std::map<std::string, double>& first, const std::map<std::string, double>& again)
{
    std::printf("\nrepeated start: the kept-resident run's user directory and home again (shader cache warm)\n");
    PrintBeside("first start", "repeated", first, again, [](const std::string& name) {
        return name.rfind("startup.", 0) == 0 && name.rfind("startup.frame_", 0) != 0;
    });
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() >= 2 && args[0] == "--child") {
        if (args[1] == "resident")
            platform::KeepHeapResident();
        return Child(ParseChild(args));
    }
    // A shared test directory or cache directory would share the shader cache too: every start here
    // begins cold.
    unsetenv("REEF_TEST_TMP");
    unsetenv("MESA_SHADER_CACHE_DIR");
    std::string counts;
    for (const std::string& a : args)
        counts += a + " ";
    std::string keep = (std::filesystem::temp_directory_path() / "reef-bench-XXXXXX").string();
    if (!mkdtemp(keep.data())) {
        std::fprintf(stderr, "no directory for the repeated start\n");
        return 1;
    }
    const auto before = RunChild(argv[0], "default", counts);
    auto after = RunChild(argv[0], "resident", counts + " --keep " + keep);
    const double variants = CachedVariants(keep + "/home");
    auto again = RunChild(argv[0], "resident", "--keep " + keep + " --until-fish");
    again["startup.shader_variants_cached"] = CachedVariants(keep + "/home");
    after["startup.shader_variants_cached"] = variants;
    std::error_code ec;
    std::filesystem::remove_all(keep, ec);
    PrintBeside("glibc default", "kept resident", before, after, [](const std::string&) { return true; });
    // The percentiles hold over the match frames measured: the count asked for unless the match ended first.
    const auto frames = [](const std::map<std::string, double>& f) {
        const auto it = f.find("match.frames");
        return it == f.end() ? 0.0 : it->second;
    };
    std::printf("match frames measured: %.0f (glibc default), %.0f (kept resident)\n", frames(before), frames(after));
    PrintRepeatedStart(after, again);
    return before.empty() || after.empty() || again.empty() ? 1 : 0;
}
