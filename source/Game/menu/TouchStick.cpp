/*
 * Runs the on-screen movement stick. A press on the knob sets an anchor, and drags turn the
 * finger's offset from it into the hero's steering angle while a move key is held down; release
 * lifts the key and then fades the pad or returns it to its dock. Update drives the fades, the
 * time limit of an item tap and the flick that triggers a speed-up. Clips and cursors use movie
 * units, the home and docked centres use screen pixels, and drag distances are compared in twips.
 */
#include "Game/menu/TouchStick.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/app/DeviceInfo.h"
#include "Game/engine/event/CEventManager.h"
#include "Game/engine/event/CVisualKeyService.h"
#include "Game/game/Game.h"
#include "Game/game/GameConfig.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayerTuning.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/GameItemIcon.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/strings/TextFiller.h"
#include "base/utils/StringUtils.h"
#include "eng/os/Timer.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

// Squared limits in twips, so distance checks need no square root; offsets in movie units must be
// multiplied by kTwips before the comparison.
float TouchStick::SQ_RADIO = TouchStick::RADIO * TouchStick::RADIO;
float TouchStick::SQ_MAX_DIS_TOUCHPAD = TouchStick::RADIO * TouchStick::RADIO;
float TouchStick::s_touchStickCenterX = 0;
float TouchStick::s_touchStickCenterY = 0;

namespace {

constexpr float kTwips = 20.0f;
constexpr float kStickDegreesPerRadian = 57.295776f;
constexpr float kStickRadiansPerDegree = 0.017453292f;
constexpr float kPi = 3.14159265f;
constexpr int kPadFadeMs = 1500;
constexpr int kPullFadeFromMs = 500;
constexpr int kPullFadeMs = 1000;
constexpr int kFlickWindowMs = 150;
constexpr float kFlickDistance = 200.0f;
constexpr int kTypePull = 1;
constexpr int kTypeFixed = 2;
constexpr int kTypeFloating = 3;
// The knob's item button shows frame 1 while the hero holds no game item.
constexpr int kNoItemFrame = 1;
// Game-item indexes of the table run 0 .. 94.
constexpr int kStickLastGameItem = 94;

Hero* StickHero()
{
    return ObjectMgr::FindHero();
}

// Without a hero the result is -1, which matches none of the control types, so callers skip their
// type-specific branches.
int StickCtrlType()
{
    const Hero* hero = StickHero();
    return hero ? hero->GetMoveCtrlSolution() : -1;
}

int StickHeroItem()
{
    const Hero* hero = StickHero();
    return hero ? hero->GetItemTypeInUI(0) : -1;
}

CKeyPadProvider* StickKeys()
{
    CEventManager* events = CEventManager::s_instance.get();
    CVisualKeyService* service = events ? events->GetVisualKeyService() : nullptr;
    return service ? &service->GetProvider() : nullptr;
}

// The time is unsigned, so subtracting an earlier value still gives the elapsed time after the
// counter wraps.
uint32_t StickNow()
{
    return eng::os::Timer::getRealTime();
}

void ShowAlpha(fplayer::character* clip, float alpha)
{
    SetClipMember(clip, "_alpha", alpha);
}

bool ClipVisible(const fplayer::character* clip)
{
    return clip && clip->m_visible;
}

} // namespace

TouchStick::TouchStick(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent) {}

TouchStick::~TouchStick() = default;

// Looks up each part only under a parent that was found, so parts absent from the movie stay null.
void TouchStick::BindPad()
{
    fplayer::character* root = m_pMenu && m_pMenu->GetMovie() ? m_pMenu->GetMovie()->Find("IGM.HUD_HMP") : nullptr;
    BindClip(root);
    m_pad = FindUnder("directpad");
    m_knob = m_pad ? FindUnder("btnstick", m_pad) : nullptr;
    m_arrow = m_pad ? FindUnder("bgarrow", m_pad) : nullptr;
    m_padBack = m_pad ? FindUnder("touchpadbak", m_pad) : nullptr;
    m_padSpeedUp = m_pad ? FindUnder("btnspeedup", m_pad) : nullptr;
    m_knobItem = m_knob ? FindUnder("bgprop01", m_knob) : nullptr;
    m_pullPad = FindUnder("bgtractionpad");
    m_pullSpeedUp = m_pullPad ? FindUnder("btnspeedup", m_pullPad) : nullptr;
    m_pullItem = m_pullPad ? FindUnder("btnprop", m_pullPad) : nullptr;
    // The pads' positions are relative to this root, so its offset is subtracted whenever a pad is
    // placed.
    m_rootX = GetClipMember(root, "_x");
    m_rootY = GetClipMember(root, "_y");
}

bool TouchStick::Init()
{
    DlgBase::Init();
    BindPad();
    SetClipVisible(m_pad, false);
    SetClipVisible(FindUnder("btnChat"), false);
    SetClipVisible(m_knobItem, false);
    SetClipVisible(m_pullItem, false);
    SetClipVisible(m_pullPad, false);
    StopClipOnFrame(m_pullSpeedUp, 0);
    SetClipVisible(m_pullSpeedUp, false);
    StopClipOnFrame(m_arrow, 0);
    SetClipVisible(m_arrow, false);
    // Keeps a copy of the knob's untouched matrix, which ResetTouchStick stores back after drags.
    if (m_knob && m_knob->get_matrix())
        m_knobRest = *m_knob->get_matrix();
    m_pressX = m_pressY = -1;
    m_pressId = -1;
    m_fixed = StickCtrlType() == kTypeFixed;
    // A pad that is not fixed may still be in use from before, so its key is lifted; a docked one
    // is reset in place and a loose one starts to fade.
    if (!m_fixed) {
        ReleaseHeldKey();
        if (m_docked)
            ResetTouchStick();
        else
            m_hideTimer = 1;
    }
    // The home position has to be known before the fixed pad is placed, since m_homeX and m_homeY
    // are passed on below.
    SetTouchPadOrigPos();
    if (m_fixed) {
        m_docked = true;
        SetTouchPadPos(m_homeX, m_homeY, 0);
    }
    const int mode = Game::getInstance() ? Game::getInstance()->GetGameModeID() : 0;
    // The stick stays hidden for observers and in modes 31 to 33; without a game the mode counts
    // as 0.
    Show(!IsGameObserver() && (mode < 31 || mode > 33));
    return true;
}

void TouchStick::Release()
{
    m_moveKey = -1;
    m_heldKey = -1;
    m_hideTimer = 0;
    DlgBase::Release();
}

// Sends one release for each press. The key is forgotten even when no key provider exists, so the
// next drag can press it anew.
void TouchStick::ReleaseHeldKey()
{
    if (m_heldKey == -1)
        return;
    if (CKeyPadProvider* keys = StickKeys())
        keys->keyReleased(m_heldKey);
    m_heldKey = -1;
}

bool TouchStick::IsPadVisible() const
{
    return ClipVisible(m_pad);
}

// ---- showing and placing ----

void TouchStick::ShowTouchStick(bool show, bool immediately)
{
    // Hiding depends on the dock: a docked pad only returns to rest and stays on screen, a loose
    // one vanishes at once if immediately is set, and otherwise it fades. Timer value 1 starts the
    // fade, because 0 means idle.
    if (!show) {
        ReleaseHeldKey();
        if (m_docked) {
            ResetTouchStick();
        } else if (immediately) {
            m_hideTimer = 0;
            SetClipVisible(m_pad, false);
        } else {
            m_hideTimer = 1;
        }
        return;
    }
    ResetTouchStick();
    SetClipVisible(m_knob, true);
    SetClipVisible(m_padBack, true);
    // Nearly transparent on a scale where 255 is full; UpdateHideTouchStick raises the knob to 255
    // when it has to serve as the item button.
    ShowAlpha(m_knob, 1);
    SetClipVisible(m_pad ? FindUnder("oldstick", m_pad) : nullptr, false);
    SetClipVisible(m_pad ? FindUnder("newstick", m_pad) : nullptr, true);
    // During an item tap the button must stay visible until the tap is released or times out.
    if (!m_itemTapPending)
        SetClipVisible(m_knobItem, false);
    if (StickHero()) {
        const int type = StickCtrlType();
        SetClipVisible(m_pad ? FindUnder("newstick.bgpull", m_pad) : nullptr, type == kTypeFloating);
        SetClipVisible(m_pad ? FindUnder("newstick.bgdpad", m_pad) : nullptr, type != kTypeFloating);
        SetClipVisible(m_padSpeedUp, type == kTypeFloating && IsDevice_iPad());
    }
    ShowAlpha(m_pad, 255);
    SetClipVisible(m_pad, true);
    SetClipVisible(m_pDlgChr, true);
    m_hideTimer = 0;
}

// Showing the pull pad also cancels a fade in progress, by resetting both the timer and the
// request.
void TouchStick::ShowPullStick(bool show)
{
    if (!m_pullPad)
        return;
    if (!show) {
        SetClipVisible(m_pullPad, false);
        return;
    }
    SetClipVisible(FindUnder("bgpull", m_pullPad), true);
    SetClipVisible(m_pullSpeedUp, false);
    SetClipVisible(m_pullItem, false);
    // Flicked reads the last sample, so the list needs a starting point before movement can be
    // measured.
    if (m_pullSamples.empty())
        SeedSamples(m_pullSamples, m_pullPad);
    if (StickCtrlType() == kTypePull)
        ShowAlpha(m_pullPad, 255);
    m_pullFadeTimer = 0;
    m_pullHideRequested = false;
    SetClipVisible(m_pullPad, true);
}

// Derives the home position from the pad's width. A width of 200 gives r = 130; at a scale of 2 on
// a screen 640 high, the centre lies 260 pixels from the left and at y = 380. On the two screen
// sizes tested below, the width first shrinks to 140, so r is 91.
void TouchStick::SetTouchPadOrigPos()
{
    if (!m_pad)
        return;
    float w = GetClipMember(m_pad, "_width");
    if ((SCREEN_WIDTH == 1024 && SCREEN_HEIGHT == 768) || (SCREEN_WIDTH == 2048 && SCREEN_HEIGHT == 1536))
        w *= 0.7f;
    const float r = w * 0.65f;
    m_homeX = r * scaling_X_swf;
    m_homeY = float(SCREEN_HEIGHT) - r * scaling_Y_swf;
    UpdateDockedCentre();
}

// Left-handed play mirrors the dock: on a screen 960 wide, a home x of 260 becomes 700. The height
// is the same for both hands.
void TouchStick::UpdateDockedCentre()
{
    m_dockedX = g_bLeftHandedness ? float(SCREEN_WIDTH) - m_homeX : m_homeX;
    m_dockedY = m_homeY;
}

bool TouchStick::FarFromDock(float swfX, float swfY) const
{
    // Both points in movie units: the docked centre is kept in screen pixels.
    const float dx = (swfX - ScnXToSwfX(m_dockedX)) * kTwips;
    const float dy = (swfY - ScnYToSwfY(m_dockedY)) * kTwips;
    return dx * dx + dy * dy > SQ_MAX_DIS_TOUCHPAD;
}

// Takes screen pixels. A docked pad ignores the requested point and stays at its dock, unless it
// is not fixed and the point is too far away; then it comes loose and moves there. Nothing happens
// while the dialog's clip is hidden.
void TouchStick::SetTouchPadPos(float x, float y, int id)
{
    if (!ClipVisible(m_pDlgChr))
        return;
    UpdateDockedCentre();
    float tx = x, ty = y;
    if (m_docked) {
        tx = m_dockedX;
        ty = m_dockedY;
        if (!m_fixed && FarFromDock(ScnXToSwfX(x), ScnYToSwfY(y))) {
            m_docked = false;
            tx = x;
            ty = y;
        }
    }
    // Converts pixels to movie units first and then makes the position relative to the root clip.
    SetClipMember(m_pad, "_x", ScnXToSwfX(tx) - m_rootX);
    SetClipMember(m_pad, "_y", ScnYToSwfY(ty) - m_rootY);
    m_pressId = id;
    ShowTouchStick(true, false);
}

// Returns the knob to its rest frame and matrix and forgets the press. It also seeds an empty
// sample list, so flicks can be measured after a fade has cleared it.
void TouchStick::ResetTouchStick()
{
    if (m_knob) {
        StopClipOnFrame(m_knob, 0);
        m_knob->store_matrix(m_knobRest);
    }
    m_pressX = m_pressY = -1;
    m_pressId = -1;
    if (m_padSamples.empty())
        SeedSamples(m_padSamples, m_pad);
}

void TouchStick::SetPullPadPos(float x, float y)
{
    if (!m_pullPad)
        return;
    SetClipMember(m_pullPad, "_x", ScnXToSwfX(x) - m_rootX);
    SetClipMember(m_pullPad, "_y", ScnYToSwfY(y) - m_rootY);
    m_pressId = 0;
    ShowPullStick(true);
}

// Type 3 only frees the pad, and type 2 docks it and shows it at once. Any other value, including
// the pull type, removes the pad.
void TouchStick::ApplyCtrlType(int type)
{
    if (type == kTypeFloating) {
        m_fixed = false;
    } else if (type == kTypeFixed) {
        m_fixed = true;
        m_docked = true;
        UpdateDockedCentre();
        SetTouchPadPos(m_dockedX, m_dockedY, 0);
    } else {
        // Must come before the hide call, which would merely reset a pad that is still docked.
        m_docked = false;
        ShowTouchStick(false, true);
    }
}

// Recomputes the dock before placing the pad, so a changed hand setting or home position takes
// effect. Pads that are not fixed are left alone.
void TouchStick::RedockFixedPad()
{
    if (!m_fixed)
        return;
    m_docked = true;
    UpdateDockedCentre();
    SetTouchPadPos(m_dockedX, m_dockedY, 0);
}

void TouchStick::ShowAtHome()
{
    // The clip has to be visible first, because SetTouchPadPos returns early for a hidden one.
    SetClipVisible(m_pDlgChr, true);
    SetTouchPadPos(m_homeX, m_homeY, 0);
}

// ---- touches ----

void TouchStick::ClampToBand(float& x, float& y)
{
    // Keeps the anchor in the middle 70 percent of each axis: on a screen 1000 pixels wide that is
    // 150 to 850, converted to movie units.
    x = std::clamp(x, ScnXToSwfX(float(SCREEN_WIDTH) * 0.15f), ScnXToSwfX(float(SCREEN_WIDTH) * 0.85f));
    y = std::clamp(y, ScnYToSwfY(float(SCREEN_HEIGHT) * 0.15f), ScnYToSwfY(float(SCREEN_HEIGHT) * 0.85f));
}

// The pull pad's speed-up button acts at once; otherwise only the knob matters. A press on the
// knob starts a possible item tap, resets the pad, sets the anchor and, on a docked pad within
// reach, steers immediately. The result is true in every case.
bool TouchStick::onPressed(char*, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (ch && ch == m_pullSpeedUp) {
        if (Hero* hero = StickHero())
            hero->SpeedUp();
        return true;
    }
    if (!ch || ch != m_knob)
        return true;
    // The press may be a tap on the item or the start of steering; the time until release decides,
    // in ReleaseStick or Update.
    if (ClipVisible(m_knobItem)) {
        m_itemTapPending = true;
        m_itemPressTime = StickNow();
    }
    ShowTouchStick(true, false);
    m_anchorX = cursor.x;
    m_anchorY = cursor.y;
    if (!m_fixed)
        ClampToBand(m_anchorX, m_anchorY);
    StopClipOnFrame(m_knob, 1);
    m_pressX = m_anchorX;
    m_pressY = m_anchorY;
    // Has to follow ShowTouchStick, whose reset clears the press; ReleaseStick later compares this
    // id to recognise the same touch.
    m_pressId = controller;
    if (Hero* hero = StickHero(); hero && hero->m_autoAction.d == -1)
        hero->StopAutoAction();
    if (m_docked) {
        if (m_fixed || !FarFromDock(cursor.x, cursor.y)) {
            // On a docked pad the anchor is the dock's centre and not the finger, so the first
            // touch already has a direction.
            m_anchorX = ScnXToSwfX(m_dockedX);
            m_anchorY = ScnYToSwfY(m_dockedY);
            SetStickOperation(cursor, controller);
        } else {
            // A press far from the dock loosens the pad, and the anchor stays at the touch point,
            // clamped to the band above.
            m_docked = false;
        }
    }
    TuitionMgr* tuition = TuitionMgr::s_instance.get();
    if (tuition && tuition->IsCurTuitionType(5) && tuition->GetCurTuitionStep() == 11)
        tuition->SetStep(12);
    return true;
}

bool TouchStick::onDragged(char*, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor)
{
    if (ch && ch == m_knob)
        SetStickOperation(cursor, controller);
    return true;
}

// Steers from the finger's offset, holds the move key and, for a pad that is not fixed, lets the
// anchor trail the finger. The angle is set before the key goes down, so the hero has a direction
// when movement starts.
void TouchStick::SetStickOperation(const RoradeVO::Cursor& cursor, int)
{
    if (m_docked && !m_fixed && FarFromDock(cursor.x, cursor.y))
        m_docked = false;
    const float dx = (cursor.x - m_anchorX) * kTwips;
    const float dy = (cursor.y - m_anchorY) * kTwips;
    TranslateDragEvent(dx, dy, cursor);
    m_moveKey = kMoveKey;
    // The key is pressed once per hold; later drags only change the angle until ReleaseHeldKey
    // clears it.
    if (m_heldKey == -1) {
        if (CKeyPadProvider* keys = StickKeys())
            keys->keyPressed(kMoveKey);
        m_heldKey = kMoveKey;
    }
    if (m_fixed)
        return;
    const float d2 = dx * dx + dy * dy;
    if ((d2 > SQ_RADIO && !m_docked) || (d2 > SQ_MAX_DIS_TOUCHPAD && m_docked)) {
        const double a = NormAngle(dx, -dy);
        const double half = kPi / 2;
        // Places the anchor one radius behind the finger, so turning back responds at once however
        // far the finger went. For a = 0 the sine is 1 and the cosine 0: the anchor lies RADIO /
        // 20 units to the left at the same height.
        m_anchorX = float(cursor.x - RADIO * std::sin(half - a) / kTwips);
        m_anchorY = float(cursor.y + RADIO * std::cos(half - a) / kTwips);
        ClampToBand(m_anchorX, m_anchorY);
    }
}

// Turns the offset into an angle, with y negated because screen y grows downwards. A pad that is
// not fixed also moves to the cursor.
int TouchStick::TranslateDragEvent(float dx, float dy, const RoradeVO::Cursor& cursor)
{
    const float a = NormAngle(dx / kTwips, -(dy / kTwips));
    if (!m_fixed) {
        SetClipMember(m_pad, "_x", cursor.x - m_rootX);
        SetClipMember(m_pad, "_y", cursor.y - m_rootY);
    }
    // The arrow has its direction on its frames, one per degree: an angle of 1.5708 shows frame
    // 90.
    StopClipOnFrame(m_arrow, int(a * kStickDegreesPerRadian));
    StopClipOnFrame(m_knob, 1);
    if (Hero* hero = StickHero())
        hero->m_steerAngle = a * kStickDegreesPerRadian * kStickRadiansPerDegree;
    return kMoveKey;
}

// The stick part reacts only to the touch that pressed the knob, so another finger lifting does
// not stop the hero. The item part below runs for whichever touch is released while a tap is
// pending.
void TouchStick::ReleaseStick(int id, const fplayer::character* ch)
{
    if (id == m_pressId && ch && ch == m_knob) {
        m_pressX = m_pressY = -1;
        m_pressId = -1;
        ReleaseHeldKey();
        if (m_docked)
            ResetTouchStick();
        else
            m_hideTimer = 1;
        if (m_fixed) {
            m_docked = true;
            UpdateDockedCentre();
            SetTouchPadPos(m_dockedX, m_dockedY, 0);
        }
    }
    if (!m_itemTapPending)
        return;
    Hero* hero = StickHero();
    // A release before holdingMoveCount counts as a tap and uses the item; a longer hold counts as
    // steering.
    if (StickNow() - m_itemPressTime < uint32_t(holdingMoveCount) && hero)
        hero->AutoUseGameItem();
    m_itemTapPending = false;
}

bool TouchStick::onReleased(char*, const fplayer::character* ch, int controller, const RoradeVO::Cursor&)
{
    ReleaseStick(controller, ch);
    return true;
}

// A drag often ends off the knob; without this the move key would stay held after the finger
// lifts.
bool TouchStick::onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                         const RoradeVO::Cursor& cursor)
{
    return onReleased(path, ch, controller, cursor);
}

bool TouchStick::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    Hero* hero = StickHero();
    // The null test on ch also matters for the comparisons below, since the pull pad's parts are
    // null when the movie lacks them.
    if (!ch || !hero)
        return true;
    if (ch == m_pullSpeedUp)
        hero->SpeedUp();
    else if (ch == m_pullItem)
        hero->AutoUseGameItem();
    return true;
}

// Tests a point in screen pixels against the item button, edges included. A hidden button or pad,
// or a hero without an item, gives false.
bool TouchStick::IsPressOnAutoUseGameItem(float x, float y)
{
    if (!ClipVisible(m_knobItem) || (m_pad && !m_pad->m_visible) || StickHeroItem() < 0)
        return false;
    const eng::core::rect<int> r = ClipScreenRect(m_knobItem);
    const int px = int(x), py = int(y);
    return px >= r.UpperLeftCorner.X && px <= r.LowerRightCorner.X && py >= r.UpperLeftCorner.Y &&
           py <= r.LowerRightCorner.Y;
}

// The choice is stored per user: id 42 reads the key "42_move_ctrl_type". No session, no stored
// value or a value that is not a number gives 0.
int TouchStick::GetCtrlType()
{
    CGameSession* session = CGameSession::s_instance.get();
    if (!session)
        return 0;
    const std::string key = FillText("%s_move_ctrl_type", {session->m_client.GetCurUser().m_userId.m_id});
    char value[16];
    return LGM::GetLocalConfig(key.c_str(), value) ? std::atoi(value) : 0;
}

// ---- each frame ----

void TouchStick::Update(int dt)
{
    UpdateHidePullPad(dt);
    // Holding past the limit ends the tap without using the item, so the later release only stops
    // the steering.
    if (m_itemTapPending && StickNow() - m_itemPressTime >= uint32_t(holdingMoveCount)) {
        SetClipVisible(m_knobItem, false);
        m_itemTapPending = false;
    }
    // Runs before UpdateHideTouchStick, which empties the sample lists while the pad fades.
    UpdateToucStickAutoSpeedUp(dt);
    UpdateHideTouchStick(dt);
    UpdateAutoUseGameItemBtn();
}

void TouchStick::UpdateHideTouchStick(int dt)
{
    if (m_hideTimer > 0) {
        // Alpha falls linearly over 1500 ms: at 750 it is 127.5. With an item to offer, the knob
        // is kept at full alpha instead.
        m_hideTimer += dt;
        const bool itemButton = !IsGameObserver() && _b_has_game_item;
        if (itemButton)
            ShowAlpha(m_knob, 255);
        else
            ShowAlpha(m_pad, std::max(0.0f, 255.0f - float(m_hideTimer) / kPadFadeMs * 255.0f));
        // Old positions must not count towards a flick once the pad is shown again somewhere else.
        m_pullSamples.clear();
        m_padSamples.clear();
        if (StickCtrlType() == kTypeFloating) {
            StopClipOnFrame(m_knobItem, StickHeroItem() < 0 ? kNoItemFrame : 0);
            SetClipVisible(m_knobItem, itemButton);
            SetClipVisible(m_padBack, !itemButton);
        }
        if (m_hideTimer >= kPadFadeMs) {
            m_hideTimer = 0;
            SetClipVisible(m_pad, false);
        }
    }
    // Outside the timer's branch, so the arrow follows the hero's movement on every frame, fading
    // or not.
    if (Hero* hero = StickHero())
        SetClipVisible(m_arrow, hero->IsMoving());
}

// Fades the pull pad once its hiding was requested, offering the speed-up button in place of the
// pad's picture meanwhile.
void TouchStick::UpdateHidePullPad(int dt)
{
    if (!m_pullHideRequested || !ClipVisible(m_pullPad))
        return;
    m_pullFadeTimer += dt;
    SetClipVisible(m_pullSpeedUp, true);
    SetClipVisible(FindUnder("bgpull", m_pullPad), false);
    m_pullSamples.clear();
    m_padSamples.clear();
    // The alpha is computed from the whole elapsed time, so the first step at 500 ms already shows
    // 127.5; it reaches 0 at 1000 ms.
    if (m_pullFadeTimer >= kPullFadeFromMs)
        ShowAlpha(m_pullPad, std::max(0.0f, 255.0f - float(m_pullFadeTimer) / kPullFadeMs * 255.0f));
    if (m_pullFadeTimer >= kPullFadeMs) {
        m_pullHideRequested = false;
        m_pullFadeTimer = 0;
        SetClipVisible(m_pullPad, false);
    }
}

void TouchStick::SeedSamples(std::vector<_st_touchstick_info>& samples, fplayer::character* clip)
{
    samples.push_back({GetClipMember(clip, "_x"), GetClipMember(clip, "_y"), 0, 0});
}

// Adds the clip's current position and walks back through the samples, true when it lies at least
// 200 units from one inside the time window. The list must not be empty. With frames of 50 ms, sum
// runs 50, 100, 150 and stops at 200, so three earlier positions are compared.
bool TouchStick::Flicked(std::vector<_st_touchstick_info>& samples, fplayer::character* clip, int dt)
{
    const float x = GetClipMember(clip, "_x"), y = GetClipMember(clip, "_y");
    // This reference is valid only until push_back, which may move the storage.
    const _st_touchstick_info& last = samples.back();
    samples.push_back({x, y, dt, std::hypot(x - last.x, y - last.y)});
    int sum = dt;
    const size_t newest = samples.size() - 1;
    for (size_t k = 0; k < newest; ++k) {
        const _st_touchstick_info& older = samples[newest - 1 - k];
        if (sum > kFlickWindowMs) {
            // Keep the newest k + 3 samples.
            const size_t keep = std::min(samples.size(), k + 3);
            samples.erase(samples.begin(), samples.end() - std::ptrdiff_t(keep));
            return false;
        }
        if (std::hypot(x - older.x, y - older.y) >= kFlickDistance)
            return true;
        // A sample's duration is the time that led up to it, so it is added only after that sample
        // has been compared.
        sum += older.duration;
    }
    return false;
}

// Picks the pad to watch by control type: the stick for type 3 while the hero moves, the pull pad
// for type 1 unless it is being hidden. The fixed type has no flick.
void TouchStick::UpdateToucStickAutoSpeedUp(int dt)
{
    Hero* hero = StickHero();
    if (!s_bEnableAutoSpeed || !hero)
        return;
    std::vector<_st_touchstick_info>* samples = nullptr;
    fplayer::character* clip = nullptr;
    const int type = hero->GetMoveCtrlSolution();
    if (type == kTypeFloating && hero->IsMoving() && ClipVisible(m_pad)) {
        samples = &m_padSamples;
        clip = m_pad;
    } else if (type == kTypePull && ClipVisible(m_pullPad) && !m_pullHideRequested) {
        samples = &m_pullSamples;
        clip = m_pullPad;
    }
    // The empty test protects Flicked, which reads the last sample.
    if (!samples || samples->empty() || hero->m_speedUpRunning)
        return;
    if (Flicked(*samples, clip, dt)) {
        hero->SpeedUp();
        // One flick gives one speed-up; a new one needs the list to be seeded again by a later
        // reset or show.
        samples->clear();
    }
}

// Swaps the button between frame 0 with a usable item and frame 2 without one. While it shows some
// other frame it is left alone.
void TouchStick::UpdateAutoUseGameItemBtn()
{
    const Hero* hero = StickHero();
    if (!hero || !m_padSpeedUp)
        return;
    const int item = StickHeroItem();
    const bool hasItem = item >= 0 && item <= kStickLastGameItem && !hero->IsInFakeDeath();
    const int frame = m_padSpeedUp->get_current_frame();
    if (hasItem && frame == 2)
        StopClipOnFrame(m_padSpeedUp, 0);
    else if (!hasItem && frame == 0)
        StopClipOnFrame(m_padSpeedUp, 2);
}

// ---- the item icon ----

void TouchStick::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    fplayer::character* hosts[] = {m_knobItem ? FindUnder("displaycallback", m_knobItem) : nullptr,
                                   m_pullItem ? FindUnder("displaycallback", m_pullItem) : nullptr};
    for (int i = 0; i < 2; ++i) {
        if (!hosts[i])
            continue;
        // The registration receives this same pointer, so the object must live as long as the
        // callback; m_displayCallbacks keeps it reachable. Index 0 is the knob's icon and 1 the
        // pull pad's.
        auto* params = new DisplayCallbackParams(i, m_pMenu);
        m_displayCallbacks.push_back(params);
        RoradeVO::RegisterDisplayCallback(hosts[i], callback, params);
    }
}

// Draws the icon of the hero's current item, looked up at each draw. Without an item, or with an
// empty path, nothing is drawn.
void TouchStick::displayCallback(int x, int y, int w, int h, int, eng::video::SColor* colour)
{
    const int item = StickHeroItem();
    const std::string icon = item != -1 ? GameItemIconPath(item) : std::string();
    if (!icon.empty())
        DrawImage(icon.c_str(), x, y, w, h, colour);
}
