/*
 * Scrolls a long list through a small, fixed set of slot clips. Press, drag, release and click
 * events go through TakeInput to ProcessInputInformation, which changes m_moveState and the speed.
 * Update then moves the list clip according to that state. When the clip runs past the range its
 * slots cover, SetAnimPosForMove shifts the window of items, puts the clip back inside the range
 * and asks for a rebind, which ShowResItem does in the same Update. SetAutoStopState decides
 * whether a motion stops where it is or settles on a row line.
 */
#include "Game/menu/AnimPlayingOnDragged.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgBase.h"
#include "base/thread/Logger.h"
#include "base/thread/System.h"
#include "fplayer/src/fplayer/character.h"

#include <algorithm>
#include <cmath>

// A drag's speed is applied over the frames' elapsed time, so it is measured on the clock the
// frames move on: on a run's simulated frames the wall clock would tie the coast to the machine's speed.
BookImpl::Clock BookImpl::s_clock = &System::GetAppTime;

namespace {

// Speeds below this count as standing still.
constexpr float kStill = 0.000001f;
// In clip units per millisecond, so a 16 ms frame coasts at most 32 units.
constexpr float kSpeedCap = 2.0f;
constexpr float kCapHoldMs = 150.0f;
// The menus' design stage.
constexpr float kResWidth = 960.0f;
constexpr float kResHeight = 640.0f;

// Moves v toward 0 by step.
float TowardZero(float v, float step)
{
    return v > 0 ? v - step : v + step;
}

// a / b and a % b that take a zero divisor as "no whole span".
int Div(int a, int b)
{
    return b != 0 ? a / b : 0;
}
int Mod(int a, int b)
{
    return b != 0 ? a % b : 0;
}

} // namespace

void BookImpl::ResetBook()
{
    // The owner's menu and the bar controller are kept.
    m_bNeedsRebind = 1;
    m_moveState = MOVE_IDLE;
    m_inputType = INPUT_NONE;
    m_inputCursor = RoradeVO::Cursor();
    m_inputTime = 0;
    m_pagedDistance = 0;
    m_axis = 1;
    m_sizeProp = "_width";
    m_posProp = "_x";
    m_pScrollBarClip = nullptr;
    m_shownFirst = -1;
    m_shownLast = 0;
    m_itemCount = 0;
    m_firstItemIdx = m_lastItemIdx = 0;
    m_bEnabled = 0;
    m_pListClip = m_pSlotClip0 = m_pSlotClip1 = nullptr;
    m_itemWidth = 0;
    m_slotRows = m_slotCount = 0;
    // Makes the next geometry pass take the clip's current place as the new origin.
    m_bPositioned = 0;
    m_originPos = m_minPos = m_moveScope = 0;
    m_visibleRows = 0;
    m_perRow = 1;
    m_pressCursor = RoradeVO::Cursor();
    m_lastDragX = m_lastDragY = 0;
    m_lastDragTime = 0;
    m_lastX = m_lastY = 0;
    m_lastTime = 0;
    m_bSpeedSampled = 0;
    m_sampledSpeed = 0;
    m_bSnapNegative = 1;
    m_speed = m_dragDelta = 0;
    m_bRebound = 1;
    m_holdTime = 0;
    // Snapping is off at -1; SetAutoStopState handles 0 and 1 as its two alignments.
    m_snapMode = -1;
    m_snapStepLimit = 1000.0f;
    m_snapSpeed = 0.6f;
    m_basePos = m_centerOffset = 0;
    m_extraSlots = 0;
    m_stepItems = 0;
    m_stepDistance = 0;
    m_bFreeScroll = 0;
    m_contentLength = 0;
}

// Axis 2 is vertical and other values are horizontal. The property names chosen here are what Pos,
// SetPos and Size use, which keeps the motion code the same for both directions.
void BookImpl::SetAxis(int axis)
{
    m_axis = axis;
    m_sizeProp = axis == 2 ? "_height" : "_width";
    m_posProp = axis == 2 ? "_y" : "_x";
    m_scrollBar.SetMovemode(axis);
}

bool BookImpl::AllFit() const
{
    return !m_bFreeScroll && m_itemCount <= m_visibleRows * m_perRow;
}

int BookImpl::RowCompletedCount() const
{
    // Rounds an odd count up in a two-per-row list, so 7 items count as 8 and the last row is
    // full.
    return m_perRow == 2 && (m_itemCount & 1) ? m_itemCount + 1 : m_itemCount;
}

float BookImpl::Pos()
{
    return m_pListClip ? GetClipMember(m_pListClip, m_posProp) : 0.0f;
}

void BookImpl::SetPos(float pos)
{
    if (m_pListClip)
        SetClipMember(m_pListClip, m_posProp, pos);
}

float BookImpl::Size()
{
    return m_pListClip ? GetClipMember(m_pListClip, m_sizeProp) : 0.0f;
}

float BookImpl::StagePos()
{
    return m_axis == 2 ? DlgBase::GetChrSwfY(m_pListClip) : DlgBase::GetChrSwfX(m_pListClip);
}

float BookImpl::GetCurrAnimPos()
{
    return Pos();
}

// ---- geometry ----

void BookImpl::UpdateAnimstartAndItemwidth()
{
    if (!m_pListClip)
        return;
    // The distance between two neighbouring slots plus 1: slots at 0 and 99 give 100.
    if (m_pSlotClip0 && m_pSlotClip1)
        m_itemWidth = GetClipMember(m_pSlotClip1, m_posProp) - GetClipMember(m_pSlotClip0, m_posProp) + 1.0f;
    else if (m_bFreeScroll)
        m_itemWidth = m_contentLength;
    else
        m_itemWidth = m_slotRows > 0 ? Size() / (float)m_slotRows : 0.0f;
    // Wider items settle faster: a width of 200 gives 0.8, and from 1400 on the speed stays at 2.
    m_snapSpeed = std::min(m_itemWidth / 1000.0f + 0.6f, 2.0f);
    m_centerOffset = std::max(0.0f, (Size() - m_itemWidth * (float)(m_slotCount + m_extraSlots)) * 0.5f);
    // The origin is taken once, before any scrolling; taking it again later would make a scrolled
    // position the new top.
    if (!m_bPositioned) {
        m_originPos = Pos();
        m_basePos = StagePos();
        m_bPositioned = 1;
    }
}

void BookImpl::InitAnimStart()
{
    if (m_bPositioned)
        SetPos(m_originPos);
}

void BookImpl::InitFirstItemIdx()
{
    if (!m_bPositioned && m_pListClip) {
        m_originPos = Pos();
        m_basePos = StagePos();
        m_bPositioned = 1;
    }
    SetFirstItemIdx(0);
}

void BookImpl::SetFirstItemIdx(int idx, bool)
{
    const int page = m_perRow * m_slotRows;
    m_bNeedsRebind = 1;
    if (m_itemCount < 1) {
        m_firstItemIdx = m_lastItemIdx = m_shownFirst = 0;
        return;
    }
    int first, last;
    // With 20 items, one per row and 6 slot rows, idx 3 gives the window 3 to 8. Idx 18 would run
    // past the end, so the window becomes 14 to 19 and the clip is moved up 4 rows below to reach
    // item 18.
    if (idx + page < m_itemCount) {
        first = std::max(idx, 0);
        last = idx < 0 ? std::min(m_itemCount, page) - 1 : idx + page - 1;
    } else {
        last = RowCompletedCount() - 1;
        first = std::max(0, last - page + 1);
    }
    m_firstItemIdx = first;
    m_lastItemIdx = last;
    m_shownFirst = first;
    m_shownLast = first + page - 1;
    // Bring item idx into view; a negative idx means the top.
    if (idx > first && m_perRow > 0)
        SetPos(m_originPos - (float)((idx - first) / m_perRow) * m_itemWidth);
    else if (idx < first)
        SetPos(m_originPos);
}

void BookImpl::UpdateMoveScope()
{
    if (!m_pListClip)
        return;
    UpdateAnimstartAndItemwidth();
    if (m_bFreeScroll) {
        m_minPos = m_originPos - m_itemWidth + Size();
    } else if (m_visibleRows * m_perRow < m_itemCount) {
        // Only rows that hold items may be scrolled to. With 6 slot rows, 3 visible and one item
        // per row, 4 items allow 1 row of travel, while 20 items allow the 3 spare rows and
        // recycling does the rest.
        const int rows = m_perRow * m_slotRows < m_itemCount
                             ? m_slotRows - m_visibleRows
                             : (m_itemCount + m_perRow - 1) / m_perRow - m_visibleRows;
        m_minPos = m_originPos - m_itemWidth * (float)rows;
    } else {
        m_minPos = m_originPos - m_itemWidth * (float)(m_slotRows - m_visibleRows);
    }
    // The range may have shrunk since the clip was last placed, so its position is pulled back
    // inside before the next move starts from it.
    const float p = Pos();
    if (p > m_originPos || m_itemCount <= m_visibleRows * m_perRow)
        SetPos(m_originPos);
    else if (p < m_minPos)
        SetPos(m_minPos);
    m_moveScope = m_originPos - m_minPos;
}

// ---- binding ----

void BookImpl::ShowResItem()
{
    // An empty list has both indices at 0 after SetFirstItemIdx, so it passes this test and its
    // slots are still handed to BindSlot.
    if (m_firstItemIdx <= m_lastItemIdx && m_bNeedsRebind)
        Rebind();
}

void BookImpl::Rebind()
{
    m_bNeedsRebind = 0;
    m_bRebound = 1;
    m_shownFirst = m_firstItemIdx;
    m_shownLast = std::max(0, std::min(m_firstItemIdx + m_perRow * m_slotRows - 1, m_itemCount - 1));
    // Each BindSlot call returns the item that the next slot starts with, so the slots have to be
    // bound in order.
    int item = m_firstItemIdx;
    for (int slot = 0; slot < m_slotCount; ++slot)
        item = BindSlot(slot, item, m_perRow);
}

// ---- input ----

void BookImpl::OnPressed(const RoradeVO::Cursor& cursor)
{
    if (!m_pListClip)
        return;
    LOG_N("Book<T>::OnPressed");
    const uint32_t now = s_clock();
    m_lastX = m_lastDragX = cursor.x;
    m_lastY = m_lastDragY = cursor.y;
    m_lastTime = m_lastDragTime = now;
    TakeInput(INPUT_PRESS, cursor);
}

void BookImpl::OnDragged(const RoradeVO::Cursor& cursor)
{
    if (!m_pListClip || AllFit())
        return;
    // Measured from the last accepted input, so small moves add up until they pass the threshold.
    // A screen width of 1000 needs more than 5 units.
    const float moved = m_axis == 2 ? cursor.y - m_lastY : cursor.x - m_lastX;
    if (std::fabs(moved) <= (float)SCREEN_WIDTH * 0.005f)
        return;
    LOG_N("Book<T>::OnDragged");
    TakeInput(INPUT_DRAG, cursor);
}

void BookImpl::OnReleased(const RoradeVO::Cursor& cursor)
{
    if (!m_pListClip)
        return;
    LOG_N("Book<T>::OnReleased");
    TakeInput(INPUT_RELEASE, cursor);
}

void BookImpl::OnClicked(const RoradeVO::Cursor& cursor)
{
    if (!m_pListClip)
        return;
    LOG_N("Book<T>::OnClicked");
    TakeInput(INPUT_CLICK, cursor);
}

void BookImpl::TakeInput(int type, const RoradeVO::Cursor& cursor)
{
    m_inputCursor = cursor;
    m_inputType = type;
    m_inputTime = s_clock();
    ProcessInputInformation();
}

void BookImpl::RecordLast()
{
    m_lastX = m_inputCursor.x;
    m_lastY = m_inputCursor.y;
    m_lastTime = m_inputTime;
}

void BookImpl::ProcessInputInformation()
{
    const int state = m_moveState;
    switch (m_inputType) {
    case INPUT_PRESS:
        // This range test and the one for drags depend on the order of the MOVE_ enumerators. A
        // list caught in motion stands still under the finger, because UpdateSpeed has no case for
        // MOVE_PRESSED_MOVING.
        if (state >= MOVE_COASTING && state <= MOVE_STEPPING) {
            m_moveState = MOVE_PRESSED_MOVING;
        } else if (state == MOVE_IDLE) {
            m_moveState = MOVE_PRESSED;
            m_lastDragX = m_inputCursor.x;
            m_lastDragY = m_inputCursor.y;
            m_lastDragTime = m_inputTime;
        } else {
            break;
        }
        RecordLast();
        m_pressCursor = m_inputCursor;
        break;
    case INPUT_DRAG:
        if (state >= MOVE_PRESSED && state <= MOVE_DRAGGING) {
            m_moveState = MOVE_DRAGGING;
            RecordLast();
            m_dragDelta = m_axis == 2 ? m_inputCursor.y - m_lastDragY : m_inputCursor.x - m_lastDragX;
            // Unsigned: a wrapped clock still gives the right gap.
            const uint32_t gap = m_inputTime - m_lastDragTime;
            // 30 units in 15 ms give a speed of 2. Two events in the same millisecond give 0
            // instead of a division by zero.
            m_sampledSpeed = gap != 0 ? m_dragDelta / (float)gap : 0.0f;
            m_bSpeedSampled = 1;
            m_lastDragX = m_inputCursor.x;
            m_lastDragY = m_inputCursor.y;
            m_lastDragTime = m_inputTime;
        }
        break;
    case INPUT_RELEASE:
        // A drag released with speed left goes on coasting. One that had come to rest, or a press
        // that caught a moving list, goes to SetAutoStopState.
        if (state == MOVE_IDLE || state == MOVE_PRESSED)
            m_moveState = MOVE_RELEASED;
        else if (state == MOVE_DRAGGING && std::fabs(m_speed) >= kStill)
            m_moveState = MOVE_COASTING;
        else if (state == MOVE_DRAGGING || state == MOVE_PRESSED_MOVING)
            SetAutoStopState();
        break;
    case INPUT_CLICK:
        if (state == MOVE_IDLE) {
            m_moveState = MOVE_CLICKED;
            RecordLast();
        } else if (state == MOVE_SWALLOW_CLICK) {
            // SetAutoStopState leaves this state when a drag ends at rest, so the click that
            // follows the release is used up here and does not count as a choice.
            m_moveState = MOVE_IDLE;
        } else if (state == MOVE_PRESSED || state == MOVE_RELEASED) {
            m_moveState = MOVE_CLICKED;
        }
        break;
    default:
        break;
    }
    m_inputType = INPUT_NONE;
    m_inputCursor.x = m_inputCursor.y = 0;
    m_inputTime = 0;
    if (m_bSpeedSampled) {
        m_bSpeedSampled = 0;
        m_speed = m_sampledSpeed;
    }
}

// ---- motion ----

void BookImpl::Update(int elapsedMs)
{
    if (!m_pListClip)
        return;
    // Moving comes before binding: a move can shift the item window and reposition the clip, and
    // the slots must show the new items in that same frame.
    UpdateSpeed(elapsedMs);
    ShowResItem();
}

void BookImpl::UpdateSpeed(int elapsedMs)
{
    const float e = (float)elapsedMs;
    switch (m_moveState) {
    case MOVE_DRAGGING:
    case MOVE_BAR_DRAGGED:
        // The delta is used once and cleared. If no new drag arrives before the next frame, the
        // move is 0 and SetAnimPosForMove clears the speed, so a finger held still before release
        // does not start a coast.
        SetAnimPosForMove(m_dragDelta, elapsedMs);
        m_dragDelta = 0;
        break;
    case MOVE_RELEASED:
    case MOVE_CLICKED:
        // Both states last until this update, which gives other code one chance to see them.
        m_moveState = MOVE_IDLE;
        break;
    case MOVE_COASTING: {
        // A speed of 3 moves the list at 2 and is then cut to 2, which holds for 150 ms. After
        // that it drops by 0.1 per frame while above about 0.7, then by 0.03. These drops are per
        // frame and do not depend on elapsedMs.
        const float v = std::clamp(m_speed, -kSpeedCap, kSpeedCap);
        const float a = std::fabs(m_speed);
        if (SetAnimPosForMove(e * v, elapsedMs) == 1) {
            m_moveState = MOVE_IDLE;
            m_speed = 0;
        } else if (a > kSpeedCap) {
            m_holdTime = kCapHoldMs;
            m_speed = m_speed > 0 ? kSpeedCap : -kSpeedCap;
        } else if (m_holdTime > 0) {
            m_holdTime -= e;
        } else if (m_snapMode != -1 && a < m_snapSpeed) {
            SetAutoStopState();
        } else if (a - 0.1f > 0.6f) {
            m_speed = TowardZero(m_speed, 0.1f);
        } else if (a - 0.03f > 0) {
            m_speed = TowardZero(m_speed, 0.03f);
        } else {
            SetAutoStopState();
        }
        break;
    }
    case MOVE_SETTLING: {
        // Settling starts at m_snapSpeed in the chosen direction and loses 1.4% of it per frame
        // until about 30% is left, so it cannot stall before a row line.
        if (std::fabs(m_speed) < kStill)
            m_speed = m_bSnapNegative ? -m_snapSpeed : m_snapSpeed;
        else if (std::fabs(m_speed) - 0.3f * m_snapSpeed > 0)
            m_speed = TowardZero(m_speed, m_snapSpeed * 0.7f * 0.02f);
        float step = e * m_speed;
        if (std::fabs(step) > std::fabs(m_snapStepLimit)) {
            step = m_snapStepLimit;
            m_snapStepLimit = 1000.0f;
        }
        if (SetAnimPosForAutoStop(step) == 1) {
            m_moveState = MOVE_IDLE;
            m_speed = 0;
        }
        break;
    }
    case MOVE_PAGING: {
        const float step = e * m_speed;
        if (SetAnimPosForMove(step, elapsedMs) == 1) {
            m_moveState = MOVE_IDLE;
            m_speed = 0;
        } else {
            m_pagedDistance += step;
            // Paging hands over to settling one row short of a full page. With 5 visible rows of
            // 100 it does so after 400 units, and settling goes on to the next row line.
            if (std::fabs(m_pagedDistance) > m_itemWidth * (float)(m_visibleRows - 1))
                SetAutoStopState();
        }
        break;
    }
    case MOVE_STEPPING: {
        float step = e * m_speed;
        // With no items to step, a nudge of 2 units is enough to exceed the distance of 0 below,
        // so settling starts at once in the direction of the speed.
        if (m_stepItems == 0)
            step = m_speed > 0 ? 2.0f : m_speed < 0 ? -2.0f : 0.0f;
        if (SetAnimPosForMove(step, elapsedMs) == 1) {
            m_moveState = MOVE_IDLE;
            m_speed = 0;
        } else {
            m_stepDistance += step;
            if (std::fabs(m_stepDistance) > (float)m_stepItems * m_itemWidth)
                SetAutoStopState();
        }
        break;
    }
    default:
        break;
    }
    // While the bar is dragged it drives the list; writing the position back would work against
    // the finger.
    if (m_moveState != MOVE_BAR_DRAGGED)
        UpdateScrollBarPos();
}

// Finds the clip position that fits the shifted window. Take a width of 100, origin 0, 6 slot
// rows, 3 visible and one item per row. Going forward, an overshoot of 20 with 3 items shifted
// gives k = 0 and position -20. If the end of the list allows a shift of only 1, k is 2 and the
// position is -220. Both leave the view at item 3.2.
float BookImpl::RecycledPos(int over, int shiftedItems, bool forward)
{
    if (m_perRow > 0 && m_itemCount / m_perRow < m_slotRows)
        return m_originPos - m_itemWidth * (float)(m_slotRows - (m_itemCount + 1) / m_perRow);
    const int spare = m_slotRows - m_visibleRows;
    const int k = Mod(spare - Mod(Div(shiftedItems, m_perRow), spare * m_perRow), spare);
    const float rest = (float)Mod(over, (int)m_itemWidth);
    const float pos = forward ? m_originPos - (float)k * m_itemWidth - rest : rest + m_minPos + m_itemWidth * (float)k;
    return std::clamp(pos, std::min(m_minPos, m_originPos), m_originPos);
}

// Returns 1 when the list cannot go further, because all items fit or the first or last one is
// reached. It returns 0 otherwise, also while disabled and for a free scroll held at its limit.
int BookImpl::SetAnimPosForMove(float delta, int elapsedMs)
{
    if (!m_bEnabled)
        return 0;
    if (AllFit())
        return 1;
    const float p = Pos();
    const float t = p + delta;
    float pos = t;
    int result = 0;
    const int spare = m_slotRows - m_visibleRows;
    if (m_bFreeScroll) {
        pos = t > m_originPos ? m_originPos : t < m_minPos ? m_minPos : t;
    } else if (t > m_originPos) {
        if (m_firstItemIdx < 1) {
            pos = m_originPos;
            result = 1;
        } else {
            // Over the top: earlier items move into the slots.
            const int over = (int)delta + (int)p - (int)m_originPos;
            const int n = Div(over, (int)m_moveScope);
            const int oldFirst = m_firstItemIdx;
            // The window moves back by whole sets of spare rows, one more for each full range the
            // clip overshot. With 3 spare rows and one item per row, first item 5 becomes 2.
            m_firstItemIdx = std::max(0, oldFirst - m_perRow * (n + 1) * spare);
            m_lastItemIdx = std::min(m_firstItemIdx + m_perRow * m_slotRows - 1, m_itemCount - 1);
            m_bNeedsRebind = 1;
            pos = RecycledPos(over, oldFirst - m_firstItemIdx, false);
        }
    } else if (t < m_minPos) {
        if (m_lastItemIdx >= m_itemCount - 1) {
            pos = m_minPos;
            result = 1;
        } else {
            // Past the bottom: later items move into the slots.
            const int over = (int)(m_minPos - t);
            const int n = Div(over, (int)m_moveScope);
            const int oldFirst = m_firstItemIdx;
            int last = oldFirst + m_perRow * (m_slotRows + spare * (n + 1)) - 1;
            // Using the completed count keeps the window starting on a row: 7 items in pairs end
            // at index 7, one past the last item, and the first index stays even.
            if (last >= m_itemCount)
                last = RowCompletedCount() - 1;
            m_lastItemIdx = last;
            m_firstItemIdx = std::max(0, last - m_perRow * m_slotRows + 1);
            m_bNeedsRebind = 1;
            pos = RecycledPos(over, m_firstItemIdx - oldFirst, true);
        }
    }
    SetPos(pos);
    const float moved = pos - p;
    // A frame that moved nothing, for example at a limit, clears the speed.
    if (elapsedMs > 0 ? std::fabs(moved / (float)elapsedMs) <= kStill : moved == 0)
        m_speed = 0;
    return result;
}

// ---- settling ----

void BookImpl::SetAutoStopState()
{
    const int state = m_moveState;
    const bool paging = state == MOVE_PAGING || state == MOVE_STEPPING;
    // Without snapping the list stops where it is. Paging and stepping are excepted and settle on
    // a row line in either case.
    if (m_snapMode == -1 && !paging) {
        m_moveState = state == MOVE_DRAGGING ? MOVE_SWALLOW_CLICK : MOVE_IDLE;
        m_speed = 0;
        return;
    }
    m_snapStepLimit = m_itemWidth - 1.0f;
    if (paging || std::fabs(m_speed) >= kStill) {
        m_bSnapNegative = m_speed < 0;
        m_moveState = MOVE_SETTLING;
        m_speed = 0;
        return;
    }
    float p = StagePos() + m_centerOffset;
    // Mode 1 aligns to the middle of the design stage, 480 across or 320 down. Mode 0 aligns to
    // the place where the list started.
    const float target = m_snapMode == 1   ? (m_axis == 2 ? kResHeight : kResWidth) * 0.5f
                         : m_snapMode == 0 ? m_centerOffset + m_basePos
                                           : 0.0f;
    for (int row = 0; row < m_slotRows; ++row) {
        const float d1 = std::fabs(p - target);
        p += m_itemWidth;
        const float d2 = std::fabs(p - target);
        const float diff = std::fabs(d1 - d2);
        // Looks for the row that has the target between its two edges. Edges 30 and 70 away differ
        // by 40, which is accepted and limits a step to 39. Beyond the row the difference is the
        // full width, and at the exact middle it is 0; neither is taken.
        if (diff > 1.0f && diff < m_itemWidth - 1.0f) {
            if (m_snapMode == 0)
                m_bSnapNegative = d1 > d2;
            else if (m_snapMode == 1)
                m_bSnapNegative = d1 < d2;
            m_snapStepLimit = m_bSnapNegative ? -(diff - 1.0f) : diff - 1.0f;
            m_moveState = MOVE_SETTLING;
            m_speed = 0;
            return;
        }
    }
    m_speed = 0;
    m_moveState = state == MOVE_DRAGGING ? MOVE_SWALLOW_CLICK : MOVE_IDLE;
}

int BookImpl::SetAnimPosForAutoStop(float step)
{
    if (AllFit())
        return 1;
    const float p = Pos();
    const float t = p + step;
    bool hit = false;
    float line = 0;
    for (int k = 1; k <= m_slotRows - m_visibleRows && !hit; ++k) {
        // A line counts only when the step crosses it. With origin 0 and width 100, going from
        // -190 to -205 stops at -200. A list that starts exactly on a line moves on to the next
        // one.
        line = m_bSnapNegative ? m_originPos - (float)k * m_itemWidth : m_minPos + (float)k * m_itemWidth;
        hit = m_bSnapNegative ? p > line && t < line : p < line && t > line;
    }
    if (!hit && t >= m_minPos && t <= m_originPos) {
        SetPos(t);
        return 0;
    }
    // The limits win over a crossed line, so the clip stays between m_minPos and m_originPos.
    SetPos(t < m_minPos ? m_minPos : t > m_originPos ? m_originPos : line);
    return 1;
}

// ---- scroll bar and ends ----

void BookImpl::UpdateScrollBarPos()
{
    if (!m_pScrollBarClip || !m_pScrollBarClip->m_visible || m_perRow < 1)
        return;
    const float span = m_itemWidth * (float)(RowCompletedCount() - m_visibleRows * m_perRow) / (float)m_perRow;
    if (span == 0)
        return;
    // Adds the rows already recycled to the clip's own offset. With 20 items, 5 visible and a
    // width of 100 the span is 1500; first item 3 and an offset of 20 give 320, a ratio of about
    // 0.21.
    const float done = (m_originPos - Pos()) + m_itemWidth * (float)m_firstItemIdx / (float)m_perRow;
    m_scrollBar.UpdateScrollBarPos(done / span);
}

void BookImpl::OnPressedBtnBar(const RoradeVO::Cursor& cursor)
{
    m_scrollBar.OnPressedBtnBar(cursor);
}

void BookImpl::OnDraggedBtnBar(const RoradeVO::Cursor& cursor)
{
    if (!m_pScrollBarClip || m_perRow < 1)
        return;
    const float before = m_scrollBar.GetRatio();
    m_scrollBar.OnDraggedBtnBar(cursor);
    const float after = m_scrollBar.GetRatio();
    // The list moves against the bar, hence the minus sign. A ratio change of 0.1 over a span of
    // 1500 moves it by -150 at the next update.
    m_dragDelta = -(after - before) * m_itemWidth * (float)(m_itemCount - m_visibleRows * m_perRow) / (float)m_perRow;
    m_moveState = MOVE_BAR_DRAGGED;
}

void BookImpl::OnReleasedBtnBar(const RoradeVO::Cursor& cursor)
{
    m_scrollBar.OnReleasedBtnBar(cursor);
    // Set to idle first, so that SetAutoStopState does not take this for a list drag and swallow
    // the next click.
    m_moveState = MOVE_IDLE;
    if (m_snapMode != -1)
        SetAutoStopState();
}

bool BookImpl::IsOnMostLeft()
{
    if (!m_pListClip)
        return false;
    if (AllFit())
        return true;
    // Half a row of tolerance applies, but the window must also begin at item 0, since the clip
    // returns near its origin with each recycling.
    return std::fabs(Pos() - m_originPos) < m_itemWidth * 0.5f && m_firstItemIdx == 0;
}

bool BookImpl::IsOnMostRight()
{
    if (!m_pListClip)
        return false;
    if (AllFit())
        return true;
    // A completed last row of a two-per-row list ends one past the last item.
    return std::fabs(Pos() - m_minPos) < m_itemWidth * 0.5f && m_lastItemIdx + 1 >= m_itemCount;
}
