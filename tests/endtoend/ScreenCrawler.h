#pragma once
// A crawl of the client's screens as a person taps through them: from the home screen it opens,
// breadth first, every screen a tap reaches, taps every shown button of each in turn and notes what
// the tap did (another screen, a request sent, a message box, a change of the frame, nothing), and
// takes each screen's way back (its back or close control, and Escape) to check that it leads to
// the screen that opened it. Buttons come from the menus' movies as the player shows them: every
// shown, enabled clip that takes touches and that nothing covers at its centre, that centre within
// the window. A tap that opens a web page or an offer wall over the game ends the crawl as a fault.
#include "EndToEndRun.h"
#include "StartRoadSteps.h"
#include "support/ImageCompare.h"

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fplayer {
class character;
}

namespace testkit {

// A button a tap reaches now, by its dotted path in its menu's movie ("LGM.moduleshop.btnback").
struct ShownButton {
    std::string path;
    fplayer::character* clip = nullptr;
};

// The buttons of every menu's movie a tap reaches now, front menu first.
std::vector<ShownButton> ShownButtons();
// The screens shown now: the shown dialogs of the lobby, match and overlay menus and the message
// box, one word each ("LGM:35 CGM:4").
std::string ScreenSignature();

class ScreenCrawler {
public:
    struct Options {
        // Which of the home screen's buttons this crawl starts from (a hash of the button's path,
        // modulo parts, is part), so that several runs share the screens out and a button keeps
        // its share whatever else a screen shows.
        int part = 0, parts = 1;
        // And which of the buttons of the screens those open (the same by subParts).
        int subPart = 0, subParts = 1;
        // Screens this far from home are listed but not opened further.
        int maxDepth = 3;
        // Buttons (path parts) the crawl does not tap, with why (it leaves the lobby, ...).
        std::map<std::string, std::string> skipped;
        // Server log lines that a tap did not cause (keep-alives).
        std::vector<std::string> quietServerLines;
    };

    ScreenCrawler(EndToEndRun& run, Options options);

    void Step(EndToEndRun::Frame& now);
    bool Done() const { return m_phase == Phase::Done; }
    // The start road (the login, its threads and its many replies) is behind.
    bool AtHome() const { return m_phase != Phase::Login; }

    struct Effect {
        std::string screen, button, effect;
    };
    // Every button tapped, with its effect ("screen X", "request NAME", "message", "frame", "none").
    const std::vector<Effect>& Effects() const { return m_effects; }
    // The screens found, each with the path of taps from home.
    const std::vector<std::string>& Screens() const { return m_screenNames; }
    // The blank panels of each screen the crawl opened ("screen: path"), each panel once.
    const std::vector<std::string>& Blanks() const { return m_blanks; }
    // What went wrong: ways back that lead elsewhere, screens not reached, a stuck crawl.
    const std::vector<std::string>& Faults() const { return m_faults; }
    // The list as written to the crawl's file.
    std::string Report() const;

private:
    enum class Phase { Login, Settle, Home, Navigate, Explore, Classify, AfterChange, Back, Escape, Enter, GoHome, Done };
    struct Screen {
        std::string sig, parentSig;
        std::vector<std::string> path; // the taps from home
        int depth = 0;
    };

    bool Settled(EndToEndRun::Frame& now);
    void SettleThen(Phase next, uint64_t frame);
    void StartTap(const std::string& path, uint64_t frame);
    bool TapGoing(uint64_t frame);
    void StartKey(int sdlKey, uint64_t frame);
    bool KeyGoing(uint64_t frame);
    void NextScreen(uint64_t frame);
    void ExploreNext(EndToEndRun::Frame& now);
    void Classify(EndToEndRun::Frame& now);
    // After a tap that changed the frame: on to the next tap once the screen rests, else after the
    // change's frames.
    void AfterChange(EndToEndRun::Frame& now);
    void AfterBack(EndToEndRun::Frame& now);
    // After the way back at the end of a screen: true when it only left an inner page, and the
    // next back tap is on its way.
    bool BackLeftAnInnerPage(EndToEndRun::Frame& now, const std::string& sig);
    void GoHome(EndToEndRun::Frame& now);
    bool RescueHome();
    void CheckPanels();
    void Fault(const std::string& fault);
    void Note(const std::string& note);
    std::vector<std::string> ServerRequests() const;
    bool Skipped(const std::string& path, std::string* why = nullptr) const;

    EndToEndRun& m_run;
    Options m_options;
    Phase m_phase = Phase::Login;
    Phase m_after = Phase::Done;
    QuickLoginHome m_login;
    // Settling: the signature held since that frame with no server wait.
    std::string m_settleSig;
    uint64_t m_settleFrom = 0, m_settleStart = 0;
    // A tap or key on its way.
    ClipTap m_tap;
    bool m_tapping = false;
    int m_key = 0;
    uint64_t m_keyDown = 0;

    std::string m_homeSig;
    std::deque<Screen> m_queue;
    std::set<std::string> m_seenSigs;
    std::set<std::string> m_tested; // button paths tapped once already
    Screen m_current;
    size_t m_navStep = 0;
    std::vector<std::string> m_stateTaps; // taps on the current screen that changed its look
    // The tap being classified.
    std::string m_button;
    std::string m_opened; // the screen the tap opened
    bool m_checkEscape = true;
    RgbaImage m_before;
    int m_noise = 0;
    int m_restWaits = 0; // looks at a screen still moving before its next tap
    size_t m_serverLinesBefore = 0;
    int m_backTries = 0, m_rescues = 0, m_messagesBack = 0;
    // The screen's way back at its end: the frame before the last back tap, and how many inner
    // pages (a form, a chooser) it has left so far.
    RgbaImage m_beforeBack;
    int m_innerBacks = 0;

    std::vector<Effect> m_effects;
    std::vector<std::string> m_screenNames, m_faults, m_notes, m_blanks;
    std::set<std::string> m_blankPaths;
    double m_blankCheckSeconds = 0; // processor time the blank-panel check took
};

} // namespace testkit
