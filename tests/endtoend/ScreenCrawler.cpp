#include "ScreenCrawler.h"

#include "BlankPanels.h"
#include "ScreenLookups.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/game/Game.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/CFlexibleMenu.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgSubmenu.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuWGM.h"
#include "Game/platform/linux/MenuKeys.h"
#include "Game/platform/linux/PeripheryHooks.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <SDL2/SDL_keycode.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <time.h>
#include <typeinfo>
#include <utility>

namespace testkit {

namespace {

// Frames a screen holds still (and nothing waits on the server) before the crawl acts on it, and
// the most it waits for that.
constexpr uint64_t kStillFrames = 8, kLeastSettleFrames = 6, kMostSettleFrames = 240;
// The frames a change that still runs after its tap's settle gets before the next tap (a reveal
// playing, a page turning).
constexpr uint64_t kAfterChangeFrames = 30;
// Frames between two looks at a screen that tell whether it moves.
constexpr uint64_t kLookFrames = 4;
// The crawl starts on this frame, whatever frame the login reached the home screen on: the
// login's threads and replies take a frame more or less from run to run, and every later tap
// then keeps its frame.
constexpr uint64_t kStartFrame = 100;
// Pixels that must change, beyond what the screen's own motion changes, for a tap to count as a
// visible change.
constexpr int kChangedPixels = 40;
// How many times a moving screen is looked at again, four frames apart, before its next tap.
constexpr int kRestWaits = 6;

struct CrawlMenu {
    const char* name;
    BaseMenu* menu;
};

std::vector<CrawlMenu> CrawlMenus()
{
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    LGM* lgm = game ? game->GetLGM() : nullptr;
    return {{"CGM", CGM::s_instance.get()},
            {"WGM", lgm ? WGM::s_instance.get() : nullptr},
            {"LGM", lgm},
            {"IGM", game ? game->GetIGM() : nullptr}};
}

std::string CrawlClipPath(const char* menu, fplayer::character* clip)
{
    std::vector<std::string> names;
    for (fplayer::character* c = clip; c && c->get_parent(); c = c->get_parent())
        if (c->get_name().length() > 0)
            names.push_back(c->get_name().c_str());
    // The outermost name is the menu's own clip ("LGM").
    std::string path;
    for (auto it = names.rbegin(); it != names.rend(); ++it)
        path += (path.empty() ? "" : ".") + *it;
    return path.empty() ? menu : path;
}

// A button's share by its path alone, so that what else a screen shows (a late pop-up, another
// part's button) never moves a button from one share to another.
int ShareOf(const std::string& path, int shares)
{
    uint32_t hash = 2166136261u;
    for (const unsigned char c : path)
        hash = (hash ^ c) * 16777619u;
    return int(hash % uint32_t(shares));
}

DlgMsgBox* CrawlMessageBox()
{
    CGM* cgm = CGM::s_instance.get();
    auto* box = cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)) : nullptr;
    return box && box->IsShow() && !box->GetQueue().empty() ? box : nullptr;
}

std::string CrawlDlgName(DlgBase* dlg)
{
    std::string name = typeid(*dlg).name();
    // The mangled length prefix of a plain class name.
    size_t digits = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9')
        ++digits;
    return name.substr(digits);
}

// A button whose middle lies beyond the window (a list's page beside the one in view, a page of a
// book turned away) is out of a person's reach, however its movie shows it.
bool OnScreen(fplayer::character* clip)
{
    float x = 0, y = 0;
    EndToEndRun::ScreenPointOf(clip, x, y);
    return x >= 0 && y >= 0 && x < SCREEN_WIDTH / Screen_Scale && y < SCREEN_HEIGHT / Screen_Scale;
}

double ThreadSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

} // namespace

std::vector<ShownButton> ShownButtons()
{
    std::vector<ShownButton> out;
    for (const CrawlMenu& m : CrawlMenus()) {
        RezoVE* movie = m.menu ? m.menu->GetMovie() : nullptr;
        fplayer::character* root = movie ? movie->GetRootMovie() : nullptr;
        if (!root)
            continue;
        const auto& found =
            RoradeVO::FindCharacters(root, "btn", RoradeVO::COLLECT_VISIBLE | RoradeVO::COLLECT_ENABLED);
        std::vector<fplayer::character*> clips(found.size());
        for (int i = 0; i < found.size(); ++i)
            clips[size_t(i)] = found[i];
        for (fplayer::character* clip : clips) {
            if (!sprite_can_handle_mouse_event_callback(clip) || !ClipShown(clip) ||
                !platform::TapReaches(*movie, clip))
                continue;
            const eng::core::rect<int> box = DlgBase::ClipScreenRect(clip);
            if (box.getWidth() <= 0 || box.getHeight() <= 0 || !OnScreen(clip))
                continue;
            out.push_back({CrawlClipPath(m.name, clip), clip});
        }
    }
    // The fold-out menu's and the submenu's entries lie under their list's touch area, which finds
    // the entry under the finger itself.
    std::vector<std::pair<fplayer::character*, std::string>> entries;
    auto* home = LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
    CFlexibleMenu* menu = home && home->IsShow() ? home->GetFlexibleMenu() : nullptr;
    if (menu && !menu->IsWindowAnimPlaying())
        for (const st_popup_button& b : menu->GetButtons())
            entries.emplace_back(b.btn, "#entry");
    if (auto* submenu = LobbyDlg<DlgSubmenu>(DlgAquarium::kSubmenuSlot); submenu && submenu->IsShow())
        for (int i = 0; i < DlgSubmenu::kSlots; ++i)
            if (const int data = submenu->GetSlot(i).dataIndex;
                data >= 0 && size_t(data) < submenu->GetEntries().size())
                entries.emplace_back(submenu->GetSlot(i).btn,
                                     "#entry" + std::to_string(submenu->GetEntries()[size_t(data)].id));
    for (const auto& entry : entries) {
        fplayer::character* clip = entry.first;
        const std::string& tag = entry.second;
        if (!ClipShown(clip))
            continue;
        const bool known = std::any_of(out.begin(), out.end(), [clip](const ShownButton& b) { return b.clip == clip; });
        if (!known)
            out.push_back({CrawlClipPath("LGM", clip) + tag, clip});
    }
    return out;
}

std::string ScreenSignature()
{
    std::string sig;
    for (const CrawlMenu& m : CrawlMenus()) {
        if (!m.menu)
            continue;
        for (int i = 0; i < m.menu->GetDlgNum(); ++i)
            // The message box is told by the " message" at the end.
            if (DlgBase* dlg = m.menu->GetDlg(unsigned(i)); dlg && dlg->IsShow() && !dynamic_cast<DlgMsgBox*>(dlg))
                sig += std::string(sig.empty() ? "" : " ") + m.name + ":" + CrawlDlgName(dlg);
    }
    if (CrawlMessageBox())
        sig += " message";
    // Only the chat overlays: no screen at all.
    if (sig.find("LGM:") == std::string::npos && sig.find("IGM:") == std::string::npos &&
        sig.find("CGM:Dlg", sig.find("CGM:DlgChatText") + 1) == std::string::npos)
        sig += " (no screen)";
    return sig;
}

ScreenCrawler::ScreenCrawler(EndToEndRun& run, Options options) : m_run(run), m_options(std::move(options)) {}

void ScreenCrawler::Fault(const std::string& fault)
{
    std::printf("crawl fault: %s\n", fault.c_str());
    m_faults.push_back(fault);
}

void ScreenCrawler::CheckPanels()
{
    const double start = ThreadSeconds();
    for (const CrawlMenu& m : CrawlMenus()) {
        RezoVE* movie = m.menu ? m.menu->GetMovie() : nullptr;
        for (const std::string& path : BlankPanels(movie ? movie->GetRootMovie() : nullptr))
            if (m_blankPaths.insert(path).second) {
                std::printf("crawl blank panel: %s on %s\n", path.c_str(), m_current.sig.c_str());
                m_blanks.push_back(m_current.sig + ": " + path);
            }
    }
    m_blankCheckSeconds += ThreadSeconds() - start;
}

void ScreenCrawler::Note(const std::string& note)
{
    std::printf("crawl note: %s\n", note.c_str());
    m_notes.push_back(note);
}

std::vector<std::string> ScreenCrawler::ServerRequests() const
{
    std::vector<std::string> requests;
    for (const std::string& line : m_run.ServerLines()) {
        // Requests only: a reply, a connection's opening or closing comes with one. Each by its
        // name ("CL_GET_FRIEND_LIST") or its web path.
        size_t at = line.find(" <- 0x");
        if (at != std::string::npos)
            at += 11;
        else if ((at = line.find(" GET ")) != std::string::npos || (at = line.find(" POST ")) != std::string::npos)
            at = line.find('/', at);
        if (at == std::string::npos || at >= line.size())
            continue;
        bool quiet = false;
        for (const std::string& part : m_options.quietServerLines)
            quiet = quiet || line.find(part) != std::string::npos;
        if (!quiet)
            requests.push_back(line.substr(at, line.find_first_of(" ?", at) - at));
    }
    return requests;
}

bool ScreenCrawler::Skipped(const std::string& path, std::string* why) const
{
    for (const auto& [part, reason] : m_options.skipped)
        if (path.find(part) != std::string::npos) {
            if (why)
                *why = reason;
            return true;
        }
    return false;
}

void ScreenCrawler::SettleThen(Phase next, uint64_t frame)
{
    m_after = next;
    m_phase = Phase::Settle;
    m_settleSig.clear();
    m_settleFrom = 0;
    m_settleStart = frame;
}

bool ScreenCrawler::Settled(EndToEndRun::Frame& now)
{
    const std::string sig = ScreenSignature();
    // A tap's effect may come a few frames late (an opening effect, a reply): no screen counts
    // as still before then.
    if (sig != m_settleSig || !NoServerWait() || now.number < m_settleStart + kLeastSettleFrames) {
        m_settleSig = sig;
        m_settleFrom = now.number;
    }
    return now.number >= m_settleFrom + kStillFrames || now.number >= m_settleStart + kMostSettleFrames;
}

void ScreenCrawler::StartTap(const std::string& path, uint64_t frame)
{
    for (const ShownButton& b : ShownButtons())
        if (b.path == path) {
            m_tap = ClipTap();
            m_tap.Step(frame, b.clip);
            m_tapping = true;
            return;
        }
}

bool ScreenCrawler::TapGoing(uint64_t frame)
{
    if (!m_tapping)
        return false;
    m_tapping = !m_tap.Step(frame, nullptr);
    return true;
}

void ScreenCrawler::StartKey(int sdlKey, uint64_t frame)
{
    EndToEndRun::Key(true, sdlKey);
    m_key = sdlKey;
    m_keyDown = frame;
}

bool ScreenCrawler::KeyGoing(uint64_t frame)
{
    if (!m_key)
        return false;
    if (frame >= m_keyDown + 2) {
        EndToEndRun::Key(false, m_key);
        m_key = 0;
    }
    return true;
}

void ScreenCrawler::Step(EndToEndRun::Frame& now)
{
    if (TapGoing(now.number) || KeyGoing(now.number))
        return;
    switch (m_phase) {
    case Phase::Login:
        if (m_login.Login(now.number) && m_login.AtHome(now.number, 30) && now.number >= kStartFrame)
            SettleThen(Phase::Home, now.number);
        break;
    case Phase::Settle:
        if (Settled(now))
            m_phase = m_after;
        break;
    case Phase::Home:
        m_homeSig = ScreenSignature();
        m_seenSigs.insert(m_homeSig);
        m_current = Screen{m_homeSig, "", {}, 0};
        m_screenNames.push_back("home: " + m_homeSig);
        m_phase = Phase::Explore;
        m_before = RgbaImage();
        CheckPanels();
        // The home's buttons of the other parts are theirs.
        for (const ShownButton& b : ShownButtons())
            if (ShareOf(b.path, m_options.parts) != m_options.part)
                m_tested.insert(b.path);
        break;
    case Phase::Navigate:
        if (m_navStep < m_current.path.size()) {
            const std::string& path = m_current.path[m_navStep++];
            bool found = false;
            for (const ShownButton& b : ShownButtons())
                found = found || b.path == path;
            // A tap that only changed the screen's look may have nothing left to change: the road
            // goes on without it; the last tap, which opens the screen, must be there.
            if (!found && m_navStep < m_current.path.size())
                return;
            if (!found) {
                Note("the road to " + m_current.sig + " finds no " + path + " on " + ScreenSignature());
                NextScreen(now.number);
                return;
            }
            StartTap(path, now.number);
            SettleThen(Phase::Navigate, now.number);
            return;
        }
        if (ScreenSignature() != m_current.sig) {
            Note("the road to " + m_current.sig + " leads to " + ScreenSignature());
            NextScreen(now.number);
            return;
        }
        m_stateTaps.clear();
        m_before = RgbaImage();
        m_phase = Phase::Explore;
        CheckPanels();
        // The buttons of the screens the home's opens are shared out too.
        if (m_current.depth == 1)
            for (const ShownButton& b : ShownButtons())
                if (ShareOf(b.path + "#sub", m_options.subParts) != m_options.subPart)
                    m_tested.insert(b.path);
        break;
    case Phase::Explore:
        ExploreNext(now);
        break;
    case Phase::Classify:
        Classify(now);
        break;
    case Phase::AfterChange:
        AfterChange(now);
        break;
    case Phase::Escape:
    case Phase::Back:
    case Phase::Enter:
        AfterBack(now);
        break;
    case Phase::GoHome:
        GoHome(now);
        break;
    case Phase::Done:
        break;
    }
}

void ScreenCrawler::ExploreNext(EndToEndRun::Frame& now)
{
    const std::string sig = ScreenSignature();
    if (sig == m_current.sig + " message" || (CrawlMessageBox() && sig.find(" message") != std::string::npos &&
                                              m_current.sig.find(" message") == std::string::npos)) {
        // A message the client shows by itself (a reminder, a late reply): confirmed, as a person does.
        Note("a message came by itself on " + m_current.sig + ": \"" + CrawlMessageBox()->GetQueue().front().text +
             "\"");
        StartKey(SDLK_RETURN, now.number);
        SettleThen(Phase::Explore, now.number);
        m_before = RgbaImage();
        return;
    }
    if (sig != m_current.sig) {
        Fault("the screen " + m_current.sig + " turned by itself into " + sig);
        m_backTries = 0;
        m_phase = Phase::GoHome;
        m_after = Phase::Done;
        m_navStep = 0;
        NextScreen(now.number);
        return;
    }
    // A frame before and one a few frames later: how much the screen moves by itself.
    if (m_before.pixels.empty()) {
        now.read(m_before);
        m_settleFrom = now.number;
        return;
    }
    if (now.number < m_settleFrom + kLookFrames)
        return;
    {
        // A screen still moving from the tap before (a page sliding in) is let rest first, as a
        // person waits for it; one that never rests (fish swimming) is tapped after a while.
        RgbaImage later;
        now.read(later);
        if (compareImages(later, m_before, 8).differing > kChangedPixels && m_restWaits < kRestWaits) {
            ++m_restWaits;
            m_before = later;
            m_settleFrom = now.number;
            return;
        }
        m_restWaits = 0;
    }
    std::string next;
    for (const ShownButton& b : ShownButtons()) {
        std::string why;
        if (m_tested.count(b.path))
            continue;
        // The screen's way back is taken once its other buttons are done.
        if (platform::IsBackOrCloseName(b.clip->get_name().c_str()) || b.clip == platform::FrontBackControl())
            continue;
        if (Skipped(b.path, &why)) {
            m_tested.insert(b.path);
            m_effects.push_back({m_current.sig, b.path, "not tapped: " + why});
            continue;
        }
        next = b.path;
        break;
    }
    if (next.empty()) {
        m_before = RgbaImage();
        if (m_current.depth == 0) {
            NextScreen(now.number);
            return;
        }
        // The screen's way back, which must lead to the screen that opened it.
        fplayer::character* back = platform::FrontBackControl();
        if (!back) {
            Fault("no back or close control on " + m_current.sig + " (opened by " +
                  (m_current.path.empty() ? std::string() : m_current.path.back()) + ")");
            NextScreen(now.number);
            return;
        }
        m_button.clear();
        m_innerBacks = 0;
        now.read(m_beforeBack);
        m_tap = ClipTap();
        m_tap.Step(now.number, back);
        m_tapping = true;
        SettleThen(Phase::Back, now.number);
        return;
    }
    RgbaImage later;
    now.read(later);
    m_noise = compareImages(later, m_before, 8).differing;
    m_before = later;
    m_tested.insert(next);
    m_button = next;
    m_serverLinesBefore = ServerRequests().size();
    std::printf("crawl: frame %llu, tap %s on %s\n", (unsigned long long)now.number, next.c_str(),
                m_current.sig.c_str());
    StartTap(next, now.number);
    SettleThen(Phase::Classify, now.number);
}

void ScreenCrawler::Classify(EndToEndRun::Frame& now)
{
    if (platform::PeripheryRenderDisabled()) {
        // A web page or an offer wall over the game: no frame is drawn until it closes, so no
        // later tap could show an effect.
        Fault("the platform view that " + m_button + " on " + m_current.sig +
              " opened covers the game; the crawl stops, as no later frame is drawn");
        m_phase = Phase::Done;
        return;
    }
    const std::string sig = ScreenSignature();
    std::string effect;
    if (CrawlMessageBox()) {
        const std::string text = CrawlMessageBox()->GetQueue().front().text;
        if (text.empty())
            Note("a message box without a text (its picture may carry it) after " + m_button + " on " + m_current.sig);
        effect = "message \"" + text + "\"";
        m_opened = sig;
        m_effects.push_back({m_current.sig, m_button, effect});
        m_backTries = 0;
        StartKey(SDLK_RETURN, now.number);
        SettleThen(Phase::Enter, now.number);
        return;
    }
    if (sig != m_current.sig) {
        m_effects.push_back({m_current.sig, m_button, "screen " + sig});
        m_opened = sig;
        // A screen seen before had its Escape checked then (home, the opener, a screen reached
        // again): the crawl only finds its way back to this one.
        m_checkEscape = !m_seenSigs.count(sig);
        if (!m_seenSigs.count(sig)) {
            m_seenSigs.insert(sig);
            std::vector<std::string> path = m_current.path;
            path.insert(path.end(), m_stateTaps.begin(), m_stateTaps.end());
            path.push_back(m_button);
            std::string road;
            for (const std::string& p : path)
                road += (road.empty() ? "" : " > ") + p;
            m_screenNames.push_back(sig + " (" + road + ")");
            if (m_current.depth + 1 <= m_options.maxDepth)
                m_queue.push_back(Screen{sig, m_current.sig, path, m_current.depth + 1});
        }
        m_backTries = 0;
        StartKey(SDLK_ESCAPE, now.number);
        SettleThen(Phase::Escape, now.number);
        return;
    }
    RgbaImage after;
    now.read(after);
    const int changed = compareImages(after, m_before, 8).differing;
    if (const std::vector<std::string> requests = ServerRequests(); requests.size() > m_serverLinesBefore)
        effect = "request " + requests[m_serverLinesBefore];
    else if (changed > std::max(2 * m_noise, kChangedPixels))
        effect = "frame";
    else
        effect = "none";
    m_effects.push_back({m_current.sig, m_button, effect});
    m_before = RgbaImage();
    m_phase = Phase::Explore;
    if (changed > std::max(2 * m_noise, kChangedPixels)) {
        m_stateTaps.push_back(m_button);
        m_before = std::move(after);
        m_settleFrom = now.number;
        m_phase = Phase::AfterChange;
    }
}

void ScreenCrawler::AfterChange(EndToEndRun::Frame& now)
{
    if (now.number < m_settleFrom + kLookFrames)
        return;
    RgbaImage later;
    now.read(later);
    if (compareImages(later, m_before, 8).differing > kChangedPixels) {
        // A change may run on: the next tap waits for it, or the screen moving by itself would
        // hide what that tap does.
        SettleThen(Phase::Explore, m_settleFrom + kAfterChangeFrames);
        return;
    }
    m_before = RgbaImage();
    m_phase = Phase::Explore;
}

void ScreenCrawler::AfterBack(EndToEndRun::Frame& now)
{
    const std::string sig = ScreenSignature();
    const Phase was = m_phase;
    // Back on the screen, a message the client shows there by itself is confirmed first.
    const std::string backOn = m_button.empty() ? m_current.parentSig : m_current.sig;
    if (CrawlMessageBox() && sig == backOn + " message" && m_messagesBack++ < 3) {
        Note("a message came with the way back to " + backOn + ": \"" + CrawlMessageBox()->GetQueue().front().text +
             "\"");
        StartKey(SDLK_RETURN, now.number);
        SettleThen(was, now.number);
        return;
    }
    m_messagesBack = 0;
    if (m_button.empty()) {
        // The way back at the end of a screen. A back that leaves an inner page of the screen (the
        // taps before opened a form or a chooser) changes the frame: a person goes back once more,
        // and confirms the discarding of what the taps had filled in.
        if (BackLeftAnInnerPage(now, sig))
            return;
        if (sig != m_current.parentSig)
            Fault("the back or close control of " + m_current.sig + " leads to " + sig + ", not " +
                  m_current.parentSig);
        NextScreen(now.number);
        return;
    }
    if (sig == m_current.sig) {
        m_before = RgbaImage();
        m_phase = Phase::Explore;
        return;
    }
    if (was == Phase::Enter && CrawlMessageBox() && m_backTries == 0)
        Fault("Enter leaves the message box up on " + m_current.sig + " (after " + m_button + ")");
    if (was == Phase::Escape && m_backTries == 0 && m_checkEscape)
        Fault("Escape on " + m_opened + " leads to " + sig + ", not " + m_current.sig);
    if (++m_backTries > 3) {
        // Lost: home again, and the road to the screen once more.
        m_backTries = 0;
        m_navStep = 0;
        m_phase = Phase::GoHome;
        return;
    }
    fplayer::character* control = CrawlMessageBox() ? platform::MessageBoxConfirmControl() : nullptr;
    if (!control)
        control = platform::FrontBackControl();
    if (!control) {
        if (m_checkEscape && (was == Phase::Escape || m_backTries == 1)) {
            std::string shown;
            for (const ShownButton& b : ShownButtons())
                shown += " " + b.path;
            Fault("no way back from " + sig + " (opened by " + m_button + "); its buttons:" + shown);
        }
        m_backTries = 0;
        m_navStep = 0;
        m_phase = Phase::GoHome;
        return;
    }
    m_tap = ClipTap();
    m_tap.Step(now.number, control);
    m_tapping = true;
    SettleThen(Phase::Back, now.number);
}

bool ScreenCrawler::BackLeftAnInnerPage(EndToEndRun::Frame& now, const std::string& sig)
{
    constexpr int kInnerPages = 3;
    const bool discard = sig == m_current.sig + " message" && CrawlMessageBox();
    if ((sig != m_current.sig && !discard) || m_innerBacks >= kInnerPages)
        return false;
    RgbaImage after;
    now.read(after);
    if (!discard && compareImages(after, m_beforeBack, 8).differing <= std::max(2 * m_noise, kChangedPixels))
        return false;
    fplayer::character* control = discard ? platform::MessageBoxConfirmControl() : platform::FrontBackControl();
    if (!control)
        return false;
    ++m_innerBacks;
    m_beforeBack = after;
    m_tap = ClipTap();
    m_tap.Step(now.number, control);
    m_tapping = true;
    SettleThen(Phase::Back, now.number);
    return true;
}

void ScreenCrawler::NextScreen(uint64_t frame)
{
    m_before = RgbaImage();
    if (m_queue.empty()) {
        m_phase = Phase::Done;
        return;
    }
    m_current = m_queue.front();
    m_queue.pop_front();
    m_navStep = 0;
    m_backTries = 0;
    m_phase = Phase::GoHome;
    (void)frame;
}

void ScreenCrawler::GoHome(EndToEndRun::Frame& now)
{
    const std::string sig = ScreenSignature();
    if (sig == m_homeSig) {
        m_backTries = 0;
        m_navStep = 0;
        m_phase = Phase::Navigate;
        return;
    }
    fplayer::character* control = CrawlMessageBox() ? platform::MessageBoxConfirmControl() : nullptr;
    if (!control)
        control = platform::FrontBackControl();
    if (!control || ++m_backTries > 8) {
        Fault("stuck on " + sig + ": no way home (last tap " + m_button + " on " + m_current.sig + ")");
        // Not a person's way: the crawl puts the home screen back itself to go on.
        if (++m_rescues > 20 || !RescueHome()) {
            m_phase = Phase::Done;
            return;
        }
        m_backTries = 0;
        SettleThen(Phase::GoHome, now.number);
        return;
    }
    m_tap = ClipTap();
    m_tap.Step(now.number, control);
    m_tapping = true;
    SettleThen(Phase::GoHome, now.number);
}

bool ScreenCrawler::RescueHome()
{
    LGM* lgm = LGM::s_instance.get();
    CGM* cgm = CGM::s_instance.get();
    DlgBase* home = lgm ? lgm->GetDlg(LGM::DLG_AQUARIUM) : nullptr;
    if (!home)
        return false;
    for (const CrawlMenu& m : CrawlMenus())
        for (int i = 0; m.menu && i < m.menu->GetDlgNum(); ++i)
            if (DlgBase* dlg = m.menu->GetDlg(unsigned(i)); dlg && dlg->IsShow() && dlg != home &&
                m_homeSig.find(std::string(m.name) + ":" + CrawlDlgName(dlg)) == std::string::npos)
                dlg->Show(false);
    if (cgm)
        if (DlgBase* box = cgm->GetDlg(CGM::DLG_MSGBOX); box && box->IsShow())
            box->Show(false);
    home->Show(true);
    return true;
}

std::string ScreenCrawler::Report() const
{
    std::string out = "screens (" + std::to_string(m_screenNames.size()) + "):\n";
    for (const std::string& s : m_screenNames)
        out += "  " + s + "\n";
    out += "buttons (" + std::to_string(m_effects.size()) + "):\n";
    for (const Effect& e : m_effects)
        out += "  [" + e.screen + "] " + e.button + ": " + e.effect + "\n";
    out += "notes (screens not reached again, message boxes without a text):\n";
    for (const std::string& n : m_notes)
        out += "  " + n + "\n";
    out += "blank panels (" + std::to_string(m_blanks.size()) + ", checked in " +
           std::to_string(int(m_blankCheckSeconds * 1000)) + " ms):\n";
    for (const std::string& b : m_blanks)
        out += "  " + b + "\n";
    out += "faults (" + std::to_string(m_faults.size()) + "):\n";
    for (const std::string& f : m_faults)
        out += "  " + f + "\n";
    return out;
}

} // namespace testkit
