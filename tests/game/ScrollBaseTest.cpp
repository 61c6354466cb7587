// Drag-scrolled clips over a writer-made movie: a 200 x 100 mask at (50, 50) over a 200 x 300
// group, the drag clip, a vertical and a horizontal bar (100 long tracks, 20 long thumbs) and the
// four edge lines.
#include "Game/menu/ClipMember.h"
#include "Game/menu/ScrollBase.h"
#include "authoring/MenuMovie.h"
#include "support/MenuMovieFixture.h"

#include <gtest/gtest.h>

using authoring::MenuMovie;

namespace {

// Shape sizes and placements are in twips, 20 to a pixel: the box of 4000 x 2000 gives the 200 x
// 100 mask, and a placement of 1000 gives 50. Changing a number here shifts the expected positions
// in the tests below.
std::string scrollMovie()
{
    MenuMovie m;
    const uint16_t box = m.shape(0, 4000, 0, 2000);
    const uint16_t tall = m.shape(0, 4000, 0, 6000);
    const uint16_t vTrack = m.shape(0, 200, 0, 2000);
    const uint16_t vThumb = m.shape(0, 200, 0, 400);
    const uint16_t hTrack = m.shape(0, 2000, 0, 200);
    const uint16_t hThumb = m.shape(0, 400, 0, 200);
    const uint16_t dot = m.shape(0, 100, 0, 100);
    // One clip serves as both the mask and "btnScroll" below, so the drag area covers exactly the
    // masked area.
    const uint16_t plain = m.clip({MenuMovie::Frame()}, {{box, "", 1}});
    // The "inner" dot gives the tests a touch target inside the group, to show that a press on
    // content starts a drag just as one on the drag clip does.
    const uint16_t group = m.clip({MenuMovie::Frame()}, {{tall, "", 1}, {dot, "inner", 2}});
    const uint16_t line = m.clip({MenuMovie::Frame()}, {{dot, "", 1}});
    const uint16_t vThumbClip = m.clip({MenuMovie::Frame()}, {{vThumb, "", 1}});
    const uint16_t hThumbClip = m.clip({MenuMovie::Frame()}, {{hThumb, "", 1}});
    const uint16_t vBar = m.clip({MenuMovie::Frame()},
                                 {{vTrack, "", 1}, {vThumbClip, "bgScrollbar", 2}, {vThumbClip, "btnBar", 3}});
    const uint16_t hBar = m.clip({MenuMovie::Frame()},
                                 {{hTrack, "", 1}, {hThumbClip, "bgScrollbar", 2}, {hThumbClip, "btnBar", 3}});
    // The tests find clips by these instance names. The vertical bar stands at 260, right of the
    // mask's edge at 250, and the horizontal one at 160, below its edge at 150.
    const uint16_t list = m.clip({MenuMovie::Frame()}, {{plain, "mask", 1, 1000, 1000},
                                                        {group, "group", 2, 1000, 1000},
                                                        {plain, "btnScroll", 3, 1000, 1000},
                                                        {vBar, "scrollBar", 4, 5200, 1000},
                                                        {hBar, "scrollBarH", 5, 1000, 3200},
                                                        {line, "lineTop", 6},
                                                        {line, "lineBottom", 7},
                                                        {line, "lineLeft", 8},
                                                        {line, "lineRight", 9}});
    const uint16_t root = m.clip(MenuMovie::menuFrames(), {{list, "list", 1}});
    const MenuMovie::Bytes bytes = m.movie({{root, "TST", 1}});
    // Built from a range because movie bytes can hold zeros, at which a C string would end.
    return std::string(bytes.begin(), bytes.end());
}

RoradeVO::Cursor At(float x, float y)
{
    RoradeVO::Cursor c;
    c.x = x;
    c.y = y;
    c.state = 1;
    return c;
}

// Binds the scroller to a freshly loaded movie before each test; LoadMovie has to come before
// Init, which is handed a clip of that movie. The group starts at (50, 50), and nothing can scroll
// until a test sets a total height or width larger than the mask.
class ScrollBaseTest : public testkit::MenuMovieFixture {
protected:
    void SetUp() override
    {
        MenuMovieFixture::SetUp();
        LoadMovie(scrollMovie());
        scroll.Init(Clip("TST.list"), &menu);
    }
    // The group's place within the list, not on the mask: 50 is the start, and -150 is the end for
    // 300 of content behind a 100 high mask.
    float Y() { return GetClipMember(Clip("TST.list.group"), "_y"); }
    float X() { return GetClipMember(Clip("TST.list.group"), "_x"); }
    bool Visible(const char* name) { return Clip((std::string("TST.list.") + name).c_str())->m_visible; }
    float ThumbY() { return GetClipMember(Clip("TST.list.scrollBar.bgScrollbar"), "_y"); }
    fplayer::character* DragClip() { return Clip("TST.list.btnScroll"); }
    bool Press(float x, float y) { return scroll.onPressed(nullptr, DragClip(), 0, At(x, y)); }
    bool Drag(float x, float y) { return scroll.onDragged(nullptr, DragClip(), 0, At(x, y)); }
    bool Release(float x, float y) { return scroll.onReleased(nullptr, DragClip(), 0, At(x, y)); }

    // The fading kind is used throughout, so the same fixture serves the scrolling tests and the
    // one that reads the level.
    ScrollFade scroll;
};

TEST_F(ScrollBaseTest, MeasuresTheMaskAndHidesTheLines)
{
    EXPECT_FLOAT_EQ(100, scroll.GetMaskHeight());
    EXPECT_FLOAT_EQ(200, scroll.GetMaskWidth());
    // Before a total is set, the length equals the mask's 100 although the group is drawn 300
    // high: the content's length comes from the caller, not from the clip.
    EXPECT_FLOAT_EQ(100, scroll.GetTotalHeight());
    EXPECT_EQ(Clip("TST.list.group"), scroll.GetScrollGroup());
    EXPECT_EQ(DragClip(), scroll.GetDragArea());
    EXPECT_EQ(Clip("TST.list.scrollBar.btnBar"), scroll.GetVBarButton());
    for (const char* line : {"lineTop", "lineBottom", "lineLeft", "lineRight"})
        EXPECT_FALSE(Visible(line)) << line;
}

TEST_F(ScrollBaseTest, ContentThatFitsTakesNoTouches)
{
    EXPECT_FALSE(Press(100, 100));
    EXPECT_FALSE(scroll.onPressed(nullptr, Clip("TST.list.group.inner"), 0, At(100, 100)));
    // Sent although the press was refused, to show that a drag without an accepted press leaves
    // the group at 50.
    Drag(100, 20);
    EXPECT_FLOAT_EQ(50, Y());
    EXPECT_FALSE(Release(100, 20));
    // With no range to travel, the content is at its top and its bottom at once.
    EXPECT_TRUE(scroll.IsTop(1));
    EXPECT_TRUE(scroll.IsBottom(-1));
}

TEST_F(ScrollBaseTest, VerticalDragIsClampedAndMovesBarAndLines)
{
    // 300 of content behind a 100 high mask leaves 200 to travel, so the group runs from 50 down
    // to -150 while the 20 long thumb runs 80 along its 100 long track.
    scroll.SetTotalHeight(300);
    EXPECT_TRUE(Visible("lineBottom"));
    EXPECT_FALSE(Visible("lineTop"));
    const float thumb0 = ThumbY();

    EXPECT_TRUE(scroll.onPressed(nullptr, Clip("TST.list.group.inner"), 0, At(100, 100)));
    EXPECT_TRUE(Drag(100, 60));
    EXPECT_FLOAT_EQ(10, Y());
    EXPECT_FLOAT_EQ(-40, scroll.GetDragDY());
    EXPECT_TRUE(Visible("lineTop"));
    EXPECT_TRUE(Visible("lineBottom"));
    // 40 of the 200 is a ratio of 0.2, which moves the thumb 0.2 * 80 = 16.
    EXPECT_FLOAT_EQ(thumb0 + 80 * 0.2f, ThumbY());
    EXPECT_TRUE(scroll.IsScroll(true));
    EXPECT_FALSE(scroll.IsTop(0));
    EXPECT_FALSE(scroll.IsBottom(0));

    // Past the end the content stops at its limit and the displacement is the clamped one.
    Drag(100, -500);
    EXPECT_FLOAT_EQ(-150, Y());
    EXPECT_FLOAT_EQ(-200, scroll.GetDragDY());
    EXPECT_FALSE(Visible("lineBottom"));
    EXPECT_FLOAT_EQ(thumb0 + 80, ThumbY());
    EXPECT_TRUE(scroll.IsBottom(-2));
    EXPECT_FALSE(scroll.IsTop(2));
    EXPECT_TRUE(Release(100, -500));
    EXPECT_FLOAT_EQ(0, scroll.GetDragDY());

    // Past the top it stops at the mask's top.
    Press(100, 100);
    // A move of 800 from -150 would reach 650; the group stops at 50.
    Drag(100, 900);
    EXPECT_FLOAT_EQ(50, Y());
    EXPECT_FALSE(Visible("lineTop"));
    EXPECT_FLOAT_EQ(thumb0, ThumbY());
    EXPECT_TRUE(scroll.IsTop(2));
    EXPECT_FALSE(scroll.IsBottom(-2));
    Release(100, 900);
}

TEST_F(ScrollBaseTest, IsScrollNeedsAWholeStageUnit)
{
    scroll.SetTotalHeight(300);
    // This first drag leaves the group at 10, with room on both sides, so the half unit tested
    // next is not swallowed by a stop.
    Press(0, 100);
    Drag(0, 60);
    Release(0, 60);
    Press(0, 100);
    Drag(0, 100.5f);
    EXPECT_FLOAT_EQ(10.5f, Y());
    EXPECT_FALSE(scroll.IsScroll(true));
    // The 1.5 is counted from the press at 100; the step from the last cursor is just 1.
    Drag(0, 101.5f);
    EXPECT_TRUE(scroll.IsScroll(true));
}

TEST_F(ScrollBaseTest, HorizontalRatioRunsFromLeftToRightInBothKindsOfDrag)
{
    // 400 of content behind a 200 wide mask leaves 200 to travel. Dragging the content left raises
    // the ratio, and so does dragging the bar's button right.
    scroll.SetTotalWidth(400);
    const ScrollBarCtrl& bar = scroll.HBar();
    Press(100, 0);
    Drag(100, 0);
    EXPECT_FLOAT_EQ(0, bar.GetRatio());
    Drag(-500, 0);
    EXPECT_FLOAT_EQ(-150, X());
    EXPECT_FLOAT_EQ(1, bar.GetRatio());
    EXPECT_FALSE(Visible("lineRight"));
    EXPECT_TRUE(Visible("lineLeft"));
    Release(-500, 0);

    fplayer::character* button = Clip("TST.list.scrollBarH.btnBar");
    EXPECT_TRUE(scroll.onPressed(nullptr, button, 0, At(0, 0)));
    // The thumb starts at its right end, where the content drag left it, and stops at 0 however
    // far left the cursor goes.
    EXPECT_TRUE(scroll.onDragged(nullptr, button, 0, At(-1000, 0)));
    EXPECT_FLOAT_EQ(0, bar.GetRatio());
    EXPECT_FLOAT_EQ(50, X());
    EXPECT_FALSE(Visible("lineLeft"));
    EXPECT_TRUE(Visible("lineRight"));
    // Steps on the bar count from the last cursor: -1000 to -960 moves the thumb 40 of its 80,
    // hence 0.5. Counted from the press at 0, the thumb would still be held at the left end.
    scroll.onDragged(nullptr, button, 0, At(-960, 0));
    EXPECT_FLOAT_EQ(0.5f, bar.GetRatio());
    EXPECT_FLOAT_EQ(-50, X());
    // This is the distance from the left stop at 50 to -50. Counted from -150, where the press
    // found the group, it would be +100.
    EXPECT_FLOAT_EQ(-100, scroll.GetDragDX());
    scroll.onDragged(nullptr, button, 0, At(0, 0));
    EXPECT_FLOAT_EQ(1, bar.GetRatio());
    EXPECT_FLOAT_EQ(-150, X());
    EXPECT_TRUE(scroll.onReleased(nullptr, button, 0, At(0, 0)));
}

TEST_F(ScrollBaseTest, ResetPutsTheGroupBack)
{
    scroll.SetTotalHeight(300);
    Press(0, 100);
    Drag(0, 0);
    // Called while the press is still held, with the group at -50.
    scroll.Reset();
    EXPECT_FLOAT_EQ(50, Y());
    EXPECT_FALSE(Visible("lineTop"));
    EXPECT_TRUE(Visible("lineBottom"));
    // The drag goes on from the reset place.
    Drag(0, -20);
    EXPECT_FLOAT_EQ(30, Y());
}

TEST_F(ScrollBaseTest, AdjustClipNarrowsToTheMask)
{
    // Larger than the mask on the right and bottom, so the result is the mask's own rectangle in
    // scaled pixels.
    eng::core::rect<int> r(0, 0, 5000, 5000);
    scroll.AdjustClip(r);
    const float sx = scaling_X_swf, sy = scaling_Y_swf;
    EXPECT_EQ((int)(50 * sx + 0.5f), r.UpperLeftCorner.X);
    EXPECT_EQ((int)(50 * sy + 0.5f), r.UpperLeftCorner.Y);
    // The corner and the size are rounded separately and then added, which can differ from
    // rounding the far edge. At a scale of 1.013, 51 + 203 is 254, while 250 * 1.013 rounds to
    // 253.
    EXPECT_EQ((int)(50 * sx + 0.5f) + (int)(200 * sx + 0.5f), r.LowerRightCorner.X);
    EXPECT_EQ((int)(50 * sy + 0.5f) + (int)(100 * sy + 0.5f), r.LowerRightCorner.Y);
}

TEST_F(ScrollBaseTest, FadeRisesWhileHeldAndFallsAfterRelease)
{
    // Needed for the press to be taken; content that fits would refuse it. Holding is enough to
    // raise the level, with no drag.
    scroll.SetTotalHeight(300);
    Press(0, 100);
    for (int i = 0; i < 20; ++i)
        scroll.Update(1000);
    EXPECT_EQ(20, scroll.GetLevel());
    // True because the last Update still changed the level; the next one finds it at its top of 20
    // and the answer turns false.
    EXPECT_TRUE(scroll.IsAnimating());
    scroll.Update(0);
    EXPECT_EQ(20, scroll.GetLevel());
    EXPECT_FALSE(scroll.IsAnimating());
    Release(0, 100);
    scroll.Update(16);
    // One level per Update on the way down, so the 30 calls that follow pass the 19 that are left
    // and show the level stopping at 0.
    EXPECT_EQ(19, scroll.GetLevel());
    for (int i = 0; i < 30; ++i)
        scroll.Update(16);
    EXPECT_EQ(0, scroll.GetLevel());
    EXPECT_FALSE(scroll.IsAnimating());
}

TEST_F(ScrollBaseTest, WithoutMenuNothingIsTaken)
{
    ScrollBase bare;
    // The clips are the same valid ones as in the fixture, so the missing menu alone accounts for
    // the refusal and the null drag area.
    bare.Init(Clip("TST.list"), nullptr);
    EXPECT_FALSE(bare.onPressed(nullptr, DragClip(), 0, At(0, 0)));
    EXPECT_EQ(nullptr, bare.GetDragArea());
}

} // namespace
