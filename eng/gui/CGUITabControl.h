/*
 * Declares a tab page and the control that holds such pages, shows one of them and scrolls their
 * captions. A page keeps its own number and colours, while the control keeps the order, the active
 * index and the caption layout. The control reads a page's number to place it and rewrites the
 * number when the page moves, so number and index stay in step.
 */
#pragma once
#include "eng/gui/IGUISkin.h"
#include "eng/gui/IGUITabControl.h"

#include <vector>

namespace eng {
namespace gui {

class IGUIButton;
class IGUIFont;

class CGUITab : public IGUITab {
public:
    CGUITab(s32 number, IGUIEnvironment* environment, IGUIElement* parent, const core::rect<s32>& rectangle, s32 id);

    s32 getNumber() const override { return Number; }
    // Changes the number alone; the page's place in its control stays as it was.
    void setNumber(s32 number) { Number = number; }
    void setDrawBackground(bool draw = true) override { DrawBackground = draw; }
    void setBackgroundColor(video::SColor color) override { BackColor = color; }
    bool isDrawingBackground() const override { return DrawBackground; }
    video::SColor getBackgroundColor() const override { return BackColor; }
    void setTextColor(video::SColor color) override { TextColor = color; }
    video::SColor getTextColor() const override { return TextColor; }

    void draw() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

private:
    s32 Number;
    // While false, BackColor is kept but not drawn.
    bool DrawBackground;
    video::SColor BackColor;
    video::SColor TextColor;
};

class CGUITabControl : public IGUITabControl {
public:
    CGUITabControl(IGUIEnvironment* environment, IGUIElement* parent, const core::rect<s32>& rectangle,
                   bool fillBackground = true, bool border = true, s32 id = -1);
    ~CGUITabControl() override;

    IGUITab* addTab(const wchar_t* caption, s32 id = -1) override;
    // Places a tab that already is a child under its number.
    void addTab(CGUITab* tab);
    // Counts empty entries too, so getTab may give null for an index below this count.
    s32 getTabCount() const override { return (s32)Tabs.size(); }
    IGUITab* getTab(s32 idx) const override;
    bool setActiveTab(s32 idx) override;
    bool setActiveTab(IGUIElement* tab) override;
    s32 getActiveTab() const override { return ActiveTab; }
    void setTabHeight(s32 height) override;
    s32 getTabHeight() const override { return TabHeight; }
    void setTabVerticalAlignment(EGUI_ALIGNMENT alignment) override;
    EGUI_ALIGNMENT getTabVerticalAlignment() const override { return VerticalAlignment; }
    void setTabExtraWidth(s32 extraWidth) override;
    s32 getTabExtraWidth() const override { return TabExtraWidth; }

    bool onEvent(const SEvent& event) override;
    void updateAbsolutePosition() override;
    void removeChild(IGUIElement* child) override;
    void draw() override;
    void serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options = nullptr) const override;
    void deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options = nullptr) override;

    void scrollRight();
    bool selectTab(core::position2d<s32> p);
    // Tells whether the captions from startIndex on run past the right edge, or past the room left
    // by the arrows if withScrollControl is set.
    bool needScrollControl(s32 startIndex = 0, bool withScrollControl = false);

    // Tab numbers from here on are refused.
    static constexpr s32 MaxTabNumber = 1024;

    IGUIButton* getUpButton() const { return UpButton; }
    IGUIButton* getDownButton() const { return DownButton; }
    bool isScrollControlShown() const { return ScrollControl; }
    s32 getScrollIndex() const { return CurrentScrollTabIndex; }

private:
    IGUIButton* addArrowButton(EGUI_DEFAULT_ICON icon);
    void refreshScrollState();
    // Shows the tab at an index and hides every other.
    void showOnly(s32 idx);
    // Any other alignment is treated as captions at the bottom.
    bool onTopCaptions() const { return VerticalAlignment == EGUIA_UPPERLEFT; }
    // The width of a caption, an empty entry's too.
    s32 captionWidth(IGUIFont* font, s32 index) const;
    IGUIFont* captionFont() const;
    void drawCaption(IGUIFont* font, s32 index, const core::rect<s32>& r, bool active);
    void drawJoin(s32 left, s32 right, s32 frameTop, s32 frameBottom, bool activeShown);

    // Indexed by tab number, null where a number is not taken. Holds one reference per tab.
    std::vector<CGUITab*> Tabs;
    // Index into Tabs, or -1 while no tab is active.
    s32 ActiveTab;
    bool Border;
    bool FillBackground;
    bool ScrollControl;
    s32 TabHeight;
    EGUI_ALIGNMENT VerticalAlignment;
    // Scrolls back towards the first tab; DownButton scrolls on. Both are grabbed and dropped by
    // the control.
    IGUIButton* UpButton;
    IGUIButton* DownButton;
    // The width kept free for both arrows, not a limit for a caption.
    s32 TabMaxWidth;
    // The first caption drawn and tested for clicks; those before it are scrolled away.
    s32 CurrentScrollTabIndex;
    // Pixels added to the text width of a caption.
    s32 TabExtraWidth;
};

} // namespace gui
} // namespace eng
