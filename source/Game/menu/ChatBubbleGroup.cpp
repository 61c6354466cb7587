/*
 * Moves speech bubbles along with the units that hold them. Init binds each slot to its movie
 * clips; GetChatBubble then gives a unit a slot index, which the caller passes to SetBubbleText
 * and SetBubbleVisible. Update repositions just the bubbles that are both held and visible. Clip
 * sizes are divided by 20 because the movie measures in twentieths of a pixel.
 */
#include "Game/menu/ChatBubbleGroup.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Unit.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <algorithm>
#include <cstdio>

// Shared by the bubbles and measured once: the first Init that finds a text field sets it, and
// later ones see a value above 0.01 and keep it.
float ChatBubbleGroup::ChatBubble::m_textOriHeight = 0;

namespace {
// The middle grows a little beyond the text so the last line keeps a margin.
constexpr float kTextHeightScale = 1.35f;
// The bottom pieces overlap the middle by this much.
constexpr float kBottomOverlap = 28.0f;
// Extra room between a bubble and its unit, in movie units before scaling.
constexpr float kBubbleGap = 15.0f;
} // namespace

void ChatBubbleGroup::ChatBubble::Init(BaseMenu* menu, fplayer::character* clip)
{
    m_pMenu = menu;
    m_pRootClip = clip;
    m_pTop = RoradeVO::Find("chatpanel.chat_top", clip);
    m_pMid = RoradeVO::Find("chatpanel.chat_mid", clip);
    m_pTail1 = RoradeVO::Find("chatpanel.chat_bot01", clip);
    m_pTail2 = RoradeVO::Find("chatpanel.chat_bot02", clip);
    m_pText = RoradeVO::Find("txtpopwaitchat", clip);
    SetClipVisible(clip, false);
    if (m_textOriHeight < 0.01f && m_pText)
        m_textOriHeight = m_pText->get_height() / 20.0f;
}

void ChatBubbleGroup::ChatBubble::SetText(const char* text)
{
    if (m_pMenu && m_pText)
        m_pMenu->SetSWFText(m_pText, text ? text : "", eng::video::SColor(0));
    // The text must be set before this, since textHeight is read back from the field. With a text
    // height of 40, a laid-out height of 20 and a top of 30, the middle becomes 54 high and the
    // tails go to 54 + 30 - 28 = 56.
    const float h = std::max(GetClipMember(m_pText, "textHeight"), m_textOriHeight) * kTextHeightScale;
    SetClipMember(m_pMid, "_height", h);
    const float y = h + (m_pTop ? m_pTop->get_height() / 20.0f : 0.0f) - kBottomOverlap;
    SetClipMember(m_pTail1, "_y", y);
    SetClipMember(m_pTail2, "_y", y);
}

void ChatBubbleGroup::ChatBubble::SetPosition(eng::core::vector2d<float>& screenPos, POSITION_TYPE type)
{
    if (!m_pRootClip)
        return;
    // A scale of zero or less counts as 1, which keeps the divisions below valid. Screen X 500
    // with offset 100 and scale 2 becomes movie X 200.
    const float scale = scaling_X_swf > 0 ? scaling_X_swf : 1.0f;
    SetClipMember(m_pRootClip, "_x", (screenPos.X - res_2_fullscreenres_offset_X_swf) / scale);
    SetClipMember(m_pRootClip, "_y", (screenPos.Y - res_2_fullscreenres_offset_Y_swf) / scale);
    if (type == POSITION_TAIL1 || type == POSITION_TAIL2) {
        SetClipVisible(m_pTail1, type == POSITION_TAIL1);
        SetClipVisible(m_pTail2, type == POSITION_TAIL2);
    }
}

ChatBubbleGroup::ChatBubbleGroup(BaseMenu* menu, const char* clip, DlgBase* parent) : DlgBase(menu, clip, parent) {}

bool ChatBubbleGroup::Init()
{
    DlgBase::Init();
    // Clip names count from 1 and slots from 0, so "chatbubble01" is slot 0.
    for (int n = 1; n <= kBubbles; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "chatbubble%02d", n);
        m_bubbles[n - 1].Init(m_pMenu, FindUnder(name));
    }
    fplayer::character* last = m_bubbles[kBubbles - 1].m_pRootClip;
    m_bubbleOffset = (last ? last->get_width() / 20.0f : 0.0f) + kBubbleGap * scaling_X_swf;
    return true;
}

// The unit id must not be 0, because 0 marks a free slot. No check is made for a slot the unit
// already has, so call this once per unit and keep the index.
int ChatBubbleGroup::GetChatBubble(unsigned long long unitId)
{
    for (int i = 0; i < kBubbles; ++i)
        if (m_bubbles[i].m_unitId == 0) {
            m_bubbles[i].m_unitId = unitId;
            return i;
        }
    return -1;
}

void ChatBubbleGroup::SetBubbleText(int index, const char* text)
{
    if (ChatBubble* b = At(index))
        b->SetText(text);
}

void ChatBubbleGroup::SetBubbleVisible(int index, bool visible)
{
    if (ChatBubble* b = At(index))
        SetClipVisible(b->m_pRootClip, visible);
}

void ChatBubbleGroup::RemoveChatBubble(unsigned long long unitId)
{
    for (ChatBubble& b : m_bubbles)
        if (b.m_unitId == unitId && unitId != 0) {
            b.m_unitId = 0;
            SetClipVisible(b.m_pRootClip, false);
            return;
        }
}

void ChatBubbleGroup::Update(int)
{
    for (ChatBubble& b : m_bubbles) {
        // A bubble whose unit is gone, or whose position can't be projected, is left where it last
        // stood.
        if (b.m_unitId == 0 || !b.m_pRootClip || !b.m_pRootClip->m_visible)
            continue;
        Unit* unit = ObjectMgr::FindUnit(b.m_unitId);
        if (!unit)
            continue;
        eng::core::vector2d<float> point;
        if (!Get2DPointFrom3DPosition(unit->GetPosition(), point))
            continue;
        // Raises the bubble by its own height in screen pixels: a clip height of 1200 is 60 movie
        // units, or 90 pixels at a scale of 1.5.
        point.Y -= b.m_pRootClip->get_height() / 20.0f * scaling_Y_swf;
        point.X += m_bubbleOffset * scaling_X_swf * 0.5f;
        b.SetPosition(point, POSITION_TAIL1);
    }
}
