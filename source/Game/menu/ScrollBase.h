#pragma once
// What a dialog needs of its drag-scrolled area: the clips whose touches it forwards, the
// touch operations and the per-frame update. The scrolled clip itself implements them.
#include "fplayer/src/rezove/RoradeVO.h"

class ScrollBase {
public:
    virtual ~ScrollBase() {}
    virtual bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) = 0;
    virtual bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) = 0;
    virtual bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) = 0;
    virtual void Update(int) {}

    fplayer::character* GetDragArea() const { return m_dragArea; }
    // The bar buttons, null without that bar.
    fplayer::character* GetVBarButton() const { return m_vBarButton; }
    fplayer::character* GetHBarButton() const { return m_hBarButton; }

protected:
    fplayer::character* m_dragArea = nullptr;
    fplayer::character* m_vBarButton = nullptr;
    fplayer::character* m_hBarButton = nullptr;
};
