/*
 * Runs a combo box made of a text field, an arrow button and a list that exists only while it is
 * open. onEvent sorts input to onKey, onGUI and onMouse, which change the selection through
 * setSelected or open and close the list through openCloseMenu. ListBox doubles as the open flag:
 * null means closed. Selected is -1 or an index into Items, and setSelected keeps the shown text
 * in step with it. Changes made by the user are reported to the parent with sendChanged, while
 * direct calls to setSelected report nothing.
 */
#include "eng/gui/CGUIComboBox.h"

#include "eng/gui/CGUIListBox.h"
#include "eng/gui/GUIControlHelpers.h"
#include "eng/gui/GUIEvents.h"
#include "eng/gui/IGUIButton.h"
#include "eng/gui/IGUIEnvironment.h"
#include "eng/gui/IGUIFont.h"
#include "eng/gui/IGUISkin.h"
#include "eng/gui/IGUIStaticText.h"
#include "eng/io/IAttributes.h"

#include <string>

namespace eng {
namespace gui {

namespace {

// The drop-down list shows at most this many rows.
const u32 MaxListRows = 5;

// An item's attribute name: "Item" for item 0, else "Item", its decimal index and "Text".
std::string itemKey(u32 index) { return indexedAttributeName("Item", index, "Text"); }

} // namespace

CGUIComboBox::CGUIComboBox(IGUIEnvironment* environment, IGUIElement* parent, s32 id,
                           const core::rect<s32>& rectangle)
    : IGUIComboBox(environment, parent, id, rectangle), ListButton(nullptr), SelectedText(nullptr), ListBox(nullptr),
      Selected(-1), HasFocus(false), LastFocus(nullptr), HAlign(EGUIA_UPPERLEFT), VAlign(EGUIA_CENTER)
{
    IGUISkin* skin = Environment->getSkin();
    const s32 b = skin ? skin->getSize(EGDS_WINDOW_BUTTON_WIDTH) : 15;
    const s32 w = rectangle.getWidth();
    const s32 h = rectangle.getHeight();

    // The button sits at the right edge, 2 pixels in. With w 100 and b 15 it spans 83 to 98, and
    // the text field below gets 2 to 83.
    ListButton = Environment->addButton(core::rect<s32>(w - b - 2, 2, w - 2, h - 2), this, -1, L"");
    setSkinIcon(ListButton, skin, EGDI_CURSOR_DOWN);
    ListButton->setAlignments(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
    ListButton->setSubElement(true);
    // The tab key stops at the combo box as a whole, not at its button.
    ListButton->setTabStop(false);

    const s32 buttonWidth = ListButton->absoluteRect().getWidth();
    SelectedText = Environment->addStaticText(L"", core::rect<s32>(2, 2, w - 2 - buttonWidth, h - 2), false, false,
                                              this, -1, false);
    SelectedText->setSubElement(true);
    SelectedText->setAlignments(EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
    SelectedText->setTextAlignment(EGUIA_UPPERLEFT, EGUIA_CENTER);
    SelectedText->enableOverrideColor(true);

    setNoClip(true);
    setAutomaticTabOrder();
}

CGUIComboBox::~CGUIComboBox() = default;

const wchar_t* CGUIComboBox::getItem(u32 idx) const { return idx < Items.size() ? Items[idx].c_str() : nullptr; }

u32 CGUIComboBox::addItem(const wchar_t* text)
{
    Items.push_back(text ? text : L"");
    // The first item added to an empty box becomes the selection. The text is stored before this
    // call because setSelected refuses an index that is not in Items yet.
    if (Selected == -1)
        setSelected(0);
    return (u32)Items.size() - 1;
}

// An item removed before the selected one moves the selection with its item.
void CGUIComboBox::removeItem(u32 idx)
{
    if (idx >= Items.size())
        return;
    // Removing the selected item leaves nothing selected. For an earlier item only the index
    // moves, say from 3 to 2; the shown text belongs to the same item and needs no update.
    if ((s32)idx == Selected)
        setSelected(-1);
    else if ((s32)idx < Selected)
        --Selected;
    Items.erase(Items.begin() + idx);
}

void CGUIComboBox::clear()
{
    Items.clear();
    setSelected(-1);
}

void CGUIComboBox::setSelected(s32 idx)
{
    // An index out of range is ignored and the old selection stays; -1 is valid and clears the
    // text. The key and wheel handlers rely on this when they step past the last item.
    if (idx < -1 || idx >= (s32)Items.size())
        return;
    Selected = idx;
    SelectedText->setText(idx == -1 ? L"" : Items[(u32)idx].c_str());
}

const wchar_t* CGUIComboBox::getText() const { return Selected < 0 ? nullptr : getItem((u32)Selected); }

void CGUIComboBox::setTextAlignment(EGUI_ALIGNMENT horizontal, EGUI_ALIGNMENT vertical)
{
    HAlign = horizontal;
    VAlign = vertical;
    SelectedText->setTextAlignment(horizontal, vertical);
}

bool CGUIComboBox::isInsideList(IGUIElement* element) const { return ListBox && isAncestorOrSelf(ListBox, element); }

void CGUIComboBox::openCloseMenu()
{
    if (ListBox) {
        // The focus moves to the box while ListBox is still set. The focus-lost case in onGUI
        // passes over an event whose Element is this box, so the move does not call this method a
        // second time.
        Environment->setFocus(this);
        ListBox->remove();
        ListBox = nullptr;
        return;
    }
    if (Parent)
        Parent->bringToFront(this);
    // Between 1 and MaxListRows rows: no items give 1, three give 3, twelve give 5.
    u32 rows = Items.size() < 1 ? 1 : (Items.size() > MaxListRows ? MaxListRows : (u32)Items.size());
    IGUISkin* skin = Environment->getSkin();
    IGUIFont* font = skin ? skin->getFont(EGDF_DEFAULT) : nullptr;
    // Each row is the font's height plus 4, so five rows of a 16 pixel font make a list 100 high.
    const s32 listHeight = font ? (s32)rows * (font->getDimension(L"A").Height + 4) : (s32)rows;
    const s32 w = AbsoluteRect.getWidth();
    const s32 h = AbsoluteRect.getHeight();
    CGUIListBox* list =
        new CGUIListBox(Environment, this, -1, core::rect<s32>(0, h, w, h + listHeight), false, true, true);
    list->setSubElement(true);
    // This gives up the reference from new. The list lives on as a child of the box until remove()
    // takes it out, so ListBox is a pointer without a reference of its own.
    list->drop();
    ListBox = list;
    for (const core::stringw& item : Items)
        ListBox->addItem(item.c_str());
    // The list opens on the current selection, and takes the focus last, when ListBox is set and
    // isInsideList can recognise it.
    ListBox->setSelected(Selected);
    Environment->setFocus(ListBox);
}

void CGUIComboBox::sendChanged()
{
    if (Parent)
        Parent->onEvent(makeGUIEvent(this, nullptr, EGET_COMBO_BOX_CHANGED));
}

void CGUIComboBox::clampAndReport(s32 old)
{
    // Stepping up from item 0 gives -1, which is put back to 0 here, so old and new agree and
    // nothing is reported. In an empty box setSelected(0) is refused and the selection stays -1.
    if (Selected < 0)
        setSelected(0);
    if (Selected >= (s32)Items.size())
        setSelected((s32)Items.size() - 1);
    if (Selected != old)
        sendChanged();
}

bool CGUIComboBox::onKey(const SEvent& event)
{
    const SEvent::SKeyInput& key = event.KeyInput;
    if (key.PressedDown && key.Key == KEY_ESCAPE && ListBox) {
        openCloseMenu();
        return true;
    }
    // Both halves of the key stroke are consumed, but the list opens or closes on the release.
    if (key.Key == KEY_RETURN || key.Key == KEY_SPACE) {
        if (!key.PressedDown)
            openCloseMenu();
        ListButton->setPressed(ListBox == nullptr);
        return true;
    }
    if (!key.PressedDown)
        return IGUIElement::onEvent(event);
    const s32 old = Selected;
    bool handled = true;
    switch (key.Key) {
    // Page up acts like Home and page down like End.
    case KEY_PRIOR:
    case KEY_HOME:
        setSelected(0);
        break;
    case KEY_NEXT:
    case KEY_END:
        setSelected((s32)Items.size() - 1);
        break;
    case KEY_UP:
        setSelected(Selected - 1);
        break;
    case KEY_DOWN:
        setSelected(Selected + 1);
        break;
    default:
        handled = false;
        break;
    }
    clampAndReport(old);
    return handled ? true : IGUIElement::onEvent(event);
}

bool CGUIComboBox::onGUI(const SEvent& event)
{
    const SEvent::SGUIEvent& gui = event.GUIEvent;
    switch (gui.EventType) {
    case EGET_LISTBOX_CHANGED:
    case EGET_LISTBOX_SELECTED_AGAIN:
        if (ListBox && gui.Caller == ListBox) {
            const s32 chosen = ListBox->getSelected();
            setSelected(chosen);
            // setSelected ignores an index out of range, so a list without a valid choice has to
            // clear the selection explicitly.
            if (chosen < 0 || chosen >= (s32)Items.size())
                setSelected(-1);
            // The list is closed before the report, so the parent's handler meets a closed box
            // with its new selection. Choosing the same item again is reported too.
            openCloseMenu();
            sendChanged();
        }
        return true;
    case EGET_BUTTON_CLICKED:
        if (gui.Caller == ListButton) {
            openCloseMenu();
            return true;
        }
        break;
    case EGET_ELEMENT_FOCUS_LOST:
        // The list closes when the focus leaves it for something else. Moves to the box itself, to
        // its button or within the list are left out: closing on a move to the button would make
        // the click that follows open the list again.
        if (ListBox && (Environment->hasFocus(ListBox) || isInsideList(gui.Caller)) && gui.Element != this &&
            gui.Element != ListButton && !isInsideList(gui.Element))
            openCloseMenu();
        break;
    default:
        break;
    }
    return IGUIElement::onEvent(event);
}

bool CGUIComboBox::onMouse(const SEvent& event)
{
    const SEvent::SMouseInput& mouse = event.MouseInput;
    const core::position2d<s32> p(mouse.X, mouse.Y);
    switch (mouse.Event) {
    case EMIE_LMOUSE_PRESSED_DOWN:
        // The list gets the press if it lies inside; otherwise the press is just consumed, and the
        // box acts on the release.
        if (ListBox && ListBox->isPointInside(p))
            ListBox->onEvent(event);
        return true;
    case EMIE_LMOUSE_LEFT_UP:
        // A release over the open list goes to the list first. Only if the list does not take it,
        // or the release is elsewhere, does the box open or close.
        if (ListBox && ListBox->absoluteRect().isPointInside(p) && ListBox->onEvent(event))
            return true;
        openCloseMenu();
        return true;
    case EMIE_MOUSE_WHEEL: {
        const s32 old = Selected;
        // A negative wheel value moves down the items. clampAndReport then stops the selection at
        // the first item and reports only a real change.
        setSelected(mouse.Wheel < 0.f ? Selected + 1 : Selected - 1);
        clampAndReport(old);
        break;
    }
    default:
        break;
    }
    return IGUIElement::onEvent(event);
}

bool CGUIComboBox::onEvent(const SEvent& event)
{
    if (!isEnabled())
        return IGUIElement::onEvent(event);
    switch (event.EventType) {
    case EET_KEY_INPUT_EVENT:
        return onKey(event);
    case EET_GUI_EVENT:
        return onGUI(event);
    case EET_MOUSE_INPUT_EVENT:
        return onMouse(event);
    default:
        return IGUIElement::onEvent(event);
    }
}

void CGUIComboBox::draw()
{
    if (!IsVisible)
        return;
    IGUISkin* skin = Environment->getSkin();
    IGUIElement* current = Environment->getFocus();
    // The colours are set again only when the focus has moved since the last drawing. Without a
    // skin LastFocus stays unchanged, so the update is made up for once there is one.
    if (current != LastFocus && skin) {
        // Focus on a child, such as the button or the open list, also counts and keeps the text
        // highlighted.
        HasFocus = isAncestorOrSelf(this, current);
        LastFocus = current;
        SelectedText->setBackgroundColor(skin->getColor(EGDC_HIGH_LIGHT));
        SelectedText->setDrawBackground(HasFocus);
        SelectedText->setOverrideColor(skin->getColor(HasFocus ? EGDC_HIGH_LIGHT_TEXT : EGDC_BUTTON_TEXT));
    }
    if (skin)
        skin->draw3DSunkenPane(this, skin->getColor(EGDC_3D_HIGH_LIGHT), true, true, AbsoluteRect,
                               &AbsoluteClippingRect);
    IGUIElement::draw();
}

void CGUIComboBox::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUIElement::serializeAttributes(out, options);
    out->addEnum("HTextAlign", (s32)HAlign, GUIAlignmentNames);
    out->addEnum("VTextAlign", (s32)VAlign, GUIAlignmentNames);
    out->addInt("Selected", Selected);
    out->addInt("ItemCount", (s32)Items.size());
    for (u32 i = 0; i < Items.size(); ++i)
        out->addString(itemKey(i).c_str(), Items[i].c_str());
}

void CGUIComboBox::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    IGUIElement::deserializeAttributes(in, options);
    const s32 h = in->getEnum("HTextAlign", GUIAlignmentNames);
    const s32 v = in->getEnum("VTextAlign", GUIAlignmentNames);
    // A negative result means no usable alignment was read, and the constructor's default takes
    // its place.
    setTextAlignment(h >= 0 ? (EGUI_ALIGNMENT)h : EGUIA_UPPERLEFT, v >= 0 ? (EGUI_ALIGNMENT)v : EGUIA_CENTER);
    // The old items go first, so that loading replaces them instead of adding to them. A count of
    // zero or less then leaves the box empty.
    clear();
    const s32 count = in->getInt("ItemCount");
    for (s32 i = 0; i < count; ++i) {
        const std::string key = itemKey((u32)i);
        // Every item writes its text; a missing one ends a damaged list.
        if (!in->existsAttribute(key.c_str()))
            break;
        addItem(in->getStringW(key.c_str()).c_str());
    }
    // The selection is set last because its item must exist. addItem has already selected item 0,
    // which remains if the stored index is out of range: with three items a stored 7 leaves 0,
    // while -1 clears the selection.
    setSelected(in->getInt("Selected"));
}

} // namespace gui
} // namespace eng
