/*
 * Lays out, draws and operates a pop-up menu whose items can open further menus of the same class.
 * recalculateSize gives each item its size and vertical place, and hit testing and drawing both
 * read these, so a change of text or of the item list must lay out again. Mouse moves go through
 * highlight and button releases through sendClick; both ask an open sub-menu before the menu
 * itself. sendClick relies on the HighLighted index left by earlier moves and does not search for
 * the item under the point.
 */
#include "eng/gui/CGUIContextMenu.h"

#include "eng/gui/GUIControlHelpers.h"
#include "eng/gui/GUIEvents.h"
#include "eng/gui/IGUIEnvironment.h"
#include "eng/gui/IGUIFont.h"
#include "eng/gui/IGUISkin.h"
#include "eng/gui/IGUISpriteBank.h"
#include "eng/io/IAttributes.h"
#include "eng/os/Timer.h"

#include <string>

namespace eng {
namespace gui {

namespace {

// Accepts null. A true result is used to justify a static_cast to CGUIContextMenu, so an element
// reporting either type has to derive from that class.
bool isMenu(const IGUIElement* e)
{
    return e && (e->elementType() == EGUIET_CONTEXT_MENU || e->elementType() == EGUIET_MENU);
}

} // namespace

// The virtual calls made here run this class's own versions, as a derived part does not exist yet.
// With a font and no items the menu starts out 100 by 10, the smallest size recalculateSize gives.
CGUIContextMenu::CGUIContextMenu(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                                 const core::rect<s32>& rectangle, bool getFocus, bool allowFocus)
    : IGUIContextMenu(EGUIET_CONTEXT_MENU, environment, parent, id, rectangle), HighLighted(-1),
      Pos(rectangle.UpperLeftCorner), ChangeTime(0), EventParent(nullptr), AllowFocus(allowFocus), LastFont(nullptr)
{
    recalculateSize();
    if (getFocus)
        Environment->setFocus(this);
    // Sub-menus are placed beyond the right edge of their parent menu, where clipping to the
    // parent would cut them off.
    setNoClip(true);
}

// Gives back the reference each item holds on its sub-menu and the one held on the font.
CGUIContextMenu::~CGUIContextMenu()
{
    for (SItem& item : Items)
        if (item.SubMenu)
            item.SubMenu->drop();
    if (LastFont)
        LastFont->drop();
}

// Null text makes a separator, while an empty string makes an ordinary item without text. The
// result is the new item's index, which shifts down when an earlier item is removed.
u32 CGUIContextMenu::addItem(const wchar_t* text, s32 commandId, bool enabled, bool hasSubMenu, bool checked)
{
    SItem item;
    item.Text = text ? text : L"";
    item.IsSeparator = text == nullptr;
    item.Enabled = enabled;
    item.Checked = checked;
    item.CommandId = commandId;
    if (hasSubMenu) {
        // The child list holds one reference, the item the creation one.
        item.SubMenu = new CGUIContextMenu(Environment, this, commandId, core::rect<s32>(0, 0, 100, 100), false, false);
        item.SubMenu->setVisible(false);
    }
    Items.push_back(item);
    // Runs after the push so that the new item gets its place and its sub-menu is moved beside it.
    recalculateSize();
    return (u32)Items.size() - 1;
}

const wchar_t* CGUIContextMenu::getItemText(u32 idx) const
{
    return idx < Items.size() ? Items[idx].Text.c_str() : nullptr;
}

void CGUIContextMenu::setItemText(u32 idx, const wchar_t* text)
{
    if (idx >= Items.size())
        return;
    Items[idx].Text = text ? text : L"";
    recalculateSize();
}

void CGUIContextMenu::setItemEnabled(u32 idx, bool enabled)
{
    if (idx < Items.size())
        Items[idx].Enabled = enabled;
}

void CGUIContextMenu::setItemChecked(u32 idx, bool checked)
{
    if (idx < Items.size())
        Items[idx].Checked = checked;
}

void CGUIContextMenu::setItemCommandId(u32 idx, s32 id)
{
    if (idx < Items.size())
        Items[idx].CommandId = id;
}

IGUIContextMenu* CGUIContextMenu::getSubMenu(u32 idx) const { return idx < Items.size() ? Items[idx].SubMenu : nullptr; }

// The item takes its own reference, so the caller keeps the one it had. Null only detaches the
// present sub-menu, and an index out of range changes nothing.
void CGUIContextMenu::setSubMenu(u32 index, CGUIContextMenu* menu)
{
    if (index >= Items.size())
        return;
    if (menu) {
        menu->setVisible(false);
        // Must come before releaseSubMenu: if the same menu is set again, dropping first could
        // destroy it. This way its count goes up by one and back down by one.
        menu->grab();
        // Without this the sub-menu would remove itself in onEvent when it loses the focus; its
        // item should only hide and show it.
        menu->AllowFocus = false;
        if (Environment->hasFocus(menu))
            Environment->setFocus(this);
    }
    releaseSubMenu(Items[index]);
    Items[index].SubMenu = menu;
    recalculateSize();
}

// A sub-menu made by addItem stays a child after its item lets go of it: it must not stay open,
// as nothing would close it again.
void CGUIContextMenu::releaseSubMenu(SItem& item)
{
    if (!item.SubMenu)
        return;
    item.SubMenu->setVisible(false);
    item.SubMenu->drop();
    item.SubMenu = nullptr;
}

void CGUIContextMenu::removeItem(u32 idx)
{
    if (idx >= Items.size())
        return;
    releaseSubMenu(Items[idx]);
    Items.erase(Items.begin() + idx);
    recalculateSize();
}

void CGUIContextMenu::removeAllItems()
{
    for (SItem& item : Items)
        releaseSubMenu(item);
    Items.clear();
    recalculateSize();
}

// Passes the receiver down through all nested sub-menus, since sendClick may run in any of them
// and uses its own EventParent.
void CGUIContextMenu::setEventParent(IGUIElement* parent)
{
    EventParent = parent;
    for (SItem& item : Items)
        if (item.SubMenu)
            item.SubMenu->setEventParent(parent);
}

s32 CGUIContextMenu::openSubMenu() const
{
    for (u32 i = 0; i < Items.size(); ++i)
        if (Items[i].SubMenu && Items[i].SubMenu->isVisible())
            return (s32)i;
    return -1;
}

void CGUIContextMenu::closeAllSubMenus()
{
    for (SItem& item : Items)
        if (item.SubMenu)
            item.SubMenu->setVisible(false);
}

// Showing and hiding both start from a clean state with no item lit. Closing a sub-menu comes back
// through this method, so all deeper levels close too.
void CGUIContextMenu::setVisible(bool visible)
{
    HighLighted = -1;
    ChangeTime = os::Timer::getTime();
    closeAllSubMenus();
    IGUIElement::setVisible(visible);
}

bool CGUIContextMenu::updateFont()
{
    IGUISkin* skin = Environment->getSkin();
    IGUIFont* font = skin ? skin->getFont(EGDF_MENU) : nullptr;
    if (font == LastFont)
        return false;
    // The new font is grabbed before the old one is dropped; the menu holds one reference on
    // whichever font LastFont names.
    if (font)
        font->grab();
    if (LastFont)
        LastFont->drop();
    LastFont = font;
    return true;
}

// Stacks the items from y = 3 and makes the menu as wide as the widest text plus 40, but at least
// 100. For a text of 80 by 20 followed by a separator, PosY is 3 and 23, the width is 120 and the
// height 3 + 20 + 10 + 5 = 38.
void CGUIContextMenu::recalculateSize()
{
    IGUISkin* skin = Environment->getSkin();
    IGUIFont* font = skin ? skin->getFont(EGDF_MENU) : nullptr;
    // Without a font nothing can be measured, so the previous layout stays.
    if (!font)
        return;
    s32 width = 100;
    s32 height = 3;
    for (SItem& item : Items) {
        if (item.IsSeparator) {
            item.Dim = core::dimension2d<s32>(100, 10);
        } else {
            item.Dim = font->getDimension(item.Text.c_str());
            item.Dim.Width += 40;
            if (item.Dim.Width > width)
                width = item.Dim.Width;
        }
        item.PosY = height;
        height += item.Dim.Height;
    }
    height += 5;
    if (height < 10)
        height = 10;
    // Only the size changes; the upper left corner stays where it was.
    const core::position2d<s32> at = RelativeRect.UpperLeftCorner;
    setRelativeRect(core::rect<s32>(at.X, at.Y, at.X + width, at.Y + height));
    for (const SItem& item : Items) {
        if (!item.SubMenu)
            continue;
        // The sub-menu keeps its own size and is only moved: level with its item and overlapping
        // this menu's right edge by 5 pixels.
        const s32 w = item.SubMenu->absoluteRect().getWidth();
        const s32 h = item.SubMenu->absoluteRect().getHeight();
        item.SubMenu->setRelativeRect(core::rect<s32>(width - 5, item.PosY, width + w - 5, item.PosY + h));
    }
}

// The full-width row of an item, used for hit testing. The index is not checked, and PosY and Dim
// must come from an up-to-date layout.
core::rect<s32> CGUIContextMenu::getHRect(u32 item, const core::rect<s32>& absolute) const
{
    core::rect<s32> r = absolute;
    r.UpperLeftCorner.Y += Items[item].PosY;
    r.LowerRightCorner.Y = r.UpperLeftCorner.Y + Items[item].Dim.Height;
    return r;
}

core::rect<s32> CGUIContextMenu::getRect(u32 item, const core::rect<s32>& absolute) const
{
    core::rect<s32> r = getHRect(item, absolute);
    // Leaves a column at the left of the text for the check mark.
    r.UpperLeftCorner.X += 20;
    return r;
}

// Lights the item under the point and returns whether this menu or an open sub-menu was hit. With
// canOpenSubMenu the hit item's sub-menu opens; the others close either way.
bool CGUIContextMenu::highlight(const core::position2d<s32>& p, bool canOpenSubMenu)
{
    const s32 open = openSubMenu();
    // The open sub-menu goes first because it overlaps this menu. If it takes the point, the item
    // leading to it stays lit, so the whole path is visible.
    if (open >= 0 && Items[(u32)open].SubMenu->highlight(p, canOpenSubMenu)) {
        HighLighted = open;
        ChangeTime = os::Timer::getTime();
        return true;
    }
    for (u32 i = 0; i < Items.size(); ++i) {
        if (!getHRect(i, AbsoluteRect).isPointInside(p))
            continue;
        HighLighted = (s32)i;
        ChangeTime = os::Timer::getTime();
        for (u32 j = 0; j < Items.size(); ++j) {
            if (!Items[j].SubMenu)
                continue;
            // At most one sub-menu is left open, which openSubMenu relies on when it returns the
            // first visible one.
            if (canOpenSubMenu)
                Items[j].SubMenu->setVisible(j == i);
            else if (j != i)
                Items[j].SubMenu->setVisible(false);
        }
        return true;
    }
    // With no item hit, the light returns to the item whose sub-menu is open, or goes out with -1.
    HighLighted = open;
    return false;
}

u32 CGUIContextMenu::sendClick(const core::position2d<s32>& p)
{
    const s32 open = openSubMenu();
    if (open >= 0) {
        const u32 answer = Items[(u32)open].SubMenu->sendClick(p);
        if (answer != 0)
            return answer;
    }
    // The cast also catches "nothing lit": -1 becomes 4294967295, which is never below the item
    // count.
    if (!isPointInside(p) || (u32)HighLighted >= Items.size())
        return 0;
    const SItem& item = Items[(u32)HighLighted];
    // Answer 2 tells onMouseUp to leave the menu open, so a click on a disabled item, a separator
    // or a sub-menu's item does not close it.
    if (!item.Enabled || item.IsSeparator || item.SubMenu)
        return 2;
    const SEvent event = makeGUIEvent(this, nullptr, EGET_MENU_ITEM_SELECTED);
    // EventParent only serves a menu that has no parent any more. The handler may change the menu,
    // so nothing of the item is read after this call.
    if (Parent)
        Parent->onEvent(event);
    else if (EventParent)
        EventParent->onEvent(event);
    return 1;
}

// Walks up from the element, so the menu counts as its own descendant and null gives false.
bool CGUIContextMenu::isDescendant(IGUIElement* element) const
{
    for (IGUIElement* e = element; e; e = e->parentElement())
        if (e == this)
            return true;
    return false;
}

// The menu may remove itself while the click is reported; it holds itself until done.
bool CGUIContextMenu::onMouseUp(const core::position2d<s32>& p)
{
    grab();
    const u32 answer = sendClick(p);
    // Answers 0 and 1 give up the focus, and onEvent removes the menu on the focus lost event if
    // AllowFocus is set. That can happen inside this call, hence the reference held around it.
    if (answer != 2 && Environment->hasFocus(this))
        Environment->removeFocus(this);
    drop();
    return true;
}

bool CGUIContextMenu::onEvent(const SEvent& event)
{
    if (!isEnabled())
        return IGUIElement::onEvent(event);
    if (event.EventType == EET_MOUSE_INPUT_EVENT) {
        const core::position2d<s32> p(event.MouseInput.X, event.MouseInput.Y);
        switch (event.MouseInput.Event) {
        case EMIE_LMOUSE_PRESSED_DOWN:
            // The press is only consumed; an item is chosen when the button is released.
            return true;
        case EMIE_MOUSE_MOVED:
            if (Environment->hasFocus(this))
                highlight(p, true);
            return true;
        case EMIE_LMOUSE_LEFT_UP:
            return onMouseUp(p);
        default:
            break;
        }
    } else if (event.EventType == EET_GUI_EVENT && event.GUIEvent.Caller == this) {
        if (event.GUIEvent.EventType == EGET_ELEMENT_FOCUSED && !AllowFocus)
            return true;
        // Focus moving to a sub-menu or another child keeps the menu. Focus going elsewhere, or to
        // no element at all, removes it.
        if (event.GUIEvent.EventType == EGET_ELEMENT_FOCUS_LOST && !isDescendant(event.GUIEvent.Element) &&
            AllowFocus) {
            // Has to run before remove, while Parent is still set, so that this menu and its
            // sub-menus can still report a choice afterwards.
            setEventParent(Parent);
            remove();
            return false;
        }
    }
    return IGUIElement::onEvent(event);
}

// Disabled wins over lit: such an item stays grey under the pointer. The skin is used unchecked,
// as draw returns early without one.
video::SColor CGUIContextMenu::itemTextColor(u32 index) const
{
    IGUISkin* skin = Environment->getSkin();
    if (!Items[index].Enabled)
        return skin->getColor(EGDC_GRAY_TEXT);
    return skin->getColor((s32)index == HighLighted ? EGDC_HIGH_LIGHT_TEXT : EGDC_BUTTON_TEXT);
}

void CGUIContextMenu::draw()
{
    IGUISkin* skin = Environment->getSkin();
    if (!IsVisible || !skin)
        return;
    // A new font changes the text sizes, so the layout is renewed before any rectangle is read
    // below.
    if (updateFont())
        recalculateSize();
    skin->draw3DMenuPane(this, AbsoluteRect, nullptr);
    const core::rect<s32>& a = AbsoluteRect;
    const u32 now = os::Timer::getTime();
    for (u32 i = 0; i < Items.size(); ++i) {
        const SItem& item = Items[i];
        if (item.IsSeparator) {
            // Two lines of one pixel make a groove in the separator's 10 pixel row: the shadow at
            // PosY + 3 and the light one just below it.
            core::rect<s32> line(a.UpperLeftCorner.X + 5, a.UpperLeftCorner.Y + item.PosY + 3,
                                 a.LowerRightCorner.X - 5, a.UpperLeftCorner.Y + item.PosY + 4);
            skin->draw2DRectangle(this, skin->getColor(EGDC_3D_SHADOW), line, nullptr);
            line += core::position2d<s32>(0, 1);
            skin->draw2DRectangle(this, skin->getColor(EGDC_3D_HIGH_LIGHT), line, nullptr);
            continue;
        }
        const core::rect<s32> text = getRect(i, a);
        const bool lit = (s32)i == HighLighted;
        if (lit && item.Enabled)
            skin->draw2DRectangle(this, skin->getColor(EGDC_HIGH_LIGHT),
                                  core::rect<s32>(a.UpperLeftCorner.X + 5, text.UpperLeftCorner.Y,
                                                  a.LowerRightCorner.X - 5, text.LowerRightCorner.Y),
                                  nullptr);
        const video::SColor color = itemTextColor(i);
        if (LastFont)
            LastFont->draw(item.Text.c_str(), text, color, false, true, nullptr);
        const s32 y = (text.UpperLeftCorner.Y + text.LowerRightCorner.Y) / 2;
        // The skin's icons come in one colour; a menu's take the colour of their item's text.
        IGUISpriteBank* bank = skin->getSpriteBank();
        // Only a lit item passes real times to the sprite call; the others pass 0 for both, so
        // their icons do not advance.
        const auto icon = [&](EGUI_DEFAULT_ICON which, s32 x) {
            bank->draw2DSprite(skin->getIcon(which), core::position2d<s32>(x, y), nullptr, color, lit ? ChangeTime : 0,
                               lit ? now : 0, lit, true);
        };
        // The division puts the centre about 8 pixels inside the right edge: for an edge at 200,
        // (400 - 15) / 2 = 192.
        if (item.SubMenu && bank)
            icon(EGDI_CURSOR_RIGHT, (2 * text.LowerRightCorner.X - 15) / 2);
        // The same offset to the left of the text puts the mark in the 20 pixel column that
        // getRect leaves free.
        if (item.Checked && bank)
            icon(EGDI_CHECK_BOX_CHECKED, (2 * text.UpperLeftCorner.X - 15) / 2);
    }
    // Comes last so that child elements, open sub-menus among them, lie on top of this menu's
    // items.
    IGUIElement::draw();
}

void CGUIContextMenu::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    out->addPosition2d("Position", Pos);
    if (isMenu(Parent)) {
        const CGUIContextMenu* parent = static_cast<const CGUIContextMenu*>(Parent);
        // If no item of the parent refers to this menu, the index ends up equal to the item count.
        // setSubMenu ignores such an index on reading, so the menu stays unattached.
        u32 index = 0;
        while (index < parent->Items.size() && parent->Items[index].SubMenu != this)
            ++index;
        out->addInt("ParentItem", (s32)index);
    }
    out->addInt("ItemCount", (s32)Items.size());
    for (u32 i = 0; i < Items.size(); ++i) {
        const SItem& item = Items[i];
        out->addBool(indexedAttributeName("IsSeparator", i).c_str(), item.IsSeparator);
        // A separator needs no more than its flag, because addSeparator sets the other values
        // itself.
        if (item.IsSeparator)
            continue;
        out->addString(indexedAttributeName("Text", i).c_str(), item.Text.c_str());
        out->addInt(indexedAttributeName("CommandID", i).c_str(), item.CommandId);
        out->addBool(indexedAttributeName("Enabled", i).c_str(), item.Enabled);
        out->addBool(indexedAttributeName("Checked", i).c_str(), item.Checked);
    }
}

void CGUIContextMenu::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    IGUIElement::deserializeAttributes(in, options);
    Pos = in->getPosition2d("Position");
    // The menu hangs itself back on its parent's item, so the parent's items must already have
    // been read; otherwise the index is out of range and is ignored.
    if (isMenu(Parent))
        static_cast<CGUIContextMenu*>(Parent)->setSubMenu((u32)in->getInt("ParentItem"), this);
    removeAllItems();
    const s32 count = in->getInt("ItemCount");
    for (s32 i = 0; i < count; ++i) {
        const u32 n = (u32)i;
        const std::string separatorKey = indexedAttributeName("IsSeparator", n);
        // Every item writes its separator flag; a missing one ends a damaged list.
        if (!in->existsAttribute(separatorKey.c_str()))
            break;
        // Items are added without a sub-menu, since a saved sub-menu attaches itself through
        // "ParentItem" when its own attributes are read.
        if (in->getBool(separatorKey.c_str()))
            addSeparator();
        else
            addItem(in->getStringW(indexedAttributeName("Text", n).c_str()).c_str(), in->getInt(indexedAttributeName("CommandID", n).c_str()),
                    in->getBool(indexedAttributeName("Enabled", n).c_str()), false, in->getBool(indexedAttributeName("Checked", n).c_str()));
    }
    recalculateSize();
}

} // namespace gui
} // namespace eng
