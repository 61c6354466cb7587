// The lottery screen in the real client: the home screen's feature menu opens it on its card
// page, whose back button returns to the home screen; its arrow turns to the chest entries, the
// silver chest's kind page draws from its second chest, and the chests open on their prizes; back
// on the card page, the first card's free draw fills its luck bar, costs nothing, is no longer
// offered afterwards, and reveals its prize in a window whose close button says OK; a tap skips
// that reveal and the next closes it. A card's help button opens its kind's prize list.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"

#include "Game/Network/CGameSession.h"
#include "Game/menu/CCardLottery.h"
#include "Game/menu/CCardLottoPrize.h"
#include "Game/menu/CFlexibleMenu.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgLottery.h"
#include "Game/menu/LottoPrizeList.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "fplayer/src/fplayer/character.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

using testkit::EndToEndRun;

namespace lottery_e2e {

constexpr uint64_t kSettleFrames = 15;
constexpr int kLotteryButton = 3;
const std::string kLottery = "LGM.modellottery.";
const char kScenario[] = "game.character_level = 12\n";

DlgLottery* Lottery()
{
    return testkit::LobbyDlg<DlgLottery>(LGM::DLG_LOTTERY);
}

DlgAquarium* Home()
{
    return testkit::LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
}

// From the home screen to the lottery by the feature menu: the shown screen once it has settled.
struct LotteryOpening {
    testkit::QuickLoginHome home;
    testkit::FeatureMenuTap open;
    uint64_t lotteryFrame = 0;

    DlgLottery* Step(uint64_t frame)
    {
        if (!home.Login(frame) || !home.AtHome(frame, kSettleFrames))
            return nullptr;
        DlgAquarium* aquarium = Home();
        CFlexibleMenu* menu = aquarium ? aquarium->GetFlexibleMenu() : nullptr;
        if (!menu || !open.Step(frame, *menu, kLotteryButton))
            return nullptr;
        DlgLottery* lottery = Lottery();
        if (!lotteryFrame && lottery && lottery->IsShow() && testkit::NoServerWait())
            lotteryFrame = frame;
        return lotteryFrame && frame >= lotteryFrame + kSettleFrames ? lottery : nullptr;
    }
};

// From the home screen to the lottery's chest page by the feature menu, and back by its button.
struct BackRoad {
    LotteryOpening opening;
    testkit::ClipTap back;
    uint64_t homeAgainFrame = 0;
    bool chestPage = false, barBound = false;
    std::string backFrame;
    testkit::RgbaImage frame;
    bool captured = false;

    void Step(EndToEndRun::Frame& now)
    {
        DlgLottery* lottery = opening.Step(now.number);
        if (!lottery)
            return;
        if (!captured) {
            chestPage = lottery->IsOnChestPage();
            barBound = lottery->GetMenuBar() != nullptr;
            captured = now.read(frame);
            return;
        }
        if (!back.Step(now.number, testkit::LobbyClip(kLottery + "btnback")))
            return;
        if (!homeAgainFrame && !lottery->IsShow() && Home()->IsShow())
            homeAgainFrame = now.number;
    }
};

// The silver chest (kind 1) costs 100 gold; its draw wins "Energy shells" at the tapped chest,
// the five other chests show the prizes missed.
const char kDrawScenario[] = "game.character_level = 12\n"
                             "lottery.shells = 6\n"
                             "lottery.types = 1:6:1101,2:100:1102,1:7:0,2:7:1103,1:8:1101,2:8:0\n"
                             "lottery.chest_prizes = 1101,1103,1101,1103,1101\n"
                             "lottery.free = 3:0:0:1:3:4,4:3600:1:0\n"
                             "lottery.lucky = 3\n";

bool Shown(const std::string& path)
{
    return testkit::ClipShown(testkit::LobbyClip(kLottery + path));
}

uint32_t Gold()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? session->m_client.GetCurUser().m_currency2 : 0;
}

// From the home screen through the chest page to the silver chest's draw and its result.
struct DrawRoad {
    LotteryOpening opening;
    testkit::ClipTap turn, entry, chest;
    uint64_t entriesFrame = 0, kindFrame = 0, resultFrame = 0;
    size_t linesBeforeDraw = 0;
    uint32_t goldBefore = 0, goldAfter = 0;
    std::string entryName, entryPrice, rewardName, plates[6];
    testkit::RgbaImage frame;
    bool captured = false;

    void Step(EndToEndRun::Frame& now, const EndToEndRun& run)
    {
        DlgLottery* lottery = opening.Step(now.number);
        if (!lottery)
            return;
        if (!turn.Step(now.number, testkit::LobbyClip(kLottery + "btnpage02")))
            return;
        // The book rests on the chest page once its right arrow has gone.
        if (!entriesFrame && !Shown("btnpage02") && Shown("btnpage01") &&
            lottery->GetKindBook().m_moveState == BookImpl::MOVE_IDLE)
            entriesFrame = now.number;
        if (!entriesFrame || now.number < entriesFrame + kSettleFrames)
            return;
        if (!entry.pressed) {
            entryName = testkit::LobbyFieldText((kLottery + "bgchoose.bgsilver.txtname").c_str());
            entryPrice = testkit::LobbyFieldText((kLottery + "bgchoose.bgsilver.txtgold01").c_str());
        }
        if (!entry.Step(now.number, testkit::LobbyClip(kLottery + "bgchoose.bgsilver.bgshell.btn")))
            return;
        if (!kindFrame && !lottery->IsOnChestPage() && Shown("bgcallbackgroup.btn06"))
            kindFrame = now.number;
        if (!kindFrame || now.number < kindFrame + kSettleFrames)
            return;
        if (!chest.pressed) {
            linesBeforeDraw = run.ServerLines().size();
            goldBefore = Gold();
        }
        if (!chest.Step(now.number, testkit::LobbyClip(kLottery + "bgcallbackgroup.btn02")))
            return;
        if (!resultFrame && lottery->m_resultShown)
            resultFrame = now.number;
        if (!resultFrame || now.number < resultFrame + kSettleFrames || captured)
            return;
        rewardName = lottery->m_rewardName;
        goldAfter = Gold();
        for (int k = 0; k < 6; ++k)
            plates[k] = Shown(NumberedName("bgrewardgroup.bgreward%02d", k + 1))
                            ? testkit::LobbyFieldText(
                                  (kLottery + NumberedName("bgrewardgroup.bgreward%02d.text", k + 1)).c_str())
                            : "";
        captured = now.read(frame);
    }
};

// After the chest draw: the result left, back to the chest page and over to the card page, the
// first card's free draw (kind 3, its luck bar full) revealed.
struct CardRoad {
    testkit::ClipTap leave, back, turn, card;
    uint64_t cardPageFrame = 0, revealFrame = 0;
    size_t linesBeforeDraw = 0;
    bool lucky = false;
    // The card's free draw costs nothing; the reveal's close button says OK.
    uint32_t goldBefore = 0, goldAfter = 0;
    std::string infoBefore, infoAfter, closeCaption;
    testkit::RgbaImage frame;
    bool captured = false;

    void Step(EndToEndRun::Frame& now, const EndToEndRun& run, DlgLottery& lottery)
    {
        if (!leave.Step(now.number, testkit::LobbyClip(kLottery + "bgcallbackgroup.btn02")))
            return;
        if (lottery.m_resultShown || !back.Step(now.number, testkit::LobbyClip(kLottery + "btnback")))
            return;
        if (!lottery.IsOnChestPage() || !turn.Step(now.number, testkit::LobbyClip(kLottery + "btnpage01")))
            return;
        if (!cardPageFrame && !Shown("btnpage01") && lottery.GetKindBook().m_moveState == BookImpl::MOVE_IDLE)
            cardPageFrame = now.number;
        if (!cardPageFrame || now.number < cardPageFrame + kSettleFrames)
            return;
        const std::string info = kLottery + "bggroup.bgcardgroup.bgchoose01.bgcard01.txtinfo";
        if (!card.pressed) {
            linesBeforeDraw = run.ServerLines().size();
            goldBefore = Gold();
            infoBefore = testkit::LobbyFieldText(info.c_str());
        }
        if (!card.Step(now.number, testkit::LobbyClip(kLottery + "bggroup.bgcardgroup.bgchoose01.bgcard01.bgcard")))
            return;
        lucky = lucky || !lottery.GetCardLottery()->IsLuckyAnimEnd();
        CCardLottoPrize* reveal = lottery.GetCardLottoPrize();
        if (!revealFrame && reveal->IsShow() && reveal->Card().state == 9)
            revealFrame = now.number;
        if (!revealFrame || now.number < revealFrame + kSettleFrames || captured)
            return;
        goldAfter = Gold();
        infoAfter = testkit::LobbyFieldText(info.c_str());
        closeCaption = testkit::LobbyFieldText((kLottery + "bgwindow.btn.text").c_str());
        captured = now.read(frame);
    }
};

} // namespace lottery_e2e

TEST(EndToEnd, TheLotteryOpensFromTheHomeMenuAndItsBackButtonReturnsHome)
{
    using namespace lottery_e2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("lottery_back", kScenario));
    constexpr uint64_t kLastFrame = 1500;
    run.PaceFrames(1, kLastFrame);
    BackRoad road;
    run.EachFrame(1, kLastFrame, [&road](EndToEndRun::Frame& now) { road.Step(now); });
    run.StopWhen([&road] { return road.homeAgainFrame != 0; }, 5);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(road.opening.lotteryFrame, 0u) << "the lottery never opened; shown: " << testkit::ShownScreens();
    EXPECT_TRUE(road.chestPage);
    EXPECT_TRUE(road.barBound) << "the kit's lottery screen has no menu bar";
    ASSERT_TRUE(road.captured);
    const std::string mismatch =
        testkit::matchReference(road.frame, testkit::ReferencePath("lottery_chest_page.png"), "lottery_chest_page",
                                8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
    EXPECT_NE(road.homeAgainFrame, 0u) << "the back button left the lottery shown; shown: "
                                       << testkit::ShownScreens();
}

TEST(EndToEnd, AChestDrawOpensTheChestsAndNamesThePrize)
{
    using namespace lottery_e2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("lottery_draw", kDrawScenario));
    constexpr uint64_t kLastFrame = 3600;
    run.PaceFrames(1, kLastFrame);
    DrawRoad road;
    CardRoad cards;
    run.EachFrame(1, kLastFrame, [&road, &cards, &run](EndToEndRun::Frame& now) {
        road.Step(now, run);
        if (road.captured)
            cards.Step(now, run, *Lottery());
    });
    run.StopWhen([&cards] { return cards.captured; }, 5);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(road.opening.lotteryFrame, 0u) << "the lottery never opened; shown: " << testkit::ShownScreens();
    ASSERT_NE(road.entriesFrame, 0u) << "the arrow never turned the book to the chest entries";
    EXPECT_EQ(road.entryName, "Silver chest");
    EXPECT_NE(road.entryPrice.find("a draw"), std::string::npos) << road.entryPrice;
    ASSERT_NE(road.kindFrame, 0u) << "the silver chest's entry opened no kind page";
    ASSERT_NE(road.resultFrame, 0u) << "the draw never reached its result; the server saw: "
                                    << testkit::LineWith(run.ServerLines(), {"GET_LOTTO"});
    const std::vector<std::string> lines = run.ServerLines();
    const std::vector<std::string> drawLines(lines.begin() + std::ptrdiff_t(road.linesBeforeDraw), lines.end());
    EXPECT_NE(testkit::LineWith(drawLines, {"GET_LOTTO", "a=1", "type=1", "retry=0", "substitute=0"}), "")
        << testkit::LineWith(drawLines, {"GET_LOTTO"});
    EXPECT_EQ(road.rewardName, "Energy shells");
    EXPECT_EQ(road.goldBefore, road.goldAfter + 100) << "the draw's price in gold";
    const std::string expected[6] = {"Coral fin", "Energy shells", "Crate of fins", "Coral fin", "Crate of fins",
                                     "Coral fin"};
    for (int k = 0; k < 6; ++k)
        EXPECT_EQ(road.plates[k], expected[k]) << "chest " << k + 1;
    ASSERT_TRUE(road.captured);
    const std::string mismatch =
        testkit::matchReference(road.frame, testkit::ReferencePath("lottery_result.png"), "lottery_result", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;

    ASSERT_NE(cards.cardPageFrame, 0u) << "the arrow never turned the book back to the card page";
    ASSERT_NE(cards.revealFrame, 0u) << "the card draw was never revealed; the server saw: "
                                     << testkit::LineWith(run.ServerLines(), {"GET_LOTTO"});
    const std::vector<std::string> cardLines(lines.begin() + std::ptrdiff_t(cards.linesBeforeDraw), lines.end());
    EXPECT_NE(testkit::LineWith(cardLines, {"GET_LOTTO", "a=0", "type=3", "retry=0", "substitute=0"}), "")
        << testkit::LineWith(cardLines, {"GET_LOTTO"});
    EXPECT_TRUE(cards.lucky) << "the reply's luck ran no luck animation";
    EXPECT_EQ(cards.infoBefore, "Free draw 1");
    EXPECT_EQ(cards.goldAfter, cards.goldBefore) << "the draw offered as free cost gold";
    EXPECT_NE(cards.infoAfter, cards.infoBefore) << "the used free draw is still offered";
    EXPECT_EQ(cards.closeCaption, "OK") << "the reveal's close button has no caption";
    ASSERT_TRUE(cards.captured);
    const std::string revealMismatch = testkit::matchReference(
        cards.frame, testkit::ReferencePath("lottery_card_reveal.png"), "lottery_card_reveal", 8, 0.01);
    EXPECT_TRUE(revealMismatch.empty()) << revealMismatch;
}

namespace lottery_e2e {

// The lottery at rest on its card page (the book turned fully to its first page).
bool OnCardPage()
{
    DlgLottery* lottery = Lottery();
    return lottery && lottery->IsShow() && testkit::NoServerWait() && lottery->IsOnChestPage() &&
           lottery->GetKindBook().m_moveState == BookImpl::MOVE_IDLE && !Shown("btnpage01") && Shown("btnpage02");
}

} // namespace lottery_e2e

// A card's help button opens the prize list of the card's kind, titled as the prize list.
TEST(EndToEnd, ALotteryCardsHelpButtonOpensItsKindsPrizeList)
{
    using namespace lottery_e2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("lottery_card_help", kScenario));
    bool locked = true;
    std::string title;
    int kind = -1;
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        {"home", &testkit::HomeAtRest, &testkit::FeatureMenuToggle, ""},
        {"feature menu", [] { return testkit::OpenFeatureMenuButton(kLotteryButton) != nullptr; },
         [] { return testkit::OpenFeatureMenuButton(kLotteryButton); }, ""},
        {"card page",
         [&] {
             if (!OnCardPage() || Lottery()->GetCardLottery()->Cards().size() < 2)
                 return false;
             locked = Lottery()->GetCardLottery()->Cards()[1].locked;
             return true;
         },
         [] { return testkit::LobbyClip(kLottery + "bggroup.bgcardgroup.bgchoose01.bgcard02.btnhelp"); }, ""},
        {"prize list",
         [&] {
             LottoPrizeList* list = Lottery() ? Lottery()->GetPrizeList() : nullptr;
             if (!list || !list->IsShow() || !testkit::NoServerWait())
                 return false;
             kind = list->Kind();
             title = testkit::LobbyFieldText((kLottery + "bglottoinfo.txttitle").c_str());
             return true;
         },
         nullptr, "lottery_card_prizes"},
    });
    ASSERT_EQ(run.WalkRoad(road, 2400, [&road] { return road.Done(); }, 10), 0);
    EXPECT_TRUE(road.Done()) << road.Walked() << "\nshown: " << testkit::ShownScreens();
    EXPECT_FALSE(locked) << "the second card is open in the kit";
    EXPECT_EQ(4, kind) << "the second card draws kind 4";
    EXPECT_EQ("Prizes", title);
    const std::string mismatch = road.CompareFrames();
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

namespace lottery_e2e {

CCardLottoPrize* ShownReveal()
{
    DlgLottery* lottery = Lottery();
    CCardLottoPrize* reveal = lottery ? lottery->GetCardLottoPrize() : nullptr;
    return reveal && reveal->IsShow() ? reveal : nullptr;
}

} // namespace lottery_e2e

// The card reveal's window as a person taps it: a tap while the card still opens skips to the
// whole prize at once (not after the three seconds' fade), and a tap on the finished reveal closes
// the window over the card page.
TEST(EndToEnd, ATapSkipsTheCardRevealAndTheNextClosesIt)
{
    using namespace lottery_e2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("lottery_card_skip", kDrawScenario));
    int stateAtTap = -1, brightness = -1;
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        {"home", &testkit::HomeAtRest, &testkit::FeatureMenuToggle, ""},
        {"feature menu", [] { return testkit::OpenFeatureMenuButton(kLotteryButton) != nullptr; },
         [] { return testkit::OpenFeatureMenuButton(kLotteryButton); }, ""},
        {"card page", &OnCardPage,
         [] { return testkit::LobbyClip(kLottery + "bggroup.bgcardgroup.bgchoose01.bgcard01.bgcard"); }, ""},
        {"revealing",
         [&] {
             CCardLottoPrize* reveal = ShownReveal();
             if (!reveal || reveal->Card().state < 3 || reveal->Card().state >= 8)
                 return false;
             stateAtTap = reveal->Card().state;
             return true;
         },
         [] { return testkit::LobbyClip(kLottery + "bgwindow.btn"); }, ""},
        {"skipped",
         [&] {
             CCardLottoPrize* reveal = ShownReveal();
             if (!reveal || reveal->Card().state < 8)
                 return false;
             brightness = reveal->Card().brightness;
             return true;
         },
         [] { return testkit::LobbyClip(kLottery + "bgwindow.btn"); }, ""},
        {"closed", [] { return !ShownReveal() && OnCardPage(); }, nullptr, ""},
    });
    ASSERT_EQ(run.WalkRoad(road, 3000, [&road] { return road.Done(); }, 10), 0);
    EXPECT_TRUE(road.Done()) << road.Walked() << "\nshown: " << testkit::ShownScreens();
    EXPECT_LT(stateAtTap, 8);
    EXPECT_EQ(255, brightness) << "the skip shows the prize at full brightness";
    // The fade alone takes three seconds (90 frames); the skip ends it within the settle of the stop.
    const std::vector<uint64_t>& reached = road.Reached();
    ASSERT_EQ(reached.size(), 7u);
    EXPECT_LT(reached[5] - reached[4], uint64_t(60)) << "the tap did not skip the reveal";
}
