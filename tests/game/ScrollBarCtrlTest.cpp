// The scroll bar over writer-made bars: a 400 x 20 track holding a three-piece thumb (the
// ends "bg02" at 0 and "bg03" at 32, 10 wide, and "bg01" at 11, 20 wide) and a plain bar whose
// 100-wide thumb can be made as long as its track.
#include "Game/menu/ClipMember.h"
#include "Game/menu/ScrollBarCtrl.h"
#include "authoring/MenuMovie.h"
#include "support/MenuMovieFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

std::string ScrollBarMovie()
{
    using authoring::MenuMovie;
    MenuMovie m;
    const uint16_t track = m.shape(0, 8000, 0, 400);
    const uint16_t end = m.shape(0, 200, 0, 400);
    const uint16_t middle = m.shape(0, 400, 0, 400);
    const uint16_t plainThumb = m.shape(0, 2000, 0, 400);
    const uint16_t endClip = m.clip({MenuMovie::Frame()}, {{end, "", 1}});
    const uint16_t middleClip = m.clip({MenuMovie::Frame()}, {{middle, "", 1}});
    const uint16_t thumb = m.clip({MenuMovie::Frame()},
                                  {{endClip, "bg02", 1, 0, 0}, {middleClip, "bg01", 2, 220, 0}, {endClip, "bg03", 3, 640, 0}});
    const uint16_t button = m.clip({MenuMovie::Frame()}, {{middle, "", 1}});
    const uint16_t pieces = m.clip({MenuMovie::Frame()},
                                   {{track, "", 1}, {thumb, "bgScrollbar", 2}, {button, "btnBar", 3}});
    const uint16_t plainClip = m.clip({MenuMovie::Frame()}, {{plainThumb, "", 1}});
    const uint16_t plain = m.clip({MenuMovie::Frame()},
                                  {{track, "", 1}, {plainClip, "bgScrollbar", 2}, {plainClip, "btnBar", 3}});
    const uint16_t root = m.clip(MenuMovie::menuFrames(), {{pieces, "pieces", 1, 2000, 2000},
                                                           {plain, "plain", 2, 2000, 4000}});
    const MenuMovie::Bytes bytes = m.movie({{root, "TST", 1}}, {MenuMovie::Frame()}, 960, 640);
    return std::string(bytes.begin(), bytes.end());
}

// The player reads a clip's size back in whole pixels, cut off, and a size just written may come
// back a hair below the value (42 as 41.99...).
void ExpectWholePixels(float expected, float read, float context)
{
    EXPECT_LE(read, std::floor(expected)) << context;
    EXPECT_GE(read, std::floor(expected) - 1) << context;
}

RoradeVO::Cursor BarCursor(float x)
{
    RoradeVO::Cursor c;
    c.x = x;
    c.y = 0;
    c.state = 1;
    return c;
}

class ScrollBarCtrlTest : public testkit::MenuMovieFixture {
protected:
    void SetUp() override
    {
        MenuMovieFixture::SetUp();
        LoadMovie(ScrollBarMovie());
    }
    float X(const char* path) { return GetClipMember(Clip(path), "_x"); }
    float Width(const char* path) { return GetClipMember(Clip(path), "_width"); }

    ScrollBarCtrl bar;
};

TEST_F(ScrollBarCtrlTest, ContentThatFitsHidesTheBar)
{
    bar.Init(1, &menu, Clip("TST.pieces"), 400, 300);
    EXPECT_FALSE(Clip("TST.pieces")->m_visible);
    bar.UpdateScrollBarPos(0.5f);
    EXPECT_EQ(0.0f, bar.GetRatio());
    EXPECT_EQ(0.0f, X("TST.pieces.bgScrollbar"));
    // Longer content shows it again.
    bar.SetTotalLength(800);
    EXPECT_TRUE(Clip("TST.pieces")->m_visible);
}

TEST_F(ScrollBarCtrlTest, TheThumbIsAtLeast42AndAtMostTheTrack)
{
    const struct {
        float view, total, barLen;
    } rows[] = {{100, 100000, 42}, {200, 400, 200}, {300, 400, 300}, {399.9f, 400, 399.9f}};
    for (const auto& r : rows) {
        bar.Init(1, &menu, Clip("TST.pieces"), r.view, r.total);
        EXPECT_NEAR(r.barLen, bar.m_barLen, 0.05f) << r.total;
        EXPECT_LE(bar.m_barLen, bar.m_trackLen);
        ExpectWholePixels(r.barLen, Width("TST.pieces.btnBar"), r.view);
        // The gap between the left end and the middle is 10: the right end sits at the thumb's
        // end less its width and half the gap, and the middle grows by the thumb's length from
        // its loaded 20 (again at every layout, not from the last one).
        EXPECT_NEAR(r.barLen - 10 - 5, X("TST.pieces.bgScrollbar.bg03"), 0.05f) << r.view;
        ExpectWholePixels(20 + r.barLen - (32 + 10) - 5, Width("TST.pieces.bgScrollbar.bg01"), r.view);
    }
}

TEST_F(ScrollBarCtrlTest, EachLayoutStartsFromThePiecesAsLoaded)
{
    bar.Init(1, &menu, Clip("TST.pieces"), 200, 400);
    SetClipMember(Clip("TST.pieces.bgScrollbar.bg02"), "_x", 30);
    SetClipMember(Clip("TST.pieces.bgScrollbar.bg02"), "_width", 3);
    bar.SetTotalLength(800);
    EXPECT_EQ(0.0f, X("TST.pieces.bgScrollbar.bg02"));
    ExpectWholePixels(10.0f, Width("TST.pieces.bgScrollbar.bg02"), 0);
    EXPECT_NEAR(100.0f, bar.m_barLen, 0.05f);
}

TEST_F(ScrollBarCtrlTest, DraggingStopsAtBothEnds)
{
    bar.Init(1, &menu, Clip("TST.plain"), 100, 400);
    const struct {
        float to, pos, ratio;
    } rows[] = {{150, 150, 0.5f}, {1000, 300, 1}, {-500, 0, 0}, {30, 30, 0.1f}};
    float from = 0;
    bar.OnPressedBtnBar(BarCursor(from));
    for (const auto& r : rows) {
        bar.OnDraggedBtnBar(BarCursor(r.to));
        from = r.to;
        EXPECT_NEAR(r.pos, X("TST.plain.bgScrollbar"), 0.05f) << r.to;
        EXPECT_NEAR(r.pos, X("TST.plain.btnBar"), 0.05f) << r.to;
        EXPECT_NEAR(r.ratio, bar.GetRatio(), 1e-4f) << r.to;
        // Back to the reference point so each row moves by its own amount.
        bar.OnReleasedBtnBar(BarCursor(from));
        bar.OnPressedBtnBar(BarCursor(X("TST.plain.bgScrollbar")));
    }
}

TEST_F(ScrollBarCtrlTest, ADragWithoutAPressDoesNothing)
{
    bar.Init(1, &menu, Clip("TST.plain"), 100, 400);
    bar.OnDraggedBtnBar(BarCursor(120));
    EXPECT_EQ(0.0f, X("TST.plain.bgScrollbar"));
    bar.OnPressedBtnBar(BarCursor(0));
    bar.OnReleasedBtnBar(BarCursor(0));
    bar.OnDraggedBtnBar(BarCursor(120));
    EXPECT_EQ(0.0f, X("TST.plain.bgScrollbar"));
    EXPECT_EQ(0.0f, bar.GetRatio());
}

TEST_F(ScrollBarCtrlTest, AnotherInitKeepsTheFirstStartPosition)
{
    SetClipMember(Clip("TST.plain.bgScrollbar"), "_x", 20);
    bar.Init(1, &menu, Clip("TST.plain"), 100, 400);
    bar.UpdateScrollBarPos(1);
    EXPECT_NEAR(20 + 400 - 100, X("TST.plain.bgScrollbar"), 0.05f);
    bar.Init(1, &menu, Clip("TST.plain"), 100, 400);
    EXPECT_NEAR(20, X("TST.plain.bgScrollbar"), 0.05f);
    EXPECT_NEAR(20, X("TST.plain.btnBar"), 0.05f);
}

TEST_F(ScrollBarCtrlTest, AThumbAsLongAsItsTrackDragsToRatioZero)
{
    SetClipMember(Clip("TST.plain.bgScrollbar"), "_width", 400);
    bar.Init(1, &menu, Clip("TST.plain"), 100, 400);
    ASSERT_EQ(bar.m_trackLen, bar.m_barLen);
    bar.OnPressedBtnBar(BarCursor(0));
    bar.OnDraggedBtnBar(BarCursor(50));
    EXPECT_EQ(0.0f, bar.GetRatio());
    EXPECT_FALSE(std::isnan(bar.GetRatio()));
    EXPECT_EQ(0.0f, X("TST.plain.bgScrollbar"));
}

} // namespace
