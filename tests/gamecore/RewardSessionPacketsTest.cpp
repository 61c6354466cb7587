// The rewards centre's packets as the session keeps them: the sign-in periods, the seasonal reward,
// the newcomer packages, the gallery collection and the requests as they go out.
#include "Game/data/RewardRecords.h"
#include "base/network/NetPacket.h"
#include "support/RecordingCommonScreens.h"
#include "support/RewardPacketsFixture.h"
#include "vkrn_client/ClientSettings.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace rewardpackets {

using testkit::BodyWriter;

// The waits are the shared screens' recording.
class RewardPacketsTest : public RewardPacketsFixture {
protected:
    void Wait(int key) { common.Wait(key); }

    testkit::RecordingCommonScreens common;
};

// Periods: version 0 is the key and version alone, more than two flag bytes keep the first two
// and skip the rest, a key at the very end still makes a zeroed period.
TEST_F(RewardPacketsTest, SignInPeriodsReadByTheirVersion)
{
    BodyWriter w;
    w.u32(4);
    w.i32(1).i32(0);
    w.i32(2).i32(1).u32(77).u32(2).u8(5).u8(6);
    w.i32(3).i32(2).u32(88).u32(4).u8(7).u8(8).u8(9).u8(10);
    w.i32(4);
    CNetPacket<256> packet(234);
    const std::string body = w.str();
    packet.Append(body.data(), body.size());
    std::map<int, CheckInData> periods;
    packet >> periods;
    ASSERT_EQ(4u, periods.size());
    EXPECT_EQ(0u, periods[1].checkInValue);
    EXPECT_EQ(77u, periods[2].checkInValue);
    EXPECT_EQ(6, periods[2].checkInFlags[1]);
    EXPECT_EQ(88u, periods[3].checkInValue);
    EXPECT_EQ(7, periods[3].checkInFlags[0]);
    EXPECT_EQ(8, periods[3].checkInFlags[1]);
    EXPECT_EQ(0u, periods[4].checkInValue);
    EXPECT_EQ(0u, packet.Remaining());
}

// Id 0 is the whole reply; another id brings its reward block and text and makes it pending.
TEST_F(RewardPacketsTest, TheSeasonalRewardIsPendingWithItsRowsAndText)
{
    Receive(126, BodyWriter().u32(0).str());
    EXPECT_FALSE(game->m_bSummerRewardPending);
    game->m_vecSummerReward.push_back(Priceless(1));
    BodyWriter w;
    w.u32(31).i32(0).i32(1).i32(5).i32(0);
    w.i32(1104).raw(testkit::WriteStoreBody(Priceless(1104)));
    w.i32(0).i32(0).i32(0).i32(0);
    Receive(126, w.text("Summer").str());
    EXPECT_TRUE(game->m_bSummerRewardPending);
    EXPECT_EQ(31u, game->m_summerRewardId);
    EXPECT_EQ("Summer", game->m_summerRewardText);
    ASSERT_EQ(1u, game->m_vecSummerReward.size());
    EXPECT_EQ(1104u, game->m_vecSummerReward[0].id);
}

// A record the reader refuses (nested deeper than a record may be) ends the reply: the galleries
// before it stay, the progress and sources behind it are not read, the collection is still to be
// asked for, and the wait ends.
TEST_F(RewardPacketsTest, ARefusedGalleryRecordEndsTheReplyAndKeepsTheCollectionWanted)
{
    testkit::AchievementBody first;
    first.ach.id = 12;
    first.extra = {0};
    testkit::AchievementBody deep;
    deep.ach.id = 99;
    for (int level = 0; level < 10; ++level) {
        testkit::AchievementBody outer;
        outer.ach.id = uint32_t(100 + level);
        outer.ach.Col(7) = 13;
        outer.extra = {1};
        outer.nested = {deep};
        deep = outer;
    }
    BodyWriter w;
    w.u8(1).u32(2).raw(testkit::WriteAchievementBody(first)).raw(testkit::WriteAchievementBody(deep));
    w.u32(0).u32(1).u32(12).i64(900).u32(1).u32(40).u32(1).u32(2).u32(3).u32(4);
    Wait(117);
    Receive(117, w.str());
    ASSERT_EQ(1u, gallery->Galleries().size());
    EXPECT_EQ(12u, gallery->Galleries()[0]->m_record.id);
    EXPECT_EQ(0, gallery->Galleries()[0]->m_record.status[0]);
    EXPECT_TRUE(gallery->Sources().empty());
    EXPECT_TRUE(gallery->GetNeedGetGallery());
    EXPECT_TRUE(common.Ended(117));
}

// Galleries and items past what the collection keeps are read past (here absent records of one
// byte each), so the progressions and sources after them are read in step.
TEST_F(RewardPacketsTest, GalleryRecordsPastTheCapLeaveTheRestInStep)
{
    const struct {
        const char* what;
        uint32_t galleries, items, sourced;
    } rows[] = {{"galleries", 4097, 0, 78}, {"items", 0, 4097, 79}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        BodyWriter w;
        w.u8(1).u32(row.galleries).raw(std::string(row.galleries, '\0'));
        w.u32(row.items).raw(std::string(row.items, '\0'));
        w.u32(0).u32(1).u32(row.sourced).u32(1).u32(2).u32(3).u32(4);
        Wait(117);
        Receive(117, w.str());
        ASSERT_EQ(1u, gallery->Sources().count(row.sourced));
        EXPECT_EQ((GalleryItemSourceClient{{0, 1}, {1, 2}, {2, 3}, {3, 4}}), gallery->Sources().at(row.sourced));
        EXPECT_FALSE(gallery->GetNeedGetGallery());
    }
}

// Lists announcing more than they carry stop at the bytes there are.
TEST_F(RewardPacketsTest, OverlongCountsStopAtTheBody)
{
    GivePackages(2);
    for (uint16_t code : {98, 117, 219, 234}) {
        SCOPED_TRACE(code);
        const std::string head = code == 219 ? BodyWriter().i32(-1).str()
                                 : code == 117 ? BodyWriter().u8(1).str()
                                 : code == 234 ? BodyWriter().u32(0).u8(1).u32(0xFFFFFFFF).str()
                                               : BodyWriter().u32(0).u32(0).str();
        Receive(code, head + BodyWriter().u32(0xFFFFFFFF).u32(1).u32(2).str());
    }
    EXPECT_TRUE(game->m_vecNewbieReward.empty());
}

// The requests carry their fields; the seasonal claim carries the sale channel.
TEST_F(RewardPacketsTest, TheRequestsCarryTheirFields)
{
    std::vector<std::pair<uint16_t, std::string>> sent;
    session->m_sendTap = [&](const INetPacket& p) {
        sent.push_back({p.GetOpcode(), std::string(reinterpret_cast<const char*>(p.Data()), p.Size())});
    };
    session->SendTakeLoginReward();
    session->SendCheckIn(3, 4);
    session->SendTakeCheckInReward(5, 6);
    session->SendTakeRewardSummerEdition();
    const std::vector<std::pair<uint16_t, std::string>> expected = {
        {159, ""},
        {235, BodyWriter().i32(3).i32(4).str()},
        {237, BodyWriter().i32(5).i32(6).str()},
        {125, BodyWriter().text(_app_sale_channel).str()},
    };
    EXPECT_EQ(expected, sent);
}

} // namespace rewardpackets
