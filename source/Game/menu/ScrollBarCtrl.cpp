/*
 * Sizes and moves a scroll bar's thumb along one axis and turns a drag of it into a scroll ratio.
 * Init finds the clips and records where the thumb rests and how long the track is; SetTotalLength
 * then shows or hides the bar and fits a three-piece thumb to the content. Scrolling comes in
 * through UpdateScrollBarPos and drags go out through m_ratio. Both work from m_startPos,
 * m_trackLen and m_barLen, so Init has to come first.
 */
#include "Game/menu/ScrollBarCtrl.h"

#include "Game/menu/ClipMember.h"

#include <algorithm>

void ScrollBarCtrl::SetMovemode(int moveMode)
{
    m_moveMode = moveMode;
    m_sizeProp = moveMode == 2 ? "_height" : "_width";
    m_posProp = moveMode == 2 ? "_y" : "_x";
}

bool ScrollBarCtrl::HasThreePieces() const
{
    return m_pGroup && RoradeVO::Find("bg01", m_pGroup) && RoradeVO::Find("bg02", m_pGroup) &&
           RoradeVO::Find("bg03", m_pGroup);
}

void ScrollBarCtrl::PlaceBar(float pos)
{
    SetClipMember(m_pBar, m_posProp, pos);
    SetClipMember(m_pBtnBar, m_posProp, pos);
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
    // The rest position is read once, since a later Init may find the thumb already scrolled and
    // would take that place for the start of the track.
    if (!m_bStartSaved) {
        m_startPos = GetClipMember(m_pBar, m_posProp);
        m_bStartSaved = true;
    }
    PlaceBar(m_startPos);
    m_trackLen = GetClipMember(group, m_sizeProp);
    if (HasThreePieces()) {
        SetTotalLength(totalLen);
    } else {
        m_barLen = GetClipMember(m_pBar, m_sizeProp);
    }
    UpdateScrollBarPos(0);
}

void ScrollBarCtrl::SetTotalLength(float totalLen)
{
    if (!m_pGroup)
        return;
    if (m_viewLen >= totalLen) {
        SetClipVisible(m_pGroup, false);
        return;
    }
    SetClipVisible(m_pGroup, true);
    if (!HasThreePieces())
        return;
    InitBarBg();
    // With a track of 300 and 200 of 600 units visible the thumb is 100 long; at 6000 units its
    // share would be 10, so the minimum of 42 applies. The outer min keeps the thumb within a
    // track shorter than that.
    m_barLen = std::min(std::max(m_trackLen * m_viewLen / totalLen, kMinBarLen), m_trackLen);
    LayOutPieces();
}

void ScrollBarCtrl::LayOutPieces()
{
    fplayer::character* bg01 = m_pBar ? RoradeVO::Find("bg01", m_pBar) : nullptr;
    fplayer::character* bg02 = m_pBar ? RoradeVO::Find("bg02", m_pBar) : nullptr;
    fplayer::character* bg03 = m_pBar ? RoradeVO::Find("bg03", m_pBar) : nullptr;
    if (!bg03)
        return;
    const float p3 = GetClipMember(bg03, m_posProp);
    const float s3 = GetClipMember(bg03, m_sizeProp);
    const float gap = bg01 && bg02 ? GetClipMember(bg01, m_posProp) - GetClipMember(bg02, m_posProp) - 1.0f : 0.0f;
    if (!bg01)
        return;
    // The stretched piece grows by as much as the end piece moves. With bg03 at 50 and 10 long, a
    // gap of 10 and a bar of 100, bg01 gains 100 - 60 - 5 = 35 and bg03 goes to 85.
    SetClipMember(bg01, m_sizeProp, std::max(1.0f, GetClipMember(bg01, m_sizeProp) + m_barLen - (p3 + s3) - gap / 2));
    SetClipMember(bg03, m_posProp, std::max(m_barLen - s3 - gap / 2, GetClipMember(bg01, m_posProp) + 5.0f));
    if (m_pBtnBar)
        SetClipMember(m_pBtnBar, m_sizeProp, m_barLen);
}

void ScrollBarCtrl::UpdateScrollBarPos(float ratio)
{
    if (!m_pGroup || !m_pGroup->m_visible || !m_pBar)
        return;
    m_ratio = ratio;
    PlaceBar(m_startPos + (m_trackLen - m_barLen) * ratio);
}

void ScrollBarCtrl::InitBarBg()
{
    if (!m_pGroup || !m_pMenu)
        return;
    fplayer::character* bg01 = RoradeVO::Find("bg01", m_pGroup);
    fplayer::character* bg02 = RoradeVO::Find("bg02", m_pGroup);
    fplayer::character* bg03 = RoradeVO::Find("bg03", m_pGroup);
    if (!bg02 || !bg03)
        return;
    if (!m_bPiecesSaved) {
        m_bPiecesSaved = true;
        m_savedPos02 = GetClipMember(bg02, m_posProp);
        m_savedSize02 = GetClipMember(bg02, m_sizeProp);
        m_savedPos03 = GetClipMember(bg03, m_posProp);
        m_savedSize01 = GetClipMember(bg01, m_sizeProp);
        return;
    }
    SetClipMember(bg02, m_posProp, m_savedPos02);
    SetClipMember(bg02, m_sizeProp, m_savedSize02);
    SetClipMember(bg03, m_posProp, m_savedPos03);
    if (bg01)
        SetClipMember(bg01, m_sizeProp, m_savedSize01);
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
    // The step is taken from the last touch even while the thumb is held at an end, so turning
    // back moves it at once.
    m_lastCursor = cursor;
    const float end = m_startPos + m_trackLen - m_barLen;
    const float pos = std::max(m_startPos, std::min(GetClipMember(m_pBar, m_posProp) + delta, end));
    PlaceBar(pos);
    // A thumb as long as its track cannot move: its ratio is 0 (no division by zero).
    m_ratio = m_trackLen > m_barLen ? (pos - m_startPos) / (m_trackLen - m_barLen) : 0;
}
