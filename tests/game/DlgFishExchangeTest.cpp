// Breaking a fish into pearls through a lobby movie of the screen's clips: the question for the
// pearls, the confirmation, the fade and the result with and without the bonus, and the failure.
#include "Game/menu/gallery/DlgFishExchange.h"

#include "Game/data/WorldRows.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "base/network/NetPacket.h"
#include "fplayer/src/fplayer/character.h"
#include "support/ActorPackets.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/LobbyScreenFixture.h"
#include "support/PacketRecordWriter.h"
#include "support/SessionPackets.h"
#include "support/TableRows.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace dlg_fish_exchange_test {

using testkit::BodyWriter;

const std::string kScreen = "ModeBreakFish";
constexpr uint32_t kRace = 5;

std::string BreakMovie()
{
    testkit::ClipTreeMovie m("LGM");
    m.Box("moduleaquarium", 0, 0, 960, 640);
    m.Box(kScreen, 100, 100, 860, 540).Text(kScreen + ".txttitle", 120, 110);
    for (const char* side : {"bgitem01", "bgitem02"}) {
        const std::string s = kScreen + "." + side;
        m.Box(s, 120, 150, 460, 450).Text(s + ".txttitle", 120, 150).Text(s + ".txtname", 120, 420);
        m.Box(s + ".displaycallback", 130, 180, 450, 400).Box(s + ".animlight", 120, 150, 460, 450, 3);
        m.Box(s + ".animbonus", 120, 150, 460, 450, 14).Box(s + ".animbonus.bgbonus", 120, 150, 200, 200, 3);
    }
    m.Box(kScreen + ".btnok", 400, 470, 560, 520, 2).Text(kScreen + ".btnok.text", 400, 480);
    m.Box(kScreen + ".btnWindowClose", 800, 100, 850, 150, 2);
    m.Box(kScreen + ".anim", 100, 100, 860, 540, 5);
    m.Box(kScreen + ".btn", 100, 100, 860, 540);
    return m.Bytes();
}

class DlgFishExchangeTest : public testkit::LobbyScreenFixture {
protected:
    void SetUp() override
    {
        strings = std::make_unique<testkit::UiStrings>(
            2000, std::map<int, std::string>{{1827, "Break this fish?"},
                                             {1828, "Breaking %s failed"},
                                             {1832, "%s and a bonus %s make %s"},
                                             {1833, "You got %s"},
                                             {1834, "Gives %s"},
                                             {1898, "Break"},
                                             {1899, "Done"},
                                             {1900, "Keep one fish"},
                                             {1943, "Enhanced to %d: break?"}});
        ObjectMgr::newInstance();
        SetUpLobby(BreakMovie());
        screen = dynamic_cast<DlgFishExchange*>(lgm->GetDlg(67));
        ASSERT_NE(nullptr, screen);
        CharacterRace race;
        race.id = kRace;
        rows.Add(race);
    }
    void TearDown() override
    {
        LobbyScreenFixture::TearDown();
        testkit::DropSingleton<ObjectMgr>();
        strings.reset();
    }
    void Fish(int count)
    {
        std::vector<uint64_t> ids;
        for (int k = 1; k <= count; ++k)
            ids.push_back(Guid(uint32_t(k)));
        Aquarium* tank = Aquarium::newInstance();
        CNetPacket<4096> list(38);
        const std::string body = testkit::WriteFishList(ids, std::vector<uint32_t>(ids.size(), kRace));
        list.Append(body.data(), body.size());
        ASSERT_TRUE(tank->InitAquariumFromCreatePacket(list));
    }
    static uint64_t Guid(uint32_t id) { return Aquarium::kFishKind | id; }
    void Open(uint64_t guid)
    {
        screen->m_fishGuid = guid;
        screen->Show(true);
    }
    // The resolve reply of fish 1: its pearls and their bonus amount.
    void Pearls(uint32_t pearls, uint32_t bonus)
    {
        testkit::ReceivePacket(*session, 228, BodyWriter().u32(1).u32(1).u8(1).u32(pearls).u32(bonus).u32(0).str());
    }
    bool Tap(const std::string& path)
    {
        char p[] = "";
        return screen->onClicked(p, Clip(path), 0, RoradeVO::Cursor());
    }
    DlgMsgBox* Box() { return dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)); }
    std::string LastBoxText() { return Box()->GetQueue().empty() ? "(none)" : Box()->GetQueue().back().text; }
    void Answer(int code)
    {
        ASSERT_FALSE(Box()->GetQueue().empty());
        ASSERT_NE(nullptr, Box()->GetQueue().back().callback);
        Box()->GetQueue().back().callback->Execute(&code);
    }
    // Breaks fish 1 (of two) giving `pearls` with a `bonus` amount; the server grants `result`.
    void Break(uint32_t pearls, uint32_t bonus, uint32_t result)
    {
        Fish(2);
        Open(Guid(1));
        screen->Update(16);
        Pearls(pearls, bonus);
        Tap(kScreen + ".btnok");
        Answer(10);
        testkit::ReceivePacket(*session, 230, BodyWriter().u8(1).u32(1).u32(1).u32(0).u32(result).str());
    }

    std::unique_ptr<testkit::UiStrings> strings;
    testkit::TableRows rows;
    DlgFishExchange* screen = nullptr;
};

// Opening asks for the fish's pearls and shows them once they arrive.
TEST_F(DlgFishExchangeTest, OpeningAsksForThePearlsOfTheFish)
{
    Fish(2);
    Open(Guid(1));
    ASSERT_EQ(1, Sent(227));
    EXPECT_EQ(BodyWriter().u32(1).u32(1).str(), Bodies(227)[0]);
    EXPECT_TRUE(UIWaitMgr::s_instance->IsWaiting(228));
    Pearls(5, 8);
    EXPECT_EQ("Gives 5", Text(kScreen + ".bgitem02.txtname"));
    EXPECT_EQ("Break this fish?", Text(kScreen + ".txttitle"));
    EXPECT_TRUE(Visible(kScreen + ".btnok"));
}

// A fish that is not in the world sends nothing and offers nothing to break.
TEST_F(DlgFishExchangeTest, AFishWithoutAUnitAsksNothing)
{
    Fish(2);
    Open(Guid(9));
    EXPECT_TRUE(screen->IsShow());
    EXPECT_EQ(0, Sent(227));
    EXPECT_FALSE(Visible(kScreen + ".btnok"));
    EXPECT_EQ("", Text(kScreen + ".bgitem02.txtname"));
}

// With one fish left breaking is refused; with two the confirmation is asked, and its confirm
// sends the breaking with the pearls and waits for it.
TEST_F(DlgFishExchangeTest, BreakingNeedsTwoFishAndAConfirmation)
{
    Fish(1);
    Open(Guid(1));
    Pearls(5, 8);
    Tap(kScreen + ".btnok");
    EXPECT_EQ("Keep one fish", LastBoxText());
    EXPECT_FALSE(Visible(kScreen + ".btnok"));

    Fish(2);
    Open(Guid(1));
    Pearls(5, 8);
    Tap(kScreen + ".btnok");
    EXPECT_EQ("Break this fish?", LastBoxText());
    Answer(11);
    EXPECT_EQ(0, Sent(229)) << "cancel";
    Answer(10);
    ASSERT_EQ(1, Sent(229));
    EXPECT_EQ(BodyWriter().u32(1).u32(1).u32(5).str(), Bodies(229)[0]) << "one fish, its pearls";
    EXPECT_TRUE(UIWaitMgr::s_instance->IsWaiting(230));
    EXPECT_TRUE(screen->m_bSent);
    EXPECT_FALSE(Visible(kScreen + ".btnok"));
}

// A break whose screen was closed from elsewhere before its done button (an accepted invitation
// closes every dialog) leaves the next opening asking again: its break button does not just close.
TEST_F(DlgFishExchangeTest, AnOpeningAfterABreakClosedFromElsewhereAsksAgain)
{
    Fish(2);
    Open(Guid(1));
    Pearls(5, 8);
    Tap(kScreen + ".btnok");
    Answer(10);
    ASSERT_EQ(1, Sent(229));
    testkit::ReceivePacket(*session, 230, BodyWriter().u8(1).u32(1).u32(1).u32(0).u32(5).str());
    lgm->CloseAllDlg(nullptr);

    Open(Guid(1));
    Pearls(5, 8);
    screen->Update(16);
    ASSERT_TRUE(Visible(kScreen + ".btnok"));
    const size_t boxes = Box()->GetQueue().size();
    Tap(kScreen + ".btnok");
    EXPECT_TRUE(screen->IsShow()) << "the break button closed the screen";
    ASSERT_EQ(boxes + 1, Box()->GetQueue().size());
    EXPECT_EQ("Break this fish?", LastBoxText());
}

// The result after the fade: the bonus amount shows the bonus texts and animation; the plain
// amount, or a bonus equal to it, shows the plain text.
TEST_F(DlgFishExchangeTest, TheResultShowsTheBonusOnlyWhenGranted)
{
    const struct {
        uint32_t pearls, bonus, result;
        bool bonusShown;
        std::string title;
    } cases[] = {{5, 8, 8, true, "X5 and a bonus X3 make X8"},
                 {5, 8, 5, false, "You got X5"},
                 {5, 5, 5, false, "You got X5"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.result);
        Break(c.pearls, c.bonus, c.result);
        EXPECT_EQ(DlgFishExchange::STATE_FADING, screen->m_state);
        screen->Update(1000);
        EXPECT_EQ(DlgFishExchange::STATE_FADING, screen->m_state);
        EXPECT_NEAR(0.35f, screen->m_modelScale, 0.01f);
        screen->Update(1008);
        screen->Update(16);
        EXPECT_EQ(DlgFishExchange::STATE_DONE, screen->m_state);
        screen->Update(16);
        std::string title;
        for (char ch : Text(kScreen + ".txttitle"))
            title += ch;
        // The pearl pictures' markup stays out of the comparison.
        std::string plain;
        bool tag = false;
        for (char ch : title) {
            if (ch == '\x12')
                tag = true;
            else if (ch == '\x13')
                tag = false;
            else if (!tag)
                plain += ch;
        }
        EXPECT_EQ(c.title, plain);
        EXPECT_EQ(c.bonusShown, Visible(kScreen + ".bgitem02.animbonus"));
        EXPECT_EQ(c.bonusShown, Text(kScreen + ".bgitem02.txtname").find("#00ff00") != std::string::npos);
        EXPECT_DOUBLE_EQ(0.36, screen->m_iconInset);
        EXPECT_EQ("Done", Text(kScreen + ".btnok.text"));
        EXPECT_TRUE(Visible(kScreen + ".btnok"));
        Tap(kScreen + ".btnok");
        EXPECT_FALSE(screen->IsShow()) << "the done button closes";
        EXPECT_FALSE(screen->m_bSent);
        game->m_mapExchangeInfo.clear();
    }
}

// A tap during the fade ends it at the next frame of 8 ms or more.
TEST_F(DlgFishExchangeTest, ATapEndsTheFade)
{
    Break(5, 8, 5);
    screen->Update(100);
    EXPECT_TRUE(Tap(kScreen + ".btnWindowClose"));
    EXPECT_TRUE(screen->IsShow()) << "the tap only ends the fade";
    screen->Update(7);
    EXPECT_EQ(DlgFishExchange::STATE_FADING, screen->m_state);
    screen->Update(8);
    EXPECT_EQ(DlgFishExchange::STATE_RESULT, screen->m_state);
    screen->Update(16);
    EXPECT_EQ(DlgFishExchange::STATE_DONE, screen->m_state);
    EXPECT_EQ(0u, screen->m_fadeColor.color) << "the broken fish stays faded out, not back in white";
    EXPECT_EQ(0.0f, screen->m_modelScale);
}

// Breaking the fish the player plays with takes it out of the recent fish.
TEST_F(DlgFishExchangeTest, TheCurrentFishLeavesTheRecentFish)
{
    Fish(2);
    Aquarium::s_instance->SaveSelectedFish(Guid(2));
    Aquarium::s_instance->SaveSelectedFish(Guid(1));
    ASSERT_EQ(Guid(1), session->m_characterGuid);
    Open(Guid(1));
    Pearls(5, 8);
    Tap(kScreen + ".btnok");
    Answer(10);
    testkit::ReceivePacket(*session, 230, BodyWriter().u8(1).u32(1).u32(1).u32(0).u32(5).str());
    Tap(kScreen + ".btnok");
    screen->Update(8);
    screen->Update(16);
    const auto& recent = Aquarium::s_instance->GetRecentFish();
    EXPECT_EQ(recent.end(), std::find(recent.begin(), recent.end(), Guid(1)));
    EXPECT_EQ(Guid(2), session->m_characterGuid);
}

// A failure names the fish; a long name is cut on a character boundary.
TEST_F(DlgFishExchangeTest, AFailureNamesTheFishCutOnACharacter)
{
    Break(5, 8, 5);
    screen->m_fishName.clear();
    for (int k = 0; k < 40; ++k)
        screen->m_fishName += "\xC3\xA9";  // two bytes each
    testkit::ReceivePacket(*session, 230, BodyWriter().u8(0).u32(0).str());
    std::string expected = "Breaking ";
    while (expected.size() + 2 <= 63)
        expected += "\xC3\xA9";
    EXPECT_EQ(expected, LastBoxText()) << "63 bytes at most, no half character";
    EXPECT_TRUE(screen->m_bFailed);
    EXPECT_EQ(DlgFishExchange::STATE_INFO, screen->m_state);
    EXPECT_FALSE(Visible(kScreen + ".btnok"));
}

} // namespace dlg_fish_exchange_test
