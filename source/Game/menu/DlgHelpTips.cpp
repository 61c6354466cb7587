// The frozen teammates' calls for help: their bubbles, the blinking and the placing.
#include "Game/menu/DlgHelpTips.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/menu/ClipMember.h"
#include "Game/strings/MenuText.h"
#include "Game/strings/StringManager.h"

#include <algorithm>
#include <cstdio>

namespace {

constexpr int kTextWaiting = 470;
// The menu movie's layout size in movie units.
constexpr float kTipsResWidth = 960.0f;
constexpr float kTipsResHeight = 640.0f;

// Movie bounds come in twips, 20 to a pixel, so a bound 2400 wide gives 120. A missing clip
// measures 0, which lets Init measure without checking the clips first.
float BoundWidth(fplayer::character* clip)
{
    if (!clip)
        return 0;
    fplayer::rect bound;
    clip->get_bound(&bound);
    return bound.width() / 20.0f;
}

float BoundHeight(fplayer::character* clip)
{
    if (!clip)
        return 0;
    fplayer::rect bound;
    clip->get_bound(&bound);
    return bound.height() / 20.0f;
}

// Null when the guid finds no object or finds one that isn't a GameUnit; callers test for both at
// once.
GameUnit* TipUnit(uint64_t guid)
{
    return dynamic_cast<GameUnit*>(ObjectMgr::FindUnit(guid));
}

GameRoomUser* TipRoomUser(uint64_t guid)
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? session->m_gameRoom.GetGameRoomUser(guid) : nullptr;
}

} // namespace

// ---- one slot ----

void DlgHelpTips::_st_freeze_tips_item::updateStatus(int dt)
{
    // UpdateTipShow moves an idle slot to TIP_FADING_IN without touching lastState, so this is
    // true only on the first tick of a new call. Later blinks come from TIP_FADING_OUT and don't
    // show the slot again.
    const bool fromIdle = lastState == TIP_IDLE;
    lastState = state;
    switch (state) {
    case TIP_FADING_IN:
        if (fromIdle)
            SetClipVisible(slot, true);
        // The timer runs at three times the frame time, so a fade takes about a third of a second.
        // With dt 16 the first tick gives timer 48 and, by integer division, alpha 4.
        timer += kFadeSpeed * dt;
        if (timer <= kFadeMs) {
            SetClipMember(bubble, "_alpha", float(timer * 100 / kFadeMs));
        } else {
            SetClipMember(bubble, "_alpha", 100);
            timer = 0;
            state = TIP_SHOWN;
        }
        break;
    case TIP_SHOWN:
        // The hold counts plain frame time, unlike the fades, so the bubble stays fully opaque for
        // about three seconds.
        timer += dt;
        if (timer > kShownMs) {
            timer = 0;
            state = TIP_FADING_OUT;
        }
        break;
    case TIP_FADING_OUT:
        timer += kFadeSpeed * dt;
        if (timer <= kFadeMs) {
            SetClipMember(bubble, "_alpha", float((kFadeMs - timer) * 100 / kFadeMs));
        } else {
            SetClipMember(bubble, "_alpha", 0);
            timer = 0;
            // Goes straight back to fading in, so the bubble blinks until UpdateTipShow closes the
            // slot. Only the bubble's alpha changes, not the head's.
            state = TIP_FADING_IN;
        }
        break;
    case TIP_CLOSING:
        timer = 0;
        SetClipVisible(slot, false);
        // A zero guid marks the slot as free for SetTipStatus and stops displayCallback drawing
        // its head.
        guid = 0;
        userId = _UserId();
        state = TIP_IDLE;
        // Overrides the value stored at the top of this call, so the next call for help in this
        // slot counts as coming from idle and shows the clip again.
        lastState = TIP_IDLE;
        break;
    default:
        break;
    }
}

// ---- the dialog ----

DlgHelpTips::DlgHelpTips(BaseMenu* menu, const char* clipName, DlgBase* parent) : DlgBase(menu, clipName, parent) {}

bool DlgHelpTips::Init()
{
    DlgBase::Init();
    const std::string waiting = MenuText(kTextWaiting);
    for (int i = 0; i < kSlots; ++i) {
        _st_freeze_tips_item& item = m_slots[i];
        item.slot = FindUnder(NumberedName("chatbubble%02d", i + 1).c_str());
        item.head = FindUnder("bghead", item.slot);
        item.headCallback = FindUnder("displaycallback", item.head);
        item.bubble = FindUnder("chatbubble", item.slot);
        item.panelLeft = FindUnder("chatpanel01", item.bubble);
        item.panelRight = FindUnder("chatpanel02", item.bubble);
        item.text = FindUnder("txtpopwaitchat", item.slot);
        SetText(item.text, waiting.c_str());
        SetClipVisible(item.slot, false);
    }
    // Slot 0 is measured for all four, so placing relies on the slots sharing one layout.
    m_slotWidth = BoundWidth(m_slots[0].slot);
    m_slotHeight = BoundHeight(m_slots[0].slot);
    m_headWidth = BoundWidth(m_slots[0].head);
    m_bubbleWidth = GetClipMember(m_slots[0].bubble, "_width");
    return true;
}

// Only records the request; UpdateTipShow does the showing and closing on the next update.
// Activating even for a hide lets that update run and drop the entry.
void DlgHelpTips::SetTipStatus(unsigned long long guid, bool show)
{
    m_active = true;
    if (!show) {
        for (_st_tip_status_info& status : m_status)
            if (status.guid == guid)
                status.show = false;
        return;
    }
    // Zero stands for a free slot, so it can't be used as a caller's guid.
    if (guid == 0)
        return;
    // One entry per guid, so a repeated call can't take a second slot.
    for (const _st_tip_status_info& status : m_status)
        if (status.guid == guid)
            return;
    // Takes the first free slot. With all four taken the entry is still listed with slot -1, and
    // it is tracked but never placed or drawn.
    int slot = -1;
    for (int i = 0; i < kSlots && slot < 0; ++i)
        if (m_slots[i].guid == 0)
            slot = i;
    GameRoomUser* user = TipRoomUser(guid);
    if (slot >= 0) {
        m_slots[slot].guid = guid;
        m_slots[slot].userId = user ? user->m_userId : _UserId();
        if (m_slots[slot].head)
            SetClipVisible(FindUnder("bgvip", m_slots[slot].head), user && user->m_vipLevel != -1);
    }
    m_status.push_back({guid, slot, true});
}

void DlgHelpTips::Show(bool show)
{
    // Showing the dialog reveals no slot; updateStatus does that when a fade begins.
    if (!show)
        for (_st_freeze_tips_item& item : m_slots)
            SetClipVisible(item.slot, false);
    DlgBase::Show(show);
}

void DlgHelpTips::Update(int ms)
{
    UpdateTipShow(ms);
    DlgBase::Update(ms);
}

// Every condition must hold on each update: a unit or hero that is gone, a rescue, a different
// team or an invisible unit ends the call just as a hide request does.
bool DlgHelpTips::StillCalling(const _st_tip_status_info& status) const
{
    GameUnit* unit = TipUnit(status.guid);
    Hero* hero = ObjectMgr::FindHero();
    return status.show && unit && _can_rescue_teammate && hero && unit->GetTeamId() == hero->GetTeamId() &&
           unit->IsInFakeDeath() && unit->IsVisible();
}

void DlgHelpTips::UpdateTipShow(int dt)
{
    if (!m_active)
        return;
    for (size_t i = 0; i < m_status.size();) {
        _st_tip_status_info& status = m_status[i];
        if (StillCalling(status)) {
            if (status.slot >= 0) {
                DlgBase::Show(true);
                // Placed before updateStatus, so a new slot is already in position when it becomes
                // visible.
                SetTipPos(&status);
                _st_freeze_tips_item& item = m_slots[status.slot];
                if (item.state == TIP_IDLE) {
                    item.state = TIP_FADING_IN;
                    item.timer = 0;
                }
                item.updateStatus(dt);
            }
            ++i;
            continue;
        }
        if (status.slot >= 0) {
            // The closing step runs at once because the entry is erased below, after which nothing
            // would update this slot.
            m_slots[status.slot].state = TIP_CLOSING;
            m_slots[status.slot].updateStatus(dt);
        }
        // The index isn't advanced, since the next entry moves into this place.
        m_status.erase(m_status.begin() + long(i));
    }
    if (m_status.empty()) {
        m_active = false;
        Show(false);
    }
}

// ---- placing ----

void DlgHelpTips::SetTipPos(_st_tip_status_info* status)
{
    GameUnit* unit = status ? TipUnit(status->guid) : nullptr;
    if (!unit || status->slot < 0)
        return;
    eng::core::vector2d<float> screen;
    const bool inFront = Get2DPointFrom3DPosition(unit->GetPosition(), screen);
    // A unit behind the camera or off the screen is pinned to the edge instead. These are screen
    // pixels, converted to movie units only afterwards.
    if (!inFront || screen.X < 0 || screen.Y < 0 || screen.X > float(SCREEN_WIDTH) || screen.Y > float(SCREEN_HEIGHT)) {
        float angle = 0;
        screen = unit->GetScreenPos(kEdgeMargin, angle);
    }
    SetTipPos(status->slot, eng::core::vector2d<float>(ScnXToSwfX(screen.X), ScnYToSwfY(screen.Y)), true);
}

void DlgHelpTips::SetTipPos(int slot, eng::core::vector2d<float> point, bool showHead)
{
    if (slot < 0 || slot >= kSlots)
        return;
    const eng::core::vector2d<float> m(ScnXToSwfX(kEdgeMargin), ScnYToSwfY(kEdgeMargin));
    float x = point.X;
    bool toRight = true;
    // The largest x at which head and bubble still fit side by side. With a margin of 4, a bubble
    // of 200 and a head of 60 it is 696; a point at 800 is pulled back to 696 and the head goes to
    // the right, at 896, ending at 956.
    const float rightmost = kTipsResWidth - (m.X + m_bubbleWidth + m_headWidth);
    if (x <= m.X) {
        x = m.X;
    } else if (x >= rightmost) {
        x = rightmost;
        toRight = false;
    }
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp
    // requires, even if the slot is taller than the space.
    const float y = std::clamp(point.Y, m.Y, std::max(m.Y, kTipsResHeight - (m.Y + m_slotHeight)));
    _st_freeze_tips_item& item = m_slots[slot];
    if (toRight) {
        SetItemPos(item.head, {x, y});
        SetItemPos(item.bubble, {x + m_headWidth, y});
    } else {
        SetItemPos(item.bubble, {x, y});
        SetItemPos(item.head, {x + m_bubbleWidth, y});
    }
    SetClipVisible(item.head, showHead);
    SetClipVisible(item.bubble, true);
    SetClipVisible(item.panelLeft, toRight);
    SetClipVisible(item.panelRight, !toRight);
}

void DlgHelpTips::SetItemPos(fplayer::character* clip, eng::core::vector2d<float> point)
{
    SetClipMember(clip, "_x", point.X);
    SetClipMember(clip, "_y", point.Y);
}

// ---- drawing ----

void DlgHelpTips::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    if (!callback)
        return;
    for (int i = 0; i < kSlots; ++i) {
        if (!m_slots[i].headCallback)
            continue;
        // The slot index travels as the callback's id, which displayCallback uses to pick the
        // slot.
        auto* params = new DisplayCallbackParams(i, m_pMenu);
        m_displayCallbacks.push_back(params);
        RoradeVO::RegisterDisplayCallback(m_slots[i].headCallback, callback, params);
    }
}

void DlgHelpTips::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor*)
{
    // A free slot draws nothing, and neither does one whose user is no longer in the room.
    if (id < 0 || id >= kSlots || m_slots[id].guid == 0)
        return;
    CGameSession* session = CGameSession::s_instance.get();
    if (!session || !session->m_gameRoom.GetGameRoomUser(m_slots[id].userId))
        return;
    session->m_client.GetUser(m_slots[id].userId, true);
    ShowUserIcon(m_slots[id].userId, x, y, w, h, nullptr, false, nullptr);
}
