// The HUD's clock: the map banner and the start count-down in step with the server's start time,
// the match timer's digits with the end count-down, and the overtime presentation.
#include "Game/menu/DlgHUD.h"

#include "Game/Network/GameSessionGlobals.h"
#include "Game/app/MatchScreens.h"
#include "Game/game/Game.h"
#include "Game/game/GameModeRules.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/Zones/ZoneMgr.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgHUDModes.h"
#include "Game/menu/DlgHudTarget.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/menu/TuitionMgr.h"
#include "Game/strings/StringManager.h"
#include "base/thread/Logger.h"
#include "fplayer/src/rezove/RezoVE.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {

constexpr int kCountDownSound = 62;
constexpr int kCountOverSound = 63;
constexpr int kGameOverSound = 69;
// The start clip runs at 24 frames a second: 41.66 ms a frame.
constexpr double kStartFrameMs = 41.66;
constexpr int kArmBeforeMs = 4000;
constexpr int kOverTimeCountDownMs = 4000;
constexpr int kClockChineseUi = 8;

int64_t ClockNow()
{
    return int64_t(MatchClockNow());
}

PlayGround* ClockGround()
{
    return ObjectServer::s_instance ? ObjectServer::s_instance->GetPlayGround() : nullptr;
}

void PlayClockSound(int index, fplayer::character* clip)
{
    SfxUI::Play2DSfx(SfxUI::UI_SOUND_INDEX(index), clip, 0);
}

bool AnimOver(const fplayer::character* clip)
{
    return clip && clip->get_current_frame() >= clip->get_frame_count() - 1;
}

void PlayFrom(fplayer::character* clip, int frame)
{
    if (!clip)
        return;
    clip->goto_frame(frame);
    clip->set_play_state(fplayer::character::PLAY);
}

void StopOn(fplayer::character* clip, int frame)
{
    if (!clip)
        return;
    clip->goto_frame(frame);
    clip->set_play_state(fplayer::character::STOP);
}

// The timer counts the elapsed time up instead of the remaining time down.
bool CountsUp(int mode)
{
    const CHudTargetMgr* targets = CHudTargetMgr::s_instance.get();
    // A level target of type 1 turns a count-up mode back to counting down; without a target
    // manager the mode alone decides.
    return hudmodes::IsCountUpMode(mode) && !(targets && targets->m_levelTargetType == 1);
}

} // namespace

void DlgHUD::SetMusicPitch(float pitch)
{
    if (ZoneMgr* zones = ZoneMgr::s_instance.get())
        zones->m_bgSound.SetBGPlayPitch(pitch);
}

void DlgHUD::BindClock()
{
    m_timer = Under("bggametime");
    m_timer02 = Under("bggametime02");
    RegisterChNewPos(m_timer, ADJUST_TOP_RIGHT);
    for (int i = 0; i < 6; ++i) {
        // A digit of -1 marks an empty slot, which displayCallback leaves undrawn until SetTimeNum
        // fills it.
        m_digits[i] = {m_timer ? Under(NumberedName("displayCallback%02d", i + 1).c_str(), m_timer) : nullptr, -1};
    }
    SetClipVisible(m_timer ? Under("bgEndless", m_timer) : nullptr, false);
    SetClipFrame(m_timer ? Under("bgtime", m_timer) : nullptr, 0);
    SetClipVisible(m_timer, false);
    SetClipVisible(m_timer02, false);
    m_mapBanner = Under("animetgamemap");
    // The stopped and hidden state is what UpdateMapNameDisplay looks for to start the banner, so
    // both calls are needed.
    StopOn(m_mapBanner, 0);
    SetClipVisible(m_mapBanner, false);
    if (Game* game = Game::getInstance(); game && m_mapBanner)
        SetText(Under("txtgamemap", m_mapBanner), game->m_zoneText.c_str());
    m_lastCountDownSecond = -1;
    m_countDown = Under("animationtime");
    StopOn(m_countDown, 0);
    if (m_countDown) {
        const char* digits[] = {"txt3", "3", "txt2", "2", "txt1", "1"};
        for (int i = 0; i < 6; i += 2)
            if (fplayer::character* text = Under(digits[i], m_countDown))
                SetText(text, digits[i + 1]);
        if (fplayer::character* start = Under("txtstart", m_countDown))
            SetText(start, CStringManager::GetString(285));
    }
    // With this pair of values both StartGame and UpdateGameStartTimer return at once.
    // UpdateTipDisplay flips both, which lets StartGame run; StartGame then sets
    // m_countDownNotArmed again, and that is what releases the clip.
    m_countDownNotArmed = true;
    m_countDownEnabled = false;
    m_msToStart = 0;
    // The overtime group lives beside the HUD in the match movie.
    m_overTimeGroup = m_pMenu && m_pMenu->GetMovie() ? m_pMenu->GetMovie()->Find("IGM.moduleovertimegroup") : nullptr;
    if (m_overTimeGroup) {
        m_overTimeBanner[0] = Under("animeresult_cn", m_overTimeGroup);
        m_overTimeBanner[1] = Under("animeresult_en", m_overTimeGroup);
        m_overTimeCountDown = Under("animationtime", m_overTimeGroup);
        m_overTimeInfo = Under("animeresultinfo", m_overTimeGroup);
        if (fplayer::character* text = m_overTimeInfo ? Under("text", m_overTimeInfo) : nullptr)
            SetText(text, CStringManager::GetString(888));
        SetClipVisible(m_overTimeGroup, false);
    }
}

// ---- the start ----

void DlgHUD::UpdateMapNameDisplay()
{
    // Works over several calls: the first shows and plays the banner, later ones wait for its last
    // frame, and the final one hides it and raises m_tipPending for UpdateTipDisplay. Mode 9,
    // story mode and a missing banner go straight to that last step.
    if (m_mapNameDone)
        return;
    const int mode = hudmodes::Mode();
    if (m_mapBanner && mode != 9 && !IsStoryMode()) {
        if (!m_mapBanner->m_visible && m_mapBanner->get_play_state() == fplayer::character::STOP) {
            m_mapBanner->m_visible = true;
            PlayFrom(m_mapBanner, 0);
            return;
        }
        if (!m_mapBanner->m_visible || !AnimOver(m_mapBanner))
            return;
        StopOn(m_mapBanner, 0);
        m_mapBanner->m_visible = false;
    }
    m_mapNameDone = true;
    m_tipPending = true;
    m_tipTimer = 0;
}

void DlgHUD::UpdateTipDisplay(int)
{
    if (!m_tipPending)
        return;
    m_tipPending = false;
    m_tipTimer = 0;
    m_countDownNotArmed = false;
    m_countDownEnabled = true;
    m_goalTipEnabled = true;
    m_goalTipTimer = 0;
    // The ground asks to arm only while its count-down runs: on a slow device the banner can
    // outlast it, and an unarmed count-down would never end.
    if (PlayGround* ground = ClockGround(); ground && ground->m_matchBegun)
        StartGame();
    const int mode = hudmodes::Mode();
    Hero* hero = ObjectMgr::FindHero();
    if (!IsGameObserver() && !hudmodes::IsLineMode(mode) && hero && hero->GetMoveCtrlSolution() == Hero::MOVE_DPAD_2)
        ShowOrigTouchPad();
}

// Whatever the control type: the joystick lesson shows the pad to a player who has none yet.
void DlgHUD::ShowOrigTouchPad()
{
    IGM* igm = IGM::s_instance.get();
    if (auto* stick = igm ? dynamic_cast<TouchStick*>(igm->GetDlg(IGM::DLG_TOUCH_STICK)) : nullptr)
        stick->ShowAtHome();
}

// Refreshes the time left on each call until it falls to 4000 ms or less: with 5000 left it only
// stores the value, with 3900 it also sets m_countDownNotArmed, which UpdateGameStartTimer needs,
// and later calls return at once.
void DlgHUD::StartGame()
{
    if (m_countDownNotArmed)
        return;
    PlayGround* ground = ClockGround();
    if (!ground)
        return;
    const int64_t remaining = int64_t(ground->m_countDownEnd) - ClockNow();
    ground->m_timeLeft = remaining;
    m_msToStart = remaining;
    if (remaining <= kArmBeforeMs)
        m_countDownNotArmed = true;
    if (remaining <= 0)
        m_msToStart = 0;
}

void DlgHUD::UpdateGameStartTimer(int)
{
    if (!m_countDownNotArmed || !m_countDownEnabled || !m_countDown)
        return;
    const int n = m_countDown->get_frame_count();
    const int c = m_countDown->get_current_frame();
    // Whole seconds left in the clip at 24 frames each. Comparing with the last one plays one
    // sound per second, and fewer than 24 frames left gets kCountOverSound.
    const int second = (n - c) / 24;
    if (second != m_lastCountDownSecond) {
        m_lastCountDownSecond = second;
        PlayClockSound(n - c < 24 ? kCountOverSound : kCountDownSound, m_countDown);
    }
    // Frame 0 is the resting frame, so the clip starts here, at a point that makes its end meet
    // the server's start time plus half a second. With a 100-frame clip and 3000 ms left, 3500 /
    // 41.66 rounds to 84 and it starts at frame 16.
    if (c == 0) {
        PlayGround* ground = ClockGround();
        if (!ground)
            return;
        const int64_t remaining = int64_t(ground->m_countDownEnd) - ClockNow();
        ground->m_timeLeft = remaining;
        long start = n - std::lround(double(remaining + 500) / kStartFrameMs);
        // A long wait would give a negative frame and an overdue start one beyond the clip; the
        // limits keep it between 0 and 75.
        start = std::clamp(start, 0L, 75L);
        PlayFrom(m_countDown, int(start));
        return;
    }
    if (!AnimOver(m_countDown))
        return;
    // Clearing the flag ends the work here until UpdateTipDisplay sets it again; rewinding to 0
    // leaves the clip ready for the start branch above.
    m_countDownEnabled = false;
    m_lastCountDownSecond = -1;
    StopOn(m_countDown, 0);
    const int mode = hudmodes::Mode();
    if (hudmodes::IsBossBarMode(mode) || hudmodes::IsLineMode(mode))
        if (DlgHudTarget* panel = IgmHudTargetPanel())
            panel->SetExpInLevel(1, 0);
}

void DlgHUD::TimerCountDownFinish()
{
    const int mode = hudmodes::Mode();
    TuitionMgr* tuition = TuitionMgr::s_instance.get();
    IGM* igm = IGM::s_instance.get();
    DlgBase* pve = igm ? igm->GetDlg(IGM::DLG_PVE_TARGET) : nullptr;
    // Comes before the m_countDownFinished test, so a panel shown again is closed on a later call
    // too, and observers get it as well.
    if (pve && pve->IsShow() && !IsTuitionMode() && mode != 32 && !IsStoryMode())
        pve->Show(false);
    if (m_countDownFinished || IsGameObserver())
        return;
    // Latched so that one count-down moves the tutorial on only once; repeated calls would call
    // Next again.
    m_countDownFinished = true;
    if (!tuition)
        return;
    if (mode == 9) {
        m_tutorialTip = false;
        if (tuition->IsCurTuitionType(5))
            tuition->SetStep(8);
    } else if (tuition->IsCurTuitionType(9)) {
        if (tuition->GetCurTuitionStep() <= 4)
            tuition->SetStep(5);
    } else if (tuition->IsCurTuitionType(4)) {
        m_tutorialTip = false;
        tuition->Next();
    } else {
        if (tuition->IsCurTuitionType(6))
            tuition->Next();
        if (tuition->IsCurTuitionType(7))
            tuition->Next();
    }
}

// ---- the match timer ----

void DlgHUD::SetTimeNum(DigitSlots& slots, int value)
{
    // Wider than six digits shows the largest six-digit number.
    value = std::clamp(value, -99999, 999999);
    // Digits are gathered from the lowest up, so index 0 holds the units; after the clamp there
    // are at most six.
    char digits[16];
    int count = 0;
    int q = value;
    while (q > 9 || q < -9) {
        // The remainder of a negative number is negative in C++, hence the abs; the sign itself is
        // not shown, so -45 appears as 45.
        digits[count++] = char(std::abs(q % 10));
        q /= 10;
    }
    digits[count++] = char(std::abs(q));
    size_t slot = 0;
    // Written back from the highest digit into the first slots: 125 gives 1, 2, 5 and then three
    // slots of -1, so the number sits at the left and old digits vanish.
    for (int i = count - 1; i >= 0 && slot < slots.size(); --i)
        slots[slot++].second = digits[i];
    for (; slot < slots.size(); ++slot)
        slots[slot].second = -1;
}

std::string DlgHUD::DigitImage(int digit, bool emergency)
{
    return NumberedName(emergency ? "texture/2d/number/shuzi%04d.png" : "texture/2d/number/shuzi%02d.png", digit);
}

void DlgHUD::ShowMatchTimer()
{
    const int mode = hudmodes::Mode();
    PlayGround* ground = ClockGround();
    DlgHudTarget* panel = IgmHudTargetPanel();
    // Overtime hides both places the time can appear, before the mode is looked at.
    if (ground && ground->m_inOverTime) {
        SetClipVisible(m_timer, false);
        if (panel)
            panel->SetLevelModeTimeVisible(false);
        return;
    }
    if (!hudmodes::IsTimerMode(mode) && !g_bHasMatchTimeLimitMode)
        return;
    const bool story = IsStoryMode();
    // Story mode shows the time on the target panel and the other modes on the HUD's digits, so
    // the two visibilities are set as opposites.
    SetClipVisible(m_timer, !story);
    if (panel)
        panel->SetLevelModeTimeVisible(story);
    SetClipVisible(m_timer02, false);
    if (!ground)
        return;
    const int64_t value = CountsUp(mode) ? ClockNow() - ground->m_timeBegun
                                         : int64_t(ground->m_timeLimit) - int64_t(ground->m_playTime);
    // Rounded to the nearest second: 59600 ms gives 60 and 59400 gives 59.
    const int seconds = int((value + 500) / 1000);
    if (!story)
        SetTimeNum(m_digits, seconds);
    else if (panel)
        panel->SetLevelModeTime(seconds);
}

void DlgHUD::UpdateGameOverTimer()
{
    PlayGround* ground = ClockGround();
    if (!ground || ground->m_gameOver)
        return;
    const int mode = hudmodes::Mode();
    const bool countUp = CountsUp(mode);
    if (!countUp && !g_bHasMatchTimeLimitMode)
        return;
    const int64_t value =
        countUp ? int64_t(ground->m_playTime) : int64_t(ground->m_timeLimit) - int64_t(ground->m_playTime);
    const int seconds = int((value + 500) / 1000);
    LOG_D("T_%u...%u==%d, %d", unsigned(ground->m_timeBegun), unsigned(ground->m_playTime), ground->m_timeLimit,
          seconds);
    // Integer division cuts toward zero, so this holds for as long as the rounded seconds are 0 or
    // more: -1499 ms still shows 0, while -1500 ms would be -1 and stops the display.
    bool display = value + 500 >= -999;
    if (g_bHasMatchTimeLimitMode) {
        display = display && seconds <= ground->m_timeLimit / 1000;
        if (display) {
            // m_emergency latches the warning so it sounds once; from then on DigitImage uses the
            // other digit set and the music pitch below is raised.
            if (seconds <= _emergency_sound_time && !m_emergency) {
                PlayClockSound(kGameOverSound, m_timer);
                m_emergency = true;
            }
            // From 5 down each new second sounds once. The range -1499 to 499 is exactly the one
            // that rounds to 0 and gets the closing sound.
            if (seconds != m_lastTimerSecond && value + 500 <= 5999) {
                m_lastTimerSecond = seconds;
                PlayClockSound(value >= -1499 && value <= 499 ? kGameOverSound : kCountDownSound, m_timer);
            }
        }
    }
    if (display) {
        DlgHudTarget* panel = IgmHudTargetPanel();
        if (panel && panel->IsLevelMode())
            panel->SetLevelModeTime(seconds);
        else
            SetTimeNum(m_digits, seconds);
    }
    if (m_emergency)
        SetMusicPitch(1.2f);
}

// ---- overtime ----

void DlgHUD::EnterIntervalBeforeOverTime(int ms)
{
    // State 0 shows the banner, 1 the info text after it, 2 the count-down and 3 nothing;
    // UpdateOverTime moves from 0 towards 2 and EnterOverTimeState sets 3.
    m_overTimeState = 0;
    m_overTimeLeft = ms;
    SetClipVisible(m_overTimeGroup, true);
    const Game* game = Game::getInstance();
    const bool chinese = game && game->GetLanguage() == kClockChineseUi;
    fplayer::character* banner = m_overTimeBanner[chinese ? 0 : 1];
    SetClipVisible(banner, true);
    PlayFrom(banner, 0);
}

void DlgHUD::UpdateOverTime(int dt)
{
    if (m_overTimeLeft > 0) {
        m_overTimeLeft = std::max(m_overTimeLeft - dt, 0);
        // The count-down takes over from the banner or the info text, whichever is running; states
        // 2 and 3 are excluded so the clip isn't rewound on each update or shown again in
        // overtime.
        if (m_overTimeLeft < kOverTimeCountDownMs && (m_overTimeState == 0 || m_overTimeState == 1)) {
            m_overTimeState = 2;
            SetClipVisible(m_overTimeCountDown, true);
            StopOn(m_overTimeCountDown, 0);
        }
    }
    fplayer::character* cn = m_overTimeBanner[0];
    switch (m_overTimeState) {
    case 2:
        if (m_overTimeCountDown) {
            const int n = m_overTimeCountDown->get_frame_count();
            // Maps the time left onto the clip's frames: with 96 of them, 2000 ms left gives 95 -
            // 48 = 47 and 0 ms gives 95, the last. Just under 4000 ms gives -1, which the next
            // line raises to 0.
            const long frame = (n - 1) - std::lround(double(n) * m_overTimeLeft / kOverTimeCountDownMs);
            m_overTimeCountDown->goto_frame(int(std::max(frame, 0L)));
        }
        break;
    case 1:
        if (cn && cn->get_current_frame() >= 9)
            StopOn(m_overTimeInfo, 9);
        break;
    case 0: {
        fplayer::character* banner = cn && cn->m_visible ? cn : m_overTimeBanner[1];
        if (banner && banner->get_current_frame() >= 34) {
            StopOn(banner, 34);
            SetClipVisible(m_overTimeInfo, true);
            PlayFrom(m_overTimeInfo, 0);
            m_overTimeState = 1;
        }
        break;
    }
    default:
        break;
    }
}

void DlgHUD::EnterOverTimeState()
{
    // No case handles 3, so UpdateOverTime leaves the hidden clips alone from here on.
    m_overTimeState = 3;
    for (fplayer::character* clip : {m_overTimeCountDown, m_overTimeBanner[0], m_overTimeBanner[1], m_overTimeInfo})
        SetClipVisible(clip, false);
}

// ---- the digits ----

void DlgHUD::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    // The special ids are answered first, since what remains is taken as a digit slot counted from
    // kDigitCallbackBase.
    if (id == kSpecialItemCallback) {
        DrawSpecialItemIcon(x, y, w, h, colour);
        return;
    }
    if (id == kBossPortraitCallback) {
        DrawBossPortrait(x, y, w, h);
        return;
    }
    if (id == kAutoUseCallback || id == kAutoUseCallback + 1) {
        DrawGameItemIcon(x, y, w, h, colour);
        return;
    }
    const int slot = id - kDigitCallbackBase;
    if (slot < 0 || slot >= int(m_digits.size()) || m_digits[size_t(slot)].second < 0)
        return;
    DrawImage(DigitImage(m_digits[size_t(slot)].second, m_emergency).c_str(), x, y, w, h, colour);
}
