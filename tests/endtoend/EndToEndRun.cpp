#include "EndToEndRun.h"
#include "CrashReport.h"
#include "LookupMisses.h"
#include "NetworkSettle.h"
#include "SharedKitData.h"
#include "support/FirstStartKeys.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/app/ApplicationImpl.h"
#include "Game/app/GameThread.h"
#include "Game/game/Game.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/platform/linux/ClientApp.h"
#include "Game/platform/linux/KeyInput.h"
#include "Game/platform/linux/MenuKeys.h"
#include "Game/platform/linux/TouchInput.h"
#include "content_kit/KitFiles.h"
#include "content_kit/KitStore.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace testkit {

namespace {

std::string ProjectDir()
{
    const char* dir = std::getenv("REEF_SOURCE_DIR");
    return dir ? dir : REEF_SOURCE_DIR_DEFAULT;
}

// The run's seconds, on the game's frame clock (the run's simulated time).
int32_t RunSeconds()
{
    return int32_t(Game::Now() / 1000);
}

// The web portal's reply cache ages its replies on the run's time: on the wall clock a reply
// kept for its ten seconds is answered from the cache in a quick run and asked anew in a slow
// one. Set on the frame the service is first seen, before any reply has reached the cache (a
// reply is stored on the game thread, on a frame after its request).
void CacheOnRunTime(const ReefgemPlusWebService*& clocked)
{
    ReefgemPlusWebService* web = ReefgemPlusWebService::s_instance.get();
    if (!web || web == clocked)
        return;
    web->GetCache().SetClock(&RunSeconds);
    clocked = web;
}

} // namespace

std::string LineWith(const std::vector<std::string>& lines, const std::vector<std::string>& parts)
{
    for (const std::string& line : lines) {
        if (std::all_of(parts.begin(), parts.end(),
                        [&](const std::string& p) { return line.find(p) != std::string::npos; }))
            return line;
    }
    return "";
}

size_t LinesWith(const std::vector<std::string>& lines, const std::string& part)
{
    return size_t(std::count_if(lines.begin(), lines.end(),
                                [&](const std::string& line) { return line.find(part) != std::string::npos; }));
}

namespace {

// Errors the content kit's data still causes, allowed in every run until the kit has every text
// and clip the client asks for. KIT-MISSES: remove each entry once the kit provides it.
const std::vector<std::string> kKitMisses = {
};

// A colour escape a terminal's log line starts with.
std::string WithoutColour(const std::string& line)
{
    if (line.size() < 2 || line[0] != '\x1b' || line[1] != '[')
        return line;
    const size_t m = line.find('m');
    return m == std::string::npos ? line : line.substr(m + 1);
}

} // namespace

std::vector<std::string> UnexpectedErrors(const std::vector<std::string>& lines,
                                          const std::vector<std::string>& allowed)
{
    std::vector<std::string> errors;
    for (const std::string& raw : lines) {
        const std::string line = WithoutColour(raw);
        if (line.size() < 2 || line[1] != '|' || (line[0] != 'E' && line[0] != 'F'))
            continue;
        auto holds = [&line](const std::string& part) { return line.find(part) != std::string::npos; };
        if (std::none_of(allowed.begin(), allowed.end(), holds) && std::none_of(kKitMisses.begin(), kKitMisses.end(), holds))
            errors.push_back(line);
    }
    return errors;
}

std::vector<std::string> RepeatedWarnings(const std::vector<std::string>& lines,
                                          const std::vector<std::string>& allowed)
{
    std::map<std::string, size_t> counts;
    std::vector<std::string> order;
    for (const std::string& raw : lines) {
        const std::string line = WithoutColour(raw);
        if (line.size() < 2 || line[0] != 'W' || line[1] != '|')
            continue;
        // "W|2026-01-02 03:04:05|text": the text without the stamp.
        const size_t bar = line.find('|', 2);
        const std::string text = bar == std::string::npos ? line.substr(2) : line.substr(bar + 1);
        auto holds = [&text](const std::string& part) { return text.find(part) != std::string::npos; };
        if (std::any_of(allowed.begin(), allowed.end(), holds))
            continue;
        if (counts[text]++ == 1)
            order.push_back(text);
    }
    std::vector<std::string> repeated;
    for (const std::string& text : order)
        repeated.push_back(std::to_string(counts[text]) + " x " + text);
    return repeated;
}

namespace {

// The keyboard of one run, as a window's shell has it: the forwarder that hands key events to the
// game, and the Escape and Enter taps of the menus' controls.
struct RunKeys {
    platform::KeyForwarder keys{[](int key, bool pressed) {
        if (ApplicationImpl* impl = ApplicationImpl::Instance())
            platform::PostKeyToGame(impl->GetApplication(), key, pressed);
    }};
    platform::MenuKeyTaps menuKeys;
};

// Each run gets a keyboard of its own: a key an earlier run ended holding would swallow this
// run's first press of it.
std::unique_ptr<RunKeys>& CurrentKeys()
{
    static std::unique_ptr<RunKeys> keys;
    return keys;
}

} // namespace

EndToEndRun::EndToEndRun()
{
    // The client draws text with the fonts the project installs alone, whatever else the machine
    // has: a Helvetica look-alike another package brings would change every frame with text.
    static const std::string fonts = ProjectDir() + "/tests/support/fonts.conf";
    setenv("FONTCONFIG_FILE", fonts.c_str(), 1);
    // Runs go side by side: one rasteriser thread each draws the same frames as one per core do,
    // for the least CPU a frame (unless the caller chose a count).
    setenv("LP_NUM_THREADS", "1", 0);
    // Local times (a chat line's stamp) read the same on every machine.
    setenv("TZ", "UTC", 1);
    tzset();
    m_dataDir = m_dir.file("data");
    m_userDir = m_dir.file("user");
    m_homeDir = m_dir.file("home");
    m_serverLog = m_dir.file("server.log");
    m_clock = std::make_unique<ClockFileWriter>(m_dir.file("clock"));
    m_clockReport = m_dir.file("clock.report");
    m_ok = m_clock->Ok() && WriteKitDataDir(ProjectDir() + "/data", m_dataDir) && SetNetwork("none");
    CurrentKeys() = std::make_unique<RunKeys>();
}

EndToEndRun::~EndToEndRun()
{
    StopServer();
}

bool EndToEndRun::KeepUserFilesIn(const std::string& dir)
{
    m_userDir = dir + "/user";
    m_homeDir = dir + "/home";
    return SetNetwork("none");
}

bool EndToEndRun::StartServerWithScenario(const std::string& name, const std::string& lines, std::string& error)
{
    const std::string scenario = m_dataDir + "/../" + name + ".scenario";
    {
        std::ofstream out(scenario);
        out << lines;
        if (!out) {
            error = "cannot write " + scenario;
            return false;
        }
    }
    return StartServer(error, {"--scenario", scenario});
}

bool EndToEndRun::StartServer(std::string& error, const std::vector<std::string>& extraArgs)
{
    // The server's own end only guards against one left behind: it outlasts every run's time-out.
    std::vector<std::string> argv = {REEF_SERVER_PATH, "--log", m_serverLog, "--seconds", "400",
                                     "--portal", m_dataDir + "/" + kit::kPortalDir, "--clock-file", m_clock->Path()};
    // The report makes the server step every millisecond: only the runs that settle on it ask for it.
    if (!m_settled.empty())
        argv.insert(argv.end(), {"--clock-report", m_clockReport});
    argv.insert(argv.end(), m_serverArgs.begin(), m_serverArgs.end());
    argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
    // A server started again must not be taken as ready by its predecessor's line.
    std::remove(m_serverLog.c_str());
    std::remove(m_clockReport.c_str());
    m_frozen = false;
    if (!m_server.Start(argv, m_dir.file("server.out"))) {
        error = "cannot start " + argv[0];
        return false;
    }
    // Ready, failed or gone: whichever comes first, within a bound.
    std::string ready, failed;
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (ready.empty() && failed.empty() && std::chrono::steady_clock::now() < end) {
        ready = WaitForLine(m_serverLog, "ready ", 0);
        failed = WaitForLine(m_serverLog, "failed: ", 0);
        if (ready.empty() && failed.empty() && !m_server.Running()) {
            // It may have written why just before it ended.
            failed = WaitForLine(m_serverLog, "failed: ", 0);
            if (failed.empty())
                failed = "ended before it was ready (status " + std::to_string(m_server.Wait(0)) + ")";
        }
        else if (ready.empty() && failed.empty())
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::smatch m;
    static const std::regex kReady("ready http=[0-9.]+:([0-9]+) lobby=[0-9.]+:([0-9]+) game=[0-9.]+:([0-9]+)");
    if (ready.empty() || !std::regex_search(ready, m, kReady)) {
        error = !failed.empty() ? "the server " + failed : "the server did not report ready within 5 s";
        m_server.Stop();
        return false;
    }
    m_httpPort = uint16_t(std::stoi(m[1]));
    m_lobbyPort = uint16_t(std::stoi(m[2]));
    m_gamePort = uint16_t(std::stoi(m[3]));
    return true;
}

testing::AssertionResult EndToEndRun::StartInEnglish(const std::string& name, const std::string& lines)
{
    if (!m_ok) {
        return testing::AssertionFailure() << "the content kit could not write its data directory";
    }
    std::string error;
    if (!(name.empty() ? StartServer(error) : StartServerWithScenario(name, lines, error))) {
        return testing::AssertionFailure() << error;
    }
    if (!PointClientAtServer()) {
        return testing::AssertionFailure() << "the client could not be pointed at the server";
    }
    SetDeviceLanguage("en");
    return testing::AssertionSuccess();
}

bool EndToEndRun::PointClientAtServer()
{
    const std::string base = HttpBase();
    return m_httpPort != 0 && kit::WriteDataDir({{"conf.bin", kit::ConfPack(base)}}, m_dataDir) &&
           SetNetwork("wifi");
}

bool EndToEndRun::SetNetwork(const std::string& reachability)
{
    return kit::WriteDataDir(
        {{"platform.conf", "[network]\nreachability = " + reachability + "\n" + kit::StorePlatformSection()}}, m_userDir);
}

std::vector<std::string> EndToEndRun::ServerLines() const
{
    std::vector<std::string> lines;
    std::ifstream in(m_serverLog);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

std::vector<std::string> EndToEndRun::ServerLinesOnceOneHolds(const std::vector<std::string>& parts,
                                                              int timeoutMs) const
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::vector<std::string> lines = ServerLines();
    while (LineWith(lines, parts).empty() && std::chrono::steady_clock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        lines = ServerLines();
    }
    return lines;
}

int EndToEndRun::StopServer()
{
    return m_server.Stop();
}

bool EndToEndRun::FreezeServer(bool frozen)
{
    if (m_server.Pid() <= 0 || ::kill(m_server.Pid(), frozen ? SIGSTOP : SIGCONT) != 0)
        return false;
    m_frozen = frozen;
    return true;
}

std::string ReferencePath(const std::string& name)
{
    const char* dir = std::getenv("REEF_SOURCE_DIR");
    return std::string(dir ? dir : REEF_SOURCE_DIR_DEFAULT) + "/tests/endtoend/references/" + name;
}

void EndToEndRun::At(uint64_t frame, std::function<void(Frame&)> action)
{
    m_script.push_back({frame, frame + 1, std::move(action)});
}

void EndToEndRun::EachFrame(uint64_t from, uint64_t to, const std::function<void(Frame&)>& action)
{
    if (from < to)
        m_script.push_back({from, to, action});
}

void EndToEndRun::StopWhen(std::function<bool()> done, uint64_t margin)
{
    m_done = std::move(done);
    m_doneMargin = margin;
}

void EndToEndRun::SettleFrames(uint64_t from, uint64_t to)
{
    if (m_server.Running())
        ADD_FAILURE() << "frames are settled on a server started without its clock report";
    m_settled.emplace_back(from, to);
}

void EndToEndRun::PaceFrames(uint64_t from, uint64_t to)
{
    if (from <= to)
        EachFrame(from, to + 1, [](Frame&) { std::this_thread::sleep_for(std::chrono::milliseconds(4)); });
}

void EndToEndRun::Touch(bool down, float x, float y)
{
    using platform::TouchPhase;
    platform::DeliverTouches(ApplicationImpl::Instance(), {{platform::TouchMapper::kMouseTouchId,
                                                            down ? TouchPhase::Began : TouchPhase::Ended, x, y}});
}

void EndToEndRun::Key(bool down, int sdlKey)
{
    std::unique_ptr<RunKeys>& run = CurrentKeys();
    if (!run)
        run = std::make_unique<RunKeys>();
    SDL_Event event{};
    event.type = down ? SDL_KEYDOWN : SDL_KEYUP;
    event.key.keysym.sym = sdlKey;
    if (!run->menuKeys.FromSdlEvent(event))
        run->keys.FromSdlEvent(event);
}

void EndToEndRun::TouchMoved(float x, float y)
{
    platform::DeliverTouches(ApplicationImpl::Instance(),
                             {{platform::TouchMapper::kMouseTouchId, platform::TouchPhase::Moved, x, y}});
}

void EndToEndRun::ScreenPointOf(fplayer::character* clip, float& x, float& y)
{
    x = (DlgBase::GetChrCenterSwfX(clip) * scaling_X_swf + res_2_screen_offset_X_swf) / Screen_Scale;
    y = (DlgBase::GetChrCenterSwfY(clip) * scaling_Y_swf + res_2_screen_offset_Y_swf) / Screen_Scale;
}

void EndToEndRun::TapAt(uint64_t frame, unsigned x, unsigned y)
{
    At(frame, [x, y](Frame&) { Touch(true, (float)x, (float)y); });
    At(frame + 2, [x, y](Frame&) { Touch(false, (float)x, (float)y); });
}

void EndToEndRun::CaptureAt(uint64_t frame, RgbaImage& out)
{
    At(frame, [&out](Frame& f) { f.read(out); });
}

namespace {

// Environment variables set (or, given null, removed) for one run, the previous values back afterwards.
class ScopedEnvironment {
public:
    ScopedEnvironment() = default;
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;
    ~ScopedEnvironment()
    {
        for (auto it = m_saved.rbegin(); it != m_saved.rend(); ++it) {
            if (it->second.first)
                setenv(it->first.c_str(), it->second.second.c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }
    void Set(const std::string& name, const char* value)
    {
        const char* old = std::getenv(name.c_str());
        m_saved.push_back({name, {old != nullptr, old ? old : ""}});
        if (value)
            setenv(name.c_str(), value, 1);
        else
            unsetenv(name.c_str());
    }

private:
    std::vector<std::pair<std::string, std::pair<bool, std::string>>> m_saved;
};

// What the client may read of the environment, the same for every run whatever the shell that
// started the tests had: a home of the run's own (no user's font or toolkit settings), its XDG
// directories in it, and the device language the run asks for (none: the language screen waits).
// The font cache is shared between runs, so that fontconfig does not scan the fonts for each.
void SetRunEnvironment(ScopedEnvironment& env, const std::string& home, const std::string& language)
{
    std::error_code ec;
    const char* tmp = std::getenv("REEF_TEST_TMP");
    const std::string cache = tmp && *tmp ? std::string(tmp) + "/xdg-cache" : home + "/.cache";
    for (const std::string& dir : {home + "/.config", home + "/.local/share", home + "/.local/state", cache})
        std::filesystem::create_directories(dir, ec);
    env.Set("HOME", home.c_str());
    env.Set("XDG_CONFIG_HOME", (home + "/.config").c_str());
    env.Set("XDG_DATA_HOME", (home + "/.local/share").c_str());
    env.Set("XDG_STATE_HOME", (home + "/.local/state").c_str());
    env.Set("XDG_CACHE_HOME", cache.c_str());
    env.Set("XDG_CONFIG_DIRS", nullptr);
    env.Set("XDG_DATA_DIRS", nullptr);
    env.Set("LANGUAGE", language.empty() ? nullptr : language.c_str());
    env.Set("LC_ALL", nullptr);
    env.Set("LC_MESSAGES", nullptr);
    env.Set("LANG", "C.UTF-8");
}

// This process's standard output (where the client's log goes) into a file for one run.
class StdoutToFile {
public:
    explicit StdoutToFile(const std::string& path)
    {
        std::fflush(stdout);
        m_saved = dup(STDOUT_FILENO);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (m_saved >= 0 && fd >= 0 && dup2(fd, STDOUT_FILENO) >= 0)
            m_on = true;
        if (fd >= 0)
            close(fd);
    }
    ~StdoutToFile() { Restore(); }
    StdoutToFile(const StdoutToFile&) = delete;
    StdoutToFile& operator=(const StdoutToFile&) = delete;
    bool On() const { return m_on; }
    void Restore()
    {
        std::fflush(stdout);
        if (m_on)
            dup2(m_saved, STDOUT_FILENO);
        if (m_saved >= 0)
            close(m_saved);
        m_saved = -1;
        m_on = false;
    }

private:
    int m_saved = -1;
    bool m_on = false;
};

} // namespace

bool EndToEndRun::WriteFirstStartKeys() const
{
    const std::string docs = m_userDir + "/documents";
    const std::string path = docs + "/LocalConfig.cnfg";
    std::string text;
    {
        std::ifstream in(path, std::ios::binary);
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    // The local server's default user ("lobby.user_id").
    for (const std::string& key : FirstStartKeys(kit::kKitVersion, "10001")) {
        const std::string entry = key + " ";
        if (text.compare(0, entry.size(), entry) != 0 && text.find("\n" + entry) == std::string::npos)
            text += entry + "1\n";
    }
    return kit::WriteDataDir({{"LocalConfig.cnfg", text}}, docs);
}

int EndToEndRun::RunClient(uint64_t frames, int width, int height)
{
    const std::string logPath = m_dir.file("client.log");
    ReportCrashesWith(logPath);
    int status = 0;
    if (m_firstStartKeys && !WriteFirstStartKeys())
        ADD_FAILURE() << "the first start's settings cannot go to " << m_userDir;
    {
        StdoutToFile log(logPath);
        if (!log.On())
            ADD_FAILURE() << "the client's log cannot go to " << logPath;
        status = RunClientFrames(frames, width, height);
    }
    m_clientLines.clear();
    std::ifstream in(logPath);
    for (std::string line; std::getline(in, line);) {
        std::printf("%s\n", line.c_str());
        m_clientLines.push_back(line);
    }
    std::fflush(stdout);
    for (const std::string& error : UnexpectedErrors(m_clientLines, m_allowedErrors))
        ADD_FAILURE() << "the client logged an error: " << error;
    for (const std::string& repeat : RepeatedWarnings(m_clientLines, m_allowedRepeats))
        ADD_FAILURE() << "the client repeated a warning: " << repeat;
    return status;
}

int EndToEndRun::RunClientFrames(uint64_t frames, int width, int height)
{
    ScopedEnvironment env;
    SetRunEnvironment(env, m_homeDir, m_language);
    const LookupMisses misses;
    platform::ClientOptions options;
    options.headless = true;
    options.frames = frames;
    options.width = width;
    options.height = height;
    options.api = m_api;
    options.dataDir = m_dataDir;
    options.userDir = m_userDir;
    platform::ClientApp app(options);
    // The game's frame clock is this too; it may be read off the game thread.
    std::atomic<uint64_t> frame{0};
    uint64_t doneFrame = 0;
    Frame context;
    context.read = [&app, width, height](RgbaImage& image) {
        image.width = width;
        image.height = height;
        return app.View().readPixels(image.pixels);
    };
    NetworkSettle settle(m_clockReport, [this] { return !m_frozen && m_server.Running(); });
    const auto settled = [this](uint64_t f) {
        return std::any_of(m_settled.begin(), m_settled.end(),
                           [f](const auto& r) { return f >= r.first && f <= r.second; });
    };
    const ReefgemPlusWebService* clocked = nullptr;
    // Simulated time: each sleep ends a frame, and the script acts on the frame just drawn.
    app.Loop().SetTimeSource([&frame] { return uint32_t(frame.load() * kFrameMs); },
                             [&](uint32_t) {
                                 CacheOnRunTime(clocked);
                                 context.number = ++frame;
                                 const uint64_t ms = m_runMs + frame.load() * kFrameMs;
                                 const bool held = settle.On() && settled(frame.load());
                                 if (held)
                                     settle.BeforeTime(frame.load());
                                 m_clock->Write(ms);
                                 if (held)
                                     settle.AfterTime(frame.load(), ms);
                                 // By index: a step may add steps, which a step of this frame then runs too.
                                 for (size_t i = 0; i < m_script.size(); ++i)
                                     if (m_script[i].from <= frame.load() && frame.load() < m_script[i].to)
                                         m_script[i].action(context);
                                 if (!doneFrame && m_done && m_done())
                                     doneFrame = frame.load();
                                 // The game thread ends before its next frame, as at the bound.
                                 if (doneFrame && frame >= doneFrame + m_doneMargin)
                                     g_gameThreadEnd = true;
                             });
    const int status = app.Run();
    m_runMs += frame.load() * kFrameMs;
    for (const std::string& miss : m_allowMisses ? std::vector<std::string>() : misses.Misses())
        ADD_FAILURE() << "the screens asked for a " << miss << " the kit lacks";
    return status;
}

} // namespace testkit
