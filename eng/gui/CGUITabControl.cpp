/*
 * Shows one child page at a time and draws a row of clickable captions above or below it. Tabs
 * holds the pages by number, with null for numbers not taken, and ActiveTab is the index of the
 * shown page or -1. A page comes in through addTab, either newly made from a caption or placing
 * itself after its attributes are read. A click runs from onEvent through selectTab to
 * setActiveTab, which switches visibility and then tells the parent. Changes of tabs, sizes or
 * scroll position end in refreshScrollState, which decides whether the two arrow buttons are
 * needed.
 */
#include "eng/gui/CGUITabControl.h"

#include "eng/gui/GUIControlHelpers.h"
#include "eng/gui/GUIEvents.h"
#include "eng/gui/GUIFileLimits.h"
#include "eng/gui/IGUIButton.h"
#include "eng/gui/IGUIEnvironment.h"
#include "eng/gui/IGUIFont.h"
#include "eng/io/IAttributes.h"
#include "eng/os/Printer.h"

#include <algorithm>

namespace eng {
namespace gui {

namespace {
// A negative value is no alignment and falls back to captions on top; other values are cast as
// they are.
EGUI_ALIGNMENT alignmentOrUpperLeft(s32 value) { return value < 0 ? EGUIA_UPPERLEFT : (EGUI_ALIGNMENT)value; }
} // namespace

CGUITab::CGUITab(s32 number, IGUIEnvironment* environment, IGUIElement* parent, const core::rect<s32>& rectangle,
                 s32 id)
    : IGUITab(environment, parent, id, rectangle), Number(number), DrawBackground(false), BackColor(0),
      TextColor(0xFF000000u)
{
    // Without a skin the colour from the initializer list stays in force.
    if (IGUISkin* skin = Environment->getSkin())
        TextColor = skin->getColor(EGDC_BUTTON_TEXT);
}

void CGUITab::draw()
{
    if (!IsVisible)
        return;
    IGUISkin* skin = Environment->getSkin();
    // The fill has to come before IGUIElement::draw, or it would cover what that call draws.
    if (skin && DrawBackground)
        skin->draw2DRectangle(this, BackColor, AbsoluteRect, &AbsoluteClippingRect);
    IGUIElement::draw();
}

void CGUITab::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUITab::serializeAttributes(out, options);
    out->addInt("TabNumber", Number);
    out->addBool("DrawBackground", DrawBackground);
    out->addColor("BackColor", BackColor);
    out->addColor("TextColor", TextColor);
}

void CGUITab::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    IGUITab::deserializeAttributes(in, options);
    // The number has to be set before addTab below, which picks the entry in Tabs by it.
    setNumber(in->getInt("TabNumber"));
    setDrawBackground(in->getBool("DrawBackground"));
    setBackgroundColor(in->getColor("BackColor"));
    setTextColor(in->getColor("TextColor"));
    // The type is checked first because the cast is static. If addTab refuses the number, the tab
    // is not in Tabs and setActiveTab finds nothing and returns false.
    if (Parent && Parent->elementType() == EGUIET_TAB_CONTROL) {
        CGUITabControl* control = static_cast<CGUITabControl*>(Parent);
        control->addTab(this);
        if (isVisible())
            control->setActiveTab(this);
    }
}

CGUITabControl::CGUITabControl(IGUIEnvironment* environment, IGUIElement* parent, const core::rect<s32>& rectangle,
                               bool fillBackground, bool border, s32 id)
    : IGUITabControl(environment, parent, id, rectangle), ActiveTab(-1), Border(border),
      FillBackground(fillBackground), ScrollControl(false), TabHeight(32), VerticalAlignment(EGUIA_UPPERLEFT),
      UpButton(nullptr), DownButton(nullptr), TabMaxWidth(0), CurrentScrollTabIndex(0), TabExtraWidth(20)
{
    // TabHeight has to be known before setTabVerticalAlignment at the end, which derives the arrow
    // size and position from it.
    if (IGUISkin* skin = Environment->getSkin())
        TabHeight = skin->getSize(EGDS_BUTTON_HEIGHT) + 2;
    UpButton = addArrowButton(EGDI_CURSOR_LEFT);
    DownButton = addArrowButton(EGDI_CURSOR_RIGHT);
    setTabVerticalAlignment(EGUIA_UPPERLEFT);
}

CGUITabControl::~CGUITabControl()
{
    // Gives back the one reference held for each entry; null entries come from gaps in the tab
    // numbers.
    for (CGUITab* tab : Tabs)
        if (tab)
            tab->drop();
    UpButton->drop();
    DownButton->drop();
}

// Makes a hidden scroll arrow. Its 10 by 10 rectangle is provisional: setTabVerticalAlignment
// gives the real place and refreshScrollState decides on visibility. The extra grab is the
// reference that the destructor drops.
IGUIButton* CGUITabControl::addArrowButton(EGUI_DEFAULT_ICON icon)
{
    IGUIButton* button = Environment->addButton(core::rect<s32>(0, 0, 10, 10), this, -1);
    setSkinIcon(button, Environment->getSkin(), icon);
    button->setVisible(false);
    button->setSubElement(true);
    button->setAlignments(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);
    button->setOverrideFont(Environment->getBuiltInFont());
    button->grab();
    return button;
}

IGUITab* CGUITabControl::addTab(const wchar_t* caption, s32 id)
{
    // Callers have to expect null here: without a skin no tab is made.
    if (!Environment->getSkin())
        return nullptr;
    const s32 w = AbsoluteRect.getWidth();
    const s32 h = AbsoluteRect.getHeight();
    // The body leaves out the caption row and a one pixel frame. With a height of 200 and a
    // TabHeight of 32 it spans y 32 to 199 under top captions and 1 to 168 above bottom ones.
    const core::rect<s32> body = onTopCaptions() ? core::rect<s32>(1, TabHeight, w - 1, h - 1)
                                                 : core::rect<s32>(1, 1, w - 1, h - TabHeight);
    // There is no grab here: the reference from new is the one Tabs holds and the destructor
    // drops.
    CGUITab* tab = new CGUITab((s32)Tabs.size(), Environment, this, body, id);
    tab->setText(caption);
    // Left and top stay fixed while right and bottom follow the lower right corner, so the page
    // grows with the control.
    tab->setAlignments(EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
    tab->setVisible(false);
    Tabs.push_back(tab);
    // Without an active tab (the first tab, or the active one removed) the new tab becomes it.
    if (ActiveTab == -1) {
        ActiveTab = (s32)Tabs.size() - 1;
        // Calling showOnly instead of setActiveTab means that the parent gets no EGET_TAB_CHANGED
        // for this first choice.
        showOnly(ActiveTab);
    }
    refreshScrollState();
    return tab;
}

void CGUITabControl::addTab(CGUITab* tab)
{
    // A tab already listed is left alone, so it holds one entry and one reference however often it
    // is added.
    if (!tab || std::find(Tabs.begin(), Tabs.end(), tab) != Tabs.end())
        return;
    // A number below -1 names no entry; one far beyond the tabs (from a file) would make
    // room for that many empty entries. Neither is placed.
    if (tab->getNumber() < -1 || tab->getNumber() >= MaxTabNumber) {
        os::Printer::logf(ELL_WARNING, "Tab number %d out of range, tab not placed", tab->getNumber());
        return;
    }
    tab->grab();
    // The number -1 asks for the next free place at the end.
    if (tab->getNumber() == -1)
        tab->setNumber((s32)Tabs.size());
    const u32 number = (u32)tab->getNumber();
    // Fills up with null until the index exists. With 2 tabs and number 5, entries 2 to 4 become
    // null and the size becomes 6.
    while (Tabs.size() <= number)
        Tabs.push_back(nullptr);
    // A tab that already sits there moves to the end. Its new number is read before push_back, so
    // it equals its new index: with 3 tabs the displaced one becomes number 3.
    if (CGUITab* holder = Tabs[number]) {
        holder->setNumber((s32)Tabs.size());
        Tabs.push_back(holder);
    }
    Tabs[number] = tab;
    if (ActiveTab == -1)
        ActiveTab = (s32)number;
    // A tab put in the active place, perhaps displacing another, has to be shown and the displaced
    // one hidden. The index does not change, so no event is sent.
    if ((s32)number == ActiveTab)
        setActiveTab(ActiveTab);
    refreshScrollState();
}

// The cast turns a negative index into a huge one, so one comparison covers both ends. Null is
// also the answer for an empty entry.
IGUITab* CGUITabControl::getTab(s32 idx) const { return (u32)idx < Tabs.size() ? Tabs[(u32)idx] : nullptr; }

bool CGUITabControl::setActiveTab(s32 idx)
{
    if ((u32)idx >= Tabs.size())
        return false;
    // Compared before ActiveTab is overwritten. Choosing the active tab again renews the
    // visibility but sends no event, and the parent is told last, when the new state is already in
    // place.
    const bool changed = idx != ActiveTab;
    ActiveTab = idx;
    showOnly(idx);
    if (changed && Parent)
        Parent->onEvent(makeGUIEvent(this, nullptr, EGET_TAB_CHANGED));
    return true;
}

void CGUITabControl::showOnly(s32 idx)
{
    for (u32 i = 0; i < Tabs.size(); ++i)
        if (Tabs[i])
            Tabs[i]->setVisible((s32)i == idx);
}

bool CGUITabControl::setActiveTab(IGUIElement* tab)
{
    // The null test on the entry keeps a null argument from matching an empty entry.
    for (u32 i = 0; i < Tabs.size(); ++i)
        if (Tabs[i] && Tabs[i] == tab)
            return setActiveTab((s32)i);
    return false;
}

void CGUITabControl::setTabHeight(s32 height)
{
    TabHeight = std::max(height, 0);
    TabMaxWidth = TabHeight * 2;
    refreshScrollState();
}

void CGUITabControl::setTabExtraWidth(s32 extraWidth)
{
    TabExtraWidth = std::max(extraWidth, 0);
    refreshScrollState();
}

// Places both arrows at the right end of the caption row and centres them in its height. With size
// 16, TabHeight 32 and a width of 300, TabMaxWidth is 40 and x is 259, so the arrows span 259 to
// 275 and 276 to 292; on top y is 8.
void CGUITabControl::setTabVerticalAlignment(EGUI_ALIGNMENT alignment)
{
    VerticalAlignment = alignment;
    IGUISkin* skin = Environment->getSkin();
    // An arrow may not be higher than the caption row; 16 is used when there is no skin to ask.
    const s32 size = skin ? std::min(skin->getSize(EGDS_WINDOW_BUTTON_WIDTH), TabHeight) : 16;
    TabMaxWidth = (s32)((f32)size * 2.5f);
    const s32 x = RelativeRect.getWidth() - TabMaxWidth - 1;
    s32 y;
    if (onTopCaptions()) {
        y = TabHeight / 2 - size / 2;
        for (IGUIButton* b : {UpButton, DownButton})
            b->setAlignments(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_UPPERLEFT);
    } else {
        // Measured from the lower edge, and the alignments below tie the arrows to that edge, so
        // they stay in the row when the control grows.
        y = RelativeRect.getHeight() - TabHeight / 2 - size / 2;
        for (IGUIButton* b : {UpButton, DownButton})
            b->setAlignments(EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT, EGUIA_LOWERRIGHT);
    }
    UpButton->setRelativeRect(core::rect<s32>(x, y, x + size, y + size));
    DownButton->setRelativeRect(core::rect<s32>(x + size + 1, y, x + 2 * size + 1, y + size));
    refreshScrollState();
}

void CGUITabControl::refreshScrollState()
{
    // The constructor still has one or both pointers null while it creates the buttons.
    if (!UpButton || !DownButton)
        return;
    // Once scrolled, the arrows stay even if all captions would fit, since the left one is the way
    // back to the first tab.
    ScrollControl = needScrollControl(0, false) || CurrentScrollTabIndex > 0;
    for (IGUIButton* b : {UpButton, DownButton}) {
        b->setVisible(ScrollControl);
        // Pages added later would otherwise lie over the arrows.
        bringToFront(b);
    }
}

IGUIFont* CGUITabControl::captionFont() const
{
    IGUISkin* skin = Environment->getSkin();
    return skin ? skin->getFont(EGDF_DEFAULT) : nullptr;
}

// The font must not be null and the index must be inside Tabs. Drawing, hit testing and the
// overflow test share this width, so a caption is clickable where it is drawn; a text of 45 pixels
// gives 65 with the initial extra width.
s32 CGUITabControl::captionWidth(IGUIFont* font, s32 index) const
{
    const CGUITab* tab = Tabs[(u32)index];
    return font->getDimension(tab ? tab->getText() : L"").Width + TabExtraWidth;
}

bool CGUITabControl::needScrollControl(s32 startIndex, bool withScrollControl)
{
    const s32 count = (s32)Tabs.size();
    // A start just past the end falls back to the last tab; one further out gives false below.
    if (startIndex >= count)
        --startIndex;
    startIndex = std::max(startIndex, 0);
    IGUIFont* font = captionFont();
    if (!font || count == 0 || startIndex >= count)
        return false;
    // With arrows counted, their room comes off the right end. In a control from x 0 to 300 with
    // TabMaxWidth 40, three captions of 90 end at 272: that fits within 300 but not within 260.
    const s32 limit = AbsoluteRect.LowerRightCorner.X - (withScrollControl ? TabMaxWidth : 0);
    s32 pos = AbsoluteRect.UpperLeftCorner.X + 2;
    for (s32 i = startIndex; i < count; ++i) {
        pos += captionWidth(font, i);
        if (pos > limit)
            return true;
    }
    return false;
}

void CGUITabControl::scrollRight()
{
    // Stops at the last tab, or earlier once the captions from the current one on fit beside the
    // arrows.
    if (CurrentScrollTabIndex < (s32)Tabs.size() - 1 && needScrollControl(CurrentScrollTabIndex, true))
        ++CurrentScrollTabIndex;
    refreshScrollState();
}

// Takes a point in absolute coordinates and walks the captions as draw does, from the first one
// not scrolled away. True means that a caption was hit, even if it was active already.
bool CGUITabControl::selectTab(core::position2d<s32> p)
{
    IGUIFont* font = captionFont();
    if (!font)
        return false;
    const s32 top = onTopCaptions() ? AbsoluteRect.UpperLeftCorner.Y + 2 : AbsoluteRect.LowerRightCorner.Y - TabHeight;
    const core::rect<s32> row(AbsoluteRect.UpperLeftCorner.X, top, AbsoluteRect.LowerRightCorner.X, top + TabHeight);
    if (!row.isPointInside(p))
        return false;
    s32 pos = AbsoluteRect.UpperLeftCorner.X + 2;
    for (s32 i = CurrentScrollTabIndex; i < (s32)Tabs.size(); ++i) {
        const s32 len = captionWidth(font, i);
        if (ScrollControl && pos > AbsoluteRect.LowerRightCorner.X)
            return false;
        // Both ends count, so a shared border goes to the left caption: with the first caption
        // from 2 to 67, x 67 chooses the first tab.
        if (p.X >= pos && p.X <= pos + len) {
            setActiveTab(i);
            return true;
        }
        pos += len;
    }
    return false;
}

bool CGUITabControl::onEvent(const SEvent& event)
{
    if (!isEnabled())
        return IGUIElement::onEvent(event);
    if (event.EventType == EET_MOUSE_INPUT_EVENT) {
        // The press is only consumed; the tab is chosen when the button is let go.
        if (event.MouseInput.Event == EMIE_LMOUSE_PRESSED_DOWN)
            return true;
        if (event.MouseInput.Event == EMIE_LMOUSE_LEFT_UP &&
            selectTab(core::position2d<s32>(event.MouseInput.X, event.MouseInput.Y)))
            return true;
    } else if (event.EventType == EET_GUI_EVENT && event.GUIEvent.EventType == EGET_BUTTON_CLICKED) {
        if (event.GUIEvent.Caller == UpButton) {
            if (CurrentScrollTabIndex > 0)
                --CurrentScrollTabIndex;
            // Back at the first tab the arrows vanish here if all captions fit.
            refreshScrollState();
            return true;
        }
        if (event.GUIEvent.Caller == DownButton) {
            scrollRight();
            return true;
        }
    }
    return IGUIElement::onEvent(event);
}

void CGUITabControl::updateAbsolutePosition()
{
    // The base has to run first, because the overflow test reads AbsoluteRect.
    IGUIElement::updateAbsolutePosition();
    refreshScrollState();
}

void CGUITabControl::removeChild(IGUIElement* child)
{
    if (!child)
        return;
    // Counted before the erase, as the drops below must match the number of entries.
    const auto entries = std::count(Tabs.begin(), Tabs.end(), child);
    // The active index follows its tab, so that the raised caption stays the shown page's and a
    // later choice of another caption is reported; with the active tab gone none is active.
    s32 before = 0;
    for (s32 i = 0; i < (s32)Tabs.size() && i <= ActiveTab; ++i) {
        if (Tabs[(u32)i] != child)
            continue;
        if (i == ActiveTab)
            ActiveTab = -1;
        else
            ++before;
    }
    // Moves the index down by the removed entries in front of it: with tab 3 active and tab 1
    // removed it becomes 2. The values -1 and 0 have nothing in front and stay.
    if (ActiveTab > 0)
        ActiveTab -= before;
    Tabs.erase(std::remove(Tabs.begin(), Tabs.end(), child), Tabs.end());
    for (auto i = entries; i > 0; --i)
        child->drop();
    // Entries behind the gap have moved down, so numbers are set to the indexes again.
    if (entries > 0)
        for (u32 i = 0; i < Tabs.size(); ++i)
            if (Tabs[i])
                Tabs[i]->setNumber((s32)i);
    IGUIElement::removeChild(child);
    refreshScrollState();
}

// Needs a skin, which draw has checked. An empty entry gets its frame but no text.
void CGUITabControl::drawCaption(IGUIFont* font, s32 index, const core::rect<s32>& r, bool active)
{
    IGUISkin* skin = Environment->getSkin();
    skin->draw3DTabButton(this, active, r, &AbsoluteClippingRect, VerticalAlignment);
    if (const CGUITab* tab = Tabs[(u32)index])
        font->draw(tab->getText(), r, tab->getTextColor(), true, true, &AbsoluteClippingRect);
}

// The line that joins the captions to the body, broken under a shown active caption.
void CGUITabControl::drawJoin(s32 left, s32 right, s32 frameTop, s32 frameBottom, bool activeShown)
{
    IGUISkin* skin = Environment->getSkin();
    const bool top = onTopCaptions();
    const video::SColor color = skin->getColor(top ? EGDC_3D_HIGH_LIGHT : EGDC_3D_DARK_SHADOW);
    // The line is one pixel high: the last row of the caption frame on top, or the row just above
    // it at the bottom.
    const s32 y = top ? frameBottom - 1 : frameTop - 1;
    const s32 absLeft = AbsoluteRect.UpperLeftCorner.X;
    const s32 absRight = AbsoluteRect.LowerRightCorner.X;
    if (!activeShown) {
        skin->draw2DRectangle(this, color, core::rect<s32>(absLeft, y, absRight, y + 1), &AbsoluteClippingRect);
        return;
    }
    skin->draw2DRectangle(this, color, core::rect<s32>(absLeft, y, left - 1, y + 1), &AbsoluteClippingRect);
    skin->draw2DRectangle(this, color, core::rect<s32>(right, y, absRight, y + 1), &AbsoluteClippingRect);
}

void CGUITabControl::draw()
{
    IGUISkin* skin = Environment->getSkin();
    if (!IsVisible || !skin)
        return;
    if (Tabs.empty())
        skin->draw2DRectangle(this, skin->getColor(EGDC_3D_HIGH_LIGHT), AbsoluteRect, &AbsoluteClippingRect);
    IGUIFont* font = captionFont();
    if (!font)
        return;
    const bool top = onTopCaptions();
    const s32 frameTop = top ? AbsoluteRect.UpperLeftCorner.Y + 2 : AbsoluteRect.LowerRightCorner.Y - TabHeight - 1;
    const s32 frameBottom = top ? frameTop + TabHeight : AbsoluteRect.LowerRightCorner.Y - 2;

    s32 pos = AbsoluteRect.UpperLeftCorner.X + 2;
    s32 activeLeft = 0;
    s32 activeRight = 0;
    bool activeShown = false;
    // An active tab scrolled off to the left is not met here, so activeShown stays false and the
    // joining line is drawn unbroken.
    for (s32 i = CurrentScrollTabIndex; i < (s32)Tabs.size(); ++i) {
        const s32 len = captionWidth(font, i);
        // The active caption is only measured now and drawn after the loop, so that its larger
        // frame overlaps its neighbours.
        if (i == ActiveTab) {
            activeLeft = pos;
            activeRight = pos + len;
            activeShown = true;
        } else {
            drawCaption(font, i, core::rect<s32>(pos, frameTop, pos + len, frameBottom), false);
        }
        pos += len;
    }
    if (activeShown) {
        // Two pixels wider on both sides and two taller on the side away from the body, which
        // makes it look raised.
        core::rect<s32> r(activeLeft - 2, frameTop, activeRight + 2, frameBottom);
        if (top)
            r.UpperLeftCorner.Y -= 2;
        else
            r.LowerRightCorner.Y += 2;
        drawCaption(font, ActiveTab, r, true);
    }
    drawJoin(activeLeft, activeRight, frameTop, frameBottom, activeShown);
    skin->draw3DTabBody(this, Border, FillBackground, AbsoluteRect, &AbsoluteClippingRect, TabHeight,
                        VerticalAlignment);
    IGUIElement::draw();
}

void CGUITabControl::serializeAttributes(io::IAttributes* out, io::SAttributeReadWriteOptions* options) const
{
    IGUITabControl::serializeAttributes(out, options);
    out->addInt("ActiveTab", ActiveTab);
    out->addBool("Border", Border);
    out->addBool("FillBackground", FillBackground);
    out->addInt("TabHeight", TabHeight);
    out->addEnum("TabVerticalAlignment", VerticalAlignment, GUIAlignmentNames);
}

void CGUITabControl::deserializeAttributes(io::IAttributes* in, io::SAttributeReadWriteOptions* options)
{
    Border = in->getBool("Border");
    FillBackground = in->getBool("FillBackground");
    // Forgets the old choice, so if the index read below names no tab, the first tab placed later
    // becomes active.
    ActiveTab = -1;
    setTabHeight(fileCoordinate(in->getInt("TabHeight")));
    IGUITabControl::deserializeAttributes(in, options);
    setActiveTab(in->getInt("ActiveTab"));
    // Comes after setTabHeight because the arrow size and position depend on the height.
    setTabVerticalAlignment(alignmentOrUpperLeft(in->getEnum("TabVerticalAlignment", GUIAlignmentNames)));
}

} // namespace gui
} // namespace eng
