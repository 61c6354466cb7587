// The add operations of windows, dialogs and containers.
#include "eng/gui/CGUIColorSelectDialog.h"
#include "eng/gui/CGUIEnvironment.h"
#include "eng/gui/CGUIFileOpenDialog.h"
#include "eng/gui/CGUIMeshViewer.h"
#include "eng/gui/CGUIToolBar.h"
#include "eng/gui/CGUIMessageBox.h"
#include "eng/gui/CGUIModalScreen.h"
#include "eng/gui/CGUITabControl.h"
#include "eng/gui/CGUITable.h"
#include "eng/gui/CGUIWindow.h"
#include "eng/gui/GUIControlHelpers.h"

namespace eng {
namespace gui {

// Each modal call creates a new screen, and that screen becomes the dialog's parent. Call this
// only when the dialog will really be made, or an empty modal screen stays in the tree.
IGUIElement* CGUIEnvironment::dialogParent(IGUIElement* parent, bool modal)
{
    // A null parent is replaced first, so that the non-modal path never returns null either.
    parent = parentOrRoot(parent);
    return modal ? addModalScreen(parent) : parent;
}

// Resolves a null parent itself, since callers may come here directly and not through
// dialogParent. The screen has no id of its own choice: it is always -1.
IGUIElement* CGUIEnvironment::addModalScreen(IGUIElement* parent)
{
    return ownedByParent(new CGUIModalScreen(this, parentOrRoot(parent), -1));
}

// For a modal window the id and text go to the window, not to the screen placed above the parent.
// The rectangle is passed on unchanged in both cases.
IGUIWindow* CGUIEnvironment::addWindow(const core::rect<s32>& rectangle, bool modal, const wchar_t* text,
                                       IGUIElement* parent, s32 id)
{
    return ownedByParent(new CGUIWindow(this, dialogParent(parent, modal), id, rectangle), text);
}

// Centres the box in the parent, with the size that the skin prescribes. The text goes to the
// constructor together with the caption.
IGUIWindow* CGUIEnvironment::addMessageBox(const wchar_t* caption, const wchar_t* text, bool modal, s32 flags,
                                           IGUIElement* parent, s32 id)
{
    IGUISkin* skin = getSkin();
    // This exit comes before dialogParent is called, so a missing skin leaves no modal screen
    // behind.
    if (!skin)
        return nullptr;
    // Must be resolved before its rectangle is read below; the modal screen is added only after
    // the position is known.
    parent = parentOrRoot(parent);
    const s32 w = skin->getSize(EGDS_MESSAGE_BOX_WIDTH);
    const s32 h = skin->getSize(EGDS_MESSAGE_BOX_HEIGHT);
    const core::rect<s32>& p = parent->absoluteRect();
    // Only the width and height of the parent count, as the result is relative to it. A 400 wide
    // box in an 800 wide parent gets x = 200; in a 300 wide parent it gets -50 and sticks out
    // equally on both sides.
    const s32 x = (p.getWidth() - w) / 2;
    const s32 y = (p.getHeight() - h) / 2;
    return ownedByParent(new CGUIMessageBox(this, caption, text, flags, dialogParent(parent, modal), id,
                                            core::rect<s32>(x, y, x + w, y + h)));
}

IGUITabControl* CGUIEnvironment::addTabControl(const core::rect<s32>& rectangle, IGUIElement* parent,
                                               bool fillBackground, bool border, s32 id)
{
    return ownedByParent(new CGUITabControl(this, parentOrRoot(parent), rectangle, fillBackground, border, id));
}

IGUITab* CGUIEnvironment::addTab(const core::rect<s32>& rectangle, IGUIElement* parent, s32 id)
{
    return ownedByParent(new CGUITab(-1, this, parentOrRoot(parent), rectangle, id));
}

// Takes no rectangle, so the caller cannot choose the place of the dialog through this call.
IGUIFileOpenDialog* CGUIEnvironment::addFileOpenDialog(const wchar_t* title, bool modal, IGUIElement* parent, s32 id)
{
    return ownedByParent(new CGUIFileOpenDialog(title, this, dialogParent(parent, modal), id));
}

IGUIColorSelectDialog* CGUIEnvironment::addColorSelectDialog(const wchar_t* title, bool modal, IGUIElement* parent,
                                                             s32 id)
{
    return ownedByParent(new CGUIColorSelectDialog(title, this, dialogParent(parent, modal), id));
}

IGUIMeshViewer* CGUIEnvironment::addMeshViewer(const core::rect<s32>& rectangle, IGUIElement* parent, s32 id,
                                               const wchar_t* text)
{
    return ownedByParent(new CGUIMeshViewer(this, parentOrRoot(parent), id, rectangle), text);
}

// The bar starts as a fixed 10 by 10 square in the parent's corner, as the caller gives no
// rectangle.
IGUIToolBar* CGUIEnvironment::addToolBar(IGUIElement* parent, s32 id)
{
    return ownedByParent(new CGUIToolBar(this, parentOrRoot(parent), id, core::rect<s32>(0, 0, 10, 10)));
}

// Only the background flag is open to the caller; the two other switches of the table are fixed
// here.
IGUITable* CGUIEnvironment::addTable(const core::rect<s32>& rectangle, IGUIElement* parent, s32 id,
                                     bool drawBackground)
{
    return ownedByParent(new CGUITable(this, parentOrRoot(parent), id, rectangle, true, drawBackground, false));
}

} // namespace gui
} // namespace eng
