/*
 * Checks the check box through event sequences, the image through the operations it draws, and the
 * fader through its colour at chosen engine times. Step strings go character by character through
 * step() into the box, and a recording parent counts the change events. The fader follows the
 * global os::Timer, so its tests set the time by hand before a draw. The check box and image tests
 * also load an element's attributes into one made by the factory and compare the two.
 */
#include "eng/gui/CGUICheckBox.h"
#include "eng/gui/CGUIImage.h"
#include "eng/gui/CGUIInOutFader.h"
#include "eng/io/CAttributes.h"
#include "eng/os/Timer.h"
#include "eng/video/CTextureManager.h"

#include "support/GuiRecordingParent.h"
#include "support/GuiTestEnvironment.h"

#include <gtest/gtest.h>

namespace {
namespace test_GuiCheckBoxImageFaderTest {

using namespace eng;
using namespace eng::gui;
using core::rect;
using testkit::Recording2DDriver;

namespace {

// Steps: 'p'/'P' press inside/outside, 'r'/'R' release inside/outside, 'k'/'K' return down/up,
// 's'/'S' space down/up, 'e' escape down.
SEvent step(char c)
{
    // (20, 20) lies inside the (10, 10, 50, 40) boxes that get these steps, and (200, 200) lies
    // outside them.
    if (c == 'p' || c == 'P')
        return testkit::mouseEvent(EMIE_LMOUSE_PRESSED_DOWN, c == 'p' ? 20 : 200, c == 'p' ? 20 : 200);
    if (c == 'r' || c == 'R')
        return testkit::mouseEvent(EMIE_LMOUSE_LEFT_UP, c == 'r' ? 20 : 200, c == 'r' ? 20 : 200);
    const EKEY_CODE key = (c == 'k' || c == 'K') ? KEY_RETURN : (c == 's' || c == 'S') ? KEY_SPACE : KEY_ESCAPE;
    return testkit::keyEvent(key, c == 'k' || c == 's' || c == 'e');
}

// changes is the number of change events expected over the whole string; the final mark is worked
// out from it.
struct CheckCase {
    const char* steps;
    int changes;
};

class GuiCheckBoxEvents : public ::testing::TestWithParam<CheckCase> {};

TEST_P(GuiCheckBoxEvents, MarkTogglesOnlyOnACompletedClick)
{
    const CheckCase& c = GetParam();
    testkit::GuiTestEnvironment t;
    auto* parent = new testkit::GuiRecordingParent(t.Environment, t.root());
    IGUICheckBox* box = t.Environment->addCheckBox(false, rect<s32>(10, 10, 50, 40), parent, 1, L"Sound");
    for (const char* s = c.steps; *s; ++s)
        box->onEvent(step(*s));
    EXPECT_EQ(c.changes, parent->count(EGET_CHECKBOX_CHANGED)) << c.steps;
    // The box starts unchecked and a change flips it, so an odd count leaves it checked, while the
    // two changes of prpr bring it back.
    EXPECT_EQ(c.changes % 2 == 1, box->isChecked()) << c.steps;
    // Other event types may name any caller; a change event must name the box.
    for (const auto& e : parent->Events)
        EXPECT_TRUE(e.type != EGET_CHECKBOX_CHANGED || e.caller == box);
}

// A lone release, r or K, changes nothing because no press came before it. Pr does count: the
// press outside still arms the box and the release inside completes it. In kSsK return goes down,
// space up completes the first change, space down presses again and return up completes the
// second, so either key can finish a press the other began.
INSTANTIATE_TEST_SUITE_P(Sequences, GuiCheckBoxEvents,
                         ::testing::Values(CheckCase{"pr", 1}, CheckCase{"prpr", 2}, CheckCase{"pR", 0},
                                           CheckCase{"r", 0}, CheckCase{"Pr", 1}, CheckCase{"kK", 1},
                                           CheckCase{"sS", 1}, CheckCase{"keK", 0}, CheckCase{"K", 0},
                                           CheckCase{"kSsK", 2}));

TEST(GuiCheckBox, ReleaseOutsideLosesFocusAndABoxOutsideTheTreeKeepsItsMark)
{
    testkit::GuiTestEnvironment t;
    IGUICheckBox* box = t.Environment->addCheckBox(true, rect<s32>(10, 10, 50, 40));
    box->onEvent(step('p'));
    EXPECT_TRUE(t.Environment->hasFocus(box));
    // Ends the press outside the box, which gives up the focus taken by the press and leaves the
    // mark as it was.
    box->onEvent(step('R'));
    EXPECT_FALSE(t.Environment->hasFocus(box));
    EXPECT_TRUE(box->isChecked());

    // This box has no parent. The return press and release that toggle a box in the tree must
    // leave it alone. It is declared after t, so it is destroyed while its environment still
    // exists.
    CGUICheckBox loose(false, t.Environment, nullptr, -1, rect<s32>(0, 0, 10, 10));
    loose.onEvent(step('k'));
    loose.onEvent(step('K'));
    EXPECT_FALSE(loose.isChecked());
}

TEST(GuiCheckBox, DrawsPaneMarkAndFactoryRoundTrip)
{
    testkit::GuiTestEnvironment t;
    IGUICheckBox* box = t.Environment->addCheckBox(false, rect<s32>(10, 10, 100, 40));
    t.Painter.Ops.clear();
    box->draw();
    const size_t unchecked = t.Painter.Ops.size();
    EXPECT_GT(unchecked, 0u);
    box->setChecked(true);
    t.Painter.Ops.clear();
    box->draw();
    // Asks only that the mark takes no drawing away; an equal number of operations passes too.
    EXPECT_GE(t.Painter.Ops.size(), unchecked);

    io::IAttributes* attributes = new io::CAttributes();
    box->serializeAttributes(attributes);
    IGUIElement* made = t.Environment->addGUIElement("checkBox");
    ASSERT_NE(nullptr, made);
    // The cast further down is valid only for a check box, so a wrong kind has to stop the test
    // here.
    ASSERT_EQ(EGUIET_CHECK_BOX, made->elementType());
    made->deserializeAttributes(attributes);
    EXPECT_TRUE(static_cast<IGUICheckBox*>(made)->isChecked());
    EXPECT_EQ(rect<s32>(10, 10, 100, 40), made->relativeRect());
    attributes->drop();
}

// The null driver makes square textures only.
boost::intrusive_ptr<video::ITexture> texture(testkit::GuiTestEnvironment& t, u32 w, u32 h)
{
    const video::STextureDesc desc(video::ETT_2D, video::EPF_A8R8G8B8, video::ETL_LINEAR, 0, w, h);
    return t.Driver->getTextureManager()->addTexture("picture", desc, false);
}

TEST(GuiImage, ScaledStretchesUnscaledKeepsTheTextureSize)
{
    testkit::GuiTestEnvironment t;
    boost::intrusive_ptr<video::ITexture> tex = texture(t, 64, 64);
    ASSERT_TRUE(tex);
    IGUIImage* image = t.Environment->addImage(rect<s32>(10, 10, 110, 40));
    image->setImage(tex);
    image->setColor(video::SColor(0x80FF0000u));
    image->setScaleImage(true);
    image->draw();
    image->setScaleImage(false);
    image->draw();
    // One operation for each draw, scaled first and unscaled second; the indices below rely on
    // that order.
    ASSERT_EQ(2u, t.Painter.Ops.size());
    for (const auto& op : t.Painter.Ops) {
        EXPECT_EQ(Recording2DDriver::Image, op.kind);
        EXPECT_EQ(rect<s32>(0, 0, 64, 64), op.source);
        EXPECT_EQ(0x80FF0000u, op.color());
        // The clip is the element's rectangle in both modes, so the unscaled image, which reaches
        // down to 74, is cut off at 40.
        EXPECT_EQ(rect<s32>(10, 10, 110, 40), op.clip);
    }
    EXPECT_EQ(rect<s32>(10, 10, 110, 40), t.Painter.Ops[0].rect);
    // Unscaled, the image keeps the corner (10, 10) and its own 64 pixels, hence 74 for both far
    // edges.
    EXPECT_EQ(rect<s32>(10, 10, 74, 74), t.Painter.Ops[1].rect);

    image->setImage(tex); // the same texture again stays alive
    EXPECT_EQ(core::dimension2d<u32>(64, 64), tex->getSize());
}

TEST(GuiImage, WithoutTextureDrawsADarkRectangleAndAddImageSizesToTheTexture)
{
    testkit::GuiTestEnvironment t;
    IGUIImage* empty = t.Environment->addImage(rect<s32>(0, 0, 20, 20));
    empty->draw();
    ASSERT_EQ(1u, t.Painter.Ops.size());
    EXPECT_EQ(t.Environment->getSkin()->getColor(EGDC_3D_DARK_SHADOW).color, t.Painter.Ops[0].color());

    IGUIImage* sized = t.Environment->addImage(texture(t, 32, 32), core::position2d<s32>(5, 6), true, nullptr, 4);
    // The position plus the 32 pixel texture gives 5 + 32 = 37 and 6 + 32 = 38.
    EXPECT_EQ(rect<s32>(5, 6, 37, 38), sized->relativeRect());
    EXPECT_TRUE(sized->isAlphaChannelUsed());

    io::IAttributes* attributes = new io::CAttributes();
    sized->setScaleImage(true);
    sized->serializeAttributes(attributes);
    IGUIElement* made = t.Environment->addGUIElement("image");
    ASSERT_NE(nullptr, made);
    made->deserializeAttributes(attributes);
    auto* copy = static_cast<CGUIImage*>(made);
    EXPECT_TRUE(copy->isImageScaled());
    EXPECT_TRUE(copy->isAlphaChannelUsed());
    // Compares pointers: the copy must hold the same texture object, not another with equal
    // content.
    EXPECT_EQ(static_cast<CGUIImage*>(sized)->getImage(), copy->getImage());
    attributes->drop();
}

// The fader's colour at a given engine time, or 0 when it draws nothing.
struct FaderFixture {
    // The tests start their fades while the time is still 1000, so a fade of 1000 ends at 2000.
    FaderFixture()
    {
        os::Timer::setTime(1000);
        rect<s32> r(0, 0, 50, 50);
        fader = t.Environment->addInOutFader(&r);
    }
    // The timer is shared by the whole program, so a later test would otherwise begin at this
    // one's time.
    ~FaderFixture() { os::Timer::setTime(0); }
    // Leaves color untouched when it returns false, so the value is meaningful only after true.
    bool drawAt(u32 time, u32* color)
    {
        os::Timer::setTime(time);
        t.Painter.Ops.clear();
        fader->draw();
        if (t.Painter.Ops.empty())
            return false;
        *color = t.Painter.Ops[0].color();
        return true;
    }
    testkit::GuiTestEnvironment t;
    IGUIInOutFader* fader;
};

TEST(GuiInOutFader, FadeInGoesFromOpaqueToNothing)
{
    FaderFixture f;
    f.fader->fadeIn(1000);
    u32 c = 0;
    ASSERT_TRUE(f.drawAt(1000, &c));
    EXPECT_EQ(0xFF000000u, c);
    EXPECT_FALSE(f.fader->isReady());
    ASSERT_TRUE(f.drawAt(1500, &c));
    // Half way through, the alpha is half of 255, which is 127.5 and is cut down to 127.
    EXPECT_EQ(127u, c >> 24);
    // At its very end the fade still draws, with alpha 0; one tick later it draws nothing and
    // reports ready.
    ASSERT_TRUE(f.drawAt(2000, &c));
    EXPECT_EQ(0u, c);
    EXPECT_FALSE(f.drawAt(2001, &c));
    EXPECT_TRUE(f.fader->isReady());
}

TEST(GuiInOutFader, FadeOutStaysOpaqueAfterItsEnd)
{
    FaderFixture f;
    f.fader->fadeOut(1000);
    // Starts at 1, so the 0 expected below can only come from the draw.
    u32 c = 1;
    ASSERT_TRUE(f.drawAt(1000, &c));
    EXPECT_EQ(0u, c);
    ASSERT_TRUE(f.drawAt(2000, &c));
    EXPECT_EQ(0xFF000000u, c);
    // Unlike a fade in, a finished fade out goes on drawing, which keeps the area covered.
    ASSERT_TRUE(f.drawAt(9000, &c));
    EXPECT_EQ(0xFF000000u, c);
}

TEST(GuiInOutFader, ZeroDurationAndColours)
{
    FaderFixture f;
    f.fader->setColor(video::SColor(0x12FF0000u));
    // The alpha passed in, 0x12, is cleared; the fade supplies its own.
    EXPECT_EQ(0x00FF0000u, f.fader->getColor().color);
    u32 c = 0;
    EXPECT_FALSE(f.drawAt(1000, &c)); // no fade yet
    // With no duration the start and the end both fall on 1000: that moment still draws opaque,
    // and 1001 is already past the end.
    f.fader->fadeIn(0);
    ASSERT_TRUE(f.drawAt(1000, &c));
    EXPECT_EQ(0xFFFF0000u, c);
    EXPECT_FALSE(f.drawAt(1001, &c));

    io::IAttributes* attributes = new io::CAttributes();
    f.fader->serializeAttributes(attributes);
    IGUIElement* made = f.t.Environment->addGUIElement("inOutFader");
    ASSERT_NE(nullptr, made);
    // Read before the attributes are loaded, so this is the size the new element starts with, not
    // the fixture's 50 by 50.
    EXPECT_EQ(rect<s32>(0, 0, 960, 640), made->relativeRect());
    made->deserializeAttributes(attributes);
    attributes->drop();
}

} // namespace

}  // namespace test_GuiCheckBoxImageFaderTest
}  // namespace
