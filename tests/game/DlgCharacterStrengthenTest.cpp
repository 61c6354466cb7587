// The enhancement screen and its roll window through a lobby movie of their clips: the carousel
// and the attribute list of the records, the limit-stone entries, the attribute lines, gold and
// pearls, the break button; the roll window's price steps, buttons, outcomes, stars, the roll and
// its reveal, the keep and a failed roll.
#include "Game/menu/DlgCharacterStrengthen.h"

#include "Game/data/ItemRows.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/StrengthenInfo.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "authoring/PngWriter.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/ITexture.h"
#include "eng/video/IVideoDriver.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/root.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/BagItems.h"
#include "support/ClipTreeMovie.h"
#include "support/CurrentUser.h"
#include "support/EnhanceBodies.h"
#include "support/LobbyScreenFixture.h"
#include "support/MoneyChanges.h"
#include "support/PacketRecordWriter.h"
#include "support/SessionPackets.h"
#include "support/UiSoundTable.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace strengthen_test {

const std::string kScreen = "modelGrowup";
const std::string kWindow = kScreen + ".bgwindow";

std::string Numbered(const std::string& base, int n)
{
    char name[128];
    std::snprintf(name, sizeof name, "%s%02d", base.c_str(), n);
    return name;
}

std::string StrengthenMovie()
{
    testkit::ClipTreeMovie m("LGM");
    m.Box("ModeBreakFish", 0, 0, 960, 640).Box("moduleshop", 0, 0, 960, 640);
    m.Box(kScreen, 0, 0, 960, 640);
    const std::string s = kScreen + ".";
    for (int i = 1; i <= 8; ++i) {
        const std::string item = Numbered(s + "bggroup01.group.anim.bg", i);
        m.Box(item, 0, 20, 150, 200, 2).Place(item, 160 * (i - 1), 0);
        m.Box(item + ".displaycallback", 10, 30, 140, 150);
        m.Box(item + ".btnrelease", 20, 160, 130, 190, 3).Text(item + ".btnrelease.text", 20, 160);
        m.Timeline(item + ".bgchoosestate", 6);
    }
    m.Box(s + "bggroup01.btnscroll01", 0, 20, 960, 200).Box(s + "bggroup01.mask", 0, 20, 960, 200);
    for (int j = 1; j <= 10; ++j) {
        const std::string item = Numbered(s + "bgattributegroup.group.bgattributeoptions", j);
        m.Box(item, 0, 300, 180, 420, 2).Place(item, 200 * (j - 1), 0);
        m.Text(item + ".text", 0, 300).Text(item + ".text01", 0, 330);
        m.Box(item + ".bglock", 150, 300, 170, 320).Box(item + ".bgsmallwindow01", 0, 360, 60, 400);
        m.Box(item + ".displaycallback", 100, 360, 170, 410);
        for (int k = 1; k <= 5; ++k)
            m.Box(Numbered(item + ".bgstargroup.bgstar", k), 10 * k, 400, 10 * k + 8, 408, 2);
    }
    m.Box(s + "bgattributegroup.btnscroll", 0, 300, 960, 420).Box(s + "bgattributegroup.mask", 0, 300, 960, 420);
    for (int k = 1; k <= 4; ++k)
        m.Text(Numbered(s + "bgattribute", k) + ".text02", 0, 220 + 20 * k);
    for (const char* group : {"bggold", "bgpearl"}) {
        m.Box(s + group + ".btngold", 700, 10, 760, 40).Text(s + group + ".textgold", 760, 10);
        m.Box(s + group + ".bgadd01", 700, 10, 720, 30, 2);
    }
    m.Box(s + "btn_zhenzhu", 800, 560, 940, 620, 2).Text(s + "btn_zhenzhu.text", 800, 570);
    m.Box(s + "btnleft", 0, 100, 40, 140, 2).Box(s + "btnright", 920, 100, 960, 140, 2);
    const std::string w = kWindow + ".";
    m.Box(kWindow, 100, 60, 860, 600);
    for (const char* text : {"txttime", "txttitle", "txtmaxtitle", "text02", "text03", "text", "text01", "text04",
                             "text05", "txtexplain", "txtresult", "txtattri", "txttip", "txtconsumption01",
                             "txtconsumption02", "btn02.text", "btn01.text"})
        m.Text(w + text, 120, 80);
    for (const char* button : {"btnWindowClose", "btn02", "btn01"})
        m.Box(w + button, 700, 500, 800, 560, 3);
    m.Box(w + "bgprogress", 120, 120, 300, 130).Box(w + "bglight", 300, 200, 600, 400);
    m.Timeline(w + "animball", 5).Box(w + "animball", 300, 200, 600, 400);
    m.Timeline(w + "animball.bghighlight", 6).Box(w + "animball.displaycallback_3D", 320, 220, 580, 380);
    for (int k = 1; k <= 5; ++k) {
        const std::string star = Numbered(w + "bgstar", k);
        m.Box(star + ".bgstar", 120 + 30 * k, 140, 145 + 30 * k, 165);
        m.Timeline(star + ".anim", 21).Timeline(star + ".animbigstar", 5);
    }
    return m.Bytes();
}

st_strengthen_attri Slot(uint32_t id, bool detailed, uint32_t stars = 0, uint32_t kind = 0, uint32_t value = 0)
{
    st_strengthen_attri slot;
    slot.attrId = id;
    slot.hasDetail = detailed ? 1 : 0;
    slot.detail1 = stars;
    slot.detail2 = kind;
    slot.detail3 = value;
    return slot;
}

class DlgCharacterStrengthenTest : public testkit::LobbyScreenFixture {
protected:
    void SetUp() override
    {
        strings = std::make_unique<testkit::UiStrings>(
            2200, std::map<int, std::string>{{1793, "%d left"},
                                             {1795, "price x%d"},
                                             {1618, "quality %s"},
                                             {1615, "slot %d"},
                                             {1866, "need %s"},
                                             {995, "failed"},
                                             {1799, "use"},
                                             {1800, "buy"},
                                             {1951, "Hp"},
                                             {1952, "Speed"},
                                             {1953, "Endurance"},
                                             {1954, "Anger"}});
        SetUpLobby(StrengthenMovie());
        testkit::SetCurUserLevel(*game, 20); // every feature unlocked
        UIWaitMgr::newInstance();
        screen = dynamic_cast<DlgCharacterStrengthen*>(lgm->GetDlg(LGM::DLG_CHARACTER_STRENGTHEN));
        ASSERT_NE(nullptr, screen);
    }
    void TearDown() override
    {
        LobbyScreenFixture::TearDown();
        strings.reset();
    }
    st_strengthen_info& Record(uint32_t fish, std::vector<st_strengthen_attri> slots = {})
    {
        st_strengthen_info info;
        info.characterId = fish;
        info.values = {0, 0, 0, 0};
        info.attributes = std::move(slots);
        game->m_vecStrengthenInfo.push_back(info);
        return game->m_vecStrengthenInfo.back();
    }
    // One fish with one slot that can be rolled for 4 pearls, and the window open on it.
    st_strengthen_attri& OpenRollableSlot()
    {
        st_strengthen_attri slot = Slot(21, true, 1, 0, 30);
        slot.costs = {{633, 4}};
        Record(7, {slot});
        testkit::FillBag(*game, {{633, 50}});
        screen->Show(true);
        screen->Window().show(true, 0, 0);
        return game->m_vecStrengthenInfo[0].attributes[0];
    }
    void Click(const std::string& path) { screen->onClicked(nullptr, Clip(path), 0, RoradeVO::Cursor()); }
    // A tap on the attribute list's item `item` (1 to 10) where the list stands at rest.
    void TapAttribute(int item)
    {
        RoradeVO::Cursor at;
        at.x = float(200 * (item - 1) + 90);
        at.y = 360;
        fplayer::character* area = Clip(kScreen + ".bgattributegroup.btnscroll");
        screen->onPressed(nullptr, area, 0, at);
        screen->onReleased(nullptr, area, 0, at);
        screen->onClicked(nullptr, area, 0, at);
    }
    int Frame(const std::string& path)
    {
        fplayer::character* clip = Clip(path);
        return clip ? clip->get_current_frame() : -1;
    }
    void Step(int ms)
    {
        lgm->GetMovie()->GetRoot()->advance(ms / 1000.0f);
        screen->Update(ms);
    }
    std::string LastMessage()
    {
        auto* box = dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX));
        return box && !box->GetQueue().empty() ? box->GetQueue().back().text : "(none)";
    }

    std::unique_ptr<testkit::UiStrings> strings;
    DlgCharacterStrengthen* screen = nullptr;
};

// The roll counter's text and the cost follow the price step the counter stands in; past the
// last step no negative count shows.
TEST_F(DlgCharacterStrengthenTest, TheRollCounterAndTheCostFollowThePriceSteps)
{
    const struct {
        uint32_t counter;
        std::vector<std::pair<uint32_t, uint32_t>> steps;
        std::string time, cost;
    } cases[] = {
        // Counts past the int range show whole; a price past 32 bits stays at the largest count.
        {0, {{4294967295u, 1}}, "4294967295 left", "4"},
        {6, {{5, 1}, {10, 2147483648u}}, "price x2147483648", "4294967295"},
        {3, {{5, 1}, {10, 2}}, "2 left", "4"},
        {6, {{5, 1}, {10, 2}}, "price x2", "8"},
        {7, {{5, 1}}, "0 left", "4"},
        {2, {}, "0 left", "4"},
    };
    st_strengthen_attri slot = Slot(21, true, 0, 0, 30);
    slot.costs = {{633, 4}, {700, 1}};
    Record(7, {slot});
    for (const auto& c : cases) {
        game->m_strengthenValue1 = c.counter;
        game->m_strengthenPairs = c.steps;
        screen->Window().show(true, 0, 0);
        EXPECT_EQ(c.time, Text(kWindow + ".txttime")) << c.counter;
        EXPECT_EQ(c.cost + "\x12img src='texture/2d/symbol/pearl.png'/\x13", Text(kWindow + ".txtconsumption01"))
            << c.counter;
    }
    EXPECT_EQ(" ", Text(kWindow + ".txtconsumption02").substr(1, 1)) << "an item's cost names the item";
}

// Roll is open on a detailed slot within the limit or of a fish whose limit is broken; keep
// only after a roll.
TEST_F(DlgCharacterStrengthenTest, TheButtonsOpenByDetailsAndTheLimit)
{
    const struct {
        bool detailed, beyond, broken;
        int roll;
    } cases[] = {{true, false, false, 0}, {false, false, false, 2}, {true, true, false, 2}, {true, true, true, 0}};
    for (const auto& c : cases) {
        game->m_vecStrengthenInfo.clear();
        st_strengthen_attri slot = Slot(21, c.detailed, 0, 0, 30);
        slot.flagA = c.beyond;
        Record(7, {slot}).limitBroken = c.broken;
        screen->Window().show(true, 0, 0);
        EXPECT_EQ(c.roll, Frame(kWindow + ".btn02")) << c.detailed << c.beyond << c.broken;
        EXPECT_EQ(2, Frame(kWindow + ".btn01"));
        EXPECT_EQ(c.detailed ? "Speed +30" : "", Text(kWindow + ".text05")) << "the current value needs details";
    }
}

// Three outcomes: the first and third on the left, the second on the right; only the first line
// is followed by a line feed.
TEST_F(DlgCharacterStrengthenTest, OutcomesFillTwoColumns)
{
    st_strengthen_attri slot = Slot(21, true);
    slot.maxima = {{0, 10}, {1, 20}, {3, 30}};
    kqv::string_t<512u> left, right;
    st_strengthen_window::getAttriText(slot, left, right);
    EXPECT_NE(std::string::npos, left.str().find("Speed"));
    EXPECT_NE(std::string::npos, left.str().find("\nHp"));
    EXPECT_EQ(std::string::npos, right.str().find('\n'));
    EXPECT_NE(std::string::npos, right.str().find("Endurance"));
}

// A slot's partial star stands at progress over need of its filling frames; full stars below it.
TEST_F(DlgCharacterStrengthenTest, StarsShowTheProgress)
{
    st_strengthen_attri slot = Slot(21, true, 1);
    slot.detail4 = 5;
    slot.detail5 = 10;
    Record(7, {slot, Slot(22, false)});
    screen->Window().show(true, 0, 0);
    const st_strengthen_window& window = screen->Window();
    EXPECT_EQ(STAR_FULL, window.m_stars[0].m_state);
    EXPECT_EQ(STAR_FULL, window.m_stars[1].m_state);
    EXPECT_EQ(STAR_PARTIAL, window.m_stars[2].m_state);
    EXPECT_EQ(10, window.m_stars[2].m_target);
    EXPECT_EQ(STAR_EMPTY, window.m_stars[3].m_state);
    game->m_vecStrengthenInfo[0].attributes[1].detail5 = 0;
    screen->Window().show(true, 0, 1);
    EXPECT_EQ(STAR_PARTIAL, window.m_stars[0].m_state);
    EXPECT_EQ(0, window.m_stars[0].m_target) << "no need: no progress";
    EXPECT_EQ(STAR_EMPTY, window.m_stars[1].m_state);
}

// A star level past what five stars can show fills all five, in the window and in the list; it
// never wraps round to fewer.
TEST_F(DlgCharacterStrengthenTest, AStarLevelPastFiveShowsFiveFullStars)
{
    const std::string item = kScreen + ".bgattributegroup.group.bgattributeoptions01.bgstargroup.bgstar";
    for (uint32_t level : {4u, 0x7FFFFFFFu, 0xFFFFFFFFu}) {
        game->m_vecStrengthenInfo.clear();
        Record(7, {Slot(21, true, level)});
        screen->Show(true);
        screen->Window().show(true, 0, 0);
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(STAR_FULL, screen->Window().m_stars[k].m_state) << level << ", window star " << k + 1;
            EXPECT_EQ(0, Frame(Numbered(item, k + 1))) << level << ", list star " << k + 1;
        }
    }
}

// A roll sends the fish, slot and star level and waits for the reply; the reveal shows the
// result, lights a quality of 3 or more and opens keep for another kind only; keep sends 223 and
// leaves the slot to the server's answer.
TEST_F(DlgCharacterStrengthenTest, ARollRevealsItsResultAndKeepWaitsForTheServer)
{
    testkit::UiSoundTable sounds;
    const struct {
        uint32_t kind, quality;
        bool light, keepable;
    } cases[] = {{0, 2, false, false}, {1, 3, true, true}, {2, 4, true, true}};
    for (const auto& c : cases) {
        game->m_vecStrengthenInfo.clear();
        sent.clear();
        st_strengthen_attri& slot = OpenRollableSlot();
        Click(kWindow + ".btn02");
        ASSERT_EQ(1u, Bodies(196).size());
        EXPECT_EQ(testkit::BodyWriter().u8(0).u32(7).u32(21).u32(1).u32(0).str(), Bodies(196)[0]);
        EXPECT_TRUE(UIWaitMgr::s_instance->IsWaiting(197));
        EXPECT_EQ(2, Frame(kWindow + ".btn02"));
        UIWaitMgr::s_instance->CancelWait(197);
        Step(16);
        EXPECT_EQ(st_strengthen_window::STATE_WAITING, screen->Window().m_state);

        screen->SetCurLevelInfo(c.kind, 55, c.quality);
        screen->RefreshStrengthenWindow(false, true);
        testkit::UiSoundTable::TakeQueued();
        Step(120);
        EXPECT_NE(std::string::npos, Text(kWindow + ".text01").find("+55"));
        EXPECT_EQ(std::vector<int>{87}, testkit::UiSoundTable::TakeQueued());
        for (int i = 0; i < 4; ++i)
            Step(1000);
        EXPECT_EQ(st_strengthen_window::STATE_HIGHLIGHT, screen->Window().m_state);
        EXPECT_EQ(c.light, Visible(kWindow + ".bglight")) << c.quality;
        EXPECT_EQ(c.light ? std::vector<int>{71} : std::vector<int>{}, testkit::UiSoundTable::TakeQueued());
        EXPECT_EQ(c.keepable ? 0 : 2, Frame(kWindow + ".btn01")) << "the same kind cannot be kept";

        Click(kWindow + ".btn01");
        EXPECT_EQ(c.keepable ? 1u : 0u, Bodies(223).size());
        if (c.keepable) {
            EXPECT_EQ(testkit::BodyWriter().u32(7).u32(21).str(), Bodies(223)[0]);
        }
        EXPECT_EQ(0u, slot.detail2) << "the slot keeps its value until the server confirms";
        EXPECT_EQ(30u, slot.detail3);
    }
}

// Missing materials end the click with their message; a failed roll goes back to idle with the
// failure tip.
TEST_F(DlgCharacterStrengthenTest, MissingMaterialsAndAFailedRoll)
{
    st_strengthen_attri& slot = OpenRollableSlot();
    slot.costs.push_back({700, 3});
    screen->Window().setInfo(0, 0);
    Click(kWindow + ".btn02");
    EXPECT_EQ(0, Sent(196));
    EXPECT_EQ("need ", LastMessage().substr(0, 5));

    slot.costs.pop_back();
    screen->Window().setInfo(0, 0);
    Click(kWindow + ".btn02");
    EXPECT_EQ(1, Sent(196));
    UIWaitMgr::s_instance->CancelWait(197);
    screen->RefreshStrengthenWindow(false, false);
    Step(16);
    EXPECT_EQ(st_strengthen_window::STATE_IDLE, screen->Window().m_state);
    EXPECT_EQ("failed", LastMessage());
    EXPECT_EQ(0, Frame(kWindow + ".btn02"));
}

// Three fish: seven carousel items, the active fish first; a fish with two slots beyond the limit
// gets a limit-stone entry before each.
TEST_F(DlgCharacterStrengthenTest, TheCarouselAndTheAttributeList)
{
    st_strengthen_attri beyond1 = Slot(2, true), beyond2 = Slot(3, false);
    beyond1.flagA = 1;
    beyond2.flagA = 1;
    Record(1);
    Record(2);
    Record(3, {Slot(1, true, 0, 3, 40), beyond1, beyond2});
    session->m_characterGuid = Aquarium::kFishKind | 3;
    screen->Show(true);
    EXPECT_EQ(3u, game->m_vecStrengthenInfo[0].characterId);
    EXPECT_EQ(7, screen->Carousel().m_itemCount);
    ASSERT_EQ(5u, screen->Entries().size());
    EXPECT_FALSE(screen->Entries()[1].first);
    EXPECT_EQ(1, screen->Entries()[1].second);
    EXPECT_FALSE(screen->Entries()[3].first);
    EXPECT_EQ(2, screen->Entries()[3].second);
    EXPECT_EQ("slot 1", Text(kScreen + ".bgattributegroup.group.bgattributeoptions01.text"));
    EXPECT_EQ("Hp +40", Text(kScreen + ".bgattributegroup.group.bgattributeoptions01.text01"));
    EXPECT_EQ(1, Frame(kScreen + ".bgattributegroup.group.bgattributeoptions02")) << "the stone entry";
    EXPECT_EQ("stone02.png", screen->AttributePicture(1).m_picture) << "the limit is not broken";
    EXPECT_EQ(0.75f, screen->AttributePicture(1).m_pictureScale);
    EXPECT_EQ(1.0f, screen->AttributePicture(0).m_pictureScale);
    EXPECT_TRUE(Visible(kScreen + ".bgattributegroup.group.bgattributeoptions03.bglock"));
    // The middle item (two empty ones before the first fish) shows the active fish as chosen.
    EXPECT_EQ(DlgCharacterStrengthen::st_character_item::ACTIVE, screen->CarouselItem(2).state);
    EXPECT_FALSE(Visible(kScreen + ".bggroup01.group.anim.bg03.btnrelease"));
    EXPECT_EQ(0, Frame(kScreen + ".bggroup01.group.anim.bg03"));
    EXPECT_EQ(1, Frame(kScreen + ".bggroup01.group.anim.bg04"));
}

// Another fish in the middle can be chosen: its release button makes it the active fish.
TEST_F(DlgCharacterStrengthenTest, TheMiddleFishCanBeMadeActive)
{
    Record(1);
    Record(2);
    Aquarium::newInstance();
    screen->Show(true);
    EXPECT_EQ(DlgCharacterStrengthen::st_character_item::SELECTABLE, screen->CarouselItem(2).state);
    EXPECT_TRUE(Visible(kScreen + ".bggroup01.group.anim.bg03.btnrelease"));
    EXPECT_EQ("ui1464", Text(kScreen + ".bggroup01.group.anim.bg03.btnrelease.text"));
}

// The attribute line shows the total less the bonus, never below 0, and the bonus after it.
TEST_F(DlgCharacterStrengthenTest, AttributeLinesSplitTotalAndBonus)
{
    Record(9).values = {0, 0, 0, 5};
    screen->Show(true);
    const std::string line = Text(kScreen + ".bgattribute01.text02");
    EXPECT_EQ("Hp 0", line.substr(0, 4)) << "an unknown fish's total is 0: " << line;
    EXPECT_NE(std::string::npos, line.find("+5"));
}

// The background is drawn once across the screen: it loads without a mip chain, and textures
// loaded after it get theirs again.
TEST_F(DlgCharacterStrengthenTest, TheBackgroundLoadsWithoutMipMaps)
{
    Mount({{"texture/2d/syntheticbg.png", authoring::PngSolid(64, 64, 0x183C5AFF)},
           {"texture/2d/after.png", authoring::PngSolid(64, 64, 0x102030FF)}});
    driver->getTextureManager()->setFileSystem(device->getFileSystem());
    Record(1);
    screen->Show(true);
    ASSERT_NE(nullptr, screen->Background());
    EXPECT_EQ(1, screen->Background()->getLevelCount());
    EXPECT_TRUE(driver->getOption(eng::video::IVideoDriver::EO_MIPMAP_GENERATION));
    const auto after = driver->getTextureManager()->getTexture("texture/2d/after.png", nullptr);
    ASSERT_TRUE(after);
    EXPECT_EQ(7, after->getLevelCount()) << "64 x 64 with its chain";
    screen->Show(false);
    EXPECT_FALSE(screen->HasBackground());
}

// Gold over the cap shows 99999+; pearls are counted from the bag.
TEST_F(DlgCharacterStrengthenTest, GoldAndPearls)
{
    Record(1);
    testkit::FillBag(*game, {{633, 10}});
    screen->Show(true);
    EXPECT_EQ("10", Text(kScreen + ".bgpearl.textgold"));
    for (auto [gold, shown] : {std::pair<uint32_t, std::string>{100000, "99999+"}, {99999, "99999"}}) {
        session->m_client.GetCurUser().m_currency2 = gold;
        Step(16);
        EXPECT_EQ(shown, Text(kScreen + ".bggold.textgold"));
    }
    testkit::EmptyBag(*game);
    testkit::FillBag(*game, {{633, 12}});
    testkit::MoneyChanges changes;
    screen->RefreshItemCount(true);
    EXPECT_EQ(12, screen->PearlCount());
    EXPECT_EQ("12", Text(kScreen + ".bgpearl.textgold"));
    EXPECT_EQ(std::vector<std::string>{"+2 pearl 10"}, changes.Take()) << "the menu bar floats the change";
    screen->RefreshItemCount(false);
    EXPECT_TRUE(changes.Take().empty());
}

// The break button works only while the carousel rests and on an unlocked fish.
TEST_F(DlgCharacterStrengthenTest, BreakOnlyAtRestAndUnlocked)
{
    Record(4);
    screen->Show(true);
    auto* exchange = dynamic_cast<DlgFishExchange*>(lgm->GetDlg(67));
    ASSERT_NE(nullptr, exchange);
    Click(kScreen + ".btn_zhenzhu");
    EXPECT_FALSE(exchange->IsShow()) << "an unknown fish counts as locked";
    game->m_mapExchangeInfo[4].locked = false;
    screen->Carousel().m_speed = 1;
    Click(kScreen + ".btn_zhenzhu");
    EXPECT_FALSE(exchange->IsShow()) << "the carousel still moves";
    screen->Carousel().m_speed = 0;
    Click(kScreen + ".btn_zhenzhu");
    EXPECT_TRUE(exchange->IsShow());
    EXPECT_EQ(Aquarium::kFishKind | 4, exchange->m_fishGuid);
    EXPECT_TRUE(screen->IsShow());
}

// An update that brings the shown fish a further slot moves its slots in memory; the list drawn
// again afterwards reads them from the record, with the new value of the first.
TEST_F(DlgCharacterStrengthenTest, AnUpdateAddingASlotRedrawsTheListFromTheRecord)
{
    Record(7, {Slot(21, true, 0, 3, 40)}).attributes.shrink_to_fit();
    screen->Show(true);
    const std::string first = kScreen + ".bgattributegroup.group.bgattributeoptions01.text01";
    ASSERT_EQ("Hp +40", Text(first));
    const testkit::EnhanceAttr raised = testkit::MakeEnhanceAttr(21, 0, {0, 3, 77, 0, 10, 1, 2});
    const testkit::EnhanceAttr added = testkit::MakeEnhanceAttr(22, 0);
    testkit::ReceivePacket(*session, 197,
                           testkit::BodyWriter().u8(1).u8(0).raw(testkit::EnhanceRecordBody(7, false, {raised, added}, 1, 0, 0)).str());
    ASSERT_EQ(2u, game->m_vecStrengthenInfo[0].attributes.size());
    Step(16);
    EXPECT_EQ("Hp +77", Text(first));
}

// A limit-stone entry of a fish whose limit holds: with a stone in the bag the confirmed offer
// breaks the limit of the slot after the entry; without one the offer leads to the shop. A broken
// limit offers nothing.
TEST_F(DlgCharacterStrengthenTest, TheLimitStoneEntryUsesOrBuysTheStone)
{
    const struct {
        bool owned, broken;
        const char* offer;
        int breaks;
        bool shop;
    } cases[] = {{true, false, "use", 1, false}, {false, false, "buy", 0, true}, {true, true, "(none)", 0, false}};
    auto* shop = lgm->GetDlg(LGM::DLG_SHOP);
    auto* box = dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX));
    ASSERT_NE(nullptr, shop);
    ASSERT_NE(nullptr, box);
    // The bag knows an item by its row.
    ItemPrototype stoneRow;
    stoneRow.id = 640;
    DatabaseMgr::GetTable<ItemPrototype>(false)->AddEntry(&stoneRow);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offer);
        game->m_vecStrengthenInfo.clear();
        testkit::EmptyBag(*game);
        sent.clear();
        shop->Show(false);
        game->m_strengthenValue2 = 640;
        game->m_strengthenValue3 = 77;
        if (c.owned)
            testkit::FillBag(*game, {{640, 1}});
        st_strengthen_attri beyond = Slot(22, true);
        beyond.flagA = 1;
        Record(7, {Slot(21, true), beyond}).limitBroken = c.broken;
        screen->Show(true);
        const size_t queued = box->GetQueue().size();
        TapAttribute(2);
        const bool offered = box->GetQueue().size() > queued;
        EXPECT_EQ(c.offer, offered ? box->GetQueue().back().text : "(none)");
        if (offered) {
            int confirmed = 10;
            box->GetQueue().back().callback->Execute(&confirmed);
        }
        ASSERT_EQ(size_t(c.breaks), Bodies(225).size());
        if (c.breaks) {
            EXPECT_EQ(testkit::BodyWriter().u32(7).u32(22).str(), Bodies(225)[0]);
        }
        EXPECT_EQ(c.shop, shop->IsShow());
        EXPECT_EQ(!c.shop, screen->IsShow());
    }
    DatabaseMgr::GetTable<ItemPrototype>(false, true);
}

// Trained: the first slot was used; level: the leading open slots that were used.
TEST_F(DlgCharacterStrengthenTest, StrengthenLevelCountsTheLeadingUsedOpenSlots)
{
    const auto used = [](st_strengthen_attri slot, uint32_t uses, bool beyond = false) {
        slot.detail6 = uses;
        slot.flagA = beyond;
        return slot;
    };
    Record(1, {used(Slot(1, true), 2), used(Slot(2, false), 0), used(Slot(3, true), 1, true), used(Slot(4, true), 1),
               used(Slot(5, true), 0), used(Slot(6, true), 1)});
    Record(2, {used(Slot(1, true), 0), used(Slot(2, true), 1)});
    const struct {
        uint32_t fish;
        bool trained;
        int level;
    } cases[] = {{1, true, 2}, {2, false, 0}, {3, false, 0}};
    for (const auto& c : cases) {
        bool trained = true;
        int level = -1;
        DlgCharacterStrengthen::getStrengthenLvl(c.fish, trained, level);
        EXPECT_EQ(c.trained, trained) << c.fish;
        EXPECT_EQ(c.level, level) << c.fish;
    }
}

} // namespace strengthen_test
