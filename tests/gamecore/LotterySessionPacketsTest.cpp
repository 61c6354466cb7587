// The lottery information as the session keeps it: a reply cut inside a prize or past the caps,
// and the wait it ends.
#include "support/LotteryPacketsFixture.h"
#include "support/RecordingCommonScreens.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace lotterypackets {

using testkit::BodyWriter;

// The wait is the shared screens' recording.
class LotteryPacketsTest : public LotteryPacketsFixture {
protected:
    void Wait(int key) { common.Wait(key); }

    testkit::RecordingCommonScreens common;
};

// Information cut inside a prize leaves that prize out and stays stale, so the lottery asks again;
// the prizes read whole before the cut stand, and the wait ends.
TEST_F(LotteryPacketsTest, InformationCutInsideAPrizeLeavesItOutAndStaysStale)
{
    const std::string prize = Prize(101, 2, 30, 0);
    BodyWriter w;
    w.u32(3).u32(1).u32(1).u32(6).raw(Prizes({prize, Prize(102, 1, 5, 2)}));
    const size_t second = w.str().size() - prize.size(); // both prizes are the same size
    w.u32(40).u32(1).u32(5).u32(6).u32(7).u32(8).raw(Prizes({Prize(301, 2, 1, 6)})).i32(2);
    const std::string full = w.str();
    const size_t step = second + prize.size() + 6 * 4; // the step's prize, after its count
    struct Cut {
        const char* where;
        size_t at;
        std::vector<uint32_t> typeZero; // prizes of type 0 that stand
    };
    const Cut cuts[] = {
        {"inside the second prize's store", second + 6, {101}},
        {"inside the second prize's flags", second + prize.size() - 2, {101}},
        {"inside the step's prize", step + 16, {102, 101}},
    };
    for (const Cut& cut : cuts) {
        SCOPED_TRACE(cut.where);
        Wait(113);
        Receive(113, full.substr(0, cut.at));
        EXPECT_TRUE(common.Ended(113));
        EXPECT_TRUE(game->IsLottoInfoNeedRefresh());
        ASSERT_FALSE(Info().stores.empty());
        EXPECT_EQ(cut.typeZero, Ids(Info().stores[0]));
        for (size_t i = 1; i < Info().stores.size(); ++i)
            EXPECT_TRUE(Info().stores[i].empty()) << "list " << i;
    }
    Receive(113, full);
    EXPECT_FALSE(game->IsLottoInfoNeedRefresh());
    ASSERT_EQ(2u, Info().stores.size());
    EXPECT_EQ((std::vector<uint32_t>{301}), Ids(Info().stores[1]));
}

// Prizes past what a type keeps are read and dropped, so the steps after them are read in step;
// more types than a lottery has refuse the reply, which then stays stale.
TEST_F(LotteryPacketsTest, CountsPastTheCapsKeepTheReplyInStepOrRefuseIt)
{
    std::vector<std::string> many(257, Prize(101, 2, 30, 0));
    many.back() = Prize(999, 2, 31, 0);
    BodyWriter w;
    w.u32(3).u32(1).u32(1).u32(6).raw(Prizes(many));
    w.u32(40).u32(1).u32(5).u32(6).u32(7).u32(8).raw(Prizes({Prize(301, 2, 1, 6)})).i32(2);
    Wait(113);
    Receive(113, w.str());
    EXPECT_FALSE(game->IsLottoInfoNeedRefresh());
    EXPECT_EQ(1, Info().ultimateStepNum);
    ASSERT_EQ(2u, Info().stores.size());
    const std::vector<uint32_t> kept = Ids(Info().stores[0]);
    EXPECT_EQ(256u, kept.size());
    EXPECT_EQ(0, std::count(kept.begin(), kept.end(), 999u));
    EXPECT_EQ((std::vector<uint32_t>{301}), Ids(Info().stores[1]));
    EXPECT_EQ(2, Info().currencyInfo[1].retryCount);

    const struct {
        const char* where;
        std::string body;
    } refused[] = {
        {"ordinary types", [] {
             BodyWriter b;
             b.u32(3).u32(65);
             for (int i = 0; i < 65; ++i) b.u32(1).u32(6).u32(0);
             return b.u32(0).u32(0).str();
         }()},
        {"ultimate types", [] {
             BodyWriter b;
             b.u32(3).u32(0).u32(40).u32(65);
             for (int i = 0; i < 65; ++i) b.u32(1).u32(2).u32(3).u32(4).u32(0).i32(0);
             return b.str();
         }()},
    };
    for (const auto& row : refused) {
        SCOPED_TRACE(row.where);
        Wait(113);
        Receive(113, row.body);
        EXPECT_TRUE(game->IsLottoInfoNeedRefresh());
        EXPECT_TRUE(common.Ended(113));
    }
}

} // namespace lotterypackets
