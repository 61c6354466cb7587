/*
 * Runs a fold-out strip of buttons as a small state machine over one window timeline. Touch
 * handlers record a request or open a screen; the per-frame Update turns the request into a
 * timeline move, then refreshes locks, badges, ice and shakes. The button index is the shared key:
 * a row of kRows, an entry of m_buttons and the argument of the lock rules all mean the same
 * button. A global frame value carries the window's position from one menu object to the next.
 * Init has to run first, since it finds the clips and fills m_buttons.
 */
#include "Game/menu/CFlexibleMenu.h"

#include "Common/screen/ScreenMetrics.h"
#include "EffectEditor/Efflib/EffectManager.h"
#include "Game/Network/CGameSession.h"
#include "Game/data/AchievementRecord.h"
#include "Game/game/Game.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgMessageBoard.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgTask.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "base/thread/Logger.h"
#include "fplayer/src/fplayer/character.h"

#include <cmath>
#include <cstdio>
#include <string>

namespace {
// Frame 9 is the second entry of the stage table, the one SetMenuState uses for
// FLEXIBLE_MENU_HALF.
constexpr int32_t kStartMenuFrame = 9;
} // namespace

// Written by the destructor and read by Init, so a rebuilt menu comes back at the frame where the
// old one stood.
int32_t __menu_cur_anim_frame = kStartMenuFrame;
// True until SetAnimForTuition has made its one decision. Being global, that answer outlives the
// menu object.
bool init_flexible_menu_to_zero_frame = true;

void ResetFlexibleMenuMemory()
{
    __menu_cur_anim_frame = kStartMenuFrame;
    init_flexible_menu_to_zero_frame = true;
}
const char* const _ice_eff_addr = "Effects/didiver/scene/ice_01.beff";

// Start frames, paired by index with the end frames in the next table. The moves are 0 to 9, 9 to
// 18, 18 to 38 and 28 to 38. UpdateState looks up the current frame here, so both tables must keep
// the same order and length.
const int CFlexibleMenu::__stage_anim_frame[kStages] = {0, 9, 18, 28};
const int CFlexibleMenu::__stage_next_anim_frame[kStages] = {9, 18, 38, 38};

namespace flexible_menu {

const float __ice_eff_cam_pos[3] = {-3.0f, 14.4f, 3.3f};

enum Action { OPEN_MODES, SUBMENU, SHOP, LOTTERY, TASK, BAG };

struct ButtonRow {
    int number;
    int caption;
    int needLevel;
    int tutorial;
    Action action;
    int category;
};

// Row order is the button index, and it differs from the clip number: index 3 has number 6, so its
// clips are menubtn06 and btn06. Moving a row means updating kTaskButton, kMailButton and
// kFriendButton, which are plain indexes into this table.
const ButtonRow kRows[CFlexibleMenu::kButtons] = {
    {1, 2005, 0, -1, OPEN_MODES, 0}, {2, 2006, 5, 805, SUBMENU, 2}, {3, 214, 8, 807, SHOP, 0},
    {6, 661, 2, 802, LOTTERY, 0},    {4, 585, 4, 804, TASK, 0},     {5, 2056, 5, 805, SUBMENU, 1},
    {7, 2057, 6, 806, SUBMENU, 3},   {8, 215, 8, 807, BAG, 0},      {9, 2055, 4, 804, SUBMENU, 9},
    {10, 44, 4, 804, SUBMENU, 4}};

constexpr int kTaskButton = 4;
constexpr int kMailButton = 5;
constexpr int kFriendButton = 6;

// The clip helpers here accept null, so a clip missing from the art leaves its part without effect
// and callers need no test of their own.
fplayer::character* Under(const char* path, fplayer::character* from)
{
    return from ? RoradeVO::Find(path, from) : nullptr;
}

void Stop(fplayer::character* clip, int frame)
{
    if (clip)
        RoradeVO::GotoFrame(clip, frame, false, -1);
}

void Hide(fplayer::character* clip)
{
    if (clip)
        clip->m_visible = false;
}

bool Playing(const fplayer::character* clip)
{
    return clip && clip->get_play_state() == fplayer::character::PLAY;
}

// Gives -1 for a null clip, which no real frame index equals.
int LastFrame(const fplayer::character* clip)
{
    return clip ? clip->get_frame_count() - 1 : -1;
}

// Plays the clip from frame 0 to its last frame.
void PlayThrough(fplayer::character* clip)
{
    if (clip)
        RoradeVO::GotoFrame(clip, 0, true, LastFrame(clip));
}

// The cast turns a slot holding another dialog type into null, so callers test one pointer for
// that case and for a missing LGM alike.
DlgAquarium* HomeScreen()
{
    LGM* lgm = LGM::s_instance.get();
    return lgm ? dynamic_cast<DlgAquarium*>(lgm->GetDlg(61)) : nullptr;
}

template <class Dlg>
Dlg* LobbyDlg(unsigned slot)
{
    LGM* lgm = LGM::s_instance.get();
    return lgm ? dynamic_cast<Dlg*>(lgm->GetDlg(slot)) : nullptr;
}

TuitionMgr* RunningTuitions() { return TuitionMgr::s_instance.get(); }

bool TutorialShown()
{
    TuitionMgr* tuition = RunningTuitions();
    return tuition && tuition->IsShow();
}

bool TeachingTutorialCurrent()
{
    TuitionMgr* tuition = RunningTuitions();
    return tuition && TuitionMgr::IsNewGuideTuition(tuition->GetCurTuitionType());
}

const GameRoomUser* CurrentUser()
{
    Game* game = Game::s_instance.get();
    return game ? game->GetCurUser() : nullptr;
}

// The account record can reach the client after the home screen shows; until it does the
// level reads 0 and every lock or tutorial decision taken on it would be wrong for good.
bool LevelKnown()
{
    const GameRoomUser* user = CurrentUser();
    return user && user->m_level > 0;
}

} // namespace flexible_menu

using namespace flexible_menu;

// Without a group clip the other pointers stay null and unlocked stays false. Init still stores
// such an entry, which keeps the later indexes in step with kRows.
void st_popup_button::init(BaseMenu* owner, int number)
{
    menu = owner;
    if (!group)
        return;
    btn = Under(NumberedName("btn%02d", number).c_str(), group);
    text = Under("text", group);
    anim = Under("anim", group);
    bgtip = Under("bgtip", group);
    bgtipText = Under("bgtip.txtnews", group);
    bgtip01 = Under("bgtip01", group);
    bgtip01Text = Under("bgtip01.txtnews", group);
    animice = Under("animice", group);
    bgice = Under("bgice", group);
    // This clip lies inside bgice, so hiding the ice hides its breaking animation too.
    animanniu = Under("bgice.animanniu", group);
    Stop(group, 0);
    Stop(animanniu, 0);
    Stop(animice, 0);
    // Ice and badges start hidden; SetLockButtonState later shows the ice of locked buttons, once
    // the level is known.
    for (fplayer::character* clip : {animice, bgice, bgtip, bgtip01})
        Hide(clip);
}

CFlexibleMenu::CFlexibleMenu(BaseMenu* menu, const char* clip, DlgBase* parent) : DlgBase(menu, clip, parent)
{
    // Makes the next SetLockButtonState run even for an unchanged user, because the new object's
    // buttons have no lock state yet.
    g_refresh_menu_ice_state_once = 1;
}

CFlexibleMenu::~CFlexibleMenu()
{
    if (m_windowClip)
        __menu_cur_anim_frame = m_windowClip->get_current_frame();
    // The effect is created with destruction on finish turned off, so the menu has to release it
    // itself.
    DestroyIceEffect();
    m_buttons.clear();
}

bool CFlexibleMenu::Init()
{
    DlgBase::Init();
    // DlgBase::Init comes first because m_pDlgChr is read here.
    m_windowClip = m_pDlgChr;
    Stop(m_windowClip, 0);
    m_btnToggle = FindUnder("btntian");
    Stop(m_btnToggle, 0);
    m_buttons.clear();
    for (const ButtonRow& row : kRows) {
        st_popup_button button;
        button.group = FindUnder(NumberedName("menubtn%02d", row.number).c_str());
        button.init(m_pMenu, row.number);
        m_buttons.push_back(button);
    }
    // The target must equal the frame shown, since Update compares the two to tell whether the
    // window is at rest.
    m_targetFrame = __menu_cur_anim_frame;
    Stop(m_windowClip, m_targetFrame);
    SetToggleFor(m_targetFrame);
    _InitText();
    Hide(FindUnder("btnpopup"));
    Show(false);
    return true;
}

// Runs from Init and again on every Show(true), so the captions are fetched anew from the string
// table each time.
void CFlexibleMenu::_InitText()
{
    if (!m_pMenu)
        return;
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i].text)
            m_pMenu->SetSWFText(m_buttons[i].text, CStringManager::GetString(kRows[i].caption),
                                eng::video::SColor(0));
}

// The toggle's frame doubles as state: frame 1 means the strip is fully open at 18, and onClicked
// reads it back to choose the request.
void CFlexibleMenu::SetToggleFor(int frame)
{
    Stop(m_btnToggle, frame == 18 ? 1 : 0);
}

void CFlexibleMenu::Show(bool show)
{
    if (show) {
        _InitText();
        // Showing drops a pending request and snaps to the target, so a move cut short by hiding
        // appears finished instead of resuming halfway.
        m_request = -1;
        Stop(m_windowClip, m_targetFrame);
        SetToggleFor(m_targetFrame);
    }
    DlgBase::Show(show);
}

bool CFlexibleMenu::IsShow()
{
    return m_pDlgChr && m_pDlgChr->m_visible;
}

void CFlexibleMenu::RegisterDisplayCallback(SwfDisplayCallback fn)
{
    fplayer::character* clip = FindUnder("callback");
    if (!clip || !fn)
        return;
    auto* params = new DisplayCallbackParams(0, m_pMenu);
    m_displayCallbacks.push_back(params);
    RoradeVO::RegisterDisplayCallback(clip, fn, params);
}

void CFlexibleMenu::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor*)
{
    // Id 0 is the one RegisterDisplayCallback puts in its parameters; without a live effect handle
    // there is nothing to draw.
    if (id != 0 || !m_iceEffect)
        return;
    // The offsets shift the drawing from the callback clip to the button whose ice is breaking.
    ToolFunction::RenderEffect(m_iceEffect, x + (int)m_iceOffsetX, y + (int)m_iceOffsetY, w, h,
                               __ice_eff_cam_pos);
}

// ---- stages ----

void CFlexibleMenu::SetMenuState(FlexibleMenuState state)
{
    int target = 0;
    if (state == FLEXIBLE_MENU_HALF)
        target = 9;
    else if (state == FLEXIBLE_MENU_ALL)
        target = 18;
    m_targetFrame = target;
    if (m_windowClip) {
        const int current = m_windowClip->get_current_frame();
        // The timeline is played forwards only: from 0 to HALF it runs frames 0 to 9, while from
        // 28 to ALL it jumps straight to 18.
        if (current <= target)
            RoradeVO::GotoFrame(m_windowClip, current, true, target);
        else
            Stop(m_windowClip, target);
    }
    SetToggleFor(target);
}

void CFlexibleMenu::ShowAllMenu()
{
    if (m_targetFrame == 18)
        return;
    // Set before Show, which snaps the window to this target. A menu already aimed at 18 returns
    // above without being shown again.
    m_targetFrame = 18;
    Show(true);
}

void CFlexibleMenu::InitAnim()
{
    if (!m_windowClip)
        return;
    const int frame = m_windowClip->get_current_frame();
    // Frame 0 and the last frame are both left alone as folded positions; any other frame, even
    // one in mid-move, is reset to half open.
    if (frame == 0 || frame == LastFrame(m_windowClip))
        return;
    Stop(m_windowClip, 9);
    m_targetFrame = 9;
    SetToggleFor(9);
}

bool CFlexibleMenu::IsWindowAnimPlaying() const
{
    return Playing(m_windowClip);
}

void CFlexibleMenu::SetAnimForTuition()
{
    // The flag is spent only once the level is known, so an early call leaves the decision for a
    // later Update.
    if (!init_flexible_menu_to_zero_frame || !LevelKnown())
        return;
    init_flexible_menu_to_zero_frame = false;
    // Levels 1 and 2 start folded at frame 0; from level 3 on, the frame restored by Init stands.
    if (CurrentUser()->m_level >= 3)
        return;
    // The saved frame, the target and both clips change together, otherwise a later Show would
    // snap back to the old stage.
    __menu_cur_anim_frame = 0;
    m_targetFrame = 0;
    Stop(m_windowClip, 0);
    Stop(m_btnToggle, 0);
}

// Consumes the request left by a tap or swipe. One that arrives while the window is between stages
// matches no table entry and is dropped.
void CFlexibleMenu::UpdateState()
{
    if (m_request == -1 || !m_windowClip)
        return;
    int frame = m_windowClip->get_current_frame();
    // The last frame is treated as frame 0, so the next request plays the opening move from there.
    if (frame == LastFrame(m_windowClip))
        frame = 0;
    // Only 9 and 28 depend on the request's value. At 9, request 0 plays 9 to 18, while request 1
    // jumps to 28 and plays to 38. At 0 and 18 either value gives the same move.
    if (frame == 9 && m_request == 1)
        frame = 28;
    else if (frame == 28 && m_request == 0)
        frame = 9;
    for (int i = 0; i < kStages; ++i)
        if (frame == __stage_anim_frame[i]) {
            RoradeVO::GotoFrame(m_windowClip, frame, true, __stage_next_anim_frame[i]);
            m_targetFrame = __stage_next_anim_frame[i];
            break;
        }
    m_request = -1;
}

// ---- per frame ----

void CFlexibleMenu::Update(int ms)
{
    DlgBase::Update(ms);
    if (IsShow()) {
        // Both wait for the player's level; a late account record lands here.
        SetLockButtonState();
        SetAnimForTuition();
    }
    // Runs before the rest check below: starting a move also changes m_targetFrame, so the window
    // is not stopped on the frame it is leaving.
    UpdateState();
    // The player stops a timeline at its target by itself, so a window resting there counts too.
    if (m_windowClip && m_windowClip->get_current_frame() == m_targetFrame) {
        if (Playing(m_windowClip))
            m_windowClip->set_play_state(fplayer::character::STOP);
        SetToggleFor(m_targetFrame);
    }
    // Comes after the lock refresh because the badges depend on whether the ice is visible.
    UpdateButtonTipNum();
    UpdateIceAnim();
    UpdateShake(ms);
}

void CFlexibleMenu::UpdateButtonTipNum()
{
    // One size test covers both indexes used below, as kFriendButton is the higher one.
    if (m_buttons.size() <= (size_t)kFriendButton)
        return;
    // A missing bgice clip counts as locked, so such a button gets no badge.
    auto unlockedIce = [](const st_popup_button& b) { return b.bgice && !b.bgice->m_visible; };
    st_popup_button& friends = m_buttons[kFriendButton];
    if (unlockedIce(friends)) {
        ShowOnlineFriendsNum(m_pMenu, friends.bgtip);
    } else {
        Hide(friends.bgtip);
        Hide(friends.bgtip01);
    }
    st_popup_button& mail = m_buttons[kMailButton];
    if (!unlockedIce(mail)) {
        Hide(mail.bgtip);
        Hide(mail.bgtip01);
        // Nothing is shown now: once unlocked again the count is shown afresh.
        mail.shownCount = 0;
        return;
    }
    LGM* lgm = LGM::s_instance.get();
    const auto* board = lgm ? dynamic_cast<const DlgMessageBoard*>(lgm->GetDlg(LGM::DLG_MESSAGE_BOARD)) : nullptr;
    const int count = (HomeScreen() ? GetUnreadMailCount() : 0) + (board ? board->GetNewVisitCount() : 0);
    // The text is rewritten only when the sum changes: 3 unread mails and 2 new visits show 5
    // once, and later updates stop here until the sum differs.
    if (count == mail.shownCount)
        return;
    mail.shownCount = count;
    Hide(mail.bgtip);
    if (mail.bgtip01)
        mail.bgtip01->m_visible = count != 0;
    if (count >= 1 && mail.bgtip01Text && m_pMenu)
        m_pMenu->SetSWFText(mail.bgtip01Text, std::to_string(count).c_str(), eng::video::SColor(0));
}

void CFlexibleMenu::UpdateIceAnim()
{
    // The index is set by PlayMenuIceAnimForTution and returns to -1 when the ice is gone, so at
    // most one button is followed at a time.
    if (m_iceIndex < 0 || m_iceIndex >= (int)m_buttons.size())
        return;
    st_popup_button& button = m_buttons[(size_t)m_iceIndex];
    if (button.group && button.group->get_current_frame() == LastFrame(button.group))
        Stop(button.group, 0);
    // The effect starts a quarter of the way in, by integer division: a 42-frame animation
    // triggers it at frame 10.
    if (button.animanniu && button.animanniu->get_current_frame() == button.animanniu->get_frame_count() / 4) {
        // Several updates can fall on the same clip frame; releasing the old handle first restarts
        // the effect rather than leaking one.
        DestroyIceEffect();
        if (EffectManager* effects = EffectManager::s_instance.get()) {
            const int handle = effects->CreateEffectInstance(_ice_eff_addr);
            if (handle > 0) {
                m_iceEffect = handle;
                effects->SetDestroyWhenFinish(handle, false);
                effects->SetPosition(handle, eng::core::vector3d<float>(0, 0, 0));
                effects->SetScale(handle, 1.0f);
            } else {
                LOG_E("ice effect %s could not be created", _ice_eff_addr);
            }
        }
        fplayer::character* callback = FindUnder("callback");
        // Screen distance between the two clip centres: a button at x 300 and a callback clip at x
        // 100 give 200, which displayCallback adds to its own x.
        m_iceOffsetX = SwfXToScnX(GetChrCenterSwfX(button.group)) - SwfXToScnX(GetChrCenterSwfX(callback));
        m_iceOffsetY = SwfYToScnY(GetChrCenterSwfY(button.group)) - SwfYToScnY(GetChrCenterSwfY(callback));
    }
    // Relies on the animation having been started in the same call that set m_iceIndex; an
    // animation not yet playing would be taken for a finished one.
    if (button.bgice && button.bgice->m_visible && button.animanniu && !Playing(button.animanniu)) {
        button.bgice->m_visible = false;
        // Back to frame 0, which PlayMenuIceAnimForTution requires before it will play again.
        Stop(button.animanniu, 0);
        button.unlocked = true;
        m_iceIndex = -1;
    }
}

void CFlexibleMenu::DestroyIceEffect()
{
    if (!m_iceEffect)
        return;
    if (EffectManager* effects = EffectManager::s_instance.get())
        effects->DestoryEffectInstance(m_iceEffect);
    // Zero means no effect, and the handle is cleared even when the manager is already gone.
    m_iceEffect = 0;
}

void CFlexibleMenu::UpdateShake(int ms)
{
    const bool shown = TutorialShown();
    for (st_popup_button& button : m_buttons) {
        if (!button.shaking)
            continue;
        // A shake lasts only while a tutorial is shown. The run in progress is left to finish;
        // ResetMenuShake is what rewinds it.
        if (!shown) {
            button.shaking = false;
            continue;
        }
        button.shakeTimer += ms;
        // Replays once 1000 ms have added up. With 16 ms updates that is the 63rd, at 1008 ms, and
        // the extra 8 ms are discarded.
        if (button.shakeTimer > kShakePeriodMs - 1) {
            button.shakeTimer = 0;
            PlayThrough(button.group);
        }
    }
}

// ---- tutorial hooks ----

int CFlexibleMenu::IndexOfBtn(const fplayer::character* btn) const
{
    if (!btn)
        return -1;
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i].btn == btn)
            return (int)i;
    return -1;
}

bool CFlexibleMenu::IsMenuIceAnimPlaying() const
{
    for (const st_popup_button& button : m_buttons)
        if (Playing(button.animanniu))
            return true;
    // The effect can outlast the clip animation, so input stays refused until the effect has
    // finished as well.
    EffectManager* effects = EffectManager::s_instance.get();
    return m_iceEffect && effects && effects->IsAlive(m_iceEffect) && !effects->IsFinished(m_iceEffect);
}

// Tests only that the ice is hidden, so it is also true for a button unlocked by level without any
// animation.
bool CFlexibleMenu::IsMenuIceAnimPlayed(fplayer::character* btn) const
{
    const int i = IndexOfBtn(btn);
    return i >= 0 && m_buttons[(size_t)i].bgice && !m_buttons[(size_t)i].bgice->m_visible;
}

void CFlexibleMenu::PlayMenuIceAnimForTution(fplayer::character* btn)
{
    const int i = IndexOfBtn(btn);
    if (i < 0)
        return;
    st_popup_button& button = m_buttons[(size_t)i];
    if (!button.bgice || !button.bgice->m_visible || !button.animanniu)
        return;
    // A frame other than 0 means the break is already under way, so repeated calls do not restart
    // it. A single-frame clip has nothing to play.
    if (button.animanniu->get_current_frame() != 0 || button.animanniu->get_frame_count() < 2)
        return;
    PlayThrough(button.animanniu);
    PlayThrough(btn);
    m_iceIndex = i;
}

void CFlexibleMenu::SetMenuShake(fplayer::character* btn)
{
    const int i = IndexOfBtn(btn);
    // A button already shaking is left alone, so calling this repeatedly does not keep resetting
    // its timer.
    if (i < 0 || m_buttons[(size_t)i].shaking)
        return;
    st_popup_button& button = m_buttons[(size_t)i];
    button.shaking = true;
    button.shakeTimer = 0;
    PlayThrough(button.group);
}

void CFlexibleMenu::ResetMenuShake()
{
    for (st_popup_button& button : m_buttons) {
        button.shaking = false;
        button.shakeTimer = 0;
        Stop(button.group, 0);
    }
}

void CFlexibleMenu::SetLockButtonState()
{
    CGameSession* session = CGameSession::s_instance.get();
    const _UserId user = session ? session->m_client.GetCurUser().m_userId : _UserId();
    // Does its work once per new menu or changed user. With the level still unknown it returns
    // before clearing the flag, so the next Update tries again.
    if ((!g_refresh_menu_ice_state_once && user == m_userId) || !LevelKnown())
        return;
    g_refresh_menu_ice_state_once = 0;
    m_userId = user;
    for (size_t i = 0; i < m_buttons.size(); ++i) {
        st_popup_button& button = m_buttons[i];
        Stop(button.anim, 0);
        button.unlocked = IsButtonUnlocked((int)i);
        if (button.bgice)
            button.bgice->m_visible = !button.unlocked;
    }
}

// The mark needs a button free of ice and an unfinished newcomer task; frame 1 of its inner clip
// means a completed task whose reward is not yet taken.
void CFlexibleMenu::RefreshTaskBtnState()
{
    fplayer::character* mark = FindUnder("tanhao");
    if (m_buttons.size() > (size_t)kTaskButton) {
        const fplayer::character* ice = m_buttons[kTaskButton].bgice;
        if (!ice || ice->m_visible) {
            Hide(mark);
            return;
        }
    }
    Game* game = Game::s_instance.get();
    if (!game)
        return;
    const AchievementRecord* task = game->GetFirstUnFinishedNewcomerTask();
    if (!task) {
        Hide(mark);
        return;
    }
    if (mark)
        mark->m_visible = true;
    const bool rewardDue = task->Completed() && !task->RewardTaken();
    Stop(FindUnder("tanhao.animtanhao"), rewardDue ? 1 : 0);
}

// ---- touches ----

bool CFlexibleMenu::InputRefused() const
{
    if (EffectRunning() || IsMenuIceAnimPlaying())
        return true;
    return false;
}

// Touches on the strip arrive with the scroll clip as their target, so the button is found by
// testing the cursor against each one; the first hit in row order wins.
int CFlexibleMenu::ButtonUnderCursor(int controller, const RoradeVO::Cursor& cursor) const
{
    for (size_t i = 0; i < m_buttons.size(); ++i)
        if (m_buttons[i].btn && IsCursorOnChr(m_buttons[i].btn, controller, cursor))
            return (int)i;
    return -1;
}

bool CFlexibleMenu::onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (InputRefused())
        return false;
    // Stored for every accepted press, because onReleased measures the swipe from here and
    // onClicked relies on m_swiped starting false.
    m_pressX = cursor.x;
    m_pressY = cursor.y;
    m_swiped = false;
    if (!Playing(m_windowClip) && ch && ch == m_pScrollBtn) {
        const int i = ButtonUnderCursor(controller, cursor);
        if (i >= 0 && m_buttons[(size_t)i].anim && m_buttons[(size_t)i].unlocked)
            Stop(m_buttons[(size_t)i].anim, 1);
    }
    return DlgBase::onPressed(path, ch, controller, cursor);
}

bool CFlexibleMenu::onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (InputRefused())
        return false;
    if (ch && ch == m_pScrollBtn) {
        const float dx = cursor.x - m_pressX;
        // At a screen width of 1000 the threshold is 40 units. A leftward move requests 0 and a
        // rightward one 1; m_swiped then keeps the following click from also counting as a tap.
        if (std::fabs(dx) >= SCREEN_WIDTH * kSwipeShare && !TeachingTutorialCurrent()) {
            m_swiped = true;
            m_request = dx < 0 ? 0 : 1;
        }
        // Clears the pressed look on all unlocked buttons, since the finger may have left the one
        // it went down on.
        for (st_popup_button& button : m_buttons)
            if (button.anim && button.unlocked)
                Stop(button.anim, 0);
    }
    return DlgBase::onReleased(path, ch, controller, cursor);
}

bool CFlexibleMenu::onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (InputRefused())
        return false;
    if (!Playing(m_windowClip)) {
        bool toggle = ch && ch == m_btnToggle;
        if (ch && ch == m_pScrollBtn && !m_swiped) {
            const int i = ButtonUnderCursor(controller, cursor);
            if (i >= 0) {
                const st_popup_button& button = m_buttons[(size_t)i];
                TuitionMgr* tuition = RunningTuitions();
                if (button.unlocked && button.anim) {
                    onClickedButton(i);
                } else if (button.bgice && button.bgice->m_visible && i != 0 && TutorialShown() && tuition &&
                           tuition->GetCurTuitionType() == kRows[i].tutorial) {
                    // The tutorial that breaks this ice is running: the tap waits for it.
                } else {
                    ShowLockedTip(kRows[i].needLevel);
                }
            } else {
                // A tap on the strip between buttons acts like the toggle, except during a
                // teaching tutorial. From stage 28 the window first returns to 9.
                if (m_windowClip && m_windowClip->get_current_frame() == 28)
                    Stop(m_windowClip, 9);
                toggle = !TeachingTutorialCurrent();
            }
        }
        // Half open at 9, the toggle shows frame 0, so request 0 opens to 18. Fully open it shows
        // frame 1, and request 1 plays 18 to 38.
        if (toggle)
            m_request = (m_btnToggle && m_btnToggle->get_current_frame() != 0) ? 1 : 0;
    }
    return DlgBase::onClicked(path, ch, controller, cursor);
}

void CFlexibleMenu::OpenFromHome(DlgBase* screen)
{
    if (!screen)
        return;
    screen->SetLastDlg(HomeScreen());
    screen->Show(true);
}

void CFlexibleMenu::onClickedButton(int index)
{
    if (index < 0 || index >= kButtons)
        return;
    SfxUI::Play2DSfx(SfxUI::UI_SOUND_CLICK, nullptr, 0);
    DlgAquarium* home = HomeScreen();
    const bool lobby = LGM::s_instance.get() != nullptr;
    // Each action hides the home screen, except when the task screen opens, which leaves it
    // visible.
    bool hideHome = true;
    switch (kRows[index].action) {
    case OPEN_MODES:
        if (home)
            home->EnterGameModePage(home, true, false, 0);
        break;
    case SUBMENU:
        if (auto* submenu = LobbyDlg<DlgSubmenu>(DlgAquarium::kSubmenuSlot); lobby && submenu) {
            submenu->SetLastDlg(home);
            submenu->SetMenuType(kRows[index].category);
            submenu->Show(true);
        }
        break;
    case SHOP:
    case BAG:
        // Shop and bag are two views of one dialog, so it is left untouched while already on
        // screen.
        if (auto* shop = LobbyDlg<DlgChestShop>(35); shop && !shop->IsShow()) {
            if (kRows[index].action == SHOP)
                shop->DisplayShop();
            else
                shop->DisplayChest(2);
            // The menu is drawn inside the home screen, which the tap hides: back from the shop
            // shows the home screen, or nothing would be left on the screen.
            shop->SetLastDlg(home ? static_cast<DlgBase*>(home) : this);
        }
        break;
    case LOTTERY:
        if (lobby)
            OpenFromHome(LobbyDlg<DlgLottery>(46));
        break;
    case TASK:
        if (auto* task = LobbyDlg<DlgTask>(DlgAquarium::kTaskSlot); lobby && task) {
            OpenFromHome(task);
            hideHome = false;
        }
        break;
    }
    if (hideHome && home)
        home->Show(false);
}

// ---- lock rules ----

bool IsButtonUnlocked(int index)
{
    const GameRoomUser* user = CurrentUser();
    if (!user || index < 0 || index >= CFlexibleMenu::kButtons)
        return false;
    // The first button needs no level or tutorial, and reaching the shared level limit opens all
    // the others at once.
    if (index == 0 || (int)user->m_level >= auto_trigger_tuition_level_limit)
        return true;
    if (TuitionParser::HasTuitionLoad(kRows[index].tutorial))
        return true;
    // Strictly greater: with needLevel 5, a level 5 player still sees ice unless the tutorial
    // check above passes, and level 6 opens the button regardless.
    return (int)user->m_level > kRows[index].needLevel;
}

// An index outside the table yields 1, so callers always get a usable level.
int GetUnlockedLevel(int index)
{
    return index >= 0 && index < CFlexibleMenu::kButtons ? kRows[index].needLevel : 1;
}

// Can be called without a menu object; if the message box is unavailable the tip is logged and
// dropped.
void ShowLockedTip(int level)
{
    CGM* cgm = CGM::s_instance.get();
    auto* box = cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)) : nullptr;
    if (!box) {
        LOG_E("locked tip for level %d: no message box", level);
        return;
    }
    const std::string text = FillText(CStringManager::GetString(CFlexibleMenu::kLockedTipString), {level}, 128);
    box->ShowMsg(text.c_str(), nullptr, 10, 2, 1, false, false, true, false, false, "", "", false, false);
}
