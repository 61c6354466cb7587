#pragma once
// Moves a content clip ("group") behind a mask clip when the user drags it, in one or both
// directions, clamped so that the content never leaves the mask, and keeps the optional scroll
// bars and edge lines in step. A dialog keeps one in m_pScroll and forwards the touches on the
// drag clip and the bar buttons; other owners forward touches themselves. Game thread only.
#include "Game/menu/ScrollBarCtrl.h"
#include "eng/core/rect.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <map>

class BaseMenu;

class ScrollBase {
public:
    struct ScrollParams {
        fplayer::character* group = nullptr;
        fplayer::character* mask = nullptr;
        fplayer::character* dragArea = nullptr;
        fplayer::character* vBar = nullptr;
        fplayer::character* lineTop = nullptr;
        fplayer::character* lineBottom = nullptr;
        fplayer::character* hBar = nullptr;
        fplayer::character* lineLeft = nullptr;
        fplayer::character* lineRight = nullptr;
        float offsetX = 0;
        float offsetY = 0;
    };
    // Where a drag of the content began: the group's translation (twips) and the cursor.
    struct SWF_DRAG {
        float x = 0, y = 0;
        float cursorX = 0, cursorY = 0;
    };

    ScrollBase() = default;
    ScrollBase(const ScrollBase&) = delete;
    ScrollBase& operator=(const ScrollBase&) = delete;
    virtual ~ScrollBase() = default;

    virtual void Init(fplayer::character* clip, BaseMenu* menu);
    virtual void Init(ScrollParams& params, BaseMenu* menu);
    virtual bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor);
    virtual bool onReleased(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor);
    virtual bool onDragged(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor);
    virtual bool onButtonReleasedOutside(char* path, const fplayer::character* ch, int controller,
                                         const RoradeVO::Cursor& cursor);
    virtual void Update(int) {}
    virtual void SetTotalHeight(float height);
    virtual void SetTotalWidth(float width);
    virtual float GetTotalHeight() { return totalHeight; }
    virtual float GetTotalWidth() { return totalWidth; }
    virtual float GetMaskHeight() { return maskHeight; }
    virtual float GetMaskWidth() { return maskWidth; }
    virtual fplayer::character* GetScrollGroup() { return group; }
    // The content moved (by a whole stage unit) since the touch began.
    virtual bool IsScroll(bool vertical);
    virtual bool IsTop(int delta);
    virtual bool IsBottom(int delta);
    // Narrows a screen rectangle to the mask.
    virtual void AdjustClip(eng::core::rect<int>& clip);
    virtual void ReInit() { _Init(); }
    virtual void Reset();
    virtual void ResetDragged();
    virtual void SetMaskHeight(float height) { maskHeight = height; }
    virtual void DoInit() {}
    virtual void DoPressed() {}
    virtual void DoReleased() {}
    virtual void DoDragged() {}
    virtual void DoButtonReleasedOutside() {}

    // Moves the content with a drag of the drag clip.
    void UpdateDragPos(const RoradeVO::Cursor& cursor, const fplayer::character* ch);

    fplayer::character* GetDragArea() const { return dragArea; }
    // The bar buttons, null without that bar.
    fplayer::character* GetVBarButton() const { return vBar ? vBarCtrl.GetBtnBar() : nullptr; }
    fplayer::character* GetHBarButton() const { return hBar ? hBarCtrl.GetBtnBar() : nullptr; }
    const SWF_DRAG* GetDrag() const;
    float GetDragDX() const { return dragDX; }
    float GetDragDY() const { return dragDY; }
    bool IsDragging() const { return dragging; }
    void SetAxes(unsigned value) { axes = value; }
    void SetShowLeadingLines(bool show) { showLeadingLines = show; }
    const ScrollBarCtrl& VBar() const { return vBarCtrl; }
    const ScrollBarCtrl& HBar() const { return hBarCtrl; }

protected:
    void _Init();
    void InitBars();
    // ch is the group, lies inside it or is the drag clip.
    bool OnContent(const fplayer::character* ch) const;
    bool ContentExceedsMask() const { return totalHeight > maskHeight || totalWidth > maskWidth; }
    void RememberDragStart(const RoradeVO::Cursor& cursor);
    bool BarDrag(ScrollBarCtrl& bar, const RoradeVO::Cursor& cursor, bool vertical);

    fplayer::character* dragArea = nullptr;
    fplayer::character* mask = nullptr;
    fplayer::character* hBar = nullptr;
    fplayer::character* vBar = nullptr;
    ScrollBarCtrl hBarCtrl;
    ScrollBarCtrl vBarCtrl;
    fplayer::character* group = nullptr;
    fplayer::character* lineTop = nullptr;
    fplayer::character* lineBottom = nullptr;
    fplayer::character* lineLeft = nullptr;
    fplayer::character* lineRight = nullptr;
    std::map<const fplayer::character*, SWF_DRAG> drags;
    float totalHeight = 0, maskHeight = 0;
    float groupY0 = 0, groupY = 0, maskY = 0;
    float totalWidth = 0, maskWidth = 0;
    float groupX0 = 0, groupX = 0, maskX = 0;
    float dragDX = 0, dragDY = 0;
    float offsetX = 0, offsetY = 0;
    float lastCursorX = 0, lastCursorY = 0;
    bool dragging = false;
    // bit 0 vertical, bit 1 horizontal
    unsigned axes = 3;
    bool showLeadingLines = false;
    BaseMenu* menu = nullptr;
};

// A scroll area that also keeps a fade level (0 to 20) rising while it is touched.
class ScrollFade : public ScrollBase {
public:
    void Update(int ms) override;
    void DoPressed() override { Animate(true); }
    void DoDragged() override { Animate(true); }
    void DoReleased() override { Animate(false); }
    void DoButtonReleasedOutside() override { Animate(false); }

    int GetLevel() const { return level; }
    bool IsAnimating() const { return animating; }

private:
    void Animate(bool in)
    {
        animating = true;
        fadingIn = in;
    }

    int level = 0;
    bool animating = false;
    bool fadingIn = true;
};
