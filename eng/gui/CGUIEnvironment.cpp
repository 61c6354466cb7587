/*
 * Runs the root of the GUI element tree: it takes input from the application, picks the element
 * that receives it, and draws the tree. For mouse input, postEventFromUser updates the hovered
 * element, then the focus, and then delivers to the focused element or, without one, to the
 * hovered one. Hovered, Focus and ToolTip are counted references, except that the environment does
 * not count itself when it is hovered. drawAll also brings up tooltips through OnPostRender, using
 * the time and mouse position that updateHoveredElement recorded.
 */
#include "eng/gui/CGUIEnvironment.h"

#include "eng/gui/CDefaultGUIElementFactory.h"
#include "eng/gui/CGUIButton.h"
#include "eng/gui/CGUIEditBox.h"
#include "eng/gui/CGUIFont.h"
#include "eng/gui/CGUISkin.h"
#include "eng/gui/CGUIStaticText.h"
#include "eng/gui/IGUIFont.h"
#include "eng/gui/IGUISpriteBank.h"
#include "eng/gui/CGUITTFont.h"
#include "eng/gui/GUIEvents.h"
#include "eng/io/IFileSystem.h"
#include "eng/os/IOSOperator.h"
#include "eng/os/Timer.h"
#include "eng/video/IVideoDriver.h"

#include <cstring>

namespace eng {
namespace gui {

namespace {

// Without a driver the root gets an empty rectangle.
core::rect<s32> screenRect(video::IVideoDriver* driver)
{
    if (!driver)
        return core::rect<s32>(0, 0, 0, 0);
    const core::dimension2d<int>& size = driver->getScreenSize();
    return core::rect<s32>(0, 0, size.Width, size.Height);
}

// Releases the references a list holds.
template <class Record, class Member>
void dropAll(std::vector<Record>& records, Member member)
{
    for (Record& record : records)
        (record.*member)->drop();
    records.clear();
}

} // namespace

// Lowers ASCII letters only, so the result does not depend on the locale; "Arial.XML" becomes
// "arial.xml". A null name gives an empty key.
core::stringc foldedKey(const char* name)
{
    core::stringc key = name ? name : "";
    for (char& c : key)
        if (c >= 'A' && c <= 'Z')
            c = (char)(c - 'A' + 'a');
    return key;
}

CGUIEnvironment::CGUIEnvironment(const boost::intrusive_ptr<io::IFileSystem>& fileSystem,
                                 video::IVideoDriver* driver, IOSOperator* op)
    : IGUIElement(EGUIET_ELEMENT, nullptr, nullptr, 0, screenRect(driver)), ToolTipTime(0), ToolTipDelay(1000),
      ToolTip(nullptr), Driver(driver), Hovered(nullptr), Focus(nullptr), CurrentSkin(nullptr),
      FileSystem(fileSystem), UserReceiver(nullptr), Operator(op)
{
    // The base class was constructed with a null environment, as this object could not yet be used
    // as one.
    Environment = this;
    if (Driver)
        Driver->grab();
    if (Operator)
        Operator->grab();

    IGUIElementFactory* factory = new CDefaultGUIElementFactory(this);
    registerGUIElementFactory(factory);
    // registerGUIElementFactory took its own reference, so the list is now the only owner.
    factory->drop();

    // Has to come before createSkin, which gives the built-in font to the new skin.
    loadBuiltInFont();

    IGUISkin* skin = createSkin(EGST_WINDOWS_METALLIC);
    setSkin(skin);
    // setSkin holds the skin from here on; this releases the reference that createSkin returned.
    skin->drop();

    setTabGroup(true);
}

CGUIEnvironment::~CGUIEnvironment()
{
    // Hovering over the environment itself takes no reference, so there is none to release in that
    // case.
    if (Hovered && Hovered != this)
        Hovered->drop();
    Hovered = nullptr;
    if (Driver)
        Driver->drop();
    Driver = nullptr;
    if (Focus)
        Focus->drop();
    Focus = nullptr;
    if (ToolTip)
        ToolTip->drop();
    ToolTip = nullptr;
    if (Operator)
        Operator->drop();
    if (CurrentSkin)
        CurrentSkin->drop();
    CurrentSkin = nullptr;

    dropAll(Banks, &SSpriteBank::Bank);
    dropAll(Fonts, &SFont::Font);
    dropAll(Faces, &SFace::Face);
    dropAll(TTFonts, &STTFont::Font);
    for (IGUIElementFactory* factory : Factories)
        factory->drop();
    Factories.clear();
    FileSystem.reset();
}

// Call once per frame. A changed screen size is noticed here, by comparing it with the root's
// lower right corner, so no resize event is needed.
void CGUIEnvironment::drawAll()
{
    if (Driver) {
        const core::dimension2d<int>& size = Driver->getScreenSize();
        if (AbsoluteRect.LowerRightCorner.X != size.Width || AbsoluteRect.LowerRightCorner.Y != size.Height) {
            DesiredRect.LowerRightCorner = core::position2d<s32>(size.Width, size.Height);
            // The root has no parent to derive its rectangles from, so all three are set by hand
            // before the update runs.
            AbsoluteClippingRect = DesiredRect;
            AbsoluteRect = DesiredRect;
            updateAbsolutePosition();
        }
    }
    // Elements added since the last frame would otherwise be drawn over the tooltip.
    if (ToolTip)
        bringToFront(ToolTip);
    draw();
    // Runs after drawing, so a tooltip created here first appears on the next drawAll.
    OnPostRender(os::Timer::getTime());
}

void CGUIEnvironment::OnPostRender(u32 time)
{
    // With ToolTipTime at 5000 and a delay of 1000, the tooltip may appear from 6000 on. The
    // remaining tests are what showToolTip relies on: it uses Hovered, CurrentSkin and the font
    // without checking them.
    if (time - ToolTipTime >= ToolTipDelay && Hovered && Hovered != this && !ToolTip &&
        !Hovered->getToolTipText().empty() && CurrentSkin && CurrentSkin->getFont(EGDF_TOOLTIP))
        showToolTip(time);
    IGUIElement::OnPostRender(time);
}

void CGUIEnvironment::showToolTip(u32)
{
    IGUIFont* font = CurrentSkin->getFont(EGDF_TOOLTIP);
    const core::stringw& text = Hovered->getToolTipText();
    core::dimension2d<s32> dim = font->getDimension(text.c_str());
    dim.Width += CurrentSkin->getSize(EGDS_TEXT_DISTANCE_X) * 2;
    dim.Height += CurrentSkin->getSize(EGDS_TEXT_DISTANCE_Y) * 2;

    core::rect<s32> pos;
    pos.UpperLeftCorner = LastHoveredMousePos;
    pos.LowerRightCorner = LastHoveredMousePos + core::position2d<s32>(dim.Width, dim.Height);
    // Places the box above the pointer. With the mouse at (100, 50) and a padded size of 60 by 20,
    // it spans x 100 to 160 and y 29 to 48, which makes it one less than dim.Height tall.
    pos.UpperLeftCorner.Y = LastHoveredMousePos.Y - dim.Height - 1;
    pos.LowerRightCorner.Y = LastHoveredMousePos.Y - 2;
    pos.LowerRightCorner.X = LastHoveredMousePos.X + dim.Width;

    const core::rect<s32>& root = AbsoluteRect;
    // Shifting helps only if the box fits the screen at all; a larger one stays where it is.
    if (root.getWidth() >= dim.Width && root.getHeight() >= dim.Height - 1) {
        core::position2d<s32> shift(0, 0);
        // Right and bottom are corrected first, then left and top. On a screen 640 wide, a box
        // from 620 to 680 moves by -40 and ends at 580 to 640.
        if (pos.LowerRightCorner.X > root.LowerRightCorner.X)
            shift.X -= pos.LowerRightCorner.X - root.LowerRightCorner.X;
        if (pos.LowerRightCorner.Y > root.LowerRightCorner.Y)
            shift.Y -= pos.LowerRightCorner.Y - root.LowerRightCorner.Y;
        pos += shift;
        shift = core::position2d<s32>(0, 0);
        if (pos.UpperLeftCorner.X < root.UpperLeftCorner.X)
            shift.X += root.UpperLeftCorner.X - pos.UpperLeftCorner.X;
        if (pos.UpperLeftCorner.Y < root.UpperLeftCorner.Y)
            shift.Y += root.UpperLeftCorner.Y - pos.UpperLeftCorner.Y;
        pos += shift;
    }

    ToolTip = addStaticText(text.c_str(), pos, true, true, this, -1, true);
    ToolTip->setOverrideColor(CurrentSkin->getColor(EGDC_TOOLTIP));
    ToolTip->setBackgroundColor(CurrentSkin->getColor(EGDC_TOOLTIP_BACKGROUND));
    ToolTip->setOverrideFont(font);
    ToolTip->setSubElement(true);
    // A second reference besides the parent's, so the pointer stays valid until
    // updateHoveredElement or the destructor drops it.
    ToolTip->grab();

    core::rect<s32> fitted = ToolTip->relativeRect();
    // Wrapping decides the real height, so the bottom edge is set again from the finished text
    // while the top stays put.
    fitted.LowerRightCorner.Y = fitted.UpperLeftCorner.Y + ToolTip->getTextHeight();
    ToolTip->setRelativeRect(fitted);
}

// Holds a reference during the call, because a handler may remove the very element that is
// handling the event.
bool CGUIEnvironment::deliver(IGUIElement* target, const SEvent& event)
{
    target->grab();
    const bool absorbed = target->onEvent(event);
    target->drop();
    return absorbed;
}

// Moves the hover to the element under the mouse, tells the old and the new one, and restarts or
// adjusts the tooltip timing. If the element is unchanged, the grab and the drop cancel out.
void CGUIEnvironment::updateHoveredElement(core::position2d<s32> mousePos)
{
    IGUIElement* lastHovered = Hovered;
    LastHoveredMousePos = mousePos;
    Hovered = getElementFromPoint(mousePos);
    if (Hovered) {
        const u32 now = os::Timer::getTime();
        if (Hovered != this)
            Hovered->grab();
        if (Hovered != lastHovered) {
            // The old element is still referenced here; its drop waits until the end so that this
            // event reaches a live object.
            if (lastHovered)
                deliver(lastHovered, makeGUIEvent(lastHovered, nullptr, EGET_ELEMENT_LEFT));
            if (ToolTip) {
                // remove takes the tooltip out of the tree, and drop then gives up the extra
                // reference from showToolTip.
                ToolTip->remove();
                ToolTip->drop();
                ToolTip = nullptr;
                ToolTipTime += 500;
            } else if (now - ToolTipTime < ToolTipTime) {
                ToolTipTime += 500;
            } else {
                ToolTipTime = now;
            }
            deliver(Hovered, makeGUIEvent(Hovered, nullptr, EGET_ELEMENT_HOVERED));
        }
    }
    if (lastHovered && lastHovered != this)
        lastHovered->drop();
}

// Asks the old element, then the new one; either can veto by returning true, and Focus then stays
// as it was. Returns true only when the focus was changed.
bool CGUIEnvironment::setFocus(IGUIElement* element)
{
    if (Focus == element)
        return false;
    // The environment never holds the focus itself, so focusing it means clearing the focus.
    if (element == this)
        element = nullptr;
    // This reference passes to Focus at the end, so each early return has to drop it.
    if (element)
        element->grab();

    if (Focus) {
        IGUIElement* current = Focus;
        current->grab();
        if (current->onEvent(makeGUIEvent(current, element, EGET_ELEMENT_FOCUS_LOST))) {
            if (element)
                element->drop();
            current->drop();
            return false;
        }
        current->drop();
    }

    if (element) {
        // Focus is read again because the handler of the lost event may have changed it.
        IGUIElement* current = Focus;
        if (current)
            current->grab();
        if (element->onEvent(makeGUIEvent(element, current, EGET_ELEMENT_FOCUSED))) {
            element->drop();
            if (current)
                current->drop();
            return false;
        }
        if (current)
            current->drop();
    }

    if (Focus)
        Focus->drop();
    Focus = element;
    return true;
}

// The focused element can refuse by absorbing the event, and the function then returns false with
// the focus in place.
bool CGUIEnvironment::removeFocus(IGUIElement* element)
{
    if (Focus && Focus == element) {
        if (deliver(Focus, makeGUIEvent(Focus, nullptr, EGET_ELEMENT_FOCUS_LOST)))
            return false;
    }
    // Tested again, since the handler above may already have cleared the focus.
    if (Focus) {
        Focus->drop();
        Focus = nullptr;
    }
    return true;
}

bool CGUIEnvironment::postEventFromUser(const SEvent& event)
{
    switch (event.EventType) {
    case EET_MOUSE_INPUT_EVENT: {
        updateHoveredElement(core::position2d<s32>(event.MouseInput.X, event.MouseInput.Y));
        // A press on the bare background finds the environment as Hovered, and setFocus turns that
        // into no focus.
        if (event.MouseInput.Event == EMIE_LMOUSE_PRESSED_DOWN && ((Hovered && Hovered != Focus) || !Focus))
            setFocus(Hovered);
        if (Focus && deliver(Focus, event))
            return true;
        // While something has focus, an event it declines does not go on to the hovered element.
        if (Focus)
            return false;
        return Hovered ? deliver(Hovered, event) : false;
    }
    case EET_KEY_INPUT_EVENT: {
        if (event.KeyInput.PressedDown && event.KeyInput.Key == KEY_TAB) {
            IGUIElement* next = findTabTarget(event.KeyInput.Shift, event.KeyInput.Control);
            // If there is no other target or the focus change is vetoed, Tab goes to the focused
            // element like any other key.
            if (next && next != Focus && setFocus(next))
                return true;
        }
        return Focus ? deliver(Focus, event) : false;
    }
    default:
        return false;
    }
}

// Finds where Tab leads: with group set it moves between tab groups, otherwise between elements of
// the group around the focus. getNextElement reports a closest match and a first one; taking first
// when there is no closest makes the search wrap around.
IGUIElement* CGUIEnvironment::findTabTarget(bool reverse, bool group)
{
    IGUIElement* tabGroup = Focus ? Focus->enclosingTabGroup() : nullptr;
    s32 order = -1;
    if (group && tabGroup) {
        order = tabGroup->getTabOrder();
    } else if (!group && Focus && !Focus->isTabGroup()) {
        IGUIElement* e = Focus;
        order = e->getTabOrder();
        // An order of -1 means none was assigned, so the nearest ancestor that has one stands in
        // for the element.
        while (order == -1 && e->parentElement()) {
            e = e->parentElement();
            order = e->getTabOrder();
        }
    }
    IGUIElement* start = (group || !tabGroup) ? this : tabGroup;
    IGUIElement* first = nullptr;
    IGUIElement* closest = nullptr;
    start->getNextElement(order, reverse, group, first, closest, false);
    if (closest)
        return closest;
    if (first)
        return first;
    return group ? this : nullptr;
}

bool CGUIEnvironment::onEvent(const SEvent& event)
{
    // Events the environment raises about itself, such as being hovered, are held back from the
    // receiver, as are raw mouse and key events.
    if (UserReceiver && event.EventType != EET_MOUSE_INPUT_EVENT && event.EventType != EET_KEY_INPUT_EVENT &&
        !(event.EventType == EET_GUI_EVENT && event.GUIEvent.Caller == this))
        return UserReceiver->onEvent(event);
    return false;
}

// Focus and hover are released first so that neither keeps a removed element alive.
void CGUIEnvironment::clear()
{
    if (Focus) {
        Focus->drop();
        Focus = nullptr;
    }
    if (Hovered && Hovered != this)
        Hovered->drop();
    Hovered = nullptr;
    // Ends only because remove takes the child out of Children.
    while (!Children.empty())
        Children.back()->remove();
}

void CGUIEnvironment::setSkin(IGUISkin* skin)
{
    if (CurrentSkin == skin)
        return;
    if (CurrentSkin)
        CurrentSkin->drop();
    CurrentSkin = skin;
    if (CurrentSkin)
        CurrentSkin->grab();
}

// The caller owns the returned reference and has to drop it.
IGUISkin* CGUIEnvironment::createSkin(EGUI_SKIN_TYPE type)
{
    IGUISkin* skin = new CGUISkin(type, Driver);
    IGUIFont* builtIn = getBuiltInFont();
    skin->setFont(builtIn);
    IGUISpriteBank* bank = nullptr;
    // The cast is valid for bitmap fonts only; with any other font the skin gets a null sprite
    // bank.
    if (builtIn && builtIn->getType() == EGFT_BITMAP)
        bank = static_cast<CGUIFont*>(builtIn)->getSpriteBank();
    skin->setSpriteBank(bank);
    return skin;
}

// Searches depth first and tests start before its children, so the first match in tree order wins.
// A null start searches the whole tree.
IGUIElement* CGUIEnvironment::getElementById(s32 id, IGUIElement* start)
{
    if (!start)
        start = this;
    if (start->getID() == id)
        return start;
    for (IGUIElement* child : start->getChildren())
        if (IGUIElement* found = getElementById(id, child))
            return found;
    return nullptr;
}

IGUIElement* CGUIEnvironment::getElementByName(const char* name, IGUIElement* start)
{
    if (!start)
        start = this;
    // The comparison is case-sensitive, and a null name is treated as an empty one.
    if (std::strcmp(start->getName(), name ? name : "") == 0)
        return start;
    for (IGUIElement* child : start->getChildren())
        if (IGUIElement* found = getElementByName(name, child))
            return found;
    return nullptr;
}

IGUIButton* CGUIEnvironment::addButton(const core::rect<s32>& rectangle, IGUIElement* parent, s32 id,
                                       const wchar_t* text, const wchar_t* tooltiptext)
{
    CGUIButton* button = new CGUIButton(this, parent ? parent : this, id, rectangle, false);
    if (text)
        button->setText(text);
    if (tooltiptext)
        button->setToolTipText(tooltiptext);
    // The parent's reference keeps the button alive, so the caller gets a pointer it must not
    // drop. The other add functions work the same way.
    button->drop();
    return button;
}

IGUIEditBox* CGUIEnvironment::addEditBox(const wchar_t* text, const core::rect<s32>& rectangle, bool border,
                                         IGUIElement* parent, s32 id)
{
    CGUIEditBox* box = new CGUIEditBox(text, border, this, parent ? parent : this, id, rectangle);
    box->drop();
    return box;
}

IGUIStaticText* CGUIEnvironment::addStaticText(const wchar_t* text, const core::rect<s32>& rectangle, bool border,
                                               bool wordWrap, IGUIElement* parent, s32 id, bool fillBackground)
{
    CGUIStaticText* element =
        new CGUIStaticText(text, border, this, parent ? parent : this, id, rectangle, fillBackground);
    element->setWordWrap(wordWrap);
    element->drop();
    return element;
}

void CGUIEnvironment::registerGUIElementFactory(IGUIElementFactory* factoryToAdd)
{
    if (!factoryToAdd)
        return;
    factoryToAdd->grab();
    Factories.push_back(factoryToAdd);
}

// Returns null for an index past the end; the caller gets no reference of its own.
IGUIElementFactory* CGUIEnvironment::getGUIElementFactory(u32 index) const
{
    return index < Factories.size() ? Factories[index] : nullptr;
}

IGUIElement* CGUIEnvironment::addGUIElement(const char* elementName, IGUIElement* parent)
{
    if (!parent)
        parent = this;
    // Factories are asked in the order they were registered, and the first to return an element
    // wins. The default factory from the constructor comes first, so later ones only see names it
    // does not build.
    for (IGUIElementFactory* factory : Factories)
        if (IGUIElement* element = factory->addGUIElement(elementName, parent))
            return element;
    return nullptr;
}

} // namespace gui
} // namespace eng
