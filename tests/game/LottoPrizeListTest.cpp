// The lottery's prize list through a lobby movie of its clips: the order of the prizes, the big
// prizes on the first page, fourteen to a later page, hidden rows left out, and the selection a
// tap makes and clears.
#include "Game/data/CDbStringMgr.h"
#include "Game/data/ShopRows.h"
#include "Game/data/StringRows.h"
#include "Game/data/WorldRows.h"
#include "Game/game/Game.h"
#include "Game/game/LottoState.h"
#include "Game/menu/DlgLottery.h"
#include "Game/menu/LottoPrizeList.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/MenuPackFixture.h"
#include "support/OverlayMovie.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {
namespace test_LottoPrizeListTest {

// Clip path of the prize list's dialog below the movie's root. ListMovie builds it without the
// root's name, and Clip puts "LGM." in front when it looks a clip up.
const std::string kDlg = "modellottery.bglottoinfo";
// Vertical distance from one page clip to the next. A page's box is 10 shorter than this, so
// neighbouring pages never overlap and a tap falls on one page at most.
constexpr int kPagePitch = 160;

// Clip names carry a two-digit number, so 3 becomes "03" and 14 stays "14".
std::string Two(int n)
{
    return (n < 10 ? "0" : "") + std::to_string(n);
}

// Builds the lobby movie from the clips these tests and the list work on: three page clips of
// fourteen slots, five big slots and a scrollbar. The tests read frames 0 and 1 of a slot, so the
// slot clips need at least two frames.
std::string ListMovie()
{
    testkit::ClipTreeMovie m("LGM");
    m.Box("modellottery", 0, 0, 960, 640);
    m.Box(kDlg, 100, 40, 860, 620);
    m.Text(kDlg + ".txttitle", 120, 50);
    m.Box(kDlg + ".btnWindowClose", 800, 50, 840, 90, 2);
    m.Box(kDlg + ".btnscroll", 120, 100, 800, 600);
    m.Box(kDlg + ".bgprizesgroup", 120, 100, 800, 600);
    // Pages stand one below the other at y 100, 260 and 420; the slots inside are laid out from
    // the page's own origin.
    for (int p = 1; p <= 3; ++p) {
        // Slot and Name leave "bgprizesgroup.amingroup" out of their paths, so the page names have
        // to stay unique below the dialog for the lookup to reach them.
        const std::string page = kDlg + ".bgprizesgroup.amingroup.bgrewardgroup" + Two(p);
        m.Box(page, 0, 0, 680, kPagePitch - 10).Place(page, 120, 100 + (p - 1) * kPagePitch);
        for (int s = 1; s <= 14; ++s) {
            // Seven columns by two rows: slot 9 gives x = (8 % 7) * 95 = 95 and y = (8 / 7) * 75 =
            // 75, the second place of the second row.
            const int x = ((s - 1) % 7) * 95, y = ((s - 1) / 7) * 75;
            const std::string slot = page + ".bgreward" + Two(s);
            m.Box(slot, x, y, x + 90, y + 70, 2);
            m.Box(slot + ".btn", x, y, x + 90, y + 70);
            m.Box(slot + ".bgcard.bgcard", x, y, x + 90, y + 8, 5);
            m.Box(slot + ".diaplaycallback", x, y + 8, x + 90, y + 70);
            m.Box(page + ".bgname" + Two(s), x, y + 50, x + 90, y + 70).Text(page + ".bgname" + Two(s) + ".text", x, y);
        }
    }
    // The big slots stand in one row across the place of the first page, 130 apart; slot 4 starts
    // at x 510.
    for (int j = 1; j <= 5; ++j) {
        const std::string slot = kDlg + ".bgrewardgroup.bgreward" + Two(j);
        const int x = 120 + (j - 1) * 130;
        m.Box(slot, x, 100, x + 120, 220, 2);
        m.Box(slot + ".btn", x, 100, x + 120, 220);
        m.Box(slot + ".bgcard.bgcard", x, 100, x + 120, 108, 5);
        m.Box(slot + ".diaplaycallback", x, 108, x + 120, 220);
        m.Box(slot + ".bgname", x, 220, x + 120, 240).Text(slot + ".bgname.text", x, 220);
    }
    m.Box(kDlg + ".bgScrollbargroup", 810, 100, 830, 600).Box(kDlg + ".bgScrollbargroup.btnBar", 810, 100, 830, 160, 2);
    return m.Bytes();
}

// A prize row: goods kind and id, name text id = 1000 + n.
storeWithSpecial Prize(int n, int kind, int id, bool special = false, bool hidden = false)
{
    storeWithSpecial prize;
    prize.store.id = uint32_t(n);
    prize.store.goodsCount = 1;
    prize.store.goodsKind[0] = kind;
    prize.store.goodsId[0] = id;
    prize.store.nameId = 1000 + n;
    // This flag alone makes a row hidden; a listed row has no flags set.
    prize.store.flags = hidden ? _st_lotto_ask_info::kUnlistedPrize : 0;
    prize.special = special;
    return prize;
}

// Runs the real lottery dialog on the movie above. A test fills the game's prize table with Table,
// opens the list with ShowPrizeList, then taps through TapOver and reads the clips back by path.
class LottoPrizeListTest : public testkit::MenuPackFixture {
protected:
    // The movies are mounted before either menu is initialised. A failed assertion in here keeps
    // the test body from running, so the tests may use the list without checking it for null.
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        Mount({{"ui/LGM.swf", ListMovie()}, {"ui/CGM.swf", testkit::OverlayMovie()}});
        DatabaseMgr::GetTable<String_Store>(false, true);
        DatabaseMgr::GetTable<CharacterRace>(false, true);
        game = new Game(nullptr, nullptr);
        cgm = CGM::newInstance();
        cgm->Init(0);
        lgm = LGM::newInstance();
        lgm->Init(0);
        auto* lottery = dynamic_cast<DlgLottery*>(lgm->GetDlg(LGM::DLG_LOTTERY));
        ASSERT_NE(nullptr, lottery);
        list = lottery->GetPrizeList();
        ASSERT_NE(nullptr, list);
    }
    // Undoes SetUp backwards: each menu is released before its singleton is dropped, and the game
    // is deleted only after both menus are gone.
    void TearDown() override
    {
        lgm->Release();
        testkit::DropSingleton<LGM>();
        cgm->Release();
        testkit::DropSingleton<CGM>();
        delete game;
        DatabaseMgr::GetTable<String_Store>(false, true);
        DatabaseMgr::GetTable<CharacterRace>(false, true);
        MenuPackFixture::TearDown();
    }

    // Table index 0 with `rows` prizes, the first `specials` special, each named "Prize n" by its
    // place among the listed rows; `hidden` hidden rows between them.
    void Table(int rows, int specials, int hidden = 0)
    {
        std::vector<storeWithSpecial> prizes;
        int listed = 0, hiddenLeft = hidden;
        for (int n = 0; n < rows + hidden; ++n) {
            // Every third row from n = 1 is hidden while hidden rows are left, and once all listed
            // rows are placed the remainder are hidden too. Table(30, 2, 4) hides n = 1, 4, 7 and
            // 10, so listed row 2 is n = 3.
            const bool hide = (n % 3 == 1 || listed == rows) && hiddenLeft > 0;
            hiddenLeft -= hide ? 1 : 0;
            // A hidden row is numbered from 900 up, which gives it a name id that has no text
            // here. Listed rows are numbered without gaps, so "Prize n" tells the row's place in
            // the list even when hidden rows come before it.
            prizes.push_back(Prize(hide ? 900 + n : listed, 5, 100 + n, !hide && listed < specials, hide));
            if (!hide) {
                String_Store name;
                name.id = uint32_t(1000 + listed);
                name.text = "Prize " + std::to_string(listed);
                DatabaseMgr::GetTable<String_Store>(false)->AddEntry(&name);
                ++listed;
            }
        }
        // The tables are replaced as a whole and hold a single kind, so index 0 is the only valid
        // one. Both lists are indexed by kind and must stay the same length.
        game->m_lottoAskInfo.stores = {prizes};
        game->m_lottoAskInfo.specialNum = {specials};
    }

    fplayer::character* Clip(const std::string& path) { return lgm->GetMovie()->Find(("LGM." + kDlg + "." + path).c_str()); }
    // Reads the clip's own flag and not its parents', so a slot can count as shown inside a hidden
    // group. A path that finds no clip counts as not shown.
    bool Shown(const std::string& path)
    {
        const fplayer::character* c = Clip(path);
        return c && c->m_visible;
    }
    std::string Text(const std::string& path)
    {
        const char* t = RoradeVO::GetText(Clip(path));
        return t ? t : "";
    }
    // Page and slot count from 0 here and from 1 in the movie: Slot(1, 0) is
    // "bgrewardgroup02.bgreward01".
    std::string Slot(int pageSlot, int k) { return "bgrewardgroup" + Two(pageSlot + 1) + ".bgreward" + Two(k + 1); }
    std::string Name(int pageSlot, int k) { return "bgrewardgroup" + Two(pageSlot + 1) + ".bgname" + Two(k + 1); }
    // A tap on the list over a clip.
    void TapOver(const std::string& path)
    {
        fplayer::character* target = Clip(path);
        ASSERT_NE(nullptr, target) << path;
        RoradeVO::Cursor at;
        at.x = DlgBase::GetChrCenterSwfX(target);
        at.y = DlgBase::GetChrCenterSwfY(target);
        // The events name the scroll area and not the slot, so the list has to find the prize from
        // the cursor's position. Press, release and click share one point, which makes it a tap
        // and not a drag.
        fplayer::character* area = Clip("btnscroll");
        list->onPressedGeneral(nullptr, area, 0, at);
        list->onReleasedGeneral(nullptr, area, 0, at);
        list->onClickedGeneral(nullptr, area, 0, at);
    }
    // Indices from 0 of the page's visible normal slots, in ascending order; the big slots are not
    // among them.
    std::vector<int> ShownSlots(int pageSlot)
    {
        std::vector<int> shown;
        for (int k = 0; k < LottoPrizeList::kSlotsPerPage; ++k)
            if (Shown(Slot(pageSlot, k)))
                shown.push_back(k);
        return shown;
    }

    // The fixture owns the game and deletes it in TearDown; the list is borrowed from the lottery
    // dialog and is not freed here.
    Game* game = nullptr;
    CGM* cgm = nullptr;
    LGM* lgm = nullptr;
    LottoPrizeList* list = nullptr;
};

// The upper end is left out: Range(0, 14) is 0 to 13, a full page.
std::vector<int> Range(int from, int to)
{
    std::vector<int> r;
    for (int i = from; i < to; ++i)
        r.push_back(i);
    return r;
}

TEST_F(LottoPrizeListTest, PrizesAreOrderedSpecialFirstThenFishByStarsThenByGoods)
{
    // Goods of kind 1 are fish whose stars come from this table: race 31 gets nine half stars and
    // race 32 five.
    for (auto [race, halves] : {std::pair<int, int>{31, 9}, {32, 5}}) {
        CharacterRace row;
        row.id = uint32_t(race);
        row.gradeHalves = uint32_t(halves);
        DatabaseMgr::GetTable<CharacterRace>(false)->AddEntry(&row);
    }
    // Each pair is compared both ways round, since a sort needs a strict order: at most one
    // direction may be true, and neither for equal rows. The last pair differs in store id, which
    // therefore must not decide.
    const struct {
        const char* name;
        storeWithSpecial a, b;
        bool aFirst, bFirst;
    } cases[] = {
        {"special item before a fish", Prize(1, 5, 7, true), Prize(2, 1, 31), true, false},
        {"nine half stars before five", Prize(1, 1, 31), Prize(2, 1, 32), true, false},
        {"a fish before an item", Prize(1, 5, 3), Prize(2, 1, 32), false, true},
        {"ids 0 by goods kind", Prize(1, 4, 0), Prize(2, 2, 0), false, true},
        {"id 3 before id 7", Prize(1, 5, 7), Prize(2, 5, 3), false, true},
        {"equal rows neither way", Prize(1, 5, 3), Prize(2, 5, 3), false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.aFirst, SequenceLottoPrize(c.a, c.b)) << c.name;
        EXPECT_EQ(c.bFirst, SequenceLottoPrize(c.b, c.a)) << c.name;
    }
}

// 30 listed rows with two specials: page 0 holds only the two big prizes (slots 2 and 4), page 1
// rows 2 to 15, page 2 rows 16 to 29; hidden rows neither show nor count.
TEST_F(LottoPrizeListTest, TwoSpecialsTakeTheFirstPageAndTheRestFillFourteenAPage)
{
    // 34 rows in the table, 30 of them listed. The two specials take page 0 and the other 28 fill
    // exactly two pages of fourteen, hence three pages.
    Table(30, 2, 4);
    list->ShowPrizeList(true, 0, 0, "All prizes");
    ASSERT_TRUE(list->IsShow());
    EXPECT_EQ("All prizes", Text("txttitle"));
    EXPECT_EQ(30u, list->VisibleRows().size());
    EXPECT_EQ(3, list->PageCount());
    EXPECT_TRUE(Shown("bgScrollbargroup"));
    const std::vector<bool> big = {Shown("bgrewardgroup.bgreward01"), Shown("bgrewardgroup.bgreward02"),
                                   Shown("bgrewardgroup.bgreward03"), Shown("bgrewardgroup.bgreward04"),
                                   Shown("bgrewardgroup.bgreward05")};
    EXPECT_EQ((std::vector<bool>{false, true, false, true, false}), big);
    EXPECT_EQ(1, Clip("bgrewardgroup.bgreward02")->get_current_frame());
    EXPECT_TRUE(ShownSlots(0).empty()) << "page 0 holds no normal slot";
    EXPECT_EQ(Range(0, 14), ShownSlots(1));
    EXPECT_EQ(Range(0, 14), ShownSlots(2));
    list->Update(16);
    EXPECT_TRUE(Shown("bgrewardgroup")) << "the big prizes show while page 0 is at the top";
    // The first slot of page 1 is listed row 2, the last of page 2 row 29.
    TapOver(Slot(1, 0) + ".btn");
    EXPECT_EQ("Prize 2", Text(Name(1, 0) + ".text"));
    // Two specials, fourteen on page 1 and thirteen before it on this page put the last slot at
    // row 29, which is n = 33 in the table with its hidden rows.
    TapOver(Slot(2, 13) + ".btn");
    EXPECT_EQ("Prize 29", Text(Name(2, 13) + ".text"));
}

TEST_F(LottoPrizeListTest, FourteenPlainPrizesMakeOnePageWithoutBarOrBigPrizes)
{
    // Without specials page 0 takes normal prizes, and fourteen is the most that still fits on it.
    Table(14, 0);
    list->ShowPrizeList(true, 0, 0, "All prizes");
    EXPECT_EQ(1, list->PageCount());
    EXPECT_FALSE(Shown("bgScrollbargroup"));
    EXPECT_EQ(Range(0, 14), ShownSlots(0));
    EXPECT_TRUE(ShownSlots(1).empty());
    list->Update(16);
    EXPECT_FALSE(Shown("bgrewardgroup"));
    for (int j = 1; j <= 5; ++j)
        EXPECT_FALSE(Shown("bgrewardgroup.bgreward0" + std::to_string(j)));
}

// A tap selects a prize and names it; the same tap keeps it; a tap beside every prize clears it.
TEST_F(LottoPrizeListTest, ATapSelectsAndNamesAPrizeAndATapElsewhereClearsIt)
{
    Table(10, 0);
    list->ShowPrizeList(true, 0, 0, "All prizes");
    TapOver(Slot(0, 3) + ".btn");
    EXPECT_EQ(3, list->Selected());
    // A selected slot stands on frame 1 and goes back to frame 0 when the selection moves on or is
    // cleared.
    EXPECT_EQ(1, Clip(Slot(0, 3))->get_current_frame());
    EXPECT_TRUE(Shown(Name(0, 3)));
    EXPECT_EQ("Prize 3", Text(Name(0, 3) + ".text"));
    TapOver(Slot(0, 3) + ".btn");
    EXPECT_EQ(3, list->Selected());
    EXPECT_TRUE(Shown(Name(0, 3)));
    TapOver(Slot(0, 5) + ".btn");
    EXPECT_EQ(5, list->Selected());
    EXPECT_EQ(0, Clip(Slot(0, 3))->get_current_frame());
    EXPECT_FALSE(Shown(Name(0, 3)));
    // Slot 13 of the page is beyond the ten prizes: hidden, so the tap hits nothing.
    TapOver(Slot(0, 13) + ".btn");
    // -1 stands for no selection.
    EXPECT_EQ(-1, list->Selected());
    EXPECT_EQ(0, Clip(Slot(0, 5))->get_current_frame());
    EXPECT_FALSE(Shown(Name(0, 5)));
}

// A kind beyond the game's tables lists nothing but still shows its title; a negative chest
// keeps the pages of the last one.
TEST_F(LottoPrizeListTest, AnUnknownKindListsNothingAndANegativeChestKeepsThePages)
{
    // One special is enough to claim page 0; the other 19 need two pages, 14 and 5, so this table
    // makes three.
    Table(20, 1);
    // The table holds kind 0 only, so kind 5 is out of its range.
    list->ShowPrizeList(true, 5, 0, "Unknown");
    EXPECT_EQ("Unknown", Text("txttitle"));
    EXPECT_TRUE(list->VisibleRows().empty());
    EXPECT_EQ(0, list->PageCount());
    EXPECT_TRUE(ShownSlots(0).empty());
    list->ShowPrizeList(true, 0, 0, "All prizes");
    EXPECT_EQ(3, list->PageCount());
    // The rebuild is called directly, so the page and row counts that follow are those left by the
    // ShowPrizeList before it.
    list->InitPrizeListBook(-1);
    EXPECT_EQ(3, list->PageCount());
    EXPECT_EQ(20u, list->VisibleRows().size());
    list->ShowPrizeList(false, 0, 0, nullptr);
    EXPECT_FALSE(list->IsShow());
}

} // namespace test_LottoPrizeListTest
} // namespace
