/*
 * Walks a client through a list of stops, one small step per frame. Each frame goes to the current
 * stop, which passes through arrival, settling, an optional picture, an optional act and an
 * optional tap before the next stop takes over. The walk leaves behind arrival frames and
 * pictures, indexed by stop, which the report functions turn into text for test failures.
 * Ready-made stops for login, home and information, and a dump of the shown screens, complete it.
 */
#include "TapRoad.h"

#include "ScreenLookups.h"
#include "StartRoadSteps.h"

#include "Game/game/Game.h"
#include "Game/game/GameStates/CStateMachine.h"
#include "Game/game/GameStates/GameState.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"

#include <cstdio>
#include <typeinfo>
#include <utility>

namespace testkit {

// The two result lists are sized from m_stops, because the parameter has been moved from by then;
// this relies on m_stops being declared before them.
TapRoad::TapRoad(std::vector<RoadStop> stops, uint64_t settleFrames)
    : m_stops(std::move(stops)), m_settle(settleFrames), m_reached(m_stops.size(), 0), m_frames(m_stops.size())
{
}

void TapRoad::Step(EndToEndRun::Frame& now)
{
    if (Done())
        return;
    const RoadStop& stop = m_stops[m_next];
    // A tap once begun is ended, whatever the screen does meanwhile.
    if (m_tap.pressed && !m_tap.released) {
        m_tap.Step(now.number, nullptr);
        if (m_tap.released)
            Next();
        return;
    }
    // Keys once pressed are let go by the act itself, whatever the screen does meanwhile.
    if (m_actFrom && !m_acted) {
        m_acted = stop.act(now.number - m_actFrom);
        if (m_acted && !stop.tap)
            Next();
        return;
    }
    // If the screen goes away before the tap begins, settling starts over when it returns, while
    // m_reached keeps the first arrival.
    if (!stop.arrived()) {
        m_arrived = 0;
        return;
    }
    if (!m_arrived) {
        m_arrived = now.number;
        if (!m_reached[m_next])
            m_reached[m_next] = now.number;
    }
    // With a settle of 12, a stop that arrives at frame 100 is held through 111 and goes on at
    // 112.
    if (now.number < m_arrived + m_settle)
        return;
    // The picture has a frame to itself, before the act or tap can change the screen; while the
    // image stays empty, the next frame tries again.
    if (!stop.reference.empty() && m_frames[m_next].pixels.empty()) {
        now.read(m_frames[m_next]);
        return;
    }
    // The act gets 0 here, then 1, 2 and so on from the branch above, which no longer asks whether
    // the screen is up.
    if (stop.act && !m_acted) {
        m_actFrom = now.number;
        m_acted = stop.act(0);
        if (m_acted && !stop.tap)
            Next();
        return;
    }
    if (!stop.tap) {
        Next();
        return;
    }
    // Remembered before the step so that the line below is printed only on the frame where the
    // press begins.
    const bool pressed = m_tap.pressed != 0;
    m_tap.Step(now.number, stop.tap());
    // Where the tap went, in the run's screen points: the road to follow by hand.
    if (!pressed && m_tap.pressed)
        std::printf("road: %s at frame %llu, tap at %.1f,%.1f\n", stop.name.c_str(),
                    static_cast<unsigned long long>(now.number), double(m_tap.x), double(m_tap.y));
}

void TapRoad::Next()
{
    // A fresh tap is needed, since the finished one still counts as pressed.
    m_tap = ClipTap();
    m_arrived = 0;
    m_actFrom = 0;
    m_acted = false;
    ++m_next;
}

// Stops at the first gap: with login reached at 40 and home never, the text is "login@40 not
// reached: home".
std::string TapRoad::Walked() const
{
    std::string out;
    for (size_t i = 0; i < m_stops.size(); ++i) {
        if (!m_reached[i])
            return out + "not reached: " + m_stops[i].name;
        out += m_stops[i].name + "@" + std::to_string(m_reached[i]) + " ";
    }
    return out + "(all)";
}

// A stop whose reference has no picture is reported too, so an empty result means no referenced
// stop was skipped.
std::string TapRoad::CompareFrames(int tolerance, double share) const
{
    std::string out;
    for (size_t i = 0; i < m_stops.size(); ++i) {
        const std::string& name = m_stops[i].reference;
        if (name.empty())
            continue;
        if (m_frames[i].pixels.empty()) {
            out += name + ": no frame taken\n";
            continue;
        }
        const RoadStop::Crop& c = m_stops[i].crop;
        const RgbaImage& frame = c.w > 0 ? cropImage(m_frames[i], c.x, c.y, c.w, c.h) : m_frames[i];
        const std::string mismatch = matchReference(frame, ReferencePath(name + ".png"), name, tolerance, share);
        if (!mismatch.empty())
            out += mismatch + "\n";
    }
    return out;
}

namespace {

void AddShown(std::string& out, const char* menuName, BaseMenu* menu, int count)
{
    if (!menu)
        return;
    for (int i = 0; i < count; ++i)
        if (DlgBase* dlg = menu->GetDlg(unsigned(i)); dlg && dlg->IsShow())
            out += std::string(menuName) + "[" + std::to_string(i) + "]=" + typeid(*dlg).name() + " ";
}

} // namespace

RoadStop QuickLoginStop()
{
    return {"login", [] { return OfferedQuickLogin() != nullptr; }, &OfferedQuickLogin, ""};
}

RoadStop HomeToInformationStop()
{
    // The clip is looked up when the tap is due, so the stop can be built before the screen
    // exists.
    return {"home", &HomeAtRest, [] { return ShownLobbyClip("LGM.moduleaquarium.bghallbar.bghead.btnplayer"); }, ""};
}

RoadStop InformationToFlowersStop()
{
    return {"information", [] { return NoServerWait() && ShownLobbyClip("LGM.bginformation.bgkuang04.btn"); },
            [] { return ShownLobbyClip("LGM.bginformation.bgkuang04.btn"); }, ""};
}

std::string ShownScreens()
{
    std::string out;
    // The count is evaluated before AddShown can test the menu for null, hence its own check.
    AddShown(out, "LGM", LGM::s_instance.get(), LGM::s_instance ? LGM::s_instance->GetDlgNum() : 0);
    AddShown(out, "IGM", IGM::s_instance.get(), IGM::s_instance ? IGM::s_instance->GetDlgNum() : 0);
    AddShown(out, "CGM", CGM::s_instance.get(), CGM::s_instance ? CGM::s_instance->GetDlgNum() : 0);
    if (Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr)
        if (CStateMachine* states = game->GetStateMachine())
            if (GameState* state = states->GetCurrentState())
                out += std::string("state ") + typeid(*state).name() + "/" + std::to_string(state->GetSubstate()) + " ";
    CGM* cgm = CGM::s_instance.get();
    if (auto* box = cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)) : nullptr;
        box && box->IsShow() && !box->GetQueue().empty())
        out += "message \"" + box->GetQueue().front().text + "\"";
    return out;
}

} // namespace testkit
