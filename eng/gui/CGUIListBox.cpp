/*
 * Keeps the items of a list box, their colour overrides and the measurements that scrolling and
 * drawing rely on. Changes to the item count go through recalculateItemHeight(), which refreshes
 * the total height and the scroll bar's range and visibility. Selected is an index into Items or
 * -1, and the methods that remove items adjust it. Loading rebuilds the list through clear(),
 * addItem() and setItemOverrideColor(), so it keeps the same rules as ordinary calls.
 */
#include "eng/gui/CGUIListBox.h"

#include "eng/gui/CGUIScrollBar.h"
#include "eng/gui/GUIControlHelpers.h"
#include "eng/gui/GUIEvents.h"
#include "eng/gui/IGUIEnvironment.h"
#include "eng/gui/IGUIFont.h"
#include "eng/gui/IGUISkin.h"
#include "eng/gui/IGUISpriteBank.h"
#include "eng/io/IAttributes.h"
#include "eng/os/Timer.h"

#include <string>
#include <utility>

namespace eng {
namespace gui {

namespace {

// Base names of the four colour overrides of an item: use flag, colour.
const char* const ColorLabels[EGUI_LBC_COUNT][2] = {
    {"UseColText", "ColText"}, {"UseColTextHl", "ColTextHl"}, {"UseColIcon", "ColIcon"}, {"UseColIconHl", "ColIconHl"}};


} // namespace

CGUIListBox::CGUIListBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id, const core::rect<s32>& rectangle,
                         bool clip, bool drawBack, bool moveOverSelect)
    : IGUIListBox(environment, parent, id, rectangle), Selected(-1), ItemHeight(0), TotalItemHeight(0),
      ItemsIconWidth(0), Font(nullptr), IconBank(nullptr), ScrollBar(nullptr), Selecting(false), DrawBack(drawBack),
      MoveOverSelect(moveOverSelect), SelectTime(0), AutoScroll(true), LastKeyTime(0)
{
    IGUISkin* skin = Environment->getSkin();
    // Without a skin the bar is 16 wide. In a list 200 wide it then spans x 184 to 200, over the
    // full height.
    const s32 s = skin ? skin->getSize(EGDS_SCROLLBAR_SIZE) : 16;
    const s32 w = RelativeRect.getWidth();
    const s32 h = RelativeRect.getHeight();
    // The list holds the reference that comes with new and gives it up in the destructor.
    ScrollBar = new CGUIScrollBar(false, Environment, this, 0, core::rect<s32>(w - s, 0, w, h), !clip);
    ScrollBar->setSubElement(true);
    ScrollBar->setTabStop(false);
    ScrollBar->setAlignments(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
    ScrollBar->setVisible(false);
    ScrollBar->setPos(0);
    setNoClip(!clip);
    setAutomaticTabOrder();
    // Has to come after the bar is created, because it reaches ScrollBar through
    // recalculateItemHeight().
    updateAbsolutePosition();
}

CGUIListBox::~CGUIListBox()
{
    ScrollBar->drop();
    if (Font)
        Font->drop();
    if (IconBank)
        IconBank->drop();
}

// The pointer leads into the item's own text, so use it before the list is changed. An index out
// of range gives null.
const wchar_t* CGUIListBox::getListItem(u32 id) const { return id < Items.size() ? Items[id].text.c_str() : nullptr; }

s32 CGUIListBox::getIcon(u32 index) const { return index < Items.size() ? Items[index].icon : -1; }

u32 CGUIListBox::addItem(const wchar_t* text, s32 icon)
{
    return (u32)insertItem((u32)Items.size(), text, icon);
}

// An index past the count appends.
s32 CGUIListBox::insertItem(u32 index, const wchar_t* text, s32 icon)
{
    if (index > Items.size())
        index = (u32)Items.size();
    ListItem item;
    item.text = text ? text : L"";
    item.icon = icon;
    Items.insert(Items.begin() + index, item);
    // Runs after the insertion because the total height is computed from the new item count.
    recalculateItemHeight();
    recalculateItemWidth(icon);
    return (s32)index;
}

void CGUIListBox::setItem(u32 index, const wchar_t* text, s32 icon)
{
    if (index >= Items.size())
        return;
    Items[index].text = text ? text : L"";
    Items[index].icon = icon;
    recalculateItemHeight();
    recalculateItemWidth(icon);
}

void CGUIListBox::removeItem(u32 index)
{
    if (index >= Items.size())
        return;
    // Keeps the selection on the same item: with item 5 selected, removing item 2 makes it 4.
    // Removing the selected item itself leaves no selection, and no event is sent.
    if ((s32)index == Selected) {
        Selected = -1;
    } else if ((s32)index < Selected) {
        --Selected;
        SelectTime = os::Timer::getTime();
    }
    Items.erase(Items.begin() + index);
    recalculateItemHeight();
}

void CGUIListBox::swapItems(u32 index1, u32 index2)
{
    if (index1 >= Items.size() || index2 >= Items.size())
        return;
    std::swap(Items[index1], Items[index2]);
}

void CGUIListBox::clear()
{
    Items.clear();
    // This is the one place where the icon column shrinks; recalculateItemWidth() can only widen
    // it.
    ItemsIconWidth = 0;
    Selected = -1;
    ScrollBar->setPos(0);
    recalculateItemHeight();
}

void CGUIListBox::setSelected(s32 index)
{
    // The cast turns a negative index into a very large one, so one comparison rejects both ends.
    // With three items, -1 becomes 4294967295 and 3 is too large, and both give -1. No event is
    // sent from here.
    Selected = (u32)index < Items.size() ? index : -1;
    SelectTime = os::Timer::getTime();
    autoScroll();
}

void CGUIListBox::setSpriteBank(IGUISpriteBank* bank)
{
    // The new bank is grabbed before the old one is dropped, so passing the current bank again
    // cannot release its last reference in between.
    if (bank)
        bank->grab();
    if (IconBank)
        IconBank->drop();
    IconBank = bank;
}

void CGUIListBox::setItemOverrideColor(u32 index, video::SColor color)
{
    for (u32 c = 0; c < EGUI_LBC_COUNT; ++c)
        setItemOverrideColor(index, (EGUI_LISTBOX_COLOR)c, color);
}

void CGUIListBox::setItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colorType, video::SColor color)
{
    if (!validColor(index, colorType))
        return;
    Items[index].OverrideColors[colorType].Use = true;
    Items[index].OverrideColors[colorType].Color = color;
}

void CGUIListBox::clearItemOverrideColor(u32 index)
{
    for (u32 c = 0; c < EGUI_LBC_COUNT; ++c)
        clearItemOverrideColor(index, (EGUI_LISTBOX_COLOR)c);
}

void CGUIListBox::clearItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colorType)
{
    // Only the flag is cleared. The colour stays stored, so getItemOverrideColor() can still
    // return it; ask hasItemOverrideColor() whether it is in force.
    if (validColor(index, colorType))
        Items[index].OverrideColors[colorType].Use = false;
}

bool CGUIListBox::hasItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colorType) const
{
    return validColor(index, colorType) && Items[index].OverrideColors[colorType].Use;
}

video::SColor CGUIListBox::getItemOverrideColor(u32 index, EGUI_LISTBOX_COLOR colorType) const
{
    return validColor(index, colorType) ? Items[index].OverrideColors[colorType].Color : video::SColor(0);
}

video::SColor CGUIListBox::getItemDefaultColor(EGUI_LISTBOX_COLOR colorType) const
{
    // Indexed by colorType, so the entries must stay in the order of EGUI_LISTBOX_COLOR.
    static const EGUI_DEFAULT_COLOR defaults[EGUI_LBC_COUNT] = {EGDC_BUTTON_TEXT, EGDC_HIGH_LIGHT_TEXT, EGDC_ICON,
                                                                EGDC_ICON_HIGH_LIGHT};
    IGUISkin* skin = Environment->getSkin();
    // A missing skin or an unknown type gives colour value 0.
    if (!skin || (u32)colorType >= EGUI_LBC_COUNT)
        return video::SColor(0);
    return skin->getColor(defaults[colorType]);
}

void CGUIListBox::recalculateItemHeight()
{
    IGUISkin* skin = Environment->getSkin();
    IGUIFont* font = skin ? skin->getFont(EGDF_DEFAULT) : nullptr;
    // The row height is measured anew only when the skin's default font is a different object. The
    // new font is grabbed before the old one is dropped, and with no font the rows have height 0.
    if (font != Font) {
        if (font)
            font->grab();
        if (Font)
            Font->drop();
        Font = font;
        ItemHeight = Font ? Font->getDimension(L"A").Height + 4 : 0;
    }
    // With rows 16 high, ten items make 160; in a box 100 high the bar gets a maximum of 60 and is
    // shown. When the rows fit, it is hidden.
    TotalItemHeight = ItemHeight * (s32)Items.size();
    ScrollBar->setMax(TotalItemHeight - AbsoluteRect.getHeight());
    ScrollBar->setVisible(TotalItemHeight > AbsoluteRect.getHeight());
}

// Widens the icon column to the first frame of the given icon if that is wider. It runs when an
// item is inserted or set, so the sprite bank has to be in place by then for the icon to count. A
// negative or unknown icon changes nothing.
void CGUIListBox::recalculateItemWidth(s32 icon)
{
    if (!IconBank || icon < 0 || (u32)icon >= IconBank->getSprites().size())
        return;
    const SGUISprite& sprite = IconBank->getSprites()[(u32)icon];
    if (sprite.Frames.empty() || sprite.Frames[0].rectNumber >= IconBank->getPositions().size())
        return;
    const s32 width = IconBank->getPositions()[sprite.Frames[0].rectNumber].getWidth();
    if (width > ItemsIconWidth)
        ItemsIconWidth = width;
}

void CGUIListBox::updateAbsolutePosition()
{
    IGUIElement::updateAbsolutePosition();
    // The bar's range depends on the height of the box, so a new position or size needs it
    // computed again.
    recalculateItemHeight();
}

void CGUIListBox::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    out->addBool("DrawBack", DrawBack);
    out->addBool("MoveOverSelect", MoveOverSelect);
    out->addBool("AutoScroll", AutoScroll);
    out->addInt("ItemCount", (s32)Items.size());
    for (u32 i = 0; i < Items.size(); ++i) {
        out->addString(indexedAttributeName("text", i).c_str(), Items[i].text.c_str());
        for (u32 c = 0; c < EGUI_LBC_COUNT; ++c) {
            const ListItem::Override& o = Items[i].OverrideColors[c];
            out->addBool(indexedAttributeName(ColorLabels[c][0], i).c_str(), o.Use);
            // The colour is written only when its flag is set, and the reader looks it up under
            // the same condition.
            if (o.Use)
                out->addColor(indexedAttributeName(ColorLabels[c][1], i).c_str(), o.Color);
        }
    }
}

void CGUIListBox::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    // Old items must go first, so that the index returned by addItem() matches the number in the
    // attribute names.
    clear();
    DrawBack = in->getBool("DrawBack");
    MoveOverSelect = in->getBool("MoveOverSelect");
    AutoScroll = in->getBool("AutoScroll");
    IGUIElement::deserializeAttributes(in, options);
    const s32 count = in->getInt("ItemCount");
    for (s32 i = 0; i < count; ++i) {
        const std::string textKey = indexedAttributeName("text", (u32)i);
        // Every item writes its text; a missing one ends a damaged list.
        if (!in->existsAttribute(textKey.c_str()))
            break;
        const u32 index = addItem(in->getStringW(textKey.c_str()).c_str(), -1);
        for (u32 c = 0; c < EGUI_LBC_COUNT; ++c) {
            if (in->getBool(indexedAttributeName(ColorLabels[c][0], (u32)i).c_str()))
                setItemOverrideColor(index, (EGUI_LISTBOX_COLOR)c,
                                     in->getColor(indexedAttributeName(ColorLabels[c][1], (u32)i).c_str()));
        }
    }
}

} // namespace gui
} // namespace eng
