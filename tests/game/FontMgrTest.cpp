// Floating texts and the 2D queue of the font manager (no driver: texts are queued, not drawn).
#include "Common/screen/ScreenMetrics.h"
#include "Game/engine/FontMgr.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using eng::video::SColor;
using Vec = eng::core::vector3d<float>;

class FontMgrTest : public ::testing::Test {
protected:
    void SetUp() override { fonts = Singleton<FontMgr>::newInstance(); }
    void TearDown() override
    {
        // Clears the singleton pointer along with the object, so the next test's newInstance
        // cannot meet a deleted manager.
        FontMgr::s_instance = nullptr;
        delete fonts;
    }
    // The returned handle holds the slot in its upper 16 bits and the serial in the lower 16. Live
    // serials start at 1, so 0 can mean that no slot was free.
    int Float(const char* text, int mode, int delay = 0, Vec at = Vec(100, 100, 0))
    {
        return fonts->autoDraw2dText(text, at, SColor(255, 255, 255, 255), 16, 1.0f, mode, FontMgr::FONT_TTF,
                                     FONT_STYLE_PLAIN, SColor(0xFF000000u), true, delay);
    }
    // Steps one frame and returns what it queued, emptying the queue (no game: render adds no time).
    std::vector<std::string> Frame(int ms)
    {
        fonts->update(ms);
        std::vector<std::string> texts;
        for (const auto& entry : fonts->Queue(FontMgr::FONT_TTF))
            texts.push_back(entry.text);
        // Rendering comes last because it empties the queue and its text pool, so the texts are
        // copied out first.
        fonts->render();
        return texts;
    }

    FontMgr* fonts = nullptr;
};

TEST_F(FontMgrTest, ADelayedTextWaitsAndOnlyThenAges)
{
    Float("late", 3, 500);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Frame(100).empty()) << i;
    EXPECT_EQ(fonts->Slot(0).life, 2000) << "no ageing while it waits";
    // The fifth frame completes the wait, shows the text and takes its own 100 ms off the life.
    EXPECT_EQ(Frame(100).size(), 1u) << "500 ms have passed";
    EXPECT_EQ(fonts->Slot(0).life, 2000 - 100);
}

TEST_F(FontMgrTest, SlotsRunOutAndSerialsWrap)
{
    for (int i = 0; i < 32; ++i)
        ASSERT_NE(Float("x", 4), 0);
    EXPECT_EQ(Float("x", 4), 0);
    fonts->ClearAllAutoText();
    EXPECT_EQ(Float("x", 4) >> 16, 0);
    fonts->ClearAllAutoText();
    int old = 0;
    // Each text is freed at once, so the loop uses up serials and not slots. After 65534 the count
    // goes back to 1, skipping 65535 and 0.
    do {
        old = Float("x", 4);
        fonts->ForceRemoveAutoText(old);
    } while ((old & 0xFFFF) != 65534);
    const int wrapped = Float("x", 4);
    EXPECT_EQ(wrapped & 0xFFFF, 1);
    fonts->ForceRemoveAutoText(old);
    // The serial matches the live text, but slot 33 lies past the 32 slots, so the handle must be
    // refused by its slot.
    fonts->ForceRemoveAutoText(33 << 16 | 1);
    EXPECT_EQ(fonts->Slot(0).serial, 1) << "stale handles change nothing";
}

TEST_F(FontMgrTest, SystemInformationLinesPushEachOtherUp)
{
    const float S = float(TTF_TEX_SCALE);
    for (int i = 0; i < 4; ++i)
        fonts->StartSysInfoText(("line" + std::to_string(i)).c_str(), SColor(255, 255, 255, 255), 0);
    // Three newer lines lift line0 by 3 * 20 = 60 scaled pixels, and two lift line1 by 40.
    EXPECT_EQ(fonts->Slot(0).y0 - fonts->Slot(0).y, 60 * S);
    EXPECT_EQ(fonts->Slot(0).life, 1000);
    EXPECT_EQ(fonts->Slot(1).y0 - fonts->Slot(1).y, 40 * S);
    EXPECT_EQ(fonts->Slot(1).life, 2000);
}

TEST_F(FontMgrTest, AShakingTextShakesOnlyAtItsBaseScaleBeforeItsLastSecond)
{
    Float("hit", 12, 0, Vec(50, 60, 0));
    EXPECT_EQ(fonts->Slot(0).scale, 2.0f);
    Frame(100);
    EXPECT_EQ(fonts->Slot(0).x, 50) << "still shrinking";
    Frame(300);
    bool moved = false;
    for (int i = 0; i < 10; ++i) {
        Frame(50);
        moved = moved || fonts->Slot(0).x != 50 || fonts->Slot(0).y != 60;
        EXPECT_LE(std::abs(fonts->Slot(0).x - 50), 2.0f);
    }
    EXPECT_TRUE(moved);
    while (fonts->Slot(0).life > 1000)
        Frame(100);
    const float x = fonts->Slot(0).x;
    Frame(100);
    EXPECT_EQ(fonts->Slot(0).x, x) << "still in its last second";
}

TEST_F(FontMgrTest, OneCentreTextAtATimeAndHiddenTextsStillAge)
{
    Float("first", 6);
    const int second = Float("second", 7);
    EXPECT_EQ(fonts->Slot(0).serial, 0) << "the earlier one is freed";
    // The second text lands in slot 1 because its slot is picked while the first still holds slot
    // 0.
    EXPECT_EQ(second >> 16, 1);
    fonts->update(10);
    ASSERT_EQ(fonts->Queue(FontMgr::FONT_TTF).size(), 1u);
    EXPECT_EQ(fonts->Queue(FontMgr::FONT_TTF)[0].x, float(int(scaling_X) * 27));
    fonts->render();
    fonts->autoTextVisible = 0;
    EXPECT_TRUE(Frame(1000).empty());
    EXPECT_EQ(fonts->Slot(1).life, 5000 - 10 - 1000);
}

TEST_F(FontMgrTest, LongTextsKeepTheirBounds)
{
    const std::string long400(400, 'a');
    Float(long400.c_str(), 4);
    EXPECT_EQ(std::string(fonts->Slot(0).text).size(), 383u);
    // The last character takes 3 bytes, so a cut at 383 would keep its first byte alone; the copy
    // stops before it at 382.
    const std::string cjk = std::string(382, 'a') + "\xE4\xB8\xAD";
    Float(cjk.c_str(), 4);
    EXPECT_EQ(std::string(fonts->Slot(1).text).size(), 382u) << "not cut inside a character";
    const std::string big(5000, 'b');
    for (int i = 0; i < 3; ++i)
        fonts->drawText2d(big.c_str(), {0, 0}, SColor(0xFFFFFFFFu), 16, 1, FontMgr::FONT_TTF, FONT_STYLE_PLAIN,
                          SColor(0xFF000000u), false, false, nullptr, true);
    EXPECT_EQ(fonts->Queue(FontMgr::FONT_TTF).size(), 2u) << "the third does not fit the 12288-byte pool";
    // Each text takes 5000 bytes and a terminator: 2 * 5001 = 10002, and a third would need 15003.
    EXPECT_EQ(fonts->PoolUsed(), 10002);
    fonts->render();
    EXPECT_EQ(fonts->PoolUsed(), 0);
}

TEST_F(FontMgrTest, ScorePopUpsStackAwayFromNearbyOnes)
{
    const float S = float(TTF_TEX_SCALE);
    const float high = float(SCREEN_HEIGHT) / 2 - 100, low = float(SCREEN_HEIGHT) / 2 + 100;
    Float("a", 2, 0, Vec(100, high, 0));
    Float("b", 2, 0, Vec(110, high, 0));
    // The x positions 100 and 110 are near enough to count as neighbours, so the second text moves
    // 20 scaled pixels down; y0 keeps the height asked for.
    EXPECT_EQ(fonts->Slot(1).y, high + 20 * S) << "upper half: below the lowest neighbour";
    EXPECT_EQ(fonts->Slot(1).y0, high);
    Float("c", 2, 0, Vec(500, low, 0));
    Float("d", 2, 0, Vec(500, low, 0));
    EXPECT_EQ(fonts->Slot(3).y, low - 20 * S) << "lower half: above the highest neighbour";
}

} // namespace
