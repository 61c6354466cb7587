// The fish card gallery, its synthesis panel and the synthesis confirmation through a lobby
// movie of their clips: tabs by rating, rows by family, badges and tags, the recipe slots, the
// material taps and the exchange request.
#include "Game/menu/gallery/DlgFishGallery.h"

#include "Game/data/ShopRows.h"
#include "Game/data/SpellRows.h"
#include "Game/data/WorldRows.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Gallery/GalleryManager.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/menu/gallery/CFishGalShow.h"
#include "Game/menu/gallery/CGalExchangeMgr.h"
#include "Game/menu/gallery/DlgAttributeInfo.h"
#include "Game/menu/gallery/DlgExchangeSure.h"
#include "base/network/NetPacket.h"
#include "fplayer/src/fplayer/character.h"
#include "support/ActorPackets.h"
#include "support/BagItems.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/LobbyScreenFixture.h"
#include "support/PacketRecordWriter.h"
#include "support/SessionPackets.h"
#include "support/TableRows.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace dlg_fish_gallery_test {

using testkit::AchievementBody;
using testkit::BodyWriter;

const std::string kGal = "hecheng";
const std::string kPanel = "hecheng.hechengka8";
const std::string kSure = "hechengtanchu";
constexpr uint32_t kPearl = 316;

// Clip names in the movie end in a two-digit number, so N("x", 3) gives "x03". Calls nest to build
// deeper paths, as in CardPath; a path of 160 bytes or more would be cut by the buffer without any
// error.
std::string N(const std::string& base, int n)
{
    char name[160];
    std::snprintf(name, sizeof name, "%s%02d", base.c_str(), n);
    return name;
}

// Slots are 100 wide and laid out 120 apart, so the plus sign at x + 100 to x + 110 lies in the
// gap before the next slot. The tip sits in the 30 units above the slot.
void AddMaterialSlot(testkit::ClipTreeMovie& m, const std::string& s, int x, int y)
{
    m.Box(s, x, y, x + 100, y + 120).Box(s + ".btn", x, y, x + 100, y + 100);
    m.Box(s + ".callbackyu", x, y, x + 100, y + 100).Box(s + ".jiahao", x + 100, y + 40, x + 110, y + 50);
    m.Box(s + ".btntanhao", x + 80, y, x + 100, y + 20).Box(s + ".tanchu", x, y - 30, x + 100, y);
    m.Text(s + ".tanchu.txt", x, y - 30).Text(s + ".txt", x, y + 100).Text(s + ".text", x, y + 110);
}

// The clip paths and boxes here are what the tests tap and read. A last argument after the box is
// the clip's number of frames; a clip whose frame a test reads needs as many frames as the highest
// state it can show.
std::string FishMovie()
{
    testkit::ClipTreeMovie m("LGM");
    m.Box("moduleaquarium", 0, 0, 960, 640);
    m.Box(kGal, 0, 0, 960, 640);
    m.Box(kGal + ".tab", 60, 10, 700, 50);
    // The clips are numbered 2 to 5 while the gallery counts its tabs from 0: the badge test reads
    // tab 0 from btntab02.
    for (int t = 2; t <= 5; ++t) {
        const std::string tab = N(kGal + ".tab.btntab", t);
        m.Box(tab, 60 + 120 * (t - 2), 10, 170 + 120 * (t - 2), 50, 2).Box(tab + ".bgicon", 60, 10, 70, 20, 4);
        m.Box(tab + ".jiaobiao", 150, 10, 170, 30).Text(tab + ".jiaobiao.txt", 150, 10);
    }
    m.Box(kGal + ".hechengbiaotou", 60, 60, 400, 90).Text(kGal + ".hechengbiaotou.txt", 60, 60);
    m.Box(kGal + ".animka", 60, 100, 900, 600).Box(kGal + ".animka.animka", 60, 100, 900, 580);
    // Rows are 120 apart and cards 165 apart. Card (1, 1) covers x 60 to 215 and y 100 to 210, so
    // the point (100, 150) used by the tests falls on it.
    for (int r = 1; r <= 4; ++r) {
        const std::string row = N(kGal + ".animka.animka.hechengkazu", r);
        const int y = 100 + 120 * (r - 1);
        m.Box(row, 60, y, 900, y + 110);
        for (int c = 1; c <= 5; ++c) {
            const std::string card = N(row + ".hechengka", c);
            const int x = 60 + 165 * (c - 1);
            m.Box(card, x, y, x + 155, y + 110, 2).Box(card + ".btn", x, y, x + 155, y + 110);
            m.Box(card + ".displaycallback", x, y, x + 155, y + 80).Text(card + ".txt", x, y + 85);
            m.Box(card + ".hechengka2", x, y, x + 155, y + 110, 5).Box(card + ".biaoqian", x, y, x + 40, y + 20);
            m.Text(card + ".biaoqian.txt", x, y).Box(card + ".xingnew", x, y, x + 5, y + 5);
            // Four frames, one for each grade from 0 to 3 that SetGalStarLevel can choose.
            for (int k = 1; k <= 5; ++k)
                m.Box(N(card + ".bgicon", k), x + 10 * k, y + 95, x + 10 * k + 8, y + 103, 4);
        }
    }
    // Taps and presses on the list go to this clip rather than to a card, so the cursor position
    // decides which card is meant.
    m.Box(kGal + ".btnscroll", 60, 100, 900, 340);
    m.Box(kPanel, 0, 0, 960, 640);
    m.Box(kPanel + ".hechengka", 60, 80, 360, 560, 5).Box(kPanel + ".hechengka.btn", 60, 80, 360, 560);
    m.Box(kPanel + ".hechengka.displaycallback", 60, 80, 360, 500).Text(kPanel + ".hechengka.txt2", 60, 510);
    for (int k = 1; k <= 4; ++k) {
        const std::string line = N(kPanel + ".bgline", k);
        m.Box(line, 400, 60 + 40 * k, 900, 90 + 40 * k).Box(line + ".bgattribute", 400, 60 + 40 * k, 420, 80 + 40 * k, 4);
        m.Text(line + ".text", 420, 60 + 40 * k).Text(line + ".txthp", 600, 60 + 40 * k);
    }
    // Frame 0 is the usable button and frame 2 the disabled one, which is why the clip needs three
    // frames.
    m.Box(kPanel + ".btnhechenganniu", 600, 560, 800, 620, 3);
    m.Text(kPanel + ".btnhechenganniu.txt", 600, 560).Text(kPanel + ".btnhechenganniu.text", 600, 590);
    // Two rows of slots: three in hechengyujia02 and four in hechengyujia01. An odd number of
    // materials can then be centred in the first and an even number in the second; Slot() gives
    // both rows one index.
    for (int k = 1; k <= 3; ++k)
        AddMaterialSlot(m, N(kPanel + ".hechengyujia02.hechengyu", k), 400 + 120 * (k - 1), 280);
    for (int k = 1; k <= 4; ++k)
        AddMaterialSlot(m, N(kPanel + ".hechengyujia01.hechengyu", k), 400 + 120 * (k - 1), 420);
    m.Box(kSure, 200, 100, 760, 540);
    m.Text(kSure + ".txt01", 220, 110).Text(kSure + ".txt02", 220, 130);
    for (const char* b : {"btnanniu01", "btnquxiao", "btnanniu02"}) {
        const std::string button = kSure + "." + b;
        m.Box(button, 300, 480, 400, 520).Box(button + ".animSure", 300, 480, 400, 520, 2).Text(button + ".txt", 300, 480);
    }
    m.Box(kSure + ".yudazu", 220, 160, 740, 460);
    // Sixteen items in four groups of four. Six materials fill group 1 and the first two items of
    // group 2.
    for (int g = 1; g <= 4; ++g)
        for (int k = 1; k <= 4; ++k) {
            const std::string item = N(N(kSure + ".yudazu.yuyuyuzu", g) + ".yuyuyu", k);
            const int x = 220 + 120 * (k - 1), y = 160 + 75 * (g - 1);
            m.Box(item, x, y, x + 110, y + 70).Box(item + ".btn", x, y, x + 110, y + 70);
            m.Box(item + ".callbackyu", x, y, x + 110, y + 50).Box(item + ".tanhao", x, y, x + 10, y + 10);
            m.Text(item + ".txt", x, y + 50).Text(item + ".text", x, y + 60);
        }
    m.Box(kSure + ".btnscroll", 220, 160, 740, 460);
    m.Box("bgfishinfo", 200, 100, 760, 540).Box("bgfishinfo.bg01", 200, 100, 760, 540);
    m.Box("bgfishinfo.bg02", 200, 100, 760, 540);
    return m.Bytes();
}

// Builds the achievement record the gallery takes for a fish card: column 7 holds the card kind
// and column 17 the race shown. The id is the card's own, separate from the race.
AchievementBody Card(uint32_t id, int32_t race)
{
    AchievementBody body;
    body.ach.id = id;
    body.ach.Col(AchievementRecord::COL_CONDITIONS) = 1;
    body.ach.Col(7) = DlgFishGallery::kFishCardKind;
    body.ach.Col(17) = race;
    body.extra = {0};
    return body;
}

// (id, count, kind) materials and the product race of a creation row.
struct Recipe {
    uint32_t id;
    // Each entry is {id, count, kind}. With kind 0 the id is a bag item, with kind 1 it is a fish
    // race counted in the aquarium.
    std::vector<std::vector<uint32_t>> materials;
    uint32_t productRace;
    // 0 leaves the price columns of the row alone, and the panel then shows no price text.
    uint32_t gold = 0;
};

// Turns a Recipe into a table row. Material j takes the three columns from 1 + 3 * j, so the first
// uses 1 to 3 and the sixth 16 to 18. Six is the limit here: a seventh would start at column 19,
// which the price uses.
SpellCreation Row(const Recipe& r)
{
    SpellCreation row;
    row.id = r.id;
    // The array starts at column 1, so column n is stored at index n - 1.
    const auto set = [&row](int col, uint32_t v) { row.c1_62[col - 1] = v; };
    for (size_t j = 0; j < r.materials.size(); ++j)
        for (int k = 0; k < 3; ++k)
            set(1 + 3 * int(j) + k, r.materials[j][size_t(k)]);
    // The comma keeps both calls under the condition; as two statements, the second would run for
    // recipes without a price as well.
    if (r.gold)
        set(19, 0), set(20, r.gold);
    set(29, r.productRace), set(30, 1), set(32, 1);
    return row;
}

// Runs the gallery, its panel and the confirmation against managers filled by packets. A test
// first adds races and cards, then the bag if it needs one, then the recipes, and opens the
// gallery last, because the cards are built from all of these.
class DlgFishGalleryTest : public testkit::LobbyScreenFixture {
protected:
    void SetUp() override
    {
        strings = std::make_unique<testkit::UiStrings>(
            2100, std::map<int, std::string>{{20, "OK"}, {40, "Cancel"}, {1484, "HP"}, {1495, "Speed"}});
        // The managers are created before the lobby and its dialogs, and TearDown drops them after
        // the lobby in the reverse order.
        ObjectMgr::newInstance();
        store = GalleryManager::newInstance();
        exchange = CGalExchangeMgr::newInstance();
        SetUpLobby(FishMovie());
        gallery = dynamic_cast<DlgFishGallery*>(lgm->GetDlg(48));
        sure = dynamic_cast<DlgExchangeSure*>(lgm->GetDlg(51));
        ASSERT_NE(nullptr, gallery);
        ASSERT_NE(nullptr, sure);
        // The synthesis panel belongs to the gallery and is taken from it, not looked up by a
        // dialog number like the other two.
        panel = gallery->GetShow();
        ASSERT_NE(nullptr, panel);
        Aquarium* tank = Aquarium::newInstance();
        CNetPacket<4096> list(38);
        // Two fish of kOwnedRace are the whole aquarium. A fish material of that race is covered
        // up to a count of 2, and any other race counts as not owned.
        const std::string body = testkit::WriteFishList({Aquarium::kFishKind | 1, Aquarium::kFishKind | 2},
                                                        {kOwnedRace, kOwnedRace});
        list.Append(body.data(), body.size());
        ASSERT_TRUE(tank->InitAquariumFromCreatePacket(list));
        game->m_aquariumCapacity = 10;
    }
    // Runs even when an ASSERT in SetUp failed. The bag is emptied first, while the game object is
    // still there, and the strings go last because they were made first.
    void TearDown() override
    {
        testkit::EmptyBag(*game);
        LobbyScreenFixture::TearDown();
        testkit::DropSingleton<CGalExchangeMgr>();
        testkit::DropSingleton<GalleryManager>();
        testkit::DropSingleton<ObjectMgr>();
        strings.reset();
    }
    // A race of that rating, in a family when one is given.
    void Race(uint32_t id, uint32_t halfStars)
    {
        CharacterRace row;
        row.id = id;
        // Ratings are in half stars: 7 means three and a half stars.
        row.gradeHalves = halfStars;
        rows.Add(row);
    }
    // Races keep the order given, which lets a test list them unsorted. The caller must keep the
    // list within the row's array, as the copy does not check its length.
    void Family(uint32_t id, const std::vector<uint32_t>& races)
    {
        RaceFamily row;
        row.id = id;
        for (size_t k = 0; k < races.size(); ++k)
            row.races[k] = races[k];
        rows.Add(row);
    }
    // Feeds the cards through the session as packet 117 instead of writing to the store. The body
    // carries the card count and the cards, then the collected ids, each with the same fixed time.
    // The counts must match what follows them or the reader loses its place.
    void LoadCards(const std::vector<AchievementBody>& cards, const std::vector<uint32_t>& collected = {})
    {
        BodyWriter w;
        w.u8(1).u32(0).u32(uint32_t(cards.size()));
        for (const AchievementBody& c : cards)
            w.raw(testkit::WriteAchievementBody(c));
        w.u32(uint32_t(collected.size()));
        for (uint32_t id : collected)
            w.u32(id).i64(1700000000);
        w.u32(0);
        testkit::ReceivePacket(*session, 117, w.str());
    }
    // Adds each recipe's table row before packet 242 names it, so the row can be found when the
    // list is handled. An empty list still matters: tests without recipes send one because the
    // cards are not built until a list has arrived.
    void ListRecipes(const std::vector<Recipe>& recipes)
    {
        BodyWriter body;
        body.u32(uint32_t(recipes.size()));
        for (const Recipe& r : recipes) {
            rows.Add(Row(r));
            body.u32(r.id).u32(1);
        }
        testkit::ReceivePacket(*session, 242, body.u32(0).str());
    }
    // Shows the gallery and lets one frame build it.
    void Open()
    {
        gallery->Show(true);
        // The cards are built in Update, not in Show, and only if the exchange list is already
        // there.
        gallery->Update(16);
    }
    // The races of a tab in list order, with -1 for each filler entry.
    std::vector<int> Races(int tab)
    {
        std::vector<int> races;
        for (const _st_galItem_attri& e : gallery->GetList(tab))
            races.push_back(e.target);
        return races;
    }
    RoradeVO::Cursor At(float x, float y)
    {
        RoradeVO::Cursor c;
        c.x = x;
        c.y = y;
        return c;
    }
    // Calls the handler directly with the clip, so no hit test runs and a hidden clip can be
    // pressed too. The coordinates matter just where the dialog works out the target from the
    // cursor, as on the list.
    bool Press(DlgBase* dlg, const std::string& path, float x, float y)
    {
        // The handler takes a char pointer that is not const, so a string literal cannot be
        // passed.
        char p[] = "";
        return dlg->onPressed(p, Clip(path), 0, At(x, y));
    }
    bool Tap(DlgBase* dlg, const std::string& path, float x = 0, float y = 0)
    {
        char p[] = "";
        return dlg->onClicked(p, Clip(path), 0, At(x, y));
    }
    // Card (row, column) of the list, both from 1.
    std::string CardPath(int r, int c) { return N(N(kGal + ".animka.animka.hechengkazu", r) + ".hechengka", c); }
    DlgMsgBox* Box() { return dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)); }
    std::string Slot(int i)
    {
        // Indices 0 to 2 are the row of three and 3 to 6 the row of four: Slot(3) is hechengyu01
        // and Slot(6) is hechengyu04 of hechengyujia01.
        return i < 3 ? N(kPanel + ".hechengyujia02.hechengyu", i + 1) : N(kPanel + ".hechengyujia01.hechengyu", i - 2);
    }
    // Opens the panel on race through its card, the only card of the first tab.
    void OpenPanelOn(int race)
    {
        Open();
        // The point lies on card (1, 1). The race needs 16 half stars or more to be in the first
        // tab, the one shown on opening. A failed ASSERT in this helper leaves the helper but not
        // the calling test.
        ASSERT_TRUE(Tap(gallery, kGal + ".btnscroll", 100, 150));
        ASSERT_TRUE(panel->IsShow());
        ASSERT_EQ(race, panel->m_race);
    }

    static constexpr uint32_t kOwnedRace = 40;
    std::unique_ptr<testkit::UiStrings> strings;
    testkit::TableRows rows;
    GalleryManager* store = nullptr;
    CGalExchangeMgr* exchange = nullptr;
    DlgFishGallery* gallery = nullptr;
    CFishGalShow* panel = nullptr;
    DlgExchangeSure* sure = nullptr;
};

// Ratings at the tab edges fall into their tabs.
TEST_F(DlgFishGalleryTest, RatingsAtTheEdgesFallIntoTheirTabs)
{
    // Both sides of each edge are covered: up to 5 half stars is tab 3, 6 to 10 is tab 2, 11 to 15
    // is tab 1 and 16 or more is tab 0, so the best fish come first.
    const struct {
        uint32_t race, halfStars;
        int tab;
    } cases[] = {{1, 5, 3}, {2, 6, 2}, {3, 10, 2}, {4, 11, 1}, {5, 15, 1}, {6, 16, 0}, {7, 0, 3}, {8, 18, 0}};
    std::vector<AchievementBody> cards;
    for (const auto& c : cases) {
        Race(c.race, c.halfStars);
        cards.push_back(Card(100 + c.race, int32_t(c.race)));
    }
    LoadCards(cards);
    ListRecipes({});
    Open();
    // Checks the rating function and the built list separately, as a card could be rated correctly
    // and still be put in the wrong list.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.race);
        EXPECT_EQ(c.tab, DlgFishGallery::TabOfRating(int(c.halfStars)));
        const std::vector<int> races = Races(c.tab);
        EXPECT_NE(races.end(), std::find(races.begin(), races.end(), int(c.race)));
    }
}

// Families start their own rows and every list ends with an empty row; inside a family cards
// go by rating, then race.
TEST_F(DlgFishGalleryTest, FamiliesFillWholeRowsAndTheListEndsWithAnEmptyRow)
{
    // With 3 and 5 cards the first family is padded to 5, the second fills 5 and the empty row
    // adds 5, 15 in all. With 7 and 5 it is 10 + 5 + 5 = 20. A family of exactly 5 gets no
    // padding, so the last case is 15 again.
    const struct {
        int first, second;
        size_t entries;
    } cases[] = {{3, 5, 15}, {7, 5, 20}, {5, 5, 15}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.first);
        // Each case has its own set of rows, because the cases reuse the races from 200 and the
        // families 1 and 2.
        testkit::TableRows own;
        std::vector<uint32_t> a, b;
        std::vector<AchievementBody> cards;
        for (int k = 0; k < c.first + c.second; ++k) {
            const uint32_t race = 200 + uint32_t(k);
            CharacterRace row;
            row.id = race;
            // One rating for all cards puts both families in tab 2, so just the family and the
            // race can order them.
            row.gradeHalves = 7;
            own.Add(row);
            (k < c.first ? a : b).push_back(race);
            cards.push_back(Card(1000 + race, int32_t(race)));
        }
        RaceFamily fa, fb;
        fa.id = 1, fb.id = 2;
        std::copy(a.begin(), a.end(), fa.races);
        std::copy(b.begin(), b.end(), fb.races);
        own.Add(fa), own.Add(fb);
        LoadCards(cards);
        ListRecipes({});
        // Builds the lists without showing the dialog or running a frame.
        gallery->InitGalData();
        const std::vector<_st_galItem_attri>& list = gallery->GetList(2);
        ASSERT_EQ(c.entries, list.size());
        EXPECT_EQ(1, list[size_t(c.first) - 1].family);
        // Rounds the first family up to whole rows of five: 3 gives 5, 7 gives 10 and 5 stays 5.
        const size_t secondStart = size_t((c.first + 4) / 5 * 5);
        EXPECT_EQ(2, list[secondStart].family) << "the second family starts a row";
        for (size_t k = list.size() - 5; k < list.size(); ++k)
            EXPECT_EQ(-1, list[k].target) << "the last row is empty";
    }
}

TEST_F(DlgFishGalleryTest, CardsOfAFamilyGoByRatingThenRace)
{
    // Races 20 and 10 share a rating, so the race has to break the tie: 10 must come first
    // although it is loaded last and listed last in its family.
    Race(20, 7), Race(30, 3), Race(10, 7);
    Family(1, {20, 30, 10});
    LoadCards({Card(1, 20), Card(2, 30), Card(3, 10)});
    ListRecipes({});
    gallery->InitGalData();
    // Ratings 3 and 7 fall into tabs 3 and 2; each tab keeps the order.
    EXPECT_EQ((std::vector<int>{30, -1, -1, -1, -1, -1, -1, -1, -1, -1}), Races(3));
    EXPECT_EQ((std::vector<int>{10, 20, -1, -1, -1, -1, -1, -1, -1, -1}), Races(2));
}

// A card whose fish can be made now carries the tag and counts in its tab's badge; a tab
// without such cards shows no badge.
TEST_F(DlgFishGalleryTest, MakeableCardsAreTaggedAndCountedInTheBadge)
{
    Race(50, 16), Race(51, 16), Race(kOwnedRace, 3);
    LoadCards({Card(1, 50), Card(2, 51)});
    // Five pearls cover the recipe that needs 3 but not the one that needs 9, so one of the two
    // cards in tab 0 is makeable and the badge reads 1.
    testkit::FillBag(*game, {{kPearl, 5}});
    ListRecipes({{7001, {{kPearl, 3, 0}}, 50}, {7002, {{kPearl, 9, 0}}, 51}});
    Open();
    EXPECT_EQ(1, gallery->GetBadge(0));
    EXPECT_TRUE(Visible(kGal + ".tab.btntab02.jiaobiao"));
    EXPECT_EQ("1", Text(kGal + ".tab.btntab02.jiaobiao.txt"));
    EXPECT_FALSE(Visible(kGal + ".tab.btntab03.jiaobiao"));
    EXPECT_TRUE(Visible(CardPath(1, 1) + ".biaoqian"));
    EXPECT_EQ("can syn", Text(CardPath(1, 1) + ".biaoqian.txt"));
    EXPECT_FALSE(Visible(CardPath(1, 2) + ".biaoqian"));
    EXPECT_FALSE(Visible(CardPath(1, 3))) << "a filler";
    EXPECT_EQ(1, Clip(kGal + ".tab.btntab02")->get_current_frame()) << "the current tab";
}

// The star icons: the grade is the highest threshold reached, one icon per half star above it.
TEST_F(DlgFishGalleryTest, StarIconsShowGradeAndCount)
{
    Race(50, 16);
    LoadCards({Card(1, 50)});
    ListRecipes({});
    Open();
    // The same card is set again for each case, so icons shown by an earlier case have to be
    // hidden by a later one.
    _st_fish_gal_item& card = gallery->m_groups[0].m_items[0];
    // The number shown is the rating minus the threshold, plus 1. For 7 the threshold is 5, grade
    // 1, which gives 3 icons; for 18 it is 15, grade 3, which gives 4.
    const struct {
        int halfStars, grade, shown;
    } cases[] = {{0, 0, 1}, {4, 0, 5}, {5, 1, 1}, {7, 1, 3}, {15, 3, 1}, {18, 3, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.halfStars);
        DlgFishGallery::SetGalStarLevel(card, c.halfStars);
        for (int k = 1; k <= 5; ++k) {
            EXPECT_EQ(k <= c.shown, Visible(N(CardPath(1, 1) + ".bgicon", k))) << k;
            // The frame is checked on all five icons, hidden ones included.
            EXPECT_EQ(c.grade, Clip(N(CardPath(1, 1) + ".bgicon", k))->get_current_frame());
        }
    }
}

// The cards are built once the exchange list arrived, also when it lists no exchange.
TEST_F(DlgFishGalleryTest, AnEmptyExchangeListStillBuildsTheCards)
{
    Race(50, 16);
    LoadCards({Card(1, 50)});
    // Opened before any list has arrived, so this frame sends the request 241 and leaves the
    // refresh flag set. The build happens in the first Update after the reply 242.
    Open();
    EXPECT_TRUE(gallery->m_bRefresh) << "waiting for the exchange list";
    EXPECT_EQ(1, Sent(241));
    ListRecipes({});
    gallery->Update(16);
    EXPECT_FALSE(gallery->m_bRefresh);
    EXPECT_TRUE(Visible(CardPath(1, 1)));
    EXPECT_TRUE(Visible(kGal + ".tab"));
}

// A press on the list at rest marks the card under it, a release restores it; a press that
// stops a glide marks nothing.
TEST_F(DlgFishGalleryTest, APressAtRestMarksTheCardAndAGlideStopMarksNothing)
{
    Race(50, 16);
    LoadCards({Card(1, 50)});
    ListRecipes({});
    Open();
    Press(gallery, kGal + ".btnscroll", 100, 150);
    EXPECT_EQ(1, Clip(CardPath(1, 1))->get_current_frame());
    char p[] = "";
    gallery->onReleased(p, Clip(kGal + ".btnscroll"), 0, At(100, 150));
    EXPECT_EQ(0, Clip(CardPath(1, 1))->get_current_frame());
    // Sets the glide state directly. The card is back on frame 0 by now, so a mark left by the
    // next press would show.
    gallery->m_book.m_moveState = BookImpl::MOVE_COASTING;
    Press(gallery, kGal + ".btnscroll", 100, 150);
    EXPECT_EQ(0, Clip(CardPath(1, 1))->get_current_frame());
}

// A tapped card opens the panel on its fish and hides the list; back closes the panel and the
// gallery stays open.
TEST_F(DlgFishGalleryTest, ATappedCardOpensThePanelAndBackClosesIt)
{
    Race(50, 16);
    // The card id 11 differs from the race 50, so mixing up the panel's two ids would fail the
    // checks below.
    LoadCards({Card(11, 50)});
    ListRecipes({});
    OpenPanelOn(50);
    EXPECT_EQ(11, panel->m_entryId);
    EXPECT_FALSE(Visible(kGal + ".animka"));
    EXPECT_FALSE(Visible(kGal + ".tab"));
    EXPECT_EQ(2, Clip(kPanel + ".btnhechenganniu")->get_current_frame()) << "no recipe makes it";
    // The gallery handles back itself and returns true; the first back closes just the panel and
    // brings the list back.
    EXPECT_TRUE(gallery->OnClickCommonBack());
    EXPECT_FALSE(panel->IsShow());
    EXPECT_TRUE(gallery->IsShow());
    EXPECT_TRUE(Visible(kGal + ".animka"));
}

// Recipes of one to four materials sit in the middle of one row, with plus signs between them.
TEST_F(DlgFishGalleryTest, RecipeSlotsSitInTheMiddleOfARow)
{
    // One material takes the middle of the row of three and two take the middle pair of the row of
    // four; three and four fill their rows.
    const struct {
        int n;
        std::vector<int> slots;
    } cases[] = {{1, {1}}, {2, {4, 5}}, {3, {0, 1, 2}}, {4, {3, 4, 5, 6}}};
    Race(50, 16);
    LoadCards({Card(11, 50)});
    std::vector<Recipe> recipes;
    for (const auto& c : cases) {
        // Recipe 7000 + n makes race 60 + n from n different items, so the race passed to
        // SetMaterialInfo picks the number of slots.
        Recipe r{7000u + uint32_t(c.n), {}, 60u + uint32_t(c.n)};
        for (int k = 0; k < c.n; ++k)
            r.materials.push_back({kPearl + uint32_t(k), 1, 0});
        recipes.push_back(r);
    }
    ListRecipes(recipes);
    OpenPanelOn(50);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        // The same panel is reused from case to case, so slots and plus signs of the previous
        // recipe must be cleared. The call also makes the recipe current in the exchange manager.
        panel->SetMaterialInfo(60 + c.n);
        EXPECT_EQ(uint32_t(7000 + c.n), exchange->m_curSkillId);
        for (int i = 0; i < CFishGalShow::kSlots; ++i) {
            const auto at = std::find(c.slots.begin(), c.slots.end(), i);
            EXPECT_EQ(at != c.slots.end(), Visible(Slot(i))) << i;
            // The plus sign belongs to the slot on its left, so the last used slot has none: with
            // three materials slots 0 and 1 show it and slot 2 does not.
            if (at != c.slots.end())
                EXPECT_EQ(at + 1 != c.slots.end(), Visible(Slot(i) + ".jiahao")) << i;
        }
    }
}

// Owned counts are capped at the need; a short material is red and disables the button, which
// then ignores presses and clicks.
TEST_F(DlgFishGalleryTest, CountsColoursAndTheButtonFollowWhatIsOwned)
{
    Race(50, 16);
    LoadCards({Card(11, 50)});
    testkit::FillBag(*game, {{kPearl, 5}, {kPearl + 1, 1}});
    ListRecipes({{7001, {{kPearl, 3, 0}}, 50, 200}, {7002, {{kPearl + 1, 3, 0}}, 51}});
    OpenPanelOn(50);
    // Five are owned and three needed, so the count reads (3/3) and not (5/3). A single material
    // sits in slot 1.
    EXPECT_NE(std::string::npos, Text(Slot(1) + ".txt").find("(3/3)"));
    EXPECT_NE(std::string::npos, Text(Slot(1) + ".txt").find("#ffffff"));
    EXPECT_EQ(0, Clip(kPanel + ".btnhechenganniu")->get_current_frame());
    EXPECT_NE(std::string::npos, Text(kPanel + ".btnhechenganniu.text").find("cost 200"));

    panel->SetMaterialInfo(51);
    EXPECT_NE(std::string::npos, Text(Slot(1) + ".txt").find("(1/3)"));
    EXPECT_NE(std::string::npos, Text(Slot(1) + ".txt").find("#ff0000"));
    EXPECT_EQ(2, Clip(kPanel + ".btnhechenganniu")->get_current_frame());
    EXPECT_EQ("", Text(kPanel + ".btnhechenganniu.text")) << "no price";
    // A press on a usable button could change its frame; here it must stay on the disabled one.
    Press(panel, kPanel + ".btnhechenganniu", 700, 590);
    EXPECT_EQ(2, Clip(kPanel + ".btnhechenganniu")->get_current_frame());
    Tap(panel, kPanel + ".btnhechenganniu", 700, 590);
    EXPECT_FALSE(sure->IsShow());
}

// A fish material owned in number opens its attributes; a short one asks, and confirming
// switches the panel to that fish's own recipe.
TEST_F(DlgFishGalleryTest, AFishMaterialOpensItsAttributesOrItsOwnRecipe)
{
    Race(50, 16), Race(kOwnedRace, 3), Race(41, 3);
    LoadCards({Card(11, 50)});
    // The two owned fish cover the first material. Race 41 is not owned but has a recipe of its
    // own, 7002, which the panel can switch to. Two materials sit in slots 4 and 5.
    ListRecipes({{7001, {{kOwnedRace, 2, 1}, {41, 1, 1}}, 50}, {7002, {{kPearl, 1, 0}}, 41}});
    OpenPanelOn(50);
    ASSERT_EQ(2u, panel->GetCosts().size());
    EXPECT_TRUE(panel->GetCosts()[0].enough);
    EXPECT_FALSE(panel->GetCosts()[1].enough);
    auto* info = dynamic_cast<DlgAttributeInfo*>(lgm->GetDlg(LGM::DLG_ATTRIBUTE_INFO));
    ASSERT_NE(nullptr, info);
    Tap(panel, Slot(4) + ".btn");
    EXPECT_TRUE(info->IsShow());
    info->Show(false);

    // Counts the boxes first, so the check below proves that this tap added exactly one.
    const size_t asked = Box()->GetQueue().size();
    Tap(panel, Slot(5) + ".btn");
    EXPECT_FALSE(info->IsShow());
    ASSERT_EQ(asked + 1, Box()->GetQueue().size());
    const DlgMsgBox::tag_MsgItem& ask = Box()->GetQueue().back();
    EXPECT_NE(std::string::npos, ask.text.find("???"));
    // The box reports 11 for cancel and 10 for confirm. The same callback is run twice, so
    // cancelling must leave it usable and the panel unchanged.
    int code = 11;
    ask.callback->Execute(&code);
    EXPECT_EQ(50, panel->m_race) << "cancel keeps the fish";
    code = 10;
    ask.callback->Execute(&code);
    EXPECT_EQ(41, panel->m_race);
    // The panel now shows a fish that was not reached through a card, so it has no entry id.
    EXPECT_EQ(0, panel->m_entryId);
    EXPECT_EQ(7002u, exchange->m_curSkillId);
}

// The time adds up over the updates and the limit is inclusive: still open at 2999 ms, closed at
// 3000.
TEST_F(DlgFishGalleryTest, ATipClosesAfterThreeSeconds)
{
    Race(50, 16);
    LoadCards({Card(11, 50)});
    ListRecipes({{7001, {{kPearl, 1, 0}}, 50}});
    OpenPanelOn(50);
    Tap(panel, Slot(1) + ".btntanhao");
    EXPECT_TRUE(Visible(Slot(1) + ".tanchu"));
    EXPECT_EQ("will consume", Text(Slot(1) + ".tanchu.txt"));
    panel->Update(2999);
    EXPECT_TRUE(Visible(Slot(1) + ".tanchu"));
    panel->Update(1);
    EXPECT_FALSE(Visible(Slot(1) + ".tanchu"));
}

// The confirmation lists the materials by groups of four; shown without a mode it stays closed.
TEST_F(DlgFishGalleryTest, TheConfirmationListsMaterialsInGroupsOfFour)
{
    // SetType has to come before Show; without a mode the dialog refuses to open.
    sure->Show(true);
    EXPECT_FALSE(sure->IsShow()) << "no mode set";
    const struct {
        int n;
        std::vector<int> group1, group2;
    } cases[] = {{3, {1, 2, 3}, {}}, {6, {1, 2, 3, 4}, {1, 2}}};
    std::vector<Recipe> recipes;
    for (const auto& c : cases) {
        Recipe r{7000u + uint32_t(c.n), {}, 60};
        for (int k = 0; k < c.n; ++k)
            r.materials.push_back({kPearl + uint32_t(k), uint32_t(k + 2), 0});
        recipes.push_back(r);
    }
    ListRecipes(recipes);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.n);
        // Sets the current recipe directly, which otherwise the panel does; the confirmation takes
        // its materials from it.
        exchange->m_curSkillId = uint32_t(7000 + c.n);
        sure->SetType(DlgExchangeSure::MODE_SYNTHESIS, nullptr);
        sure->Show(true);
        ASSERT_TRUE(sure->IsShow());
        EXPECT_FALSE(Visible(kSure + ".btnanniu02"));
        for (int g = 1; g <= 2; ++g)
            for (int k = 1; k <= 4; ++k) {
                const std::vector<int>& shown = g == 1 ? c.group1 : c.group2;
                const std::string item = N(N(kSure + ".yudazu.yuyuyuzu", g) + ".yuyuyu", k);
                const bool expected = std::find(shown.begin(), shown.end(), k) != shown.end();
                EXPECT_EQ(expected, Visible(item)) << g << "." << k;
            }
        // Nothing fills the bag in this test, so the first number is not the owned count: the
        // confirmation shows the need, 2 for the first material, on both sides.
        EXPECT_EQ("(2/2)", Text(N(N(kSure + ".yudazu.yuyuyuzu", 1) + ".yuyuyu", 1) + ".txt"));
        sure->Show(false);
    }
}

// Confirming sends one exchange for the current recipe and waits for it; the panel redraws once
// the reply ended the wait. Cancel sends nothing.
TEST_F(DlgFishGalleryTest, ConfirmingSendsTheExchangeAndThePanelRedrawsAfterTheReply)
{
    Race(50, 16);
    LoadCards({Card(11, 50)});
    // Exactly the three pearls needed, which enables the button that opens the confirmation.
    testkit::FillBag(*game, {{kPearl, 3}});
    ListRecipes({{7001, {{kPearl, 3, 0}}, 50}});
    OpenPanelOn(50);
    Tap(panel, kPanel + ".btnhechenganniu", 700, 590);
    ASSERT_TRUE(sure->IsShow());
    Tap(sure, kSure + ".btnquxiao");
    EXPECT_FALSE(sure->IsShow());
    EXPECT_EQ(0, Sent(166));

    Tap(panel, kPanel + ".btnhechenganniu", 700, 590);
    Tap(sure, kSure + ".btnanniu01");
    EXPECT_FALSE(sure->IsShow());
    ASSERT_EQ(1, Sent(166));
    // The body is just the recipe id; the materials are not sent.
    EXPECT_EQ(BodyWriter().u32(7001).str(), Bodies(166)[0]);
    UIWaitMgr* waits = UIWaitMgr::s_instance.get();
    ASSERT_NE(nullptr, waits);
    // This wait is registered under the request's number 166, although the reply that ends it is
    // 167.
    EXPECT_TRUE(waits->IsWaiting(166));
    // Confirming clears the current recipe, so it stays 0 until a redraw of the panel sets it
    // again.
    EXPECT_EQ(0u, exchange->m_curSkillId);
    EXPECT_TRUE(exchange->m_needRefresh);
    // The refresh flag alone is not enough: a redraw now would still count the old materials, so
    // the panel holds it back until the wait has ended.
    panel->Update(16);
    EXPECT_TRUE(exchange->m_needRefresh) << "no redraw while the wait runs";

    // The test takes the used pearls away itself, and before the reply, so the redraw counts (0/3)
    // and disables the button.
    testkit::EmptyBag(*game);
    testkit::ReceivePacket(*session, 167, BodyWriter().u8(1).u32(50).str());
    EXPECT_FALSE(waits->IsWaiting(166));
    panel->Update(16);
    EXPECT_FALSE(exchange->m_needRefresh);
    EXPECT_EQ(7001u, exchange->m_curSkillId) << "the redraw made the recipe current again";
    EXPECT_NE(std::string::npos, Text(Slot(1) + ".txt").find("(0/3)"));
    EXPECT_EQ(2, Clip(kPanel + ".btnhechenganniu")->get_current_frame());
}

} // namespace dlg_fish_gallery_test
