// The fish panel through a lobby movie of its clips over a tank of fish: a fish's attribute
// totals (own and visited), the lines' bars and the stars, the capacity line and its purchase
// prompt, what the panel offers by where it was opened from, the enhancement query, the active
// fish and the break button's lock check.
#include "Game/menu/DlgAfterSelectFish.h"

#include "Game/Network/GameSessionGlobals.h"
#include "Game/data/CDbStringMgr.h"
#include "Game/data/StringRows.h"
#include "Game/data/WorldRows.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/MoneyChecks.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/network/NetPacket.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/root.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ActorPackets.h"
#include "support/ClipTreeMovie.h"
#include "support/CurrentUser.h"
#include "support/DropSingleton.h"
#include "support/LobbyScreenFixture.h"
#include "support/PacketRecordWriter.h"
#include "support/SessionPackets.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace fish_panel_test {

const std::string kPanel = "ModeAfterSelectFish";
constexpr uint32_t kRace = 3;
constexpr uint32_t kRaceName = 55;

std::string Numbered(const std::string& base, int n)
{
    char name[128];
    std::snprintf(name, sizeof name, "%s%02d", base.c_str(), n);
    return name;
}

std::string PanelMovie()
{
    testkit::ClipTreeMovie m("LGM");
    m.Box("moduleaquarium", 0, 0, 960, 640);
    m.Box("bgvisit", 0, 0, 960, 640);
    m.Box("ModeBreakFish", 0, 0, 960, 640).Box("modelGrowup", 0, 0, 960, 640);
    m.Box(kPanel, 656, 40, 944, 600);
    // The menu bar's capacity holder.
    m.Box("bgbar", 10, 10, 200, 40).Text("bgbar.bgnumber.txtnumber", 20, 15);
    const std::string p = kPanel + ".";
    for (const char* button : {"btn_empty", "btnBreakfish", "btnphoto", "btnshopchest", "btnRotateFish", "btnpage03",
                               "btnpage04", "btnswitching", "btnjinhua", "btnchoosefish", "btnbihe",
                               "bgshuxing.btntip", "bgshuomin.btnWindowClose", "bgshuomin.btnCancel"})
        m.Box(p + button, 660, 50, 700, 90, 3);
    m.Timeline(p + "bgchoosestate", 15).Box(p + "bgchoosestate", 660, 100, 700, 120, 15);
    m.Timeline(p + "animzhankai", 15).Box(p + "animzhankai", 660, 500, 860, 580, 15);
    m.Box(p + "btnbihe.bgzhankai", 880, 540, 900, 580).Box(p + "btnbihe.bgbihe", 900, 540, 920, 580);
    m.Text(p + "btnchoosefish.text", 660, 60).Text(p + "txtattribute", 660, 130);
    m.Box(p + "bgshuomin", 200, 100, 760, 500);
    const char* const bars[5] = {"bghp", "bgSpeed", "bgEndurance", "bgAnger", "bgDefense"};
    for (int i = 1; i <= 5; ++i) {
        const std::string line = Numbered(p + "bggroup.bgline", i);
        m.Box(line, 660, 150 + 30 * i, 940, 175 + 30 * i).Text(line + ".txthp", 700, 150 + 30 * i);
        for (int k = 1; k <= 5; ++k)
            m.Box(Numbered(line + "." + bars[i - 1], k), 800 + 20 * k, 150 + 30 * i, 815 + 20 * k, 165 + 30 * i, 2);
        m.Text(Numbered(p + "bgshuxing.bgline", i) + ".text", 660, 150 + 30 * i);
    }
    for (int k = 1; k <= 9; ++k)
        m.Box(Numbered(p + "bgstargroup.bgstar", k), 660 + 25 * k, 140, 680 + 25 * k, 160, 3);
    return m.Bytes();
}

// A fish list 38 of fish of this race.
std::string FishList(const std::vector<uint64_t>& ids)
{
    return testkit::WriteFishList(ids, std::vector<uint32_t>(ids.size(), kRace));
}

constexpr uint64_t Fish(uint32_t id)
{
    return Aquarium::kFishKind | id;
}

class DlgAfterSelectFishTest : public testkit::LobbyScreenFixture {
protected:
    void SetUp() override
    {
        strings = std::make_unique<testkit::UiStrings>(2100, std::map<int, std::string>{
                                                                 {63, "Pay %s for %d more places?"},
                                                                 {66, "The tank is as big as it gets"},
                                                                 {2067, "This fish is locked"},
                                                             });
        ObjectMgr::newInstance();
        SetUpLobby(PanelMovie());
        testkit::SetCurUserLevel(*game, 20); // every feature unlocked
        UIWaitMgr::newInstance();
        panel = dynamic_cast<DlgAfterSelectFish*>(lgm->GetDlg(LGM::DLG_AFTER_SELECT_FISH));
        ASSERT_NE(nullptr, panel);
        tank = Aquarium::newInstance();
        CNetPacket<4096> list(38);
        const std::string body = FishList({Fish(1), Fish(2)});
        list.Append(body.data(), body.size());
        ASSERT_TRUE(tank->InitAquariumFromCreatePacket(list));
        for (uint64_t id : {Fish(1), Fish(2)})
            Unit(id)->SetU32Value(5, kRace);
        CharacterRace race;
        race.id = kRace;
        race.nameId = kRaceName;
        race.gradeHalves = 5;
        DatabaseMgr::GetTable<CharacterRace>(false)->AddEntry(&race);
        String_Creature name;
        name.id = kRaceName;
        name.text = "Angelfish";
        DatabaseMgr::GetTable<String_Creature>(false)->AddEntry(&name);
        // Base speed, endurance, anger and hp of the race.
        PlayerCreateInfo base;
        base.id = kRace;
        base.c10_20[2] = 800;
        base.c10_20[3] = 100;
        base.c10_20[4] = 90;
        base.c10_20[6] = 1000;
        game->m_mapCreateInfo[kRace] = base;
        game->m_aquariumCapacity = 4;
    }
    void TearDown() override
    {
        LobbyScreenFixture::TearDown();
        testkit::DropSingleton<ObjectMgr>();
        DatabaseMgr::GetTable<CharacterRace>(false, true);
        DatabaseMgr::GetTable<String_Creature>(false, true);
        g_bChooseAquarium = false;
        strings.reset();
    }
    static Player* Unit(uint64_t id) { return dynamic_cast<Player*>(ObjectMgr::FindUnit(id)); }
    // The fish's enhancement record with these bonuses (speed, endurance, anger, hp order).
    void Bonuses(uint32_t fish, std::vector<uint32_t> values)
    {
        st_strengthen_info info;
        info.characterId = fish;
        info.values = std::move(values);
        game->m_vecStrengthenInfo.push_back(info);
    }
    // The panel opened on this fish from the home screen (or the other aquarium).
    void Open(uint64_t fish, bool fromHome = true)
    {
        tank->SelectFish(Unit(fish));
        panel->SetLastDlg(lgm->GetDlg(fromHome ? LGM::DLG_AQUARIUM : LGM::DLG_OTHER_AQUARIUM));
        panel->Show(true);
    }
    void Click(const std::string& path) { panel->onClicked(nullptr, Clip(kPanel + "." + path), 0, RoradeVO::Cursor()); }
    int Frame(const std::string& path)
    {
        fplayer::character* clip = Clip(kPanel + "." + path);
        return clip ? clip->get_current_frame() : -1;
    }
    // One movie frame and one panel update.
    void Frame(int ms = 33)
    {
        lgm->GetMovie()->GetRoot()->advance(ms / 1000.0f);
        panel->Update(ms);
    }
    const DlgMsgBox::tag_MsgItem* LastMessage()
    {
        auto* box = dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX));
        return box && !box->GetQueue().empty() ? &box->GetQueue().back() : nullptr;
    }

    std::unique_ptr<testkit::UiStrings> strings;
    DlgAfterSelectFish* panel = nullptr;
    Aquarium* tank = nullptr;
};

// Own fish: race base + enhancement bonus (a short bonus list adds 0 for the missing kinds).
// A visited fish: its update values 88, 85, 86, 87 stand for the bonuses. The hidden fifth
// total takes the speed kind's base and bonus (and, visiting, the unit's value 0), as the
// attribute table has it.
TEST_F(DlgAfterSelectFishTest, TotalsAddTheBonusesOfTheOwnOrTheVisitedFish)
{
    Bonuses(1, {10, 20});
    Bonuses(2, {1, 2, 3, 4});
    int totals[5];
    DlgAfterSelectFish::GetFishTotalAttribute(1, totals);
    EXPECT_EQ((std::vector<int>{1000, 810, 120, 90, 810}), std::vector<int>(totals, totals + 5));
    DlgAfterSelectFish::GetFishTotalAttribute(2, totals);
    EXPECT_EQ((std::vector<int>{1004, 801, 102, 93, 801}), std::vector<int>(totals, totals + 5));
    int bonus[5];
    DlgAfterSelectFish::GetFishStrengthAttribute(2, bonus);
    EXPECT_EQ((std::vector<int>{4, 1, 2, 3, 0}), std::vector<int>(bonus, bonus + 5));

    game->m_bVisitingOtherAquarium = true;
    Player* fish = Unit(Fish(2));
    fish->SetU32Value(88, 500);
    fish->SetU32Value(85, 50);
    fish->SetU32Value(86, 5);
    fish->SetU32Value(87, 7);
    DlgAfterSelectFish::GetFishTotalAttribute(2, totals);
    EXPECT_EQ((std::vector<int>{1500, 850, 105, 97, int(fish->GetUInt32Value(0)) + 800}),
              std::vector<int>(totals, totals + 5));

    // An unknown fish or race: all 0.
    DlgAfterSelectFish::GetFishTotalAttribute(9, totals);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 0}), std::vector<int>(totals, totals + 5));
    fish->SetU32Value(5, 77);
    DlgAfterSelectFish::GetFishTotalAttribute(2, totals);
    EXPECT_EQ((std::vector<int>{0, 0, 0, 0, 0}), std::vector<int>(totals, totals + 5));
}

TEST_F(DlgAfterSelectFishTest, AValueReachesTheLevelOfTheThresholdsItPasses)
{
    const struct {
        int index, value, level;
    } cases[] = {
        {0, 999, 0}, {0, 1000, 1}, {0, 8000, 10}, {0, 7999, 9}, {1, 3499, 9}, {1, 3500, 10},
        {2, 99, 0},  {3, 300, 10}, {3, 299, 9},   {4, 9999, 0}, {0, -5, 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.level, DlgAfterSelectFish::AttributeLevel(c.index, c.value)) << c.index << " " << c.value;
}

// The picked fish's name, stars and lines: level 3 of hp is one full bar and one half; the
// fifth line is hidden and unlabelled; 5 half stars are full, full, half and six empty.
TEST_F(DlgAfterSelectFishTest, ThePanelShowsTheNameStarsAndBarsOfThePickedFish)
{
    Bonuses(1, {300, 0, 0, 150});
    Open(Fish(1));
    EXPECT_TRUE(panel->IsShow());
    EXPECT_TRUE(g_bChooseAquarium);
    EXPECT_EQ("Angelfish", Text(kPanel + ".txtattribute"));
    EXPECT_EQ("1,150", Text(kPanel + ".bggroup.bgline01.txthp"));
    EXPECT_EQ("1,100", Text(kPanel + ".bggroup.bgline02.txthp"));
    EXPECT_EQ("ui1484", Text(kPanel + ".bgshuxing.bgline01.text"));
    EXPECT_EQ("ui1360", Text(kPanel + ".bgshuxing.bgline04.text"));
    EXPECT_EQ("", Text(kPanel + ".bgshuxing.bgline05.text"));
    EXPECT_FALSE(Visible(kPanel + ".bggroup.bgline05"));
    const std::string hp = kPanel + ".bggroup.bgline01.bghp";
    EXPECT_TRUE(Visible(Numbered(hp, 1)));
    EXPECT_EQ(0, Frame("bggroup.bgline01.bghp01"));
    EXPECT_TRUE(Visible(Numbered(hp, 2)));
    EXPECT_EQ(1, Frame("bggroup.bgline01.bghp02"));
    for (int k = 3; k <= 5; ++k)
        EXPECT_FALSE(Visible(Numbered(hp, k))) << k;
    // Speed 1100 is level 6: three full bars.
    for (int k = 1; k <= 5; ++k)
        EXPECT_EQ(k <= 3, Visible(Numbered(kPanel + ".bggroup.bgline02.bgSpeed", k))) << k;
    const int stars[9] = {1, 1, 0, 2, 2, 2, 2, 2, 2};
    for (int k = 1; k <= 9; ++k) {
        EXPECT_TRUE(Visible(Numbered(kPanel + ".bgstargroup.bgstar", k)));
        EXPECT_EQ(stars[k - 1], Frame(Numbered("bgstargroup.bgstar", k))) << k;
    }
    panel->Show(false);
    EXPECT_FALSE(panel->IsShow());
}

TEST_F(DlgAfterSelectFishTest, OpenedFromAVisitThePanelOffersOnlyThePageArrows)
{
    const char* const homeOnly[] = {"btnBreakfish", "btnshopchest", "btnswitching", "btnjinhua", "btnbihe"};
    Open(Fish(1), false);
    EXPECT_TRUE(panel->IsFromVisit());
    for (const char* b : homeOnly)
        EXPECT_FALSE(Visible(kPanel + "." + b)) << b;
    EXPECT_FALSE(Visible(kPanel + ".btnchoosefish"));
    EXPECT_FALSE(Visible(kPanel + ".bgchoosestate"));
    EXPECT_TRUE(Visible(kPanel + ".btnpage03"));
    EXPECT_TRUE(Visible(kPanel + ".btnpage04"));

    Open(Fish(1), true);
    EXPECT_FALSE(panel->IsFromVisit());
    for (const char* b : homeOnly)
        EXPECT_TRUE(Visible(kPanel + "." + b)) << b;
    EXPECT_TRUE(Visible(kPanel + ".btnchoosefish"));
}

// Without enhancement records the panel asks for them once per showing, under wait 197; with
// records it asks nothing.
TEST_F(DlgAfterSelectFishTest, ShowingWithoutEnhancementRecordsAsksForThem)
{
    Open(Fish(1));
    EXPECT_EQ(1, Sent(196));
    EXPECT_TRUE(UIWaitMgr::s_instance->IsWaiting(DlgAfterSelectFish::kQueryWait));
    UIWaitMgr::s_instance->CancelAll();
    Bonuses(1, {1, 1, 1, 1});
    Open(Fish(1));
    EXPECT_EQ(1, Sent(196));
}

TEST_F(DlgAfterSelectFishTest, TheChooseButtonMakesThePickedFishTheActiveOne)
{
    Bonuses(2, {0, 0, 0, 0});
    session->m_characterGuid = Fish(1);
    Open(Fish(2));
    EXPECT_TRUE(Visible(kPanel + ".btnchoosefish"));
    EXPECT_FALSE(Visible(kPanel + ".bgchoosestate"));
    Click("btnchoosefish");
    EXPECT_EQ(Fish(2), session->m_characterGuid);
    EXPECT_FALSE(Visible(kPanel + ".btnchoosefish"));
    EXPECT_TRUE(Visible(kPanel + ".bgchoosestate"));
    // Shown again, the active fish's mark rests on its last frame.
    Open(Fish(2));
    EXPECT_TRUE(Visible(kPanel + ".bgchoosestate"));
    EXPECT_EQ(DlgAfterSelectFish::kChosenFrame, Frame("bgchoosestate"));
}

// A fish without an exchange record counts as locked (its record is made locked); an unlocked
// one goes to the breaking screen, which gets its object id.
TEST_F(DlgAfterSelectFishTest, BreakingAFishWaitsForItsRecordToUnlockIt)
{
    Bonuses(1, {0, 0, 0, 0});
    Open(Fish(1));
    Click("btnBreakfish");
    const DlgMsgBox::tag_MsgItem* message = LastMessage();
    ASSERT_NE(nullptr, message);
    EXPECT_EQ("This fish is locked", message->text);
    ASSERT_EQ(1u, game->m_mapExchangeInfo.count(1));
    EXPECT_TRUE(game->m_mapExchangeInfo[1].locked);
    EXPECT_TRUE(panel->IsShow());

    game->m_mapExchangeInfo[1].locked = false;
    Click("btnBreakfish");
    auto* exchange = dynamic_cast<DlgFishExchange*>(lgm->GetDlg(67));
    ASSERT_NE(nullptr, exchange);
    EXPECT_TRUE(exchange->IsShow());
    EXPECT_EQ(Fish(1), exchange->m_fishGuid);
    EXPECT_FALSE(panel->IsShow());
}

TEST_F(DlgAfterSelectFishTest, TheEnhanceButtonOpensTheScreenOnThePickedFish)
{
    Bonuses(1, {0, 0, 0, 0});
    Bonuses(2, {0, 0, 0, 0});
    Open(Fish(2));
    Click("btnjinhua");
    auto* screen = dynamic_cast<DlgCharacterStrengthen*>(lgm->GetDlg(LGM::DLG_CHARACTER_STRENGTHEN));
    ASSERT_NE(nullptr, screen);
    EXPECT_TRUE(screen->IsShow());
    EXPECT_EQ(1, screen->GetSelected()) << "the screen selects the panel's fish";
    EXPECT_EQ(panel, screen->GetLastDlg());
    EXPECT_FALSE(panel->IsShow());
}

// The count over the capacity, in red once the tank is full; the purchase prompt's price by the
// capacity (the first purchase is cheaper), and only a notice at the maximum.
TEST_F(DlgAfterSelectFishTest, TheCapacityLineAndItsPurchasePrompt)
{
    const struct {
        int capacity;
        std::string shown;
    } lines[] = {
        {2, "\x12" "font color='#ff0000'" "\x13" "2" "\x12" "/font" "\x13" "/2"},
        {1, "\x12" "font color='#ff0000'" "\x13" "2" "\x12" "/font" "\x13" "/1"},
        {3, "2/3"},
    };
    for (const auto& l : lines) {
        game->m_aquariumCapacity = l.capacity;
        DlgAfterSelectFish::SetCapacityNumber(lgm, Clip("bgbar"));
        EXPECT_EQ(l.shown, Text("bgbar.bgnumber.txtnumber")) << l.capacity;
    }

    const struct {
        int capacity;
        int price;
        int buttons;
    } prompts[] = {{18, 0, 10}, {25, 0, 10}, {4, 2, 30}, {6, 5, 30}};
    for (const auto& p : prompts) {
        game->m_aquariumCapacity = p.capacity;
        DlgAfterSelectFish::ExtendCapacity(nullptr);
        const DlgMsgBox::tag_MsgItem* message = LastMessage();
        ASSERT_NE(nullptr, message) << p.capacity;
        EXPECT_EQ(p.buttons, message->buttons) << p.capacity;
        const std::string expected = p.price ? "Pay " + std::string(GetMoneyTextOrAvatarName(3, p.price).c_str()) +
                                                   " for 2 more places?"
                                             : "The tank is as big as it gets";
        EXPECT_EQ(expected, message->text) << p.capacity;
    }
}

// The fold plays open to frame 7 and rests there; a second tap plays it on to its end, after
// which it rests closed on frame 0 again. The markers on the button follow.
TEST_F(DlgAfterSelectFishTest, TheFoldOpensToItsMiddleAndClosesThroughItsEnd)
{
    Bonuses(1, {0, 0, 0, 0});
    Open(Fish(1));
    EXPECT_EQ(0, Frame("animzhankai"));
    EXPECT_FALSE(Visible(kPanel + ".btnbihe.bgzhankai"));
    EXPECT_TRUE(Visible(kPanel + ".btnbihe.bgbihe"));

    Click("btnbihe");
    EXPECT_EQ(DlgAfterSelectFish::kFoldOpenFrame, panel->GetFoldTarget());
    EXPECT_TRUE(Visible(kPanel + ".btnbihe.bgzhankai"));
    EXPECT_FALSE(Visible(kPanel + ".btnbihe.bgbihe"));
    for (int k = 0; k < 20; ++k)
        Frame();
    EXPECT_EQ(DlgAfterSelectFish::kFoldOpenFrame, Frame("animzhankai"));

    Click("btnbihe");
    EXPECT_FALSE(Visible(kPanel + ".btnbihe.bgzhankai"));
    EXPECT_TRUE(Visible(kPanel + ".btnbihe.bgbihe"));
    for (int k = 0; k < 20; ++k)
        Frame();
    EXPECT_EQ(0, Frame("animzhankai"));
    EXPECT_EQ(0, panel->GetFoldTarget());
}

// The chosen mark plays once and rests on its last frame; a drag on the turn area turns the fish
// about its vertical axis from where the press found it.
TEST_F(DlgAfterSelectFishTest, TheChosenMarkRestsOnItsLastFrameAndADragTurnsTheFish)
{
    Bonuses(2, {0, 0, 0, 0});
    Open(Fish(2));
    Click("btnchoosefish");
    for (int k = 0; k < 30; ++k)
        Frame();
    EXPECT_EQ(DlgAfterSelectFish::kChosenFrame, Frame("bgchoosestate"));

    fplayer::character* area = Clip(kPanel + ".btnRotateFish");
    RoradeVO::Cursor at;
    at.x = 100;
    at.y = 50;
    panel->onPressed(nullptr, area, 0, at);
    at.x = 150;
    at.y = 90;
    panel->onDragged(nullptr, area, 0, at);
    EXPECT_FLOAT_EQ(0.0f, panel->GetRotation().X);
    EXPECT_FLOAT_EQ(90.0f - 50 * 0.03f, panel->GetRotation().Y);
    // A later drag turns from the press again, not from the last drag.
    at.x = 90;
    panel->onDragged(nullptr, area, 0, at);
    EXPECT_FLOAT_EQ(90.0f + 10 * 0.03f, panel->GetRotation().Y);
}

} // namespace fish_panel_test
