/*
 * Scrolls a content clip behind a mask, from drags of the content or of a scroll bar's thumb. Init
 * gathers the clips and _Init measures them; the owner then gives the content's size through
 * SetTotalHeight and SetTotalWidth. A press records the group's place and the cursor in drags, and
 * UpdateDragPos works out each new place from that record, while BarDrag works from the bar's
 * ratio. Both also set the edge lines. Subclasses such as ScrollFade join in through the Do hooks.
 */
#include "Game/menu/ScrollBase.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/app/StartupIncludes.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"

#include <algorithm>

namespace {

// The menu manager a scroll area uses when its owner names none: the lobby's, else the match's.
BaseMenu* DefaultMenu(BaseMenu* menu)
{
    if (menu)
        return menu;
    Game* game = Game::getInstance();
    if (!game)
        return nullptr;
    if (game->GetLGM())
        return game->GetLGM();
    return game->GetIGM();
}

float TranslationX(fplayer::character* clip)
{
    // Matrix translations are in twips, 20 to a stage unit, while GetClipMember and SetClipMember
    // work in stage units; hence the divisions by 20 where a drag start is used.
    const fplayer::matrix* m = clip ? clip->get_matrix() : nullptr;
    return m ? m->m_[0][2] : 0;
}

float TranslationY(fplayer::character* clip)
{
    const fplayer::matrix* m = clip ? clip->get_matrix() : nullptr;
    return m ? m->m_[1][2] : 0;
}

} // namespace

void ScrollBase::Init(fplayer::character* clip, BaseMenu* owner)
{
    menu = DefaultMenu(owner);
    if (menu && clip) {
        dragArea = RoradeVO::Find("btnScroll", clip);
        group = RoradeVO::Find("group", clip);
        mask = RoradeVO::Find("mask", clip);
        vBar = RoradeVO::Find("scrollBar", clip);
        lineTop = RoradeVO::Find("lineTop", clip);
        lineBottom = RoradeVO::Find("lineBottom", clip);
        hBar = RoradeVO::Find("scrollBarH", clip);
        lineLeft = RoradeVO::Find("lineLeft", clip);
        lineRight = RoradeVO::Find("lineRight", clip);
    }
    _Init();
}

void ScrollBase::Init(ScrollParams& params, BaseMenu* owner)
{
    menu = DefaultMenu(owner);
    group = params.group;
    mask = params.mask;
    dragArea = params.dragArea;
    vBar = params.vBar;
    lineTop = params.lineTop;
    lineBottom = params.lineBottom;
    hBar = params.hBar;
    lineLeft = params.lineLeft;
    lineRight = params.lineRight;
    offsetX = params.offsetX;
    offsetY = params.offsetY;
    _Init();
}

void ScrollBase::_Init()
{
    dragDX = dragDY = 0;
    maskHeight = GetClipMember(mask, "_height");
    maskWidth = GetClipMember(mask, "_width");
    // The content counts as exactly as large as the mask until the owner sets its size, so presses
    // on it are refused until then. ReInit comes through here too and drops sizes set earlier.
    totalHeight = maskHeight;
    totalWidth = maskWidth;
    groupY0 = groupY = GetClipMember(group, "_y");
    maskY = GetClipMember(mask, "_y");
    groupX0 = groupX = GetClipMember(group, "_x");
    maskX = GetClipMember(mask, "_x");
    InitBars();
    for (fplayer::character* line : {lineTop, lineBottom, lineLeft, lineRight})
        SetClipVisible(line, false);
    DoInit();
}

void ScrollBase::InitBars()
{
    // The two numberings differ: in axes bit value 1 is vertical and 2 horizontal, while the bar's
    // move mode is 1 for horizontal and 2 for vertical.
    if ((axes & 2) && hBar)
        hBarCtrl.Init(1, menu, hBar, maskWidth, totalWidth);
    if ((axes & 1) && vBar)
        vBarCtrl.Init(2, menu, vBar, maskHeight, totalHeight);
}

// Changes the bar and lines but not the group's place: content that shrinks while scrolled stays
// put until a drag or Reset moves it.
void ScrollBase::SetTotalHeight(float height)
{
    totalHeight = height;
    if (vBar)
        vBarCtrl.SetTotalLength(height);
    SetClipVisible(lineBottom, totalHeight > maskHeight);
    SetClipVisible(lineTop, showLeadingLines);
}

void ScrollBase::SetTotalWidth(float width)
{
    totalWidth = width;
    if (hBar)
        hBarCtrl.SetTotalLength(width);
    SetClipVisible(lineRight, totalWidth > maskWidth);
    SetClipVisible(lineLeft, showLeadingLines);
}

bool ScrollBase::IsScroll(bool vertical)
{
    // Both places are cut to whole numbers before they are compared, so a move from 10.1 to 10.9
    // does not count but one from 10.9 to 11.1 does.
    if (vertical)
        return (int)groupY != (int)GetClipMember(group, "_y");
    return (int)groupX != (int)GetClipMember(group, "_x");
}

// Tells whether a further move by delta would carry the content past its rest position. With
// groupY0 50 and the group at 30, a delta of 15 gives -5 and false, 25 gives 5 and true.
bool ScrollBase::IsTop(int delta)
{
    if (totalHeight <= maskHeight || delta < 0)
        return true;
    return delta + (GetClipMember(group, "_y") - groupY0) > 0;
}

bool ScrollBase::IsBottom(int delta)
{
    if (totalHeight <= maskHeight || delta > 0)
        return true;
    // The group's lowest place is maskHeight - totalHeight + groupY0. For 200, 600 and 50 that is
    // -350, so from -340 a delta of -15 passes it and -5 does not.
    return delta + (GetClipMember(group, "_y") - (maskHeight - totalHeight + groupY0)) < 0;
}

void ScrollBase::AdjustClip(eng::core::rect<int>& clip)
{
    if (!mask)
        return;
    const fplayer::matrix& world = mask->get_world_matrix();
    // Twips become stage units and then screen pixels, rounded by the added 0.5: 2000 twips at a
    // scale of 1.5 give 150. The sides below only move inward, so a rectangle wholly outside the
    // mask comes out with its corners crossed.
    const int top = (int)(world.m_[1][2] / 20 * scaling_Y_swf + 0.5f);
    const int bottom = top + (int)(mask->get_height() / 20 * scaling_Y_swf + 0.5f);
    const int left = (int)(world.m_[0][2] / 20 * scaling_X_swf + 0.5f);
    const int right = left + (int)(mask->get_width() / 20 * scaling_X_swf + 0.5f);
    clip.UpperLeftCorner.Y = std::max(clip.UpperLeftCorner.Y, top);
    clip.LowerRightCorner.Y = std::min(clip.LowerRightCorner.Y, bottom);
    clip.UpperLeftCorner.X = std::max(clip.UpperLeftCorner.X, left);
    clip.LowerRightCorner.X = std::min(clip.LowerRightCorner.X, right);
}

const ScrollBase::SWF_DRAG* ScrollBase::GetDrag() const
{
    // Looked up with find, because operator[] would add an empty drag start for a group that was
    // not pressed.
    auto it = drags.find(group);
    return it == drags.end() ? nullptr : &it->second;
}

void ScrollBase::Reset()
{
    dragDX = dragDY = 0;
    groupX = groupX0;
    groupY = groupY0;
    SetClipMember(group, "_y", groupY0);
    SetClipMember(group, "_x", groupX0);
    // A drag still under way gets a new start at the rest position. With the old one the next
    // touch would throw the content back: after a drag of -100, one more unit would give -101
    // instead of -1.
    if (dragging) {
        SWF_DRAG& drag = drags[group];
        drag = {TranslationX(group), TranslationY(group), lastCursorX, lastCursorY};
    }
    InitBars();
    SetClipVisible(lineTop, false);
    SetClipVisible(lineLeft, false);
    SetClipVisible(lineBottom, maskHeight < totalHeight);
    SetClipVisible(lineRight, maskWidth < totalWidth);
}

void ScrollBase::ResetDragged()
{
    dragDX = dragDY = 0;
    groupX = GetClipMember(group, "_x");
    groupY = GetClipMember(group, "_y");
    // Unlike Reset, the group stays where it is; only the start of the drag and the base for
    // IsScroll move to the present place.
    drags[group] = {TranslationX(group), TranslationY(group), lastCursorX, lastCursorY};
}

bool ScrollBase::OnContent(const fplayer::character* ch) const
{
    return ch && ((group && (ch == group || BaseMenu::IsChildOf(group, ch))) || ch == dragArea);
}

void ScrollBase::RememberDragStart(const RoradeVO::Cursor& cursor)
{
    drags[group] = {TranslationX(group), TranslationY(group), cursor.x, cursor.y};
    lastCursorX = cursor.x;
    lastCursorY = cursor.y;
    groupY = GetClipMember(group, "_y");
    groupX = GetClipMember(group, "_x");
}

bool ScrollBase::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor& cursor)
{
    if (!menu)
        return false;
    // The bar buttons are tested before the content, whose size and hit tests below would
    // otherwise decide about them.
    if (ch && ch == GetVBarButton()) {
        vBarCtrl.OnPressedBtnBar(cursor);
        return true;
    }
    if (ch && ch == GetHBarButton()) {
        hBarCtrl.OnPressedBtnBar(cursor);
        return true;
    }
    dragDX = dragDY = 0;
    if (!ContentExceedsMask() || !OnContent(ch))
        return false;
    RememberDragStart(cursor);
    DoPressed();
    return true;
}

bool ScrollBase::BarDrag(ScrollBarCtrl& bar, const RoradeVO::Cursor& cursor, bool vertical)
{
    const float before = bar.GetRatio();
    bar.OnDraggedBtnBar(cursor);
    const float r = bar.GetRatio();
    if (vertical) {
        const float range = totalHeight - maskHeight;
        // The content runs against the thumb. With a mask of 200 and content of 600, a ratio going
        // from 0 to 0.25 moves the group up by 100. This is the step since the last touch event,
        // whereas UpdateDragPos stores the distance since the press.
        dragDY = -(r - before) * range;
        SetClipMember(group, "_y", offsetY + maskY - r * range);
        SetClipVisible(lineTop, r > 0);
        SetClipVisible(lineBottom, r < 1);
    } else {
        const float range = totalWidth - maskWidth;
        dragDX = -(r - before) * range;
        SetClipMember(group, "_x", offsetX + maskX - r * range);
        SetClipVisible(lineLeft, r > 0);
        SetClipVisible(lineRight, r < 1);
    }
    return true;
}

bool ScrollBase::onDragged(char*, const fplayer::character* ch, int, const RoradeVO::Cursor& cursor)
{
    dragging = true;
    lastCursorX = cursor.x;
    lastCursorY = cursor.y;
    if (ch && ch == GetVBarButton())
        return BarDrag(vBarCtrl, cursor, true);
    if (ch && ch == GetHBarButton())
        return BarDrag(hBarCtrl, cursor, false);
    // A press is accepted on clips inside the group as well, but only the drag clip moves the
    // content here.
    if (ch && ch == dragArea) {
        UpdateDragPos(cursor, ch);
        return true;
    }
    return false;
}

void ScrollBase::UpdateDragPos(const RoradeVO::Cursor& cursor, const fplayer::character* ch)
{
    if (!ch || ch != dragArea || !menu)
        return;
    // A press or ResetDragged has to have recorded the start, since a missing entry reads as zeros
    // for both group and cursor.
    const SWF_DRAG start = drags[group];
    dragging = true;
    lastCursorX = cursor.x;
    lastCursorY = cursor.y;
    bool moved = false;
    if ((axes & 1) && totalHeight > maskHeight) {
        const float top = maskY + offsetY;
        const float bottom = top + maskHeight - totalHeight;
        // Counted from the start of the drag, so a finger that overshoots an end must come back to
        // it before the content follows. With top 50, mask 200 and content 600, a drag from 400 to
        // 300 takes the group from 50 to -50 and the bar to 100 / 400 = 0.25.
        const float wanted = (cursor.y - start.cursorY) + start.y / 20;
        const float y = std::max(std::min(wanted, top), bottom);
        dragDY = y - start.y / 20;
        SetClipMember(group, "_y", y);
        if (vBar)
            vBarCtrl.UpdateScrollBarPos((top - y) / (totalHeight - maskHeight));
        SetClipVisible(lineTop, wanted < top);
        SetClipVisible(lineBottom, std::min(wanted, top) > bottom);
        moved = true;
    }
    if ((axes & 2) && totalWidth > maskWidth) {
        const float left = maskX + offsetX;
        const float right = left + maskWidth - totalWidth;
        const float wanted = (cursor.x - start.cursorX) + start.x / 20;
        const float x = std::max(std::min(wanted, left), right);
        dragDX = x - start.x / 20;
        SetClipMember(group, "_x", x);
        if (hBar)
            hBarCtrl.UpdateScrollBarPos((left - x) / (totalWidth - maskWidth));
        SetClipVisible(lineLeft, wanted <= left);
        SetClipVisible(lineRight, std::min(wanted, left) >= right);
        moved = true;
    }
    // Called once for both axes, and also when the content is held at an end and did not move.
    if (moved)
        DoDragged();
}

bool ScrollBase::onReleased(char*, const fplayer::character* ch, int, const RoradeVO::Cursor& cursor)
{
    dragging = false;
    dragDX = dragDY = 0;
    if (ch && ch == GetVBarButton()) {
        vBarCtrl.OnReleasedBtnBar(cursor);
        return true;
    }
    if (ch && ch == GetHBarButton()) {
        hBarCtrl.OnReleasedBtnBar(cursor);
        return true;
    }
    if (!menu || !ContentExceedsMask() || !OnContent(ch))
        return false;
    DoReleased();
    return true;
}

bool ScrollBase::onButtonReleasedOutside(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    dragging = false;
    if (!menu)
        return false;
    if ((ContentExceedsMask() && OnContent(ch)) || (ch && (ch == GetVBarButton() || ch == GetHBarButton()))) {
        DoButtonReleasedOutside();
        return true;
    }
    return false;
}

void ScrollFade::Update(int)
{
    if (!animating)
        return;
    const int before = level;
    if (fadingIn) {
        // One step for each call, whatever time is passed in. The animation ends on the call after
        // the limit is reached: from 19 the level becomes 20, and the next call holds it there and
        // stops.
        level = before + 1;
        if (before >= 20) {
            level = 20;
            animating = false;
        }
    } else {
        level = before - 1;
        if (before < 1) {
            level = 0;
            animating = false;
        }
    }
}
