// The portrait cache shrinks by one idle entry per frame while it holds more than 40.
#include "Game/menu/PortraitMgr.h"
#include "support/TestTexture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace portrait_test {

boost::intrusive_ptr<eng::video::ITexture> PortraitTexture()
{
    const eng::video::STextureDesc desc(eng::video::ETT_2D, eng::video::EPF_R8G8B8A8, eng::video::ETL_LINEAR, 0, 4, 4,
                                        1, false, true);
    return boost::intrusive_ptr<eng::video::ITexture>(new testkit::TestTexture("portrait", desc), false);
}

// Entries "p00".."pNN" with stamps 100 + i, except the named one, which gets `oldStamp`.
void Fill(PortraitMgr& portraits, int count, int oldIndex, int32_t oldStamp, bool oldHasTexture = true)
{
    for (int i = 0; i < count; ++i) {
        char name[16];
        std::snprintf(name, sizeof(name), "p%02d", i);
        PortraitMgr::_st_portrait_data& data = portraits.m_portraits[name];
        data.stamp = i == oldIndex ? oldStamp : 100 + i;
        if (i != oldIndex || oldHasTexture)
            data.texture = PortraitTexture();
    }
}

} // namespace portrait_test

using namespace portrait_test;

TEST(PortraitMgrTest, TheOldestPortraitGoesOnePerFrameOnlyAboveForty)
{
    const struct {
        int count;
        bool oldHasTexture;
        size_t afterOneFrame;
        bool oldGone;
    } cases[] = {
        {40, true, 40, false},  // at the limit nothing goes
        {41, true, 40, true},   // one above: the oldest goes
        {43, true, 42, true},   // one per frame, however far above
        {41, false, 40, true},  // the oldest holds no texture: it goes all the same
    };
    for (const auto& c : cases) {
        PortraitMgr portraits;
        Fill(portraits, c.count, 17, 5, c.oldHasTexture);
        portraits.updateTexture();
        EXPECT_EQ(portraits.m_portraits.size(), c.afterOneFrame) << c.count;
        EXPECT_EQ(portraits.m_portraits.count("p17") == 0, c.oldGone) << c.count;
        portraits.Finalize();
        EXPECT_TRUE(portraits.m_portraits.empty());
    }
}

TEST(PortraitMgrTest, AboveTheLimitTheCacheShrinksFrameByFrameToForty)
{
    PortraitMgr portraits;
    Fill(portraits, 44, 30, 1);
    for (int frame = 0; frame < 6; ++frame)
        portraits.updateTexture();
    EXPECT_EQ(portraits.m_portraits.size(), PortraitMgr::kMaxIdle);
    // The oldest four went: the first-stamped one and the next three by stamp (p00..p02).
    EXPECT_EQ(portraits.m_portraits.count("p30"), 0u);
    EXPECT_EQ(portraits.m_portraits.count("p00"), 0u);
    EXPECT_EQ(portraits.m_portraits.count("p02"), 0u);
    EXPECT_EQ(portraits.m_portraits.count("p03"), 1u);
}

TEST(PortraitMgrTest, AddedPortraitsReplaceTheirNamesTextureAndJoinTheEviction)
{
    PortraitMgr portraits;
    Fill(portraits, 40, -1, 0);
    const boost::intrusive_ptr<eng::video::ITexture> first = PortraitTexture(), second = PortraitTexture();
    portraits.AddTexture("new", first, 7);
    EXPECT_EQ(portraits.GetTexture("new"), first.get());
    portraits.AddTexture("new", second, 300);
    EXPECT_EQ(portraits.GetTexture("new"), second.get());
    EXPECT_EQ(portraits.m_portraits.size(), 41u);
    portraits.AddTexture("", first, 1);
    portraits.AddTexture(nullptr, first, 1);
    EXPECT_EQ(portraits.m_portraits.size(), 41u) << "a portrait needs a name";
    portraits.updateTexture();
    EXPECT_EQ(portraits.m_portraits.count("p00"), 0u) << "the oldest stamp went, not the re-stamped newcomer";
    EXPECT_EQ(portraits.GetTexture("new"), second.get());
    EXPECT_EQ(portraits.GetTexture("p00"), nullptr);
}
