#pragma once
// What a dialog sees of a scrolled list: its per-frame update and the touches on its touch
// area and on its scroll-bar button. The dialog does not own its lists.
#include "fplayer/src/rezove/RoradeVO.h"

class BookBase {
public:
    virtual void Update(int elapsedMs) = 0;
    virtual void OnPressed(const RoradeVO::Cursor& cursor) = 0;
    virtual void OnDragged(const RoradeVO::Cursor& cursor) = 0;
    virtual void OnReleased(const RoradeVO::Cursor& cursor) = 0;
    virtual void OnClicked(const RoradeVO::Cursor& cursor) = 0;
    virtual void OnPressedBtnBar(const RoradeVO::Cursor& cursor) = 0;
    virtual void OnDraggedBtnBar(const RoradeVO::Cursor& cursor) = 0;
    virtual void OnReleasedBtnBar(const RoradeVO::Cursor& cursor) = 0;
    virtual void OnClickedBtnBar(const RoradeVO::Cursor&) {}

    // Either may be null.
    fplayer::character* m_pTouchArea = nullptr;
    fplayer::character* m_pBarButton = nullptr;

protected:
    ~BookBase() = default;
};
