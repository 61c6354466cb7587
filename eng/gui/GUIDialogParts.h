#pragma once
#include "eng/gui/IGUIElement.h"
#include "eng/gui/IGUISkin.h"

namespace eng {
namespace gui {

class IGUIButton;

// The pointer travel of a movable window or dialog.
struct SDragState {
    core::position2d<s32> Origin{0, 0};
    bool Dragging = false;

    void start(const core::position2d<s32>& point)
    {
        Origin = point;
        Dragging = true;
    }
    // Moves element with the pointer; a pointer on or outside its parent's border line is not
    // followed (the drag goes on from the last point that was).
    void follow(IGUIElement* element, const core::position2d<s32>& point);
    // A left press starts the drag, a release ends it, a move while dragging follows; true for
    // those, false for every other mouse event.
    bool handle(IGUIElement* element, const SEvent& event);
};

// The close, OK and cancel buttons of a dialog, kept at its right edge; one reference each.
struct SDialogButtons {
    IGUIButton* Close = nullptr;
    IGUIButton* OK = nullptr;
    IGUIButton* Cancel = nullptr;

    void add(IGUIEnvironment* environment, IGUIElement* dialog);
    void drop();
    // Ends dialog after a click of caller: close and cancel end it cancelled, OK (when ok
    // allows) with the selection. True when the dialog ended.
    bool answer(IGUIElement* dialog, const IGUIElement* caller, bool ok = true) const;
};

// A rectangle of the given size centred in the parent's, relative to the parent.
core::rect<s32> centredRect(const IGUIElement* parent, s32 width, s32 height);

// A title-bar button of width w at (x, 3) at the parent's right edge: a sub-element that is no
// tab stop, with the skin's tool tip (or the fallback) and icon; the caller gets a reference.
IGUIButton* addTitleBarButton(IGUIEnvironment* environment, IGUIElement* parent, s32 x, s32 w,
                              EGUI_DEFAULT_TEXT toolTip, const wchar_t* fallbackToolTip, EGUI_DEFAULT_ICON icon);

// A button kept at the parent's right edge; the caller gets a reference.
IGUIButton* addRightButton(IGUIEnvironment* environment, IGUIElement* parent, const core::rect<s32>& r,
                           EGUI_DEFAULT_TEXT caption, const wchar_t* fallbackCaption);

// The skin's window background with its title bar, and the title in the window font inside
// the bar, inset by (left, top) and clear of the close button.
void drawTitledFrame(IGUIElement* element, const wchar_t* title, s32 insetLeft, s32 insetTop);

// Sends the parent (if any) a GUI event from element and takes element out of the tree; the
// caller holds a reference on element while it runs (the parent's may be the last).
void endDialog(IGUIElement* element, EGUI_EVENT_TYPE kind);

} // namespace gui
} // namespace eng
