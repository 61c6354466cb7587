/*
 * Checks which frame of a sprite is drawn at a given time, where it lands, and that incomplete
 * sprites draw nothing. A sprite's frame names a texture and a source rectangle by index, and the
 * fixture spaces the rectangles so that the recorded source reveals which one was used.
 */
#include "eng/gui/CGUISpriteBank.h"
#include "eng/video/CTextureManager.h"

#include "support/GuiTestEnvironment.h"

#include <gtest/gtest.h>

namespace {
namespace test_GuiSpriteBankTest {

using namespace eng;
using namespace eng::gui;
using core::position2d;
using core::rect;

namespace {

// Sprite 0 has three frames of 100 ms using rectangles 0 to 2; sprite 1 has one frame using
// rectangle 1. The environment is declared before the bank because members are built in that order
// and the bank takes it in the initializer list.
struct SpriteBankFixture {
    SpriteBankFixture() : bank(t.Environment)
    {
        texture = t.Driver->getTextureManager()->addTexture(core::dimension2d<int>(64, 64), "sheet",
                                                            video::EPF_A8R8G8B8, false);
        bank.addTexture(texture);
        for (s32 i = 0; i < 3; ++i)
            bank.getPositions().push_back(rect<s32>(i * 10, 0, i * 10 + 7, 5));
        SGUISprite sprite;
        sprite.frameTime = 100;
        for (u32 i = 0; i < 3; ++i)
            sprite.Frames.push_back(SGUISpriteFrame{0, i});
        bank.getSprites().push_back(sprite);
        SGUISprite still;
        still.Frames.push_back(SGUISpriteFrame{0, 1});
        bank.getSprites().push_back(still);
    }
    // The source rectangle's left edge tells which frame was drawn; -1 when nothing was.
    s32 frameAt(u32 sprite, u32 start, u32 now, bool loop)
    {
        t.Painter.Ops.clear();
        bank.draw2DSprite(sprite, position2d<s32>(10, 10), nullptr, video::SColor(0xFFFFFFFFu), start, now, loop,
                          false);
        // Left edges are 0, 10 and 20, so dividing by 10 gives the rectangle's index. For sprite 1
        // that is 1, although its frame has index 0.
        return t.Painter.Ops.empty() ? -1 : t.Painter.Ops[0].source.UpperLeftCorner.X / 10;
    }

    testkit::GuiTestEnvironment t;
    CGUISpriteBank bank;
    boost::intrusive_ptr<video::ITexture> texture;
};

TEST(GuiSpriteBank, FrameFollowsTheTime)
{
    SpriteBankFixture f;
    // 250 ms is frame 250 / 100 = 2. 350 ms would be frame 3, which starts again at 0 with loop
    // and stays on the last frame, 2, without it.
    struct Case {
        u32 sprite, start, now;
        bool loop;
        s32 frame;
    } cases[] = {
        {0, 1000, 1250, true, 2},  {0, 1000, 1350, true, 0},    {0, 1000, 1350, false, 2},
        // Before the start the difference wraps to 4294967295: frame 42949672, or 1 of 3 with loop.
        {0, 1000, 999, false, 2},  {0, 1000, 999, true, 1},     {1, 0, 123456, true, 1},
        {2, 0, 0, true, -1}, // no such sprite
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.frame, f.frameAt(c.sprite, c.start, c.now, c.loop)) << c.sprite << " " << c.now << " " << c.loop;
}

TEST(GuiSpriteBank, CentringHalvesTheRectangleSize)
{
    SpriteBankFixture f;
    f.bank.draw2DSprite(1, position2d<s32>(10, 10), nullptr, video::SColor(0xFF0000FFu), 0, 0, false, true);
    ASSERT_EQ(1u, f.t.Painter.Ops.size());
    const testkit::Recording2DDriver::Op& op = f.t.Painter.Ops[0];
    // The rectangle is 7 by 5 and its halves are cut to 3 and 2: 10 - 3 = 7 and 10 - 2 = 8.
    EXPECT_EQ(position2d<s32>(7, 8), op.rect.UpperLeftCorner);
    EXPECT_EQ(rect<s32>(10, 0, 17, 5), op.source);
    EXPECT_EQ(f.texture.get(), op.texture);
    EXPECT_EQ(0xFF0000FFu, op.color());
    EXPECT_TRUE(op.useAlpha);
}

TEST(GuiSpriteBank, MissingTexturesAndRectanglesDrawNothing)
{
    SpriteBankFixture f;
    // First a rectangle index past the end, then a texture index past the end; either one is
    // enough to skip drawing.
    f.bank.getSprites()[1].Frames[0] = SGUISpriteFrame{0, 99};
    EXPECT_EQ(-1, f.frameAt(1, 0, 0, false));
    f.bank.getSprites()[1].Frames[0] = SGUISpriteFrame{4, 0};
    EXPECT_EQ(-1, f.frameAt(1, 0, 0, false));
    // Setting entry 5 of a bank with one texture grows it to six and leaves entries 1 to 4 null.
    // Index 4 is now in range, so the null itself has to be caught.
    f.bank.setTexture(5, f.texture);
    EXPECT_EQ(6u, f.bank.getTextureCount()); // null entries count
    EXPECT_FALSE(f.bank.getTexture(3));
    EXPECT_EQ(-1, f.frameAt(1, 0, 0, false)); // entry 4 is null
    EXPECT_FALSE(f.bank.getTexture(6));

    // Texture, rectangle and sprite are all in place, so the absent environment is the sole reason
    // that nothing is drawn.
    CGUISpriteBank orphan(nullptr);
    orphan.addTexture(f.texture);
    orphan.getPositions().push_back(rect<s32>(0, 0, 1, 1));
    orphan.getSprites().push_back(f.bank.getSprites()[0]);
    f.t.Painter.Ops.clear();
    orphan.draw2DSprite(0, position2d<s32>(0, 0), nullptr, video::SColor(), 0, 0, false, false);
    EXPECT_TRUE(f.t.Painter.Ops.empty()); // no environment, no driver
}

} // namespace

}  // namespace test_GuiSpriteBankTest
}  // namespace
