/*
 * Draws the hero's item icons in slots and moves them each frame so that they follow the focused
 * fish as a chain. Init looks up the clips and measures spacing and scale from the movie.
 * SetItemIconName then keeps file names in m_iconNames, which displayCallback reads when the
 * player draws a slot. Update runs UpdateSkillPos, where each slot is placed behind the one before
 * it and its screen point is kept in m_slotPos for the next frame. Fish positions are screen
 * points, while clip matrices are in twips, so placements are converted on the way to PlaceSlot.
 */
#include "Game/menu/ButtonSwitch.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/app/ConsoleFlags.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/GameItemIcon.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/strings/MenuText.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/geometry.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include "Game/menu/DlgChatText.h"

// Added to skillGap, this is the distance between neighbouring slots before screen scaling: 40.5 +
// 18 = 58.5.
float skillSize = 40.5f;
float skillGap = 18.0f;
bool isHandIndicatorVisible = false;

namespace {

// SWF matrices store translations in twips, twenty to a pixel.
constexpr float kSkillBarTwips = 20.0f;
constexpr float kSkillBarPi = 3.14159265358979f;
// The per-millisecond keep of each slot's turn: the first slot follows fastest.
constexpr double kSlotKeep[ButtonSwitch::kSlots] = {0.99, 0.995, 1.0 - 1.0 / 300.0};
// The in-match screens that cover the bar while they show.
constexpr int kCoveringDlgs[] = {IGM::DLG_IG_RANK,     IGM::DLG_GAME_RANK,          IGM::DLG_IN_GAME_MENU,
                                 IGM::DLG_GAME_OVER,   IGM::DLG_GAME_RESULT,        IGM::DLG_GAME_BOSS_RESULT,
                                 IGM::DLG_GAME_PODIUM, IGM::DLG_PAIRMODE_RESULT,    IGM::DLG_GAME_PAUSE};

using vec2 = ButtonSwitch::vec2;
using vec3 = eng::core::vector3d<float>;

float SkillBarDegrees(const vec2& v)
{
    return std::atan2(v.Y, v.X) * 180.0f / kSkillBarPi;
}

// A zero vector comes back as zero instead of dividing by zero; callers test for that result.
vec2 SkillBarNormalised(const vec2& v)
{
    const float length = std::sqrt(v.X * v.X + v.Y * v.Y);
    return length > 0 ? vec2(v.X / length, v.Y / length) : vec2(0, 0);
}

bool SkillBarFinite(const vec2& v)
{
    return std::isfinite(v.X) && std::isfinite(v.Y);
}

// The focused fish's screen point and the screen direction it faces; false off screen.
bool FocusOnScreen(const Player& focus, vec2& at, vec2& facing)
{
    // The facing comes from projecting a second point, one direction vector ahead of the fish, and
    // taking the difference on the screen. If both points land on the same spot, facing is zero
    // and the function still returns true.
    const vec3 position = focus.GetPosition();
    vec2 ahead;
    if (!Get2DPointFrom3DPosition(position, at) || !Get2DPointFrom3DPosition(position + focus.GetDirection(), ahead))
        return false;
    facing = SkillBarNormalised(ahead - at);
    return SkillBarFinite(at) && SkillBarFinite(facing);
}

Player* FocusHero()
{
    ObjectMgr* objects = ObjectMgr::s_instance.get();
    return objects ? objects->GetFocusHero() : nullptr;
}

bool SkillBarCoveredBy(DlgBase* dlg)
{
    return dlg && dlg->IsShow();
}

} // namespace

ButtonSwitch::ButtonSwitch(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent) {}

ButtonSwitch::~ButtonSwitch() = default;

bool ButtonSwitch::Init()
{
    const bool ok = DlgBase::Init();
    m_root = GetDlgCharacter();
    for (int i = 0; i < kSlots; ++i) {
        Slot& slot = m_slots[size_t(i)];
        // Clip names count from one, so slot 0 looks for skill01. A slot whose clip is missing
        // keeps null members, which the later steps test for.
        slot.clip = FindUnder(NumberedName("skill%02d", i + 1).c_str());
        if (!slot.clip)
            continue;
        slot.btn = FindUnder("btn", slot.clip);
        slot.bgImg = FindUnder("bgImg", slot.clip);
        slot.highlight = FindUnder("highlight", slot.clip);
        slot.callback = FindUnder("displayCallback", slot.clip);
        SetClipVisible(FindUnder("lock", slot.clip), false);
    }
    // The layout is measured from the movie before SetSkillButtonPos below overwrites these
    // matrices with its own.
    const fplayer::matrix* first = m_slots[0].clip ? m_slots[0].clip->get_matrix() : nullptr;
    const fplayer::matrix* second = m_slots[1].clip ? m_slots[1].clip->get_matrix() : nullptr;
    if (first)
        m_firstSlot = vec2(first->m_[0][2] / kSkillBarTwips, first->m_[1][2] / kSkillBarTwips);
    if (first && second)
        m_slotSpacing = (second->m_[0][2] - first->m_[0][2]) / kSkillBarTwips;
    if (second) {
        // The length of the matrix's first row is the slot's scale, even when the clip is rotated.
        // A negative determinant means the clip is mirrored, and the sign of m_slotScale remembers
        // that.
        const float a = second->m_[0][0], b = second->m_[0][1];
        m_slotScale = std::sqrt(a * a + b * b);
        if (second->get_determinant() < 0)
            m_slotScale = -m_slotScale;
    }
    SetSkillButtonPos(0);
    StopClipOnFrame(m_root, 0);
    SetItemIconName();
    return ok;
}

void ButtonSwitch::Release()
{
    // The bar owns the parameters made in RegisterDisplayCallback. Clearing the list after the
    // deletes lets Release run again without freeing them twice.
    for (DisplayCallbackParams* params : m_displayCallbacks)
        delete params;
    m_displayCallbacks.clear();
}

bool ButtonSwitch::onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                           const RoradeVO::Cursor& cursor)
{
    onReleased(path, ch, controller, cursor);
    return onClicked(path, ch, controller, cursor);
}

void ButtonSwitch::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    for (int i = 0; i < kSlots; ++i) {
        fplayer::character* host = m_slots[size_t(i)].callback;
        if (!host)
            continue;
        // The slot index travels as the callback's id and comes back as id in displayCallback,
        // where it selects the icon.
        auto* params = new DisplayCallbackParams(i, m_pMenu);
        m_displayCallbacks.push_back(params);
        RoradeVO::RegisterDisplayCallback(host, callback, params);
    }
}

void ButtonSwitch::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor*)
{
    // An empty name marks a slot without an item, so nothing is drawn for it.
    if (id < 0 || id >= kSlots || m_iconNames[size_t(id)].empty())
        return;
    eng::video::SColor white(255, 255, 255, m_opacity);
    DrawImage(("ui/icons/item/" + m_iconNames[size_t(id)]).c_str(), x - 1, y - 1, w + 1, h + 1, &white);
}

void ButtonSwitch::SetItemIconName()
{
    const Hero* hero = ObjectMgr::FindHero();
    // Without a hero the icons and marks stay as they were.
    if (!hero)
        return;
    static const std::string kIconDir = "ui/icons/item/";
    for (int i = 0; i < kSlots; ++i) {
        Slot& slot = m_slots[size_t(i)];
        const int item = hero->GetItemTypeInUI(i);
        // An item type of -1 means the slot is empty. The path must begin with kIconDir, because
        // the prefix is cut off by length here and put back in displayCallback.
        const std::string path = item != -1 ? GameItemIconPath(item) : std::string();
        const bool shown = !path.empty();
        m_iconNames[size_t(i)] = shown ? path.substr(kIconDir.size()) : std::string();
        SetClipVisible(slot.bgImg, shown);
        // The first slot's highlight follows its item both ways. On the other slots the highlight
        // is hidden when they empty but is not turned on here.
        if (i == 0) {
            SetClipVisible(slot.highlight, shown);
            isHandIndicatorVisible = shown;
        } else if (!shown) {
            SetClipVisible(slot.highlight, false);
        }
    }
}

bool ButtonSwitch::CanDisplay()
{
    if (CGM* cgm = CGM::s_instance.get()) {
        // An open chat text dialog blocks the bar just while its input is being edited, whereas
        // the chat control panel below blocks it whenever it shows.
        auto* text = dynamic_cast<DlgChatText*>(cgm->GetDlg(CGM::DLG_CHAT_TEXT));
        if (text && text->IsShow() && text->IsEditInputActive())
            return false;
        if (SkillBarCoveredBy(cgm->GetDlg(CGM::DLG_CHAT_CONTROL)))
            return false;
    }
    auto* igm = dynamic_cast<IGM*>(m_pMenu);
    // Outside an IGM menu there are no match screens to check, so passing the chat tests is
    // enough.
    if (!igm)
        return true;
    for (int slot : kCoveringDlgs)
        if (SkillBarCoveredBy(igm->GetDlg(unsigned(slot))))
            return false;
    return true;
}

void ButtonSwitch::Show(bool show)
{
    // A request to show can still hide the bar, since the global flag and CanDisplay must agree at
    // the moment of the call.
    DlgBase::Show(show && g_showDlgButtonSwitch && CanDisplay());
}

void ButtonSwitch::PlaceSlot(int slot, float xTwips, float yTwips)
{
    fplayer::character* clip = m_slots[size_t(slot)].clip;
    if (!clip || !std::isfinite(xTwips) || !std::isfinite(yTwips))
        return;
    const float scale = m_slotScale * m_factors[size_t(slot)];
    // The matrix is built afresh, so any rotation the clip had is dropped. A mirrored slot keeps
    // its negative horizontal scale, while the vertical scale is made positive so that it does not
    // turn upside down.
    fplayer::matrix m;
    m.m_[0][0] = scale;
    m.m_[1][1] = std::fabs(scale);
    m.m_[0][2] = xTwips;
    m.m_[1][2] = yTwips;
    clip->store_matrix(m);
}

void ButtonSwitch::SetSkillButtonPos(int)
{
    // Set before the early return, so the slots have their reduced size in PlaceSlot even when no
    // fish is on screen yet.
    m_factors.fill(kSlotFactor);
    const Player* focus = FocusHero();
    vec2 at, facing;
    if (!focus || !FocusOnScreen(*focus, at, facing) || scaling_X_swf <= 0 || scaling_Y_swf <= 0)
        return;
    float distance = 0;
    for (int i = 0; i < kSlots; ++i) {
        // The first gap is a full spacing and the later ones three quarters of it. With a spacing
        // of 40 the slots stand 40, 70 and 100 behind the fish.
        distance += i == 0 ? m_slotSpacing : kSlotFactor * m_slotSpacing;
        PlaceSlot(i, (at.X - facing.X * distance) / scaling_X_swf * kSkillBarTwips,
                  (at.Y - facing.Y * distance) / scaling_Y_swf * kSkillBarTwips);
    }
}

float ButtonSwitch::TurnShare(int slot, int dt)
{
    if (slot < 0 || slot >= kSlots || dt < 1)
        return 0;
    // The kept part is multiplied once per millisecond, so the turn hardly depends on frame
    // length. Slot 0 over 2 ms keeps 0.99 * 0.99 = 0.9801 and so turns by about 0.02 of the angle.
    double keep = 1;
    for (int i = 0; i < dt; ++i)
        keep *= kSlotKeep[slot];
    return float(1 - keep);
}

vec2 ButtonSwitch::TurnTowards(const vec2& dir, const vec2& ref, float share)
{
    // The difference is brought into -180 to 180 so that the slot turns the short way. From 170 to
    // -170 degrees it is -340, which becomes 20; a share of 0.5 then turns by 10.
    float difference = std::fmod(SkillBarDegrees(ref) - SkillBarDegrees(dir), 360.0f);
    if (difference > 180)
        difference -= 360;
    else if (difference < -180)
        difference += 360;
    if (std::fabs(difference) >= 1)
        difference *= share;
    const float turn = difference * kSkillBarPi / 180.0f;
    const float c = std::cos(turn), s = std::sin(turn);
    return vec2(dir.X * c - dir.Y * s, dir.X * s + dir.Y * c);
}

bool ButtonSwitch::IsSlotButton(const fplayer::character* clip) const
{
    // Missing buttons are stored as null, so without the first test a null clip would match them.
    return clip && std::any_of(m_slots.begin(), m_slots.end(), [clip](const Slot& slot) { return slot.btn == clip; });
}

bool ButtonSwitch::AnySlotVisible() const
{
    for (const Slot& slot : m_slots)
        if (slot.clip && slot.clip->m_visible)
            return true;
    return false;
}

void ButtonSwitch::UpdateSkillPos(int dt)
{
    const Player* focus = FocusHero();
    vec2 leader, reference;
    if (!focus || !AnySlotVisible() || !FocusOnScreen(*focus, leader, reference) || scaling_X_swf <= 0 ||
        scaling_Y_swf <= 0)
        return;
    // The horizontal scale is used for both axes, so the distance is the same in every direction
    // on the screen.
    const float reach = (skillGap + skillSize) * scaling_X_swf;
    for (int i = 0; i < kSlots; ++i) {
        // The direction starts from where the slot stood last frame, which is what makes it lag
        // behind a turning fish.
        vec2 toLeader = SkillBarNormalised(leader - m_slotPos[size_t(i)]);
        // A slot standing on its leader takes the leader's direction.
        if (toLeader.X == 0 && toLeader.Y == 0)
            toLeader = reference;
        const vec2 dir = TurnTowards(toLeader, reference, TurnShare(i, dt));
        float r = reach;
        // The first slot stands further back by an amount that grows with the fish, to clear its
        // body: size 2 adds 24 before scaling.
        if (i == 0)
            r += scaling_X_swf * 12.0f * focus->GetSize();
        const vec2 at(leader.X - dir.X * r, leader.Y - dir.Y * r);
        // Stopping before the store keeps a bad number out of m_slotPos, where it would spoil
        // every later frame.
        if (!SkillBarFinite(at))
            return;
        m_slotPos[size_t(i)] = at;
        PlaceSlot(i, (at.X / scaling_X_swf - res_2_fullscreenres_offset_X_swf) * kSkillBarTwips,
                  (at.Y / scaling_Y_swf - res_2_fullscreenres_offset_Y_swf) * kSkillBarTwips);
        // This slot now leads the next one, and its direction is what the next one turns towards,
        // so a turn passes down the chain.
        leader = at;
        reference = dir;
    }
}

void ButtonSwitch::Update(int dt)
{
    DlgBase::Update(dt);
    UpdateSkillPos(dt);
}
