// The boss bar at the top (filling over the boss's time, with the boss's portrait in the
// modes that name it) and the fever timer over the focused fish at the top level.
#include "Game/menu/DlgHUD.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/data/CreatureLook.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgHUDModes.h"
#include "Game/menu/MenuServices.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ModelOperation.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "fplayer/src/fplayer/character.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr int kBossFeverLevel = 5;
constexpr int kBossFeverFrames = 99;
constexpr float kBossFeverTimerLift = 30.0f;
constexpr float kBossFeverTutorialMargin = 100.0f;
constexpr int kBossBarNamedText = 1864;

bool BossBarYellowMode(int mode)
{
    return mode >= 12 && mode <= 15;
}

PlayGround* BossBarGround()
{
    return ObjectServer::s_instance ? ObjectServer::s_instance->GetPlayGround() : nullptr;
}

// The focus unit, or the focus hero without one or for a fish the client drives.
GameUnit* BossFeverUnit()
{
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    return objects ? objects->GetFocusPlayerUnit() : nullptr;
}

} // namespace

// ---- the boss bar ----

void DlgHUD::BindBossBar()
{
    m_bossTip = FindUnder("bgenemy");
    m_bossBar = nullptr;
    if (!m_bossTip)
        return;
    SetClipVisible(FindUnder("bgenemy02"), false);
    SetClipVisible(FindUnder("bganimgreen", m_bossTip), false);
    fplayer::character* yellow = FindUnder("bganimyellow", m_bossTip);
    fplayer::character* blue = FindUnder("bganimblue", m_bossTip);
    const int mode = hudmodes::Mode();
    // Only the bar that fits the mode is kept. In a mode that is neither kind m_bossBar stays
    // null, and UpdateEnemyTip then stops before it touches a frame.
    if (BossBarYellowMode(mode)) {
        SetClipVisible(blue, false);
        m_bossBar = yellow;
    } else if (hudmodes::IsBossBarMode(mode)) {
        SetClipVisible(yellow, false);
        m_bossBar = blue;
    }
    SetClipFrame(m_bossBar, 0);
    SetClipVisible(m_bossTip, false);
    RegisterChNewPos(m_bossTip, ADJUST_TOP);
}

// Stores the tip's values and restarts its elapsed time even when hiding or when the clip is
// absent; only the clip work after that depends on both.
void DlgHUD::SetEnemyTip(bool show, const char* text, int length, int protoId, int value)
{
    SetClipVisible(m_bossTip, show);
    m_bossLength = length;
    m_bossElapsed = 0;
    m_bossProtoId = protoId;
    m_bossValue = value;
    if (!show || !m_bossTip)
        return;
    SetClipVisible(FindUnder("bgpearl", m_bossTip), BossBarYellowMode(hudmodes::Mode()));
    SetClipFrame(m_bossBar, 0);
    SetText(FindUnder("text", m_bossTip), text ? text : "");
}

// Polls the ground's first enemy tip: a tip no longer visible clears the bar, a new one is passed
// once to SetEnemyTip, and after that the elapsed time alone moves the bar.
void DlgHUD::UpdateEnemyTip(int dt)
{
    PlayGround* ground = BossBarGround();
    if (!ground)
        return;
    PlayGround::_st_enemyTip& tip = ground->m_enemyTips[0];
    const int mode = hudmodes::Mode();
    if (!tip.visible) {
        SetClipVisible(m_bossTip, false);
        m_bossLength = m_bossElapsed = m_bossProtoId = m_bossValue = 0;
        return;
    }
    // The flag makes sure a tip is presented a single time; presenting it on each update would put
    // m_bossElapsed back to 0 and the bar would never fill.
    if (!tip.shown) {
        tip.shown = true;
        std::string text;
        if (hudmodes::IsBossBarMode(mode)) {
            text = FillText(MenuText(kBossBarNamedText), {CreatureName(uint32_t(tip.prototypeId))}, 255);
        }
        SetEnemyTip(true, text.c_str(), tip.value, tip.prototypeId, tip.slot);
    }
    if (!m_bossTip || !m_bossTip->m_visible || !m_bossBar)
        return;
    int frame = 0;
    if (BossBarYellowMode(mode) || hudmodes::IsBossBarMode(mode)) {
        m_bossElapsed += dt;
        // At least 1, so that frames - 1 below stays a valid frame number even for a clip
        // reporting no frames.
        const int frames = std::max(1, m_bossBar->get_frame_count());
        // Elapsed over length gives the frame: 15000 of 60000 on a 100-frame clip is frame 25. At
        // the full length the result is 100, which is held to the last frame, 99. A length of 0
        // skips the division and leaves frame 0.
        if (m_bossLength > 0)
            frame = std::min(int(std::lround(double(m_bossElapsed) / double(m_bossLength) * frames)), frames - 1);
    }
    m_bossBar->goto_frame(frame);
}

void DlgHUD::DrawBossPortrait(int x, int y, int w, int h)
{
    if (!hudmodes::IsBossBarMode(hudmodes::Mode()) || !m_bossTip || !m_bossTip->m_visible)
        return;
    PlayGround* ground = BossBarGround();
    Model* model = ground ? ground->m_enemyTips[0].model : nullptr;
    if (!model)
        return;
    ModelOperation::RenderAtUnitScale(model, eng::core::rect<int>(x, y, x + w, y + h), {-6, 6, 6}, {0, 0, 0});
}

// ---- the fever timer ----

void DlgHUD::ShowHeroLevel5Timer(bool show)
{
    m_level5Marker = show;
    SetClipVisible(m_level5Timer, show);
    if (!show) {
        m_level5TimeLeft = 0;
        return;
    }
    const GameUnit* unit = BossFeverUnit();
    // Without a focus unit the unscaled table entry stands in until an update reads the player's
    // own time.
    m_level5TimeLeft = unit ? unit->GetScaledFeverTime(kBossFeverLevel) : _fever_time[kBossFeverLevel];
    SetClipFrame(m_level5Timer, 0);
}

void DlgHUD::UpdateHeroLevel5Timer()
{
    // The cast yields null both for no focus unit and for a unit that is not a Player, and either
    // way the timer keeps its last frame.
    const auto* player = dynamic_cast<const Player*>(BossFeverUnit());
    const PlayGround* ground = BossBarGround();
    if (!player || player->GetLevelFeverTime() <= 0 || !m_level5Timer || !m_level5Timer->m_visible ||
        (ground && ground->m_gameOver))
        return;
    m_level5TimeLeft = player->GetLevelFeverTime();
    if (m_level5TimeLeft < 1) {
        SetClipVisible(m_level5Timer, false);
        m_level5TimeLeft = 0;
        return;
    }
    // The frame is the share of the time already used: with a total of 10000 and 7500 left, 2500 *
    // 99 / 10000 gives frame 24. The product is made in 64 bits because a large total times 99
    // could overflow an int.
    const int total = player->GetScaledFeverTime(kBossFeverLevel);
    // A top level without fever time shows the timer run out rather than dividing by it.
    const int frame = total > 0 ? int((int64_t(total) - m_level5TimeLeft) * kBossFeverFrames / total) : kBossFeverFrames;
    // More time left than the total gives a negative frame, which becomes 0.
    m_level5Timer->goto_frame(std::clamp(frame, 0, kBossFeverFrames));
}

void DlgHUD::SetHeroLevel5TimerPos(const eng::core::vector3d<float>& pos)
{
    eng::core::vector2d<float> screen;
    if (!m_level5Timer || !Get2DPointFrom3DPosition(pos, screen))
        return;
    const float lift = hudmodes::IsTimerMode(hudmodes::Mode()) ? kBossFeverTimerLift : 0.0f;
    SetClipMember(m_level5Timer, "_x", ScnXToSwfX(screen.X));
    SetClipMember(m_level5Timer, "_y", ScnYToSwfY(screen.Y) - lift);
    const float m = kBossFeverTutorialMargin;
    // The tutorial moves on only once the timer is well inside the screen, more than 100 from each
    // edge; exactly 100 does not count yet.
    if (!(screen.X > m && screen.X < float(SCREEN_WIDTH) - m && screen.Y > m && screen.Y < float(SCREEN_HEIGHT) - m))
        return;
    TuitionMgr* tuition = TuitionMgr::s_instance.get();
    if (!tuition)
        return;
    // Any step up to 8 jumps to 9, while a lesson already past that is not pulled back.
    if (tuition->IsCurTuitionType(9) && tuition->GetCurTuitionStep() <= 8)
        tuition->SetStep(9);
    if (tuition->IsCurTuitionType(4) && tuition->GetCurTuitionStep() == 13)
        tuition->SetStep(14);
    else if (tuition->IsCurTuitionType(6) && tuition->GetCurTuitionStep() == 14)
        tuition->Next();
}
