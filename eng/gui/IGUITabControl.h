#pragma once
#include "eng/core/SColor.h"
#include "eng/gui/IGUIElement.h"

namespace eng {
namespace gui {

// One page of a tab control: a plain element that fills the control's body.
class IGUITab : public IGUIElement {
public:
    IGUITab(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_TAB, environment, parent, id, rectangle)
    {
    }

    // The index in the control; -1 before it is placed.
    virtual s32 getNumber() const = 0;
    virtual void setDrawBackground(bool draw = true) = 0;
    virtual void setBackgroundColor(video::SColor color) = 0;
    virtual bool isDrawingBackground() const = 0;
    virtual video::SColor getBackgroundColor() const = 0;
    virtual void setTextColor(video::SColor color) = 0;
    virtual video::SColor getTextColor() const = 0;
};

// A row of tab captions over a framed body; only the active tab's page is shown.
class IGUITabControl : public IGUIElement {
public:
    IGUITabControl(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
        : IGUIElement(EGUIET_TAB_CONTROL, environment, parent, id, rectangle)
    {
    }

    // Null without a skin.
    virtual IGUITab* addTab(const wchar_t* caption, s32 id = -1) = 0;
    // Entries, empty ones included.
    virtual s32 getTabCount() const = 0;
    virtual IGUITab* getTab(s32 idx) const = 0;
    virtual bool setActiveTab(s32 idx) = 0;
    virtual bool setActiveTab(IGUIElement* tab) = 0;
    virtual s32 getActiveTab() const = 0;
    virtual void setTabHeight(s32 height) = 0;
    virtual s32 getTabHeight() const = 0;
    virtual void setTabVerticalAlignment(EGUI_ALIGNMENT alignment) = 0;
    virtual EGUI_ALIGNMENT getTabVerticalAlignment() const = 0;
    virtual void setTabExtraWidth(s32 extraWidth) = 0;
    virtual s32 getTabExtraWidth() const = 0;
};

} // namespace gui
} // namespace eng
