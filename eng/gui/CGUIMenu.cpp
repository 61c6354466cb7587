/*
 * Lays out menu items side by side as a bar across the parent and handles the pointer and focus
 * for it. recalculateSize() measures the items and places their submenus; getHRect() turns those
 * measurements into rectangles that draw() uses. Item offsets are kept in PosY although they run
 * horizontally here. A click toggles between open and closed submenus, and losing focus to an
 * unrelated element closes them.
 */
#include "eng/gui/CGUIMenu.h"

#include "eng/gui/IGUIEnvironment.h"
#include "eng/gui/IGUIFont.h"
#include "eng/gui/IGUISkin.h"

namespace eng {
namespace gui {

CGUIMenu::CGUIMenu(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle)
    : CGUIContextMenu(environment, parent, id, rectangle, false, true)
{
    Type = EGUIET_MENU;
    setNoClip(false);
    recalculateSize();
}

void CGUIMenu::recalculateSize()
{
    IGUISkin* skin = Environment->getSkin();
    IGUIFont* font = skin ? skin->getFont(EGDF_MENU) : nullptr;
    // Without a font the items cannot be measured, so the bar just takes the skin's menu height
    // and reaches to the parent's right edge.
    if (!font) {
        if (Parent && skin)
            setRelativeRect(core::rect<s32>(0, 0, Parent->absoluteRect().LowerRightCorner.X,
                                            skin->getSize(EGDS_MENU_HEIGHT)));
        return;
    }
    const s32 height = font->getDimension(L"A").Height + 5;
    s32 width = 0;
    for (SItem& item : Items) {
        if (item.IsSeparator) {
            item.Dim = core::dimension2d<s32>(0, height);
        } else {
            item.Dim = font->getDimension(item.Text.c_str());
            item.Dim.Width += 20;
        }
        // Holds the x offset from the bar's left edge. Texts 30 and 40 wide become items 50 and 60
        // wide at offsets 0 and 50; a separator takes no width.
        item.PosY = width;
        width += item.Dim.Width;
    }
    // The summed item width counts only without a parent; otherwise the bar is as wide as the
    // parent.
    if (Parent)
        width = Parent->absoluteRect().getWidth();
    setRelativeRect(core::rect<s32>(0, 0, width, height));
    // Submenus are placed in a second pass, with the left edge at their item and the top at the
    // bar's lower edge.
    for (const SItem& item : Items) {
        if (!item.SubMenu)
            continue;
        const s32 w = item.SubMenu->absoluteRect().getWidth();
        const s32 h = item.SubMenu->absoluteRect().getHeight();
        item.SubMenu->setRelativeRect(core::rect<s32>(item.PosY, height, item.PosY + w - 5, height + h));
    }
}

// Narrows the bar's rectangle to one item and keeps its full height. For a bar starting at x 10,
// an item at offset 50 and 60 wide covers x 60 to 120. The index is not checked, so it must be
// valid.
core::rect<s32> CGUIMenu::getHRect(u32 item, const core::rect<s32>& absolute) const
{
    core::rect<s32> r = absolute;
    r.UpperLeftCorner.X += Items[item].PosY;
    r.LowerRightCorner.X = r.UpperLeftCorner.X + Items[item].Dim.Width;
    return r;
}

core::rect<s32> CGUIMenu::getRect(u32 item, const core::rect<s32>& absolute) const { return getHRect(item, absolute); }

void CGUIMenu::updateAbsolutePosition()
{
    // The right edge is set before the base class computes the absolute rectangle, so the bar
    // follows a change of the parent's width.
    if (Parent)
        DesiredRect.LowerRightCorner.X = Parent->absoluteRect().getWidth();
    IGUIElement::updateAbsolutePosition();
}

bool CGUIMenu::onMouseUp(const core::position2d<s32>& p)
{
    if (!Environment->hasFocus(this))
        Environment->setFocus(this);
    if (Parent)
        Parent->bringToFront(this);
    // Read before highlight() is called, so that it tells the state at the moment of the click.
    // Otherwise a submenu opened by this click could be taken for one that was already open.
    const bool wasOpen = hasOpenSubMenu();
    if (!AbsoluteClippingRect.isPointInside(p)) {
        const u32 answer = sendClick(p);
        // Focus is asked for again here because handling the click may have moved it.
        if (answer != 2 && Environment->hasFocus(this))
            Environment->removeFocus(this);
        highlight(p, true);
        return true;
    }
    highlight(p, true);
    // A click on the bar while a submenu was open closes the submenus again.
    if (wasOpen)
        closeAllSubMenus();
    return true;
}

bool CGUIMenu::onEvent(const SEvent& event)
{
    if (!isEnabled())
        return IGUIElement::onEvent(event);
    if (event.EventType == EET_MOUSE_INPUT_EVENT) {
        const core::position2d<s32> p(event.MouseInput.X, event.MouseInput.Y);
        if (event.MouseInput.Event == EMIE_MOUSE_MOVED) {
            // Passing over the bar gives highlight() true only when a submenu is already open,
            // while a click always gives it true. Moves count as used even without focus.
            if (Environment->hasFocus(this))
                highlight(p, hasOpenSubMenu());
            return true;
        }
        if (event.MouseInput.Event == EMIE_LMOUSE_LEFT_UP)
            return onMouseUp(p);
    } else if (event.EventType == EET_GUI_EVENT && event.GUIEvent.Caller == this) {
        if (event.GUIEvent.EventType == EGET_ELEMENT_FOCUSED && Parent)
            Parent->bringToFront(this);
        // Focus moving into one of the menu's own descendants must not close it, or its submenus
        // could not be used.
        if (event.GUIEvent.EventType == EGET_ELEMENT_FOCUS_LOST && !isDescendant(event.GUIEvent.Element)) {
            closeAllSubMenus();
            HighLighted = -1;
        }
    }
    return IGUIElement::onEvent(event);
}

void CGUIMenu::draw()
{
    if (!IsVisible)
        return;
    IGUISkin* skin = Environment->getSkin();
    if (skin) {
        // A changed font alters item widths, so the layout is redone before any rectangle is read.
        if (updateFont())
            recalculateSize();
        skin->draw3DToolBar(this, AbsoluteRect, &AbsoluteClippingRect);
        for (u32 i = 0; i < Items.size(); ++i) {
            if (Items[i].IsSeparator)
                continue;
            const core::rect<s32> r = getRect(i, AbsoluteRect);
            // A disabled item gets no sunken pane even when highlighted, but its text is still
            // drawn.
            if ((s32)i == HighLighted && Items[i].Enabled)
                skin->draw3DSunkenPane(this, skin->getColor(EGDC_3D_DARK_SHADOW), true, true, r,
                                       &AbsoluteClippingRect);
            if (LastFont)
                LastFont->draw(Items[i].Text.c_str(), r, itemTextColor(i), true, true, &AbsoluteClippingRect);
        }
    }
    IGUIElement::draw();
}

} // namespace gui
} // namespace eng
