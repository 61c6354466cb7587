// The marriage packets as the session reads them: the rules and their counts, the flirts' effects,
// and the notices and tips of the answers and mate changes.
#include "Game/ui/MarriageConfig.h"
#include "support/MarriagePacketsFixture.h"
#include "support/RecordingCommonScreens.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace marriagepackets {

using testkit::BodyWriter;

// The message box and the top banner are the shared screens' recording.
class MarriagePacketsTest : public MarriagePacketsFixture {
protected:
    std::vector<std::string> Tips() const { return common.tips; }
    std::vector<std::string> Notices() const { return common.messages; }

    testkit::RecordingCommonScreens common;
};

TEST_F(MarriagePacketsTest, CommitAndRequestAnswersTellTheirOutcome)
{
    struct Case {
        uint16_t code;
        std::string body;
        std::string notice;
    };
    const Case cases[] = {
        {209, BodyWriter().u8(0).u32(0).str(), "ui1677"},
        {209, BodyWriter().u8(0).u32(4).str(), "ui1678"},
        {209, BodyWriter().u8(0).str(), "ui1677"},
        {209, BodyWriter().u8(1).raw(testkit::WriteMarriageRequestBody(Request(1, "10001", "2", 0), 0)).str(), ""},
        {211, BodyWriter().u8(0).u32(3).str(), "ui995"},
        {211, BodyWriter().u8(1).u8(1).u32(0).str(), ""},
    };
    for (const Case& c : cases) {
        common.messages.clear();
        Receive(c.code, c.body);
        EXPECT_EQ(c.notice, Notices().empty() ? "" : Notices().front()) << c.code << " " << c.body.size();
    }
    EXPECT_TRUE(Tips().empty());
}

TEST_F(MarriagePacketsTest, AFlirtsKindIsHeldToTheFourEffects)
{
    const std::pair<int, std::string> kinds[] = {{7, "Effects/didiver/scene/world.beff"},
                                                 {-1, "Effects/didiver/scene/warmed_01.beff"},
                                                 {1, "Effects/didiver/scene/dinner_01.beff"},
                                                 {2, "Effects/didiver/scene/shopping.beff"}};
    for (const auto& [kind, file] : kinds)
        EXPECT_EQ(file, CGameSession::FlirtEffectFile(kind)) << kind;
}

TEST_F(MarriagePacketsTest, TheRulesAreReadInOrderAndTheirCountsHeld)
{
    BodyWriter w;
    w.i32(2).i32(11).i32(12).i32(13).i32(21).i32(22).i32(23);   // two flirting kinds
    w.i32(5).i32(6).i32(7);                                      // punishments
    w.i32(66);                                                   // durations past the 64 slots
    for (int i = 0; i < 66; ++i)
        w.i32(1000 + i);
    w.i32(1).i32(31).i32(32).i32(33);                            // one proposal kind
    w.i32(0);                                                    // no levels
    w.i32(4).i32(99);
    Receive(217, w.str());
    EXPECT_EQ(2, _iFlirtingTypeNum);
    EXPECT_EQ(21, _iFlirtingCost[1]);
    EXPECT_EQ(23, _iFlirtingAddGoodwill[1]);
    EXPECT_EQ(5, _iFlirtingPunishDay);
    EXPECT_EQ(7, _iDivorcePunishPercentage);
    EXPECT_EQ(1063, _iMarriageRequestDuration[63]);
    EXPECT_EQ(1, _iProposalTypeNum);
    EXPECT_EQ(33, _iProposalCostItemStoreId[0]);
    EXPECT_EQ(0, _iMarriageLevelNum);
    EXPECT_EQ(4, _iFlirtingTimesPerDay);
    EXPECT_EQ(99, _iDivorceForceCost);

    // A count past the slots is held, its surplus read past; values missing at the end stay.
    BodyWriter big;
    big.i32(100);
    for (int i = 0; i < 100; ++i)
        big.i32(i).i32(i).i32(i);
    big.i32(8);
    Receive(217, big.str());
    EXPECT_EQ(64, _iFlirtingTypeNum);
    EXPECT_EQ(63, _iFlirtingCost[63]);
    EXPECT_EQ(8, _iFlirtingPunishDay);
    EXPECT_EQ(7, _iDivorcePunishPercentage);
    EXPECT_EQ(99, _iDivorceForceCost);
}

TEST_F(MarriagePacketsTest, AMateChangeTellsAWeddingOrADivorce)
{
    Receive(220, BodyWriter().userId("20002").str());
    Receive(220, BodyWriter().userId("").str());
    Receive(220, "");
    EXPECT_EQ((std::vector<std::string>{"ui1669", "ui1676", "ui1676"}), Tips());
}

} // namespace marriagepackets
