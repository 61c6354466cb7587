/*
 * Drives a button with hand-made mouse and key events and checks its click reports, pressed state,
 * focus, drawing and attributes. A table of short step strings runs through step(), which turns
 * one character into one event, and the events go straight to the button; its clicks come back
 * through a parent element that counts them. The drawing tests read the operations the painter
 * recorded, so they empty that list before the draw they measure. Each test builds its own
 * environment, so no focus or element carries over.
 */
#include "eng/gui/CGUIButton.h"
#include "eng/gui/GUIFileLimits.h"
#include "eng/io/CAttributes.h"
#include "eng/video/CTextureManager.h"

#include "support/GuiTestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {
namespace test_GuiButtonTest {

using namespace eng;
using namespace eng::gui;
using core::rect;

namespace {

// A parent that keeps the GUI events its children report.
class RecordingParent : public IGUIElement {
public:
    RecordingParent(IGUIEnvironment* env, IGUIElement* parent)
        : IGUIElement(EGUIET_ELEMENT, env, parent, -1, rect<s32>(0, 0, 300, 300))
    {
        // Gives up the reference that came with new. The hold the parent takes on its child then
        // keeps the element alive, so the tests never drop it.
        drop();
    }
    bool onEvent(const SEvent& e) override
    {
        // Anything other than a click passes uncounted, such as a focus event on its way up.
        if (e.EventType == EET_GUI_EVENT && e.GUIEvent.EventType == EGET_BUTTON_CLICKED)
            ++Clicks;
        return false;
    }
    int Clicks = 0;
};

// Steps: 'p'/'P' press inside/outside, 'r'/'R' release inside/outside, 'k'/'K' return down/up,
// 's' space down, 'S' space up, 'e' escape down.
SEvent step(char c)
{
    SEvent e;
    if (c == 'p' || c == 'P' || c == 'r' || c == 'R') {
        e.EventType = EET_MOUSE_INPUT_EVENT;
        const bool inside = c == 'p' || c == 'r';
        // (20, 20) lies in the button at (10, 10, 50, 40); (200, 200) misses it but is still
        // inside the 300 by 300 parent.
        e.MouseInput.X = inside ? 20 : 200;
        e.MouseInput.Y = inside ? 20 : 200;
        e.MouseInput.Wheel = 0.f;
        e.MouseInput.Event = (c == 'p' || c == 'P') ? EMIE_LMOUSE_PRESSED_DOWN : EMIE_LMOUSE_LEFT_UP;
        return e;
    }
    e.EventType = EET_KEY_INPUT_EVENT;
    e.KeyInput.Char = 0;
    // A character that is not in the list above ends up as an escape release, so a typo in a step
    // string raises no error.
    e.KeyInput.Key = (c == 'k' || c == 'K') ? KEY_RETURN : (c == 's' || c == 'S') ? KEY_SPACE : KEY_ESCAPE;
    e.KeyInput.PressedDown = c == 'k' || c == 's' || c == 'e';
    e.KeyInput.Shift = e.KeyInput.Control = false;
    return e;
}

// clicks is the total over the whole step string, and pressed is the state left after its last
// step.
struct ButtonCase {
    const char* name;
    bool push;
    const char* steps;
    int clicks;
    bool pressed;
};

class GuiButtonEvents : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(GuiButtonEvents, ClicksFollowThePressProtocol)
{
    const ButtonCase& c = GetParam();
    testkit::GuiTestEnvironment t;
    RecordingParent* parent = new RecordingParent(t.Environment, t.root());
    IGUIButton* button = t.Environment->addButton(rect<s32>(10, 10, 50, 40), parent, 1, L"OK");
    button->setIsPushButton(c.push);
    // The environment does not choose a target here, so a release outside the button reaches it as
    // well.
    for (const char* s = c.steps; *s; ++s)
        button->onEvent(step(*s));
    EXPECT_EQ(c.clicks, parent->Clicks) << c.name;
    EXPECT_EQ(c.pressed, button->isPressed()) << c.name;
}

// In pushTwice the first pr turns the push button on and the second turns it off, giving two
// clicks and pressed false. In keK the escape between return down and return up cancels the press,
// so the release reports nothing. The last argument names each test after its case, and GoogleTest
// needs those names to be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Table, GuiButtonEvents,
    ::testing::Values(ButtonCase{"click", false, "pr", 1, false}, ButtonCase{"pressMoveOut", false, "pR", 0, false},
                      ButtonCase{"releaseWithoutPress", false, "r", 0, false},
                      ButtonCase{"pushToggles", true, "pr", 1, true}, ButtonCase{"pushTwice", true, "prpr", 2, false},
                      ButtonCase{"pushOutside", true, "pR", 0, false}, ButtonCase{"returnKey", false, "kK", 1, false},
                      ButtonCase{"spaceKey", false, "sS", 1, false}, ButtonCase{"escapeCancels", false, "keK", 0, false},
                      ButtonCase{"pushReturnOn", true, "kK", 1, true}, ButtonCase{"pushReturnOff", true, "kKkK", 1, false}),
    [](const ::testing::TestParamInfo<ButtonCase>& info) { return std::string(info.param.name); });

TEST(GuiButton, PressOutsideWhileFocusedGivesUpTheFocus)
{
    testkit::GuiTestEnvironment t;
    IGUIButton* button = t.Environment->addButton(rect<s32>(10, 10, 50, 40));
    EXPECT_TRUE(button->onEvent(step('p')));
    EXPECT_TRUE(t.Environment->hasFocus(button));
    // The outside press is not consumed, yet it still clears the focus.
    EXPECT_FALSE(button->onEvent(step('P')));
    EXPECT_EQ(nullptr, t.Environment->getFocus());
    // The button must be down again, or the loss of focus below would have nothing to release.
    button->onEvent(step('p'));
    t.Environment->removeFocus(button); // losing the focus releases a normal button
    EXPECT_FALSE(button->isPressed());
}

TEST(GuiButton, PressedImageDrawsOnePixelDownRightAndCaptionTwoLower)
{
    testkit::GuiTestEnvironment t;
    IGUIButton* button = t.Environment->addButton(rect<s32>(10, 10, 50, 40), nullptr, -1, L"A");
    boost::intrusive_ptr<video::ITexture> image =
        t.Driver->getTextureManager()->addTexture(core::dimension2d<int>(16, 16), "icon", video::EPF_A8R8G8B8, false);
    button->setImage(image);
    t.Painter.Ops.clear();
    button->draw();
    ASSERT_FALSE(t.Painter.Ops.empty());
    // Looks the image up by its texture, because the caption and the rest of the button go into
    // the same list.
    const auto image0 = std::find_if(t.Painter.Ops.begin(), t.Painter.Ops.end(),
                                     [&](const auto& op) { return op.texture == image.get(); });
    ASSERT_NE(t.Painter.Ops.end(), image0);
    // The button spans 10 to 50 and 10 to 40, so its centre is (30, 25); taking off half of the 16
    // pixel image gives (22, 17).
    EXPECT_EQ(core::position2d<s32>(30 - 8, 25 - 8), image0->rect.UpperLeftCorner);
    // Relies on the caption being the last thing the button draws.
    const s32 captionTop = t.Painter.Ops.back().rect.UpperLeftCorner.Y;

    button->setPressed(true);
    t.Painter.Ops.clear();
    button->draw();
    const auto image1 = std::find_if(t.Painter.Ops.begin(), t.Painter.Ops.end(),
                                     [&](const auto& op) { return op.texture == image.get(); });
    ASSERT_NE(t.Painter.Ops.end(), image1);
    EXPECT_EQ(core::position2d<s32>(30 - 8 + 1, 25 - 8 + 1), image1->rect.UpperLeftCorner);
    // The top of the caption's box moves down by two while its bottom stays, so the middle, and
    // the text with it, moves down by one.
    EXPECT_EQ(captionTop + 1, t.Painter.Ops.back().rect.UpperLeftCorner.Y); // centred in a box 2 shorter
}

TEST(GuiButton, AttributesOfANormalButtonCarryNoPressedState)
{
    testkit::GuiTestEnvironment t;
    IGUIButton* button = t.Environment->addButton(rect<s32>(10, 10, 50, 40));
    button->setPressed(true);
    button->setDrawBorder(false);
    io::IAttributes* attributes = new io::CAttributes();
    button->serializeAttributes(attributes);
    // The button is pressed at this point, but as it is not a push button the state is left out,
    // and the copy comes up released.
    EXPECT_FALSE(attributes->existsAttribute("Pressed"));
    // Starts at 1 by 1, so it can match the original's rectangle only by reading it from the
    // attributes.
    IGUIButton* copy = t.Environment->addButton(rect<s32>(0, 0, 1, 1));
    copy->deserializeAttributes(attributes);
    EXPECT_FALSE(copy->isPressed());
    EXPECT_FALSE(copy->isDrawingBorder());
    EXPECT_EQ(rect<s32>(10, 10, 50, 40), copy->relativeRect());
    // Made with new and counted by reference, so the test has to give it up itself.
    attributes->drop();
    EXPECT_EQ(EGUIET_BUTTON, t.Environment->addGUIElement("button")->elementType());
}

// Image rectangles from a file as wide as an int can span are bounded like other file
// coordinates: the button still centres its image on itself.
TEST(GuiButton, AnImageRectangleFromAFileIsBounded)
{
    testkit::GuiTestEnvironment t;
    IGUIButton* button = t.Environment->addButton(rect<s32>(10, 10, 50, 40));
    boost::intrusive_ptr<video::ITexture> image =
        t.Driver->getTextureManager()->addTexture(core::dimension2d<int>(16, 16), "icon", video::EPF_A8R8G8B8, false);
    // This spans 4294967295, more than s32 can hold, so a width taken in 32 bits would wrap. The
    // lower end is written as a subtraction because the literal 2147483648 does not fit an int.
    const rect<s32> huge(-2147483647 - 1, 0, 2147483647, 16);
    io::IAttributes* attributes = new io::CAttributes(t.Driver);
    // Writes the button's own state first, so that only the four entries set below differ when it
    // is read back.
    button->serializeAttributes(attributes);
    attributes->setAttribute("Image", image);
    attributes->setAttribute("ImageRect", huge);
    attributes->setAttribute("PressedImage", image);
    attributes->setAttribute("PressedImageRect", huge);
    button->deserializeAttributes(attributes);
    attributes->drop();

    t.Painter.Ops.clear();
    button->draw();
    const auto drawn = std::find_if(t.Painter.Ops.begin(), t.Painter.Ops.end(),
                                    [&](const auto& op) { return op.texture == image.get(); });
    ASSERT_NE(t.Painter.Ops.end(), drawn);
    // Measured in 64 bits, so that the check itself cannot wrap.
    const s64 width = (s64)drawn->source.LowerRightCorner.X - drawn->source.UpperLeftCorner.X;
    // With both edges held within MaxFileCoordinate of zero, the width can be at most twice that.
    EXPECT_LE(width, 2 * (s64)MaxFileCoordinate);
    // 30 is the button's middle, so the left edge must lie half the bounded width before it.
    EXPECT_EQ(30 - width / 2, drawn->rect.UpperLeftCorner.X);
}

} // namespace

}  // namespace test_GuiButtonTest
}  // namespace
