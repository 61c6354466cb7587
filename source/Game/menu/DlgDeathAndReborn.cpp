// The death-and-rebirth overlay: count-down, progress, tips and the paid rebirth.
#include "Game/menu/DlgDeathAndReborn.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/Game.h"
#include "Game/game/GameModeRules.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/MoneyChecks.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/menu/BaseMenu.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/ModelOperation.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgHUD.h"
#include "Game/menu/IGM.h"
#include "Game/strings/PlayerText.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "Game/game/Zones/ZoneMgr.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace {

constexpr int kTextFakeDeath = 289, kTextDeath = 139;
constexpr int kTipFakeDeath = 1406, kTipDeath = 1405;
constexpr int kTipNoPaidRebirth = 294, kTipWatching = 891, kTipRebirthsLeft = 2037;
// Paid and free rebirth tips; the second of each pair when the rebirth lifts to the top level.
constexpr int kTipPrice[2] = {290, 1426};
constexpr int kTipFree[2] = {292, 1427};
constexpr int kTipFreeLimited[2] = {1409, 1428};
// Room user texts with values stay within this.
constexpr size_t kTipBytes = 256;

} // namespace

DlgDeathAndReborn::DlgDeathAndReborn(BaseMenu* menu, const char* clipName, DlgBase* parent)
    : DlgBase(menu, clipName, parent)
{
}

bool DlgDeathAndReborn::Init()
{
    DlgBase::Init();
    if (ZoneMgr* zones = ZoneMgr::s_instance.get())
        zones->m_bgSound.SetBGPlayPitch(1.0f);
    m_pCountDown = FindUnder("txtcountdown");
    m_pButton = FindUnder("btnEmpty");
    m_pAnimLife = FindUnder("animlife");
    m_pAnimDead = FindUnder("animdead");
    m_pBg = FindUnder("bg");
    m_pVip = FindUnder("displayCallbackvip");
    SetClipFrame(m_pButton, kButtonNormal);
    SetClipVisible(FindUnder("btn"), false);
    SetText(FindUnder("text"), MenuText(kTextFakeDeath));
    SetClipFrame(m_pAnimLife, 0);
    SetClipFrame(m_pAnimDead, 0);
    SetClipVisible(m_pDlgChr, false);
    return true;
}

// ---- who is waiting ----

Player* DlgDeathAndReborn::WatchedPlayer()
{
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    if (!objects)
        return nullptr;
    return IsGameObserver() ? objects->GetFocusHero() : objects->GetHero();
}

// A player is the Game's current user. For an observer, the hero in focus is looked up in the
// session's room by GUID, which serves as the room user id. Null when the Game, the session or the
// hero is absent.
GameRoomUser* DlgDeathAndReborn::WatchedRoomUser()
{
    if (!IsGameObserver()) {
        Game* game = Game::getInstance();
        return game ? game->GetCurUser() : nullptr;
    }
    CGameSession* session = CGameSession::s_instance.get();
    Player* watched = WatchedPlayer();
    return session && watched ? session->m_gameRoom.GetGameRoomUser((unsigned long long)watched->GetGUID()) : nullptr;
}

int DlgDeathAndReborn::RebirthLimit()
{
    GameRoomUser* user = WatchedRoomUser();
    // A VIP level of -1 means no VIP; an absent user gets the normal limit too.
    return user && user->m_vipLevel != -1 ? _i_vip_reborn_times : _i_normal_reborn_times;
}

int DlgDeathAndReborn::RebirthsLeft()
{
    Hero* hero = ObjectMgr::FindHero();
    // A negative used count is taken as 0. The result itself can fall below 0, as with a limit of
    // 3 and 4 used, so test it with <= 0 as Show does.
    return hero ? RebirthLimit() - std::max(hero->m_rebirthsUsed, 0) : 0;
}

// Free rebirths count only while no rebirth limit is in force. A true result also means
// WatchedRoomUser is not null, which _InitText relies on when it reads m_freeRebirths.
bool DlgDeathAndReborn::RebirthIsFree()
{
    GameRoomUser* user = WatchedRoomUser();
    return user && user->m_freeRebirths != 0 && !_b_enable_limit_reborn_times;
}

// ---- showing and counting ----

void DlgDeathAndReborn::Show(bool show)
{
    if (show) {
        SetClipVisible(m_pBg, !m_restartPending);
        _InitText();
        // The frame is the button's state, not just its look: the touch handlers read it back and
        // refuse a disabled button. Observers get it disabled, as does a player whose limited
        // rebirths are used up.
        int frame = kButtonNormal;
        if (IsGameObserver())
            frame = kButtonDisabled;
        else if (_b_enable_limit_reborn_times && ObjectMgr::FindHero() && RebirthsLeft() <= 0)
            frame = kButtonDisabled;
        SetButtonFrameOf(frame);
    } else {
        m_restartPending = false;
    }
    DlgBase::Show(show);
}

void DlgDeathAndReborn::SetButtonFrameOf(int frame)
{
    SetClipFrame(m_pButton, frame);
}

void DlgDeathAndReborn::StartCountDown(int ms)
{
    PlayGround* ground = MatchPlayGround();
    m_total = ms;
    // A count-down begun during a pause is marked here, and Update starts it again in full once
    // the pause ends. The background stays hidden until then.
    m_restartPending = ground && ground->m_paused;
    m_fake = ground && _fake_death_time > 0;
    SetText(FindUnder("text"), MenuText(m_fake ? kTextFakeDeath : kTextDeath));
    m_remaining = ms;
    const bool over = ground && ground->m_gameOver;
    if (!over) {
        // With 0 ms nothing counts: the overlay appears with an empty number and stays until
        // something else closes it, such as StopCountDown.
        m_counting = ms > 0;
        // Show clears a pending restart as it hides; showing keeps it.
        const bool pending = m_restartPending;
        Show(true);
        m_restartPending = pending;
        SetClipVisible(m_pBg, !m_restartPending);
        SetText(m_pCountDown, m_counting ? FillText("%d", {ms / 1000}).c_str() : "");
    }
    SetClipFrame(m_pAnimLife, 0);
    // At most one of the two clips is shown. ProgressClip must choose by the same flag, or the
    // clip that advances would be the hidden one.
    SetClipVisible(m_pAnimLife, m_counting && m_fake);
    SetClipFrame(m_pAnimDead, 0);
    SetClipVisible(m_pAnimDead, m_counting && !m_fake);
    fplayer::character* tip = FindUnder("txttip01");
    SetText(tip, MenuText(m_fake ? kTipFakeDeath : kTipDeath));
    SetClipVisible(tip, m_counting);
}

void DlgDeathAndReborn::StopCountDown()
{
    Finish();
}

// The common end for a stop, time running out, the end of the match and a rebirth by button: hides
// the overlay and restores the HUD's buttons.
void DlgDeathAndReborn::Finish()
{
    SetText(m_pCountDown, "0");
    Show(false);
    RestoreHud();
}

void DlgDeathAndReborn::RestoreHud()
{
    Game* game = Game::getInstance();
    if (game && game->m_bMapLoadFlag)
        return;
    IGM* igm = IGM::s_instance.get();
    if (auto* hud = igm ? dynamic_cast<DlgHUD*>(igm->GetDlg(IGM::DLG_HUD)) : nullptr) {
        hud->SetSpeedUpAndAutoUseItemBtnVisible(true);
        hud->SetSwitchFocusBtnVisible(false);
    }
}

fplayer::character* DlgDeathAndReborn::ProgressClip() const
{
    return m_fake ? m_pAnimLife : m_pAnimDead;
}

void DlgDeathAndReborn::Update(int dt)
{
    DlgBase::Update(dt);
    // UpdateProcess sets -1 when the time has run out, and a negative value stops the rest of the
    // update.
    if (m_remaining < 0)
        return;
    SetClipVisible(m_pCountDown, true);
    SetClipVisible(m_pButton, _b_can_reborn_with_money);
    PlayGround* ground = MatchPlayGround();
    if (!ground)
        return;
    // Tested before m_counting, so an overlay without a running count-down also closes when the
    // match ends.
    if (ground->m_gameOver) {
        Finish();
        return;
    }
    if (!m_counting || ground->m_paused)
        return;
    // The first frame after the pause starts over from m_total. StartCountDown sets the flag anew
    // from the ground, which is no longer paused, so the restart happens once.
    if (m_restartPending) {
        m_restartPending = false;
        StartCountDown(m_total);
    }
    UpdateProcess(dt);
}

void DlgDeathAndReborn::UpdateProcess(int dt)
{
    const int left = m_remaining - dt;
    if (fplayer::character* clip = ProgressClip()) {
        const int frames = clip->get_frame_count();
        // The share of time gone picks the frame: with 2000 of 5000 ms left and 51 frames, 0.6
        // times 50 gives frame 30. A total of 0 or less counts as done, which avoids dividing by
        // zero.
        const float done = left <= 0 || m_total <= 0 ? 1.0f : 1.0f - float(left) / float(m_total);
        SetClipFrame(clip, std::min(int(std::lround(done * float(frames - 1))), frames - 1));
    }
    if (left < 1) {
        m_remaining = -1;
        Finish();
        return;
    }
    m_remaining = left;
    // Rounds up to whole seconds, so the number does not reach 0 while time is left: 4001 ms shows
    // 5, 4000 ms shows 4.
    SetText(m_pCountDown, FillText("%d", {left / 1000 + (left % 1000 ? 1 : 0)}).c_str());
}

// ---- the tips ----

void DlgDeathAndReborn::_InitText()
{
    // The text goes either into txttip02 alone or, under a rebirth limit, into txttip03 for the
    // rebirths left and txttip for the offer. All three are emptied first, since the previous
    // showing may have used others.
    fplayer::character* tip02 = FindUnder("txttip02");
    fplayer::character* tip03 = FindUnder("txttip03");
    fplayer::character* tip = FindUnder("txttip");
    for (fplayer::character* text : {tip02, tip03, tip})
        SetText(text, "");
    SetClipVisible(m_pVip, false);
    if (!_b_can_reborn_with_money) {
        SetText(tip02, MenuText(kTipNoPaidRebirth));
        return;
    }
    if (IsGameObserver()) {
        // Stays empty when the watched user or the name is not found; the text is shown all the
        // same.
        std::string name;
        CGameSession* session = CGameSession::s_instance.get();
        if (GameRoomUser* watched = WatchedRoomUser(); watched && session)
            if (const char* n = session->GetUserNameByUid(watched->m_userId))
                name = StripMarkupBytes(n);
        SetText(tip02, FillText(MenuText(kTipWatching), {name.c_str()}, kTipBytes).c_str());
        return;
    }
    const int top = _b_can_reborn_to_max_level ? 1 : 0;
    GameRoomUser* user = WatchedRoomUser();
    std::string text;
    if (!RebirthIsFree()) {
        // The same flag picks the currency here and in onClicked, but with different codes: 2 or 3
        // for the price text, 0 or 1 for IsMoneyEnough. Change them together.
        const auto price = GetMoneyTextOrAvatarName(_b_reborn_use_coin ? 2 : 3, _reborn_cost_num);
        text = FillText(MenuText(kTipPrice[top]), {price.c_str()}, kTipBytes);
    } else if (IsUserLevelLimited()) {
        text = FillText(MenuText(kTipFreeLimited[top]), {user->m_freeRebirths, g_gameroomDifficultGrade},
                        kTipBytes);
    } else {
        text = FillText(MenuText(kTipFree[top]), {user->m_freeRebirths}, kTipBytes);
    }
    if (_b_enable_limit_reborn_times) {
        SetText(tip03, FillText(MenuText(kTipRebirthsLeft), {RebirthsLeft()}, kTipBytes).c_str());
        SetText(tip, text.c_str());
        SetClipVisible(m_pVip, user && user->m_vipLevel != -1);
    } else {
        SetText(tip02, text.c_str());
    }
}

// ---- touches ----

bool DlgDeathAndReborn::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    // Without the null test, a null ch would equal a missing button, whose frame would then be
    // read.
    if (!ch || ch != m_pButton || m_pButton->get_current_frame() == kButtonDisabled)
        return false;
    SetButtonFrameOf(kButtonPressed);
    return true;
}

bool DlgDeathAndReborn::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    // A disabled button is left alone, as a release would put it back on the normal frame and let
    // clicks through.
    if (!ch || ch != m_pButton || m_pButton->get_current_frame() == kButtonDisabled)
        return false;
    SetButtonFrameOf(kButtonNormal);
    return true;
}

bool DlgDeathAndReborn::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (!ch || ch != m_pButton || !_b_can_reborn_with_money)
        return false;
    if (m_pButton->get_current_frame() == kButtonDisabled)
        return true;
    // Money is checked only when the rebirth is not free. If there is not enough, the overlay
    // stays open and the count-down goes on.
    if (!RebirthIsFree() && !IsMoneyEnough(_b_reborn_use_coin ? 0 : 1, _reborn_cost_num, true, this, nullptr))
        return true;
    if (Hero* hero = ObjectMgr::FindHero())
        hero->SendRebornNow();
    Finish();
    return true;
}

// ---- drawing ----

void DlgDeathAndReborn::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    if (!callback)
        return;
    // displayCallback tells the clips apart by these ids: 0 draws the fish, 1 the VIP symbol.
    const struct {
        const char* clip;
        int id;
    } slots[] = {{"displaycallback_fish", 0}, {"displayCallbackvip", 1}};
    for (const auto& s : slots) {
        fplayer::character* clip = FindUnder(s.clip);
        if (!clip)
            continue;
        auto* params = new DisplayCallbackParams(s.id, m_pMenu);
        m_displayCallbacks.push_back(params);
        RoradeVO::RegisterDisplayCallback(clip, callback, params);
    }
}

void DlgDeathAndReborn::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    GameRoomUser* user = WatchedRoomUser();
    if (id == 1) {
        if (user && user->m_vipLevel != -1)
            DrawImage("texture/2d/symbol/vip.png", x, y, w, h, colour);
        return;
    }
    PlayGround* ground = MatchPlayGround();
    // The fish is that of the watched user, so an observer sees the one in focus. The model stays
    // null for an id other than 0, or without a ground or user.
    Model* model = id == 0 && ground && user ? ground->GetFishModel(user->m_userId) : nullptr;
    ModelOperation::RenderAtUnitScale(model, eng::core::rect<int>(x, y, x + w, y + h), eng::core::vector3d<float>(-6, 6, 6),
                                      eng::core::vector3d<float>(0, 0, 0));
}
