/*
 * Moves a thumb clip and its button clip together along one axis of a bar group, either by a ratio
 * or by a finger drag. SetMovemode picks the clip properties used for measuring and moving, so
 * Init calls it before it reads any length. Both ways of moving work from the start position,
 * track length and thumb length that Init records, and both update m_ratio.
 */
#include "Game/app/ScrollBarStandins.h"

#include "Game/menu/ClipMember.h"

void ScrollBarCtrl::SetMovemode(int moveMode)
{
    m_moveMode = moveMode;
    m_sizeProp = moveMode == 2 ? "_height" : "_width";
    m_posProp = moveMode == 2 ? "_y" : "_x";
}

void ScrollBarCtrl::Init(int moveMode, BaseMenu* menu, fplayer::character* group, float viewLen, float totalLen)
{
    m_pMenu = menu;
    SetMovemode(moveMode);
    m_pGroup = group;
    m_viewLen = viewLen;
    if (!group)
        return;
    m_pBar = RoradeVO::Find("bgScrollbar", group);
    if (!m_pBar)
        return;
    m_pBtnBar = RoradeVO::Find("btnBar", group);
    // The start is read from the clip only once; a later Init would otherwise take the scrolled
    // thumb's place as the start.
    if (!m_bStartSaved) {
        m_startPos = GetClipMember(m_pBar, m_posProp);
        m_bStartSaved = true;
    }
    SetClipMember(m_pBar, m_posProp, m_startPos);
    SetClipMember(m_pBtnBar, m_posProp, m_startPos);
    m_trackLen = GetClipMember(group, m_sizeProp);
    m_barLen = GetClipMember(m_pBar, m_sizeProp);
    SetTotalLength(totalLen);
    UpdateScrollBarPos(0);
}

void ScrollBarCtrl::SetTotalLength(float totalLen)
{
    if (m_pGroup)
        SetClipVisible(m_pGroup, m_viewLen < totalLen);
}

void ScrollBarCtrl::UpdateScrollBarPos(float ratio)
{
    if (!m_pGroup || !m_pGroup->m_visible || !m_pBar)
        return;
    m_ratio = ratio;
    // With start 10, track 200 and thumb 50, a ratio of 0.5 gives 10 + 150 * 0.5 = 85.
    const float pos = m_startPos + (m_trackLen - m_barLen) * ratio;
    SetClipMember(m_pBar, m_posProp, pos);
    SetClipMember(m_pBtnBar, m_posProp, pos);
}

void ScrollBarCtrl::OnPressedBtnBar(const RoradeVO::Cursor& cursor)
{
    m_bDragging = true;
    m_lastCursor = cursor;
}

void ScrollBarCtrl::OnDraggedBtnBar(const RoradeVO::Cursor& cursor)
{
    if (!m_pGroup || !m_bDragging || !m_pBar)
        return;
    const float delta = m_moveMode == 1 ? cursor.x - m_lastCursor.x : cursor.y - m_lastCursor.y;
    m_lastCursor = cursor;
    const float end = m_startPos + m_trackLen - m_barLen;
    float pos = GetClipMember(m_pBar, m_posProp) + delta;
    if (pos < m_startPos)
        pos = m_startPos;
    if (pos > end)
        pos = end;
    SetClipMember(m_pBar, m_posProp, pos);
    SetClipMember(m_pBtnBar, m_posProp, pos);
    // A thumb as long as the track has no travel, so the ratio is 0 instead of a division by zero.
    m_ratio = m_trackLen > m_barLen ? (pos - m_startPos) / (m_trackLen - m_barLen) : 0;
}
