/*
 * Drives a whole GUI environment, built anew in each test, through posted input, drawing, resizing
 * and lookups. Probe elements under the root log the GUI events they receive and answer them as
 * their flags say, which lets a test accept or veto a change of focus. A mouse press updates the
 * hovered element first and the focus second, while tool tips and a new screen size take effect
 * only in drawAll. The tool tip test sets the global timer by hand and has to put it back.
 */
#include "eng/gui/CGUIFont.h"
#include "eng/gui/IGUIElementFactory.h"
#include "eng/gui/IGUISkin.h"
#include "eng/gui/IGUISpriteBank.h"
#include "eng/gui/IGUIStaticText.h"
#include "eng/os/Timer.h"

#include "support/GuiTestEnvironment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace test_GuiEnvironmentTest {

using namespace eng;
using namespace eng::gui;
using core::rect;

namespace {

// An element that records the GUI events it receives and may refuse to lose or take the focus.
class Probe : public IGUIElement {
public:
    // The log is borrowed and may be null, in which case nothing is recorded. The name becomes the
    // prefix of the log entries.
    Probe(IGUIEnvironment* env, IGUIElement* parent, const rect<s32>& r, std::vector<std::string>* log = nullptr,
          const char* name = "")
        : IGUIElement(EGUIET_ELEMENT, env, parent, -1, r), Log(log)
    {
        setName(name);
        drop(); // the parent's reference remains
    }
    // The return value steers the environment: true for a lost focus keeps the focus here, and
    // true for a gained focus refuses it. Hover events are only logged. Input goes to the base
    // class unless RemoveSelfOnInput is set.
    bool onEvent(const SEvent& e) override
    {
        if (e.EventType == EET_GUI_EVENT) {
            // Indexed by the event value, so the order must follow the enum: lost 0, focused 1,
            // hovered 2, left 3. The comparison below keeps later kinds from reading past the four
            // entries.
            static const char* kinds[] = {"lost", "focused", "hovered", "left"};
            if (Log && e.GUIEvent.EventType <= EGET_ELEMENT_LEFT)
                Log->push_back(std::string(getName()) + ":" + kinds[e.GUIEvent.EventType]);
            if (e.GUIEvent.EventType == EGET_ELEMENT_FOCUS_LOST)
                return KeepFocus;
            if (e.GUIEvent.EventType == EGET_ELEMENT_FOCUSED)
                return RefuseFocus;
            return false;
        }
        if (RemoveSelfOnInput) {
            remove(); // the environment still holds this element while it handles the event
            // The parent's reference is gone at this point, so the write reaches a live object
            // only through the environment's own hold. Without that hold it would touch freed
            // memory.
            Name = "removed";
            return true;
        }
        return IGUIElement::onEvent(e);
    }
    std::vector<std::string>* Log;
    bool KeepFocus = false;
    bool RefuseFocus = false;
    bool RemoveSelfOnInput = false;
};

SEvent mouse(EMOUSE_INPUT_EVENT kind, s32 x, s32 y)
{
    SEvent e;
    e.EventType = EET_MOUSE_INPUT_EVENT;
    e.MouseInput.X = x;
    e.MouseInput.Y = y;
    e.MouseInput.Wheel = 0.f;
    e.MouseInput.Event = kind;
    return e;
}

// The caller may overwrite Key to send another key press, as the removal test does with
// KEY_RETURN.
SEvent tabKey(bool shift, bool control)
{
    SEvent e;
    e.EventType = EET_KEY_INPUT_EVENT;
    e.KeyInput.Char = 0;
    e.KeyInput.Key = KEY_TAB;
    e.KeyInput.PressedDown = true;
    e.KeyInput.Shift = shift;
    e.KeyInput.Control = control;
    return e;
}

TEST(GuiEnvironment, BuiltWithRootBuiltInFontAndMetallicSkin)
{
    testkit::GuiTestEnvironment t(320, 200);
    CGUIEnvironment* env = t.Environment;
    EXPECT_EQ(rect<s32>(0, 0, 320, 200), t.root()->absoluteRect());
    EXPECT_EQ(EGUIET_ELEMENT, t.root()->elementType());
    ASSERT_NE(nullptr, env->getBuiltInFont());
    EXPECT_EQ(env->getBuiltInFont(), env->getFont("#DefaultFont")); // one key folding for both
    ASSERT_NE(nullptr, env->getSkin());
    EXPECT_EQ(EGST_WINDOWS_METALLIC, env->getSkin()->getType());
    EXPECT_EQ(env->getBuiltInFont(), env->getSkin()->getFont());
    EXPECT_EQ(static_cast<CGUIFont*>(env->getBuiltInFont())->getSpriteBank(), env->getSkin()->getSpriteBank());
    // The built-in font covers the printable ASCII range, one box per character.
    const core::dimension2d<s32> size = env->getBuiltInFont()->getDimension(L"Hello");
    // Five characters at 6 pixels each make 30. The tool tip test builds on the same width, with
    // 18 for three characters.
    EXPECT_EQ(30, size.Width);
    EXPECT_EQ(13, size.Height);
    // Every default icon of the skin is a 9 x 10 sprite of that font's bank.
    IGUISpriteBank* bank = env->getSkin()->getSpriteBank();
    for (u32 i = 0; i < EGDI_COUNT; ++i) {
        const u32 sprite = env->getSkin()->getIcon((EGUI_DEFAULT_ICON)i);
        // The index is checked before it is used below, where the icon leads to a sprite, the
        // sprite's first frame to a rectangle number, and that number to a position in the bank.
        ASSERT_LT(sprite, bank->getSprites().size()) << GUISkinIconNames[i];
        const u32 r = bank->getSprites()[sprite].Frames[0].rectNumber;
        EXPECT_EQ(core::dimension2d<s32>(9, 10), bank->getPositions()[r].getSize()) << GUISkinIconNames[i];
    }
}

TEST(GuiEnvironment, FocusMovesOnLeftPressAndCanBeRefused)
{
    testkit::GuiTestEnvironment t;
    std::vector<std::string> log;
    Probe* a = new Probe(t.Environment, t.root(), rect<s32>(0, 0, 50, 50), &log, "a");
    Probe* b = new Probe(t.Environment, t.root(), rect<s32>(60, 0, 110, 50), &log, "b");

    // The log shows hovered before focused for this single press, so the hovered element is
    // settled before the focus moves.
    t.Environment->postEventFromUser(mouse(EMIE_LMOUSE_PRESSED_DOWN, 10, 10));
    EXPECT_EQ(a, t.Environment->getFocus());
    a->KeepFocus = true;
    // Hover passes to b, but a answers the lost event with true. The change stops there, and b
    // gets no focused event.
    t.Environment->postEventFromUser(mouse(EMIE_LMOUSE_PRESSED_DOWN, 70, 10));
    EXPECT_EQ(a, t.Environment->getFocus());
    a->KeepFocus = false;
    b->RefuseFocus = true;
    // This time a agrees to let go and b refuses, so the focus stays with a although a has been
    // told that it was lost.
    EXPECT_FALSE(t.Environment->setFocus(b));
    EXPECT_EQ(a, t.Environment->getFocus());

    // A press on the background clears the focus; the root never holds it.
    t.Environment->postEventFromUser(mouse(EMIE_LMOUSE_PRESSED_DOWN, 500, 500));
    EXPECT_EQ(nullptr, t.Environment->getFocus());
    // Of the three lost entries for a, the first was vetoed by a itself, the second came to
    // nothing through b's refusal, and only the last one cleared the focus. The entry b:focused
    // likewise records an offer, not a focus that b ever held.
    EXPECT_EQ(std::vector<std::string>({"a:hovered", "a:focused", "a:left", "b:hovered", "a:lost", "a:lost",
                                        "b:focused", "b:left", "a:lost"}),
              log);
}

TEST(GuiEnvironment, ElementRemovedWhileHandlingAnEventLivesUntilDeliveryEnds)
{
    testkit::GuiTestEnvironment t;
    new Probe(t.Environment, t.root(), rect<s32>(0, 0, 50, 50));
    t.Environment->postEventFromUser(mouse(EMIE_MOUSE_MOVED, 10, 10)); // hovered holds it
    // The hovered element must be let go along with the root's children, or the environment would
    // keep a probe that is no longer in the tree.
    t.Environment->clear();
    ASSERT_TRUE(t.root()->getChildren().empty());

    Probe* b = new Probe(t.Environment, t.root(), rect<s32>(0, 0, 50, 50));
    b->RemoveSelfOnInput = true;
    // Key events go to the focused element, so b needs the focus to receive the key posted below.
    ASSERT_TRUE(t.Environment->setFocus(b));
    SEvent key = tabKey(false, false);
    key.KeyInput.Key = KEY_RETURN;
    EXPECT_TRUE(t.Environment->postEventFromUser(key)); // b wrote its name after removing itself
    EXPECT_TRUE(t.root()->getChildren().empty());
    t.Environment->removeFocus(b);
}

TEST(GuiEnvironment, TabWalksTheTabOrderBothWays)
{
    testkit::GuiTestEnvironment t;
    // With no focus and no tab stops the tab key changes nothing.
    EXPECT_FALSE(t.Environment->postEventFromUser(tabKey(false, false)));
    EXPECT_EQ(nullptr, t.Environment->getFocus());

    Probe* stops[3];
    for (auto& stop : stops) {
        // The stops share one rectangle, so only the automatic tab order, which follows creation,
        // tells them apart.
        stop = new Probe(t.Environment, t.root(), rect<s32>(0, 0, 10, 10));
        stop->setAutomaticTabOrder();
    }
    // Without a focus the walk starts at the lowest order. From there the steps go to the second
    // stop, back to the first with shift, and once more back to the last.
    EXPECT_TRUE(t.Environment->postEventFromUser(tabKey(false, false)));
    EXPECT_EQ(stops[0], t.Environment->getFocus());
    EXPECT_TRUE(t.Environment->postEventFromUser(tabKey(false, false)));
    EXPECT_EQ(stops[1], t.Environment->getFocus());
    EXPECT_TRUE(t.Environment->postEventFromUser(tabKey(true, false)));
    EXPECT_EQ(stops[0], t.Environment->getFocus());
    EXPECT_TRUE(t.Environment->postEventFromUser(tabKey(true, false))); // wraps to the end of the order
    EXPECT_EQ(stops[2], t.Environment->getFocus());
    // Control-tab finds no other tab group and clears the focus.
    t.Environment->postEventFromUser(tabKey(false, true));
    EXPECT_EQ(nullptr, t.Environment->getFocus());
}

TEST(GuiEnvironment, ToolTipAppearsAfterTheDelayAndLeavesWithThePointer)
{
    testkit::GuiTestEnvironment t(200, 100);
    Probe* a = new Probe(t.Environment, t.root(), rect<s32>(0, 0, 100, 100));
    new Probe(t.Environment, t.root(), rect<s32>(100, 0, 200, 100));
    a->setToolTipText(L"tip");

    // Setting the clock by hand tests the delay of 1000 ms to the millisecond: 10999 - 10000 = 999
    // is too early, and 11000 is just enough.
    os::Timer::setTime(10000);
    t.Environment->postEventFromUser(mouse(EMIE_MOUSE_MOVED, 50, 50));
    EXPECT_EQ(10000u, t.Environment->getToolTipTime());
    os::Timer::setTime(10999);
    t.Environment->drawAll();
    EXPECT_EQ(nullptr, t.Environment->getToolTip());
    os::Timer::setTime(11000);
    // The tip is created while drawing, so passing time alone would not make it appear.
    t.Environment->drawAll();
    IGUIStaticText* tip = t.Environment->getToolTip();
    ASSERT_NE(nullptr, tip);
    // Being a sub-element also keeps the tip out of saved GUI files, which leave such elements
    // out.
    EXPECT_TRUE(tip->isSubElement());
    // Above the pointer: "tip" is 18 wide plus twice the text distance (2); the height fits the text.
    EXPECT_EQ(rect<s32>(50, 50 - 13 - 1, 50 + 18 + 4, 50 - 13 - 1 + tip->getTextHeight()), tip->relativeRect());
    EXPECT_GE(tip->getTextHeight(), 13);

    // Moving to another element removes the tip and puts its time forward by 500 ms.
    t.Environment->postEventFromUser(mouse(EMIE_MOUSE_MOVED, 150, 50));
    EXPECT_EQ(nullptr, t.Environment->getToolTip());
    // That is 10000 + 500, counted from the stored time and not from the current 11000.
    EXPECT_EQ(10500u, t.Environment->getToolTipTime());
    // The timer is static and outlives this test, so it is put back for whatever runs next in the
    // same process.
    os::Timer::setTime(0);
}

TEST(GuiEnvironment, ScreenSizeChangeRelaysOutAtTheNextDraw)
{
    testkit::GuiTestEnvironment t(200, 100);
    Probe* a = new Probe(t.Environment, t.root(), rect<s32>(10, 10, 190, 90));
    a->setAlignments(EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT, EGUIA_UPPERLEFT, EGUIA_LOWERRIGHT);
    // Only the driver knows the new size at first, and the old layout must stand until the
    // environment draws. The anchored edges then move by the full change: 190 + 100 = 290 and 90 +
    // 50 = 140.
    t.Driver->onResize(core::dimension2d<int>(300, 150));
    EXPECT_EQ(rect<s32>(10, 10, 190, 90), a->absoluteRect());
    t.Environment->drawAll();
    EXPECT_EQ(rect<s32>(10, 10, 290, 140), a->absoluteRect());
}

TEST(GuiEnvironment, RegistriesFoldTheirKeysAlike)
{
    testkit::GuiTestEnvironment t;
    IGUISpriteBank* icons = t.Environment->addEmptySpriteBank("Icons");
    ASSERT_NE(nullptr, icons);
    EXPECT_EQ(icons, t.Environment->getSpriteBank("Icons"));
    EXPECT_EQ(icons, t.Environment->getSpriteBank("icons"));
    // Only the case differs from the bank added above, so this counts as a duplicate. The result
    // is null and not the existing bank.
    EXPECT_EQ(nullptr, t.Environment->addEmptySpriteBank("ICONS"));
    EXPECT_EQ(nullptr, t.Environment->getSpriteBank("missing"));
    // A font that cannot be loaded gives null; the built-in font is not put in its place.
    EXPECT_EQ(nullptr, t.Environment->getFont("no/such/font.png"));
}

TEST(GuiEnvironment, FactoryCreatesByExactTypeName)
{
    testkit::GuiTestEnvironment t;
    IGUIElementFactory* factory = t.Environment->getDefaultGUIElementFactory();
    ASSERT_NE(nullptr, factory);
    EXPECT_EQ(22, factory->getCreatableGUIElementTypeCount());
    EXPECT_STREQ("staticText", factory->getCreateableGUIElementTypeName(16));
    EXPECT_STREQ("window", factory->getCreateableGUIElementTypeName(EGUIET_WINDOW));
    // Valid indexes run from 0 to 21, so 22 is the first one outside. The name lookup answers with
    // null, the type lookup with EGUIET_ELEMENT.
    EXPECT_EQ(nullptr, factory->getCreateableGUIElementTypeName(22));
    EXPECT_EQ(EGUIET_ELEMENT, factory->getCreateableGUIElementType(22));

    // With no parent given, the element goes under the root and gets a 100 x 100 rectangle. The
    // caller receives a borrowed pointer and must not drop it, as the only reference is the
    // parent's.
    IGUIElement* text = t.Environment->addGUIElement("staticText");
    ASSERT_NE(nullptr, text);
    EXPECT_EQ(t.root(), text->parentElement());
    EXPECT_EQ(rect<s32>(0, 0, 100, 100), text->relativeRect());
    EXPECT_EQ(1, text->getReferenceCount()); // its parent's
    // Type names are compared with their case, unlike the names of sprite banks.
    EXPECT_EQ(nullptr, t.Environment->addGUIElement("StaticText"));
    EXPECT_EQ(nullptr, t.Environment->getGUIElementFactory(1));
}

TEST(GuiEnvironment, LookupsByIdAndName)
{
    testkit::GuiTestEnvironment t;
    IGUIStaticText* outer = t.Environment->addStaticText(L"a", rect<s32>(0, 0, 10, 10), false, true, nullptr, 5);
    // Nested one level deeper, so finding it by id or name proves that the lookups descend through
    // the tree. Id 0 finds the root itself.
    IGUIStaticText* inner = t.Environment->addStaticText(L"b", rect<s32>(0, 0, 5, 5), false, true, outer, 6);
    inner->setName("inner");
    EXPECT_EQ(inner, t.Environment->getElementById(6));
    EXPECT_EQ(outer, t.Environment->getElementById(5));
    EXPECT_EQ(t.root(), t.Environment->getElementById(0));
    EXPECT_EQ(inner, t.Environment->getElementByName("inner"));
    EXPECT_EQ(nullptr, t.Environment->getElementByName("none"));
}

} // namespace

}  // namespace test_GuiEnvironmentTest
}  // namespace
