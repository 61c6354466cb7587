#pragma once
// One end-to-end run: the content kit's data directory, the local server in a process of its
// own (on free loopback ports, logging to a file the test reads) and the real client in this
// process, headless, through the platform layer's own entry point (ClientApp). Frames run on
// simulated time (33 ms each), and the server plays its matches and its put-off replies on the
// same time (a clock file the run rewrites after each frame), so that what a frame shows does not
// depend on how fast the machine draws; the script acts between frames on the game thread:
// touches through the application's touch entry, frames read back from the headless frame buffer.
#include "ClockFileWriter.h"
#include "Game/platform/linux/GLContext.h"
#include "support/ChildProcess.h"
#include "support/ImageCompare.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace fplayer {
class character;
}

namespace testkit {

// A simulated frame's length: every run's frames advance the client's clocks by this much.
inline constexpr uint64_t kFrameMs = 33;

// The path of a reference frame (tests/endtoend/references/<name> of the source tree).
std::string ReferencePath(const std::string& name);

// The first of `lines` that holds every one of `parts`, or empty.
std::string LineWith(const std::vector<std::string>& lines, const std::vector<std::string>& parts);
// How many of `lines` hold `part`.
size_t LinesWith(const std::vector<std::string>& lines, const std::string& part);
// The error lines ("E|", "F|", after a colour prefix if any) of a log that hold none of `allowed`.
std::vector<std::string> UnexpectedErrors(const std::vector<std::string>& lines,
                                          const std::vector<std::string>& allowed);

// The warnings ("W|") of a log whose text (after the time stamp) comes more than once, each once,
// with how often it came ("3 x unbound parameter ..."), but for those that hold one of `allowed`.
std::vector<std::string> RepeatedWarnings(const std::vector<std::string>& lines,
                                          const std::vector<std::string>& allowed);

class EndToEndRun {
public:
    // Writes the kit's data directory; Ok() says whether that worked.
    EndToEndRun();
    ~EndToEndRun();

    bool Ok() const { return m_ok; }
    const std::string& DataDir() const { return m_dataDir; }
    // The client's user directory (its configuration goes here before RunClient).
    const std::string& UserDir() const { return m_userDir; }
    // The user directory and the home (with its XDG directories, where the drivers keep their
    // shader cache) go under `dir`, which outlives the run: a later run on the same `dir`, in
    // another process, starts as a person's second start does. Asked for before the client is
    // pointed at a server; false when `dir` cannot hold them.
    bool KeepUserFilesIn(const std::string& dir);

    // Starts reef_server with the extra arguments (again after StopServer: a fresh log) and
    // waits (bounded) for its "ready" line; false with what went wrong in `error`.
    bool StartServer(std::string& error, const std::vector<std::string>& extraArgs = {});
    // The same with a scenario file of these lines ("key = value"), written beside the data
    // directory under `name`.
    bool StartServerWithScenario(const std::string& name, const std::string& lines, std::string& error);
    uint16_t HttpPort() const { return m_httpPort; }
    // The started server's web root ("http://127.0.0.1:PORT") and its region service there.
    std::string HttpBase() const { return "http://127.0.0.1:" + std::to_string(m_httpPort); }
    std::string DiscoveryUrl() const { return HttpBase() + "/lobby"; }
    // Points the client at the started server: the data's configuration names its region
    // service, and the user directory's platform configuration reports a network (the server is
    // on the loopback interface, whatever the machine's other interfaces are). False when the
    // files cannot be written. Until then the client finds no network, so its own start road
    // stops at the network check and a test may drive the session itself.
    bool PointClientAtServer();
    // The usual start of a run: the server started (on a scenario of these lines when `name` is
    // given), the client pointed at it and given English; says what failed otherwise.
    testing::AssertionResult StartInEnglish(const std::string& name = {}, const std::string& lines = {});
    // The reachability the platform reports to the client ("wifi", "cellular", "none").
    bool SetNetwork(const std::string& reachability);
    uint16_t LobbyPort() const { return m_lobbyPort; }
    // The game service's own port (a room join names it unless the server is told otherwise).
    uint16_t GamePort() const { return m_gamePort; }
    // Arguments every later StartServer passes on to the server.
    void AddServerArgs(const std::vector<std::string>& args) { m_serverArgs.insert(m_serverArgs.end(), args.begin(), args.end()); }
    // The file the server logs to.
    const std::string& ServerLogPath() const { return m_serverLog; }
    // The server's log lines so far.
    std::vector<std::string> ServerLines() const;
    // The server's log lines once one holds every one of `parts` (what the client sent last may be
    // read and logged a little after the client ended), or after `timeoutMs` as they are.
    std::vector<std::string> ServerLinesOnceOneHolds(const std::vector<std::string>& parts, int timeoutMs = 5000) const;
    // Stops the server; its exit status.
    int StopServer();
    // Freezes the server's process (it keeps its connections and answers nothing) or thaws it;
    // false when there is no server to signal.
    bool FreezeServer(bool frozen);

    // What the script may do between frames (game thread).
    struct Frame {
        uint64_t number = 0;
        std::function<bool(RgbaImage&)> read; // the frame just drawn
    };
    void At(uint64_t frame, std::function<void(Frame&)> action);
    // The same action on every frame from `from` up to, not including, `to`.
    void EachFrame(uint64_t from, uint64_t to, const std::function<void(Frame&)>& action);
    // Gives the client's network threads (and the server) a little real time after each of
    // the frames from..to, which otherwise run as fast as they draw.
    void PaceFrames(uint64_t from, uint64_t to);
    // Holds each of the frames from..to until the network has caught up with it: what the client
    // sent is answered on the frame's time, what the server had due by the next frame's time is
    // sent and read (see NetworkSettle), so that a reply reaches the game on the same frame however
    // loaded the machine is. For a run whose frames catch what moves on the run's time after a
    // server's reply; a run that counts on the wall clock (a swipe's speed) is left unsettled.
    // Asked for before the server starts (the server writes the report only when started so).
    void SettleFrames(uint64_t from, uint64_t to);
    // A touch down at `frame` and up two frames later, in screen pixels.
    void TapAt(uint64_t frame, unsigned x, unsigned y);
    // The mouse's touch down (or up) now, as the platform's window hands it over.
    static void Touch(bool down, float x, float y);
    // The held mouse touch moved to (x, y).
    static void TouchMoved(float x, float y);
    // A key of the keyboard (an SDL key code) pressed or let go, as the platform's window hands
    // it over.
    static void Key(bool down, int sdlKey);
    // The centre of a menu clip on the screen, in the points the window's touches use.
    static void ScreenPointOf(fplayer::character* clip, float& x, float& y);
    // The frame drawn by `frame`, into `out`.
    void CaptureAt(uint64_t frame, RgbaImage& out);

    // The device language the client finds (LANGUAGE for the run); empty gives none, so that the
    // language screen waits. The run sets the rest of what the client reads of the environment
    // itself: a home of its own with its XDG directories, and a C locale.
    void SetDeviceLanguage(const std::string& language) { m_language = language; }

    // Ends the run `margin` frames after the first frame on which `done` holds (asked after that
    // frame's script), so that a test stops once it has seen what it checks; the frames given to
    // RunClient stay the bound.
    void StopWhen(std::function<bool()> done, uint64_t margin = 0);

    // Before each RunClient the user directory's settings file gets the keys of a player who has
    // seen this version's world introduction and read the default user's six mode cards (keys
    // already there keep their values), so that a run starts on the server selection and enters
    // a mode at once. The runs of the introduction and the cards leave them out.
    void LeaveFirstStartKeysOut() { m_firstStartKeys = false; }

    // An error line of the client holding `part` is one the test provokes; any other error line
    // fails the test.
    void AllowError(const std::string& part) { m_allowedErrors.push_back(part); }
    // A lookup of a text, clip or picture the kit lacks fails the test, unless the test damages
    // the data on purpose.
    void AllowLookupMisses() { m_allowMisses = true; }
    // A warning the client repeats fails the test (a newcomer's terminal would fill with it),
    // unless it holds `part`: one the test provokes again and again.
    void AllowRepeatedWarning(const std::string& part) { m_allowedRepeats.push_back(part); }
    // The driver generation the client draws with (both where it can, 2.0 first, by default).
    void UseGLApi(platform::GLApi api) { m_api = api; }
    // The client's log lines of the last RunClient.
    const std::vector<std::string>& ClientLines() const { return m_clientLines; }

    // Runs the client for `frames` frames at most; its exit status. Its log is shown as it was
    // written, and an error line the test did not allow fails the test.
    int RunClient(uint64_t frames, int width = 480, int height = 320);

    // Walks `road` (its Step(Frame&) on every paced frame) until `done` holds, `margin` frames
    // more, or `lastFrame`; the client's exit status.
    template <class Road>
    int WalkRoad(Road& road, uint64_t lastFrame, std::function<bool()> done, uint64_t margin = 0)
    {
        PaceFrames(1, lastFrame);
        EachFrame(1, lastFrame, [&road](Frame& now) { road.Step(now); });
        StopWhen(std::move(done), margin);
        return RunClient(lastFrame);
    }

private:
    int RunClientFrames(uint64_t frames, int width, int height);
    bool WriteFirstStartKeys() const;

    bool m_ok = false;
    TempDir m_dir;
    std::string m_dataDir, m_userDir, m_homeDir, m_serverLog, m_language;
    ChildProcess m_server;
    std::unique_ptr<ClockFileWriter> m_clock;
    std::string m_clockReport; // where the server notes the run's time it has caught up with
    std::vector<std::pair<uint64_t, uint64_t>> m_settled;
    bool m_frozen = false;
    uint64_t m_runMs = 0; // the run's time so far: it goes on from one RunClient to the next
    uint16_t m_httpPort = 0, m_lobbyPort = 0, m_gamePort = 0;
    std::vector<std::string> m_serverArgs;
    // One step for each At or EachFrame, in the order asked for: a frame runs the steps whose
    // frames hold it in that order. A range is one step, not a copy of its action per frame (a
    // benchmark's thousands of frames would otherwise count as the client's memory). A deque: a
    // step may add steps while it runs.
    struct Step {
        uint64_t from = 0, to = 0; // the frames from..to, not including `to`
        std::function<void(Frame&)> action;
    };
    std::deque<Step> m_script;
    std::vector<std::string> m_allowedErrors, m_allowedRepeats, m_clientLines;
    std::function<bool()> m_done;
    uint64_t m_doneMargin = 0;
    bool m_firstStartKeys = true;
    bool m_allowMisses = false;
    platform::GLApi m_api = platform::GLApi::Auto;
};

} // namespace testkit
