#pragma once
// Touch-scrolled lists over one Flash clip: drag, coasting, settling on item boundaries and an
// optional scroll bar. The list clip holds a few slot rows; when it has moved a whole span past
// either end it jumps back and shifts the first shown item, so a few slots show any number of
// items. A free-scroll Book moves one long clip (a text) between two bounds instead. The owner
// fills the slots through a member callback. Game thread only.
#include "Game/menu/ScrollBarCtrl.h"
#include "Game/menu/BookBase.h"

#include <cstdint>

class BaseMenu;

// Everything of a Book but its owner: every instance has the same code.
class BookImpl : public BookBase {
public:
    enum MoveState {
        MOVE_IDLE = 0,
        MOVE_SWALLOW_CLICK = 1,
        MOVE_PRESSED = 2,
        MOVE_PRESSED_MOVING = 3,
        MOVE_DRAGGING = 4,
        MOVE_RELEASED = 5,
        MOVE_CLICKED = 6,
        MOVE_COASTING = 7,
        MOVE_SETTLING = 8,
        MOVE_PAGING = 9,
        MOVE_STEPPING = 10,
        MOVE_BAR_DRAGGED = 11
    };
    enum InputType { INPUT_NONE = 0, INPUT_PRESS = 1, INPUT_DRAG = 2, INPUT_RELEASE = 3, INPUT_CLICK = 4 };

    void Update(int elapsedMs) override;
    void OnPressed(const RoradeVO::Cursor& cursor) override;
    void OnDragged(const RoradeVO::Cursor& cursor) override;
    void OnReleased(const RoradeVO::Cursor& cursor) override;
    void OnClicked(const RoradeVO::Cursor& cursor) override;
    void OnPressedBtnBar(const RoradeVO::Cursor& cursor) override;
    void OnDraggedBtnBar(const RoradeVO::Cursor& cursor) override;
    void OnReleasedBtnBar(const RoradeVO::Cursor& cursor) override;

    // The initial values of every field but the owner's.
    void ResetBook();
    // 1 horizontal ("_x", "_width"), 2 vertical ("_y", "_height"); the scroll bar follows.
    void SetAxis(int axis);
    void UpdateAnimstartAndItemwidth();
    void InitAnimStart();
    void InitFirstItemIdx();
    void SetFirstItemIdx(int idx, bool = false);
    void UpdateMoveScope();
    // Rebinds the slots when the shown range changed.
    void ShowResItem();
    // Binds every slot from the first item on, whether or not the range changed.
    void Rebind();
    void UpdateSpeed(int elapsedMs);
    void ProcessInputInformation();
    void SetAutoStopState();
    // 1 when the list is at an end or cannot move.
    int SetAnimPosForMove(float delta, int elapsedMs);
    // 1 when settling has finished.
    int SetAnimPosForAutoStop(float step);
    void UpdateScrollBarPos();
    bool IsOnMostLeft();
    bool IsOnMostRight();
    float GetCurrAnimPos();
    // The list's item count; a list moves only while it has items.
    void SetItemCount(int count)
    {
        m_itemCount = count;
        m_bEnabled = count > 0;
    }

    // Neither held by a finger nor moving by itself (coasting, settling, paging, stepping).
    bool AtRest() const
    {
        return m_moveState == MOVE_IDLE || m_moveState == MOVE_SWALLOW_CLICK || m_moveState == MOVE_RELEASED ||
               m_moveState == MOVE_CLICKED;
    }

    // The clock of input times (the application time); tests put a manual one here.
    typedef uint32_t (*Clock)();
    static Clock s_clock;

    uint8_t m_bNeedsRebind = 1;
    int m_moveState = MOVE_IDLE;
    int m_inputType = INPUT_NONE;
    RoradeVO::Cursor m_inputCursor;
    uint32_t m_inputTime = 0;
    float m_pagedDistance = 0;
    BaseMenu* m_pMenu = nullptr;
    int m_axis = 1;
    const char* m_sizeProp = "_width";
    const char* m_posProp = "_x";
    fplayer::character* m_pScrollBarClip = nullptr;
    ScrollBarCtrl m_scrollBar;
    int m_shownFirst = -1, m_shownLast = 0;
    int m_itemCount = 0;
    int m_firstItemIdx = 0, m_lastItemIdx = 0;
    uint8_t m_bEnabled = 0;
    fplayer::character* m_pListClip = nullptr;
    fplayer::character* m_pSlotClip0 = nullptr;
    fplayer::character* m_pSlotClip1 = nullptr;
    float m_itemWidth = 0;
    int m_slotRows = 0;
    int m_slotCount = 0;
    uint8_t m_bPositioned = 0;
    float m_originPos = 0;
    float m_minPos = 0;
    float m_moveScope = 0;
    int m_visibleRows = 0;
    int m_perRow = 1;
    RoradeVO::Cursor m_pressCursor;
    float m_lastDragX = 0, m_lastDragY = 0;
    uint32_t m_lastDragTime = 0;
    float m_lastX = 0, m_lastY = 0;
    uint32_t m_lastTime = 0;
    uint8_t m_bSpeedSampled = 0;
    float m_sampledSpeed = 0;
    uint8_t m_bSnapNegative = 1;
    float m_speed = 0;
    float m_dragDelta = 0;
    uint8_t m_bRebound = 1;
    float m_holdTime = 0;
    int m_snapMode = -1;
    float m_snapStepLimit = 1000.0f;
    float m_snapSpeed = 0.6f;
    float m_basePos = 0;
    float m_centerOffset = 0;
    int m_extraSlots = 0;
    uint32_t m_stepItems = 0;
    float m_stepDistance = 0;
    uint8_t m_bFreeScroll = 0;
    float m_contentLength = 0;

protected:
    ~BookImpl() = default;
    // Fills one slot row from firstItem on; the index of the next item.
    virtual int BindSlot(int slot, int firstItem, int perRow) = 0;

private:
    void TakeInput(int type, const RoradeVO::Cursor& cursor);
    // Not free scroll and every item fits in the visible rows.
    bool AllFit() const;
    // The item count with the last row of a two-per-row list completed.
    int RowCompletedCount() const;
    float Pos();
    void SetPos(float pos);
    float Size();
    float StagePos();
    // The clip's position after jumping back over the top or the bottom.
    float RecycledPos(int over, int shiftedItems, bool forward);
    void RecordLast();
};

template <class T>
class Book : public BookImpl {
public:
    typedef int (T::*BindSlotFunc)(int slot, int firstItem, int perRow);
    typedef void (T::*ClearSlotsFunc)();

    Book() = default;
    ~Book() = default;

    void SetCommonInfo(BaseMenu* menu, T* owner, BindSlotFunc bindSlot, ClearSlotsFunc clearSlots, bool registerNow)
    {
        m_pMenu = menu;
        m_pOwner = owner;
        m_bindSlot = bindSlot;
        m_clearSlots = clearSlots;
        if (registerNow && owner)
            owner->AddBook(this);
    }

    T* m_pOwner = nullptr;
    BindSlotFunc m_bindSlot = nullptr;
    // Kept for the owner; the Book never calls it.
    ClearSlotsFunc m_clearSlots = nullptr;

protected:
    int BindSlot(int slot, int firstItem, int perRow) override
    {
        return m_pOwner && m_bindSlot ? (m_pOwner->*m_bindSlot)(slot, firstItem, perRow) : firstItem;
    }
};
