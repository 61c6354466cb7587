// The newcomer package offer and the obtained-goods pop-up through an overlay movie of their
// clips: which package is offered at which level, the claim, the granted goods shown one by one
// (names, OK texts, jingle pitches, the number swap and the flash), trophies, and a package list
// that arrives while items are being shown.
#include "Game/Network/CGameSession.h"
#include "Game/data/ItemRows.h"
#include "Game/data/ShopRows.h"
#include "Game/data/StringRows.h"
#include "Game/game/Game.h"
#include "Game/menu/DlgNewbieReward.h"
#include "Game/menu/DlgObtainGoods.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/proto/RoomRecords.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/MenuPackFixture.h"
#include "support/SentPackets.h"
#include "support/SessionPackets.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {
namespace test_NewbiePackageTest {

// Builds a small overlay movie, opens the CGM menu on it and drives two of its dialogs together:
// the offer picks a package and claims it, then feeds the granted goods to the pop-up one at a
// time. Tests put packages straight into the game's list, call CheckReward, tap clips through the
// dialogs' handlers and read texts and visibility back from the movie. Server replies are played
// by hand, with AddReward and the taken flag, while outgoing packets are collected in a list. Time
// moves only through Update, so a test must call it before a queued grant or a frame change takes
// effect.
const std::string kGoods = "bggetitem";
const std::string kOffer = "bgbigreward";
constexpr int kNumberFrames = 20;

std::string OverlayMovie()
{
    testkit::ClipTreeMovie m("CGM");
    m.Box(kGoods, 180, 120, 780, 520);
    for (const char* text : {"txtlvup_01", "bglotto.txtinfo", "bglotto.txtavatarname", "bgopen01.txtopenroom",
                             "btnok.txt", "bgcamera.text"})
        m.Text(kGoods + "." + text, 200, 140);
    m.Box(kGoods + ".btnok", 400, 440, 560, 500, 2);
    m.Box(kGoods + ".btn", 180, 120, 780, 520);
    m.Box(kGoods + ".anim", 400, 440, 560, 500, 2);
    m.Box(kGoods + ".btncamera", 700, 140, 760, 200, 2);
    m.Box(kGoods + ".bglanguage", 200, 130, 300, 150, 3);
    // The number clip gets a real timeline because the tests seek in it: the name swap and the
    // flash both hang on its current frame.
    m.Box(kGoods + ".animnumber", 440, 150, 520, 230).Timeline(kGoods + ".animnumber", kNumberFrames);
    for (const char* group : {"bglight", "bgstargroup", "bgopen01", "bgcamera", "animetlight", "bglotto",
                              "bglotto.displaycallback", "displaycallback01", "displaycallback02"})
        m.Box(kGoods + "." + group, 300, 200, 660, 420);
    m.Box(kOffer, 200, 100, 760, 540);
    m.Box(kOffer + ".bgreward01", 260, 160, 700, 480, 2);
    for (const char* text : {"text", "txtmoney", "txtmoney01"})
        m.Text(kOffer + ".bgreward01." + text, 280, 180);
    m.Box(kOffer + ".bgreward01.btn", 400, 400, 560, 460, 2);
    m.Box(kOffer + ".bgreward01.bggot", 600, 180, 680, 240);
    m.Box(kOffer + ".bglangagetltle", 300, 110, 660, 150, 3);
    return m.Bytes();
}

// A package's goods row: (kind, id, count) entries from the first, and the bonus of its items.
Store GoodsRow(uint32_t id, std::vector<std::array<int, 3>> entries, uint32_t extra = 0)
{
    Store row;
    row.id = id;
    row.goodsCount = uint32_t(entries.size());
    for (size_t k = 0; k < entries.size(); ++k) {
        row.goodsKind[k] = entries[k][0];
        row.goodsId[k] = entries[k][1];
        row.goodsAmount[k] = entries[k][2];
    }
    // The bonus belongs to the row and not to an entry; 7 here ends up as "+7 days" in the shown
    // name.
    row.priceValue1 = extra;
    return row;
}

// The taken mark is not a parameter: a test that needs a claimed package sets it on the game's
// list afterwards.
Game::st_newbie_reward Package(uint32_t id, uint32_t level, uint32_t bonus, std::vector<Store> rows = {})
{
    Game::st_newbie_reward p;
    p.packageId = id;
    p.requiredLevel = level;
    p.packageValue = bonus;
    p.rewards = std::move(rows);
    return p;
}

class NewbiePackageTest : public testkit::MenuPackFixture {
protected:
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        // The movie has to be mounted before cgm->Init further down, since the dialogs and their
        // clips are looked up after that.
        Mount({{"ui/CGM.swf", OverlayMovie()}});
        DatabaseMgr::GetTable<ItemPrototype>(false, true);
        DatabaseMgr::GetTable<String_Item>(false, true);
        ItemPrototype shell;
        shell.id = 316;
        // The item finds its name through nameId, so this must match the id of the String_Item row
        // added below. Item 316 is the only one with a name in these tests.
        shell.nameId = 316;
        DatabaseMgr::GetTable<ItemPrototype>(false)->AddEntry(&shell);
        String_Item name;
        name.id = 316;
        name.text = "Shell";
        DatabaseMgr::GetTable<String_Item>(false)->AddEntry(&name);
        game = new Game(nullptr, nullptr);
        self = new GameRoomUser();
        self->m_level = 7;
        game->SetCurUser(self);
        session = CGameSession::newInstance();
        testkit::KeepSentPackets(*session, sent);
        waits = UIWaitMgr::newInstance();
        cgm = CGM::newInstance();
        cgm->Init(0);
        offer = dynamic_cast<DlgNewbieReward*>(cgm->GetDlg(CGM::DLG_NEWBIE_REWARD));
        goods = dynamic_cast<DlgObtainGoods*>(cgm->GetDlg(CGM::DLG_OBTAIN_GOODS));
        // A fatal failure in SetUp makes gtest skip the test body, so the tests can use both
        // dialogs without checking them again. TearDown still runs in that case.
        ASSERT_NE(offer, nullptr);
        ASSERT_NE(goods, nullptr);
    }
    // Takes things down from the user side inwards: the menu with its dialogs first, then the wait
    // manager and the session, and the game last, so that no dialog outlives the game whose
    // packages it reads.
    void TearDown() override
    {
        if (cgm)
            cgm->Release();
        testkit::DropSingleton<CGM>();
        testkit::DropSingleton<UIWaitMgr>();
        testkit::DropSingleton<CGameSession>();
        delete game;
        DatabaseMgr::GetTable<ItemPrototype>(false, true);
        DatabaseMgr::GetTable<String_Item>(false, true);
        MenuPackFixture::TearDown();
    }
    // Paths are given without the movie's root name, which is added here. Callers must be ready
    // for null when the path does not exist.
    fplayer::character* Clip(const std::string& path) { return cgm->GetMovie()->Find(("CGM." + path).c_str()); }
    std::string Text(const std::string& path)
    {
        // A clip without text reads as an empty string, so an expected "" cannot tell missing text
        // from text that was cleared.
        const char* t = RoradeVO::GetText(Clip(path));
        return t ? t : "";
    }
    bool Shown(const std::string& path)
    {
        // Looks at the clip's own flag only. A child of a hidden group still counts as shown, so a
        // test that cares about the group has to ask for the group itself.
        const fplayer::character* clip = Clip(path);
        return clip && clip->m_visible;
    }
    // Sends press, release and click straight to the dialog, in the order of a real tap but
    // without hit testing: the cursor position plays no part in choosing the clip. The assertion
    // leaves only this helper when the clip is missing; the calling test goes on.
    void Tap(DlgBase* dlg, const std::string& path)
    {
        RoradeVO::Cursor at;
        fplayer::character* clip = Clip(path);
        ASSERT_NE(clip, nullptr) << path;
        dlg->onPressed(nullptr, clip, 0, at);
        dlg->onReleased(nullptr, clip, 0, at);
        dlg->onClicked(nullptr, clip, 0, at);
    }
    // Runs the number animation of the item shown to its end.
    void PlayNumberToEnd()
    {
        fplayer::character* number = Clip(kGoods + ".animnumber");
        // Frames count from 0, so the last of 20 is frame 19. Seeking alone changes nothing in the
        // dialog; the Update after it lets the dialog notice the frame, swap the names and finish
        // the number.
        number->goto_frame(kNumberFrames - 1);
        goods->Update(16);
    }

    // The texts expected below are made from these entries: "Level %d gift" with level 5 gives
    // "Level 5 gift", and "+%d days" with a bonus of 7 gives "+7 days". Change both together.
    testkit::UiStrings strings{2000, {{20, "OK"}, {241, "+%d days"}, {1688, "Bonus"}, {1689, "Newcomer gift"},
                                      {1690, "Next"}, {1693, "Level %d gift"}}};
    Game* game = nullptr;
    GameRoomUser* self = nullptr;
    CGameSession* session = nullptr;
    UIWaitMgr* waits = nullptr;
    CGM* cgm = nullptr;
    DlgNewbieReward* offer = nullptr;
    DlgObtainGoods* goods = nullptr;
    std::vector<testkit::SentPacket> sent;
};

// The first unclaimed package decides: it is offered once the level reaches it, and while it is
// out of reach no later package is looked at, however low its level.
TEST_F(NewbiePackageTest, TheFirstUnclaimedPackageIsOfferedOnlyOnceItsLevelIsReached)
{
    // The last column is an index into the package list, not a package id. It is set even when
    // nothing is offered: with package 0 taken and package 1 asking level 10, a level 7 player
    // gets no offer but index 1. It is -1 only when all are taken.
    const struct {
        const char* name;
        std::vector<Game::st_newbie_reward> packages;
        std::vector<uint32_t> taken;
        int level;
        bool offered;
        int package;
    } cases[] = {
        {"level 5 of 5 and 10 at 7", {Package(1, 5, 0), Package(2, 10, 0)}, {0, 0}, 7, true, 0},
        {"level 5 taken, 10 out of reach", {Package(1, 5, 0), Package(2, 10, 0)}, {1, 0}, 7, false, 1},
        {"10 blocks a later 3", {Package(1, 10, 0), Package(2, 3, 0)}, {0, 0}, 7, false, 0},
        {"every package taken", {Package(1, 5, 0)}, {1}, 7, false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A visible offer makes CheckReward return false, so the one left by the case before must
        // be hidden first.
        offer->Show(false);
        game->m_vecNewbieReward = c.packages;
        for (size_t k = 0; k < c.taken.size(); ++k)
            game->m_vecNewbieReward[k].taken = c.taken[k];
        self->m_level = c.level;
        EXPECT_EQ(c.offered, offer->CheckReward());
        EXPECT_EQ(c.offered, Shown(kOffer));
        EXPECT_EQ(c.package, offer->m_curPackage);
        if (c.offered)
            EXPECT_EQ("Level 5 gift", Text(kOffer + ".bgreward01.text"));
    }
    // A shown offer offers nothing more.
    offer->Show(true);
    // This package would qualify at level 7, so the false result can come only from the offer
    // already being on screen.
    game->m_vecNewbieReward = {Package(1, 5, 0)};
    EXPECT_FALSE(offer->CheckReward());
}

// An empty list is asked for once; the bonus line shows only with a bonus.
TEST_F(NewbiePackageTest, AnEmptyListIsAskedForOnceAndTheBonusLineFollowsTheBonus)
{
    game->m_bNewbieRewardAskable = true;
    EXPECT_FALSE(offer->CheckReward());
    EXPECT_FALSE(offer->CheckReward());
    // The list request and the claim share packet 218; the list is asked for with 0xFFFFFFFF in
    // place of a package id. Two checks on an empty list must leave exactly one such packet.
    EXPECT_EQ(std::vector<uint32_t>{0xFFFFFFFFu}, testkit::SentIds(sent, 218));
    for (uint32_t bonus : {0u, 300u}) {
        SCOPED_TRACE(bonus);
        offer->Show(false);
        game->m_vecNewbieReward = {Package(1, 1, bonus)};
        ASSERT_TRUE(offer->CheckReward());
        EXPECT_EQ(bonus != 0, Shown(kOffer + ".bgreward01.txtmoney"));
        EXPECT_EQ(bonus != 0, !Text(kOffer + ".bgreward01.txtmoney01").empty());
    }
}

// The claim sends the package's id and waits for the grant; the grant's goods entries become
// items shown one by one, each OK leading to the next, the jingle rising a tenth each time.
TEST_F(NewbiePackageTest, AClaimedPackageShowsItsGoodsOneByOneWithARisingJingle)
{
    // The middle entry of row 501 has count 0 and must yield no item, which leaves two items from
    // that row and one from row 502. The second package asks level 10, so it cannot be offered to
    // this level 7 player afterwards.
    game->m_vecNewbieReward = {
        Package(41, 5, 0, {GoodsRow(501, {{0, 316, 1}, {0, 0, 0}, {0, 316, 3}}), GoodsRow(502, {{1, 9, 1}}, 7)}),
        Package(42, 10, 0)};
    ASSERT_TRUE(offer->CheckReward());
    Tap(offer, kOffer + ".bgreward01.btn");
    EXPECT_EQ(std::vector<uint32_t>{41}, testkit::SentIds(sent, 218));
    EXPECT_TRUE(waits->IsWaiting(DlgNewbieReward::kClaimReply));
    // Plays the arrival of the reply: the wait is ended and the package marked taken, so that the
    // check after the last item moves on to the next package.
    waits->CancelWait(DlgNewbieReward::kClaimReply);

    game->m_vecNewbieReward[0].taken = 1;
    offer->AddReward(501, 0);
    offer->AddReward(999, 0);
    offer->AddReward(502, 0);
    ASSERT_EQ(2u, offer->m_pending.size()) << "an id the package lacks is skipped";
    // AddReward only queues rows. This Update closes the offer and opens the pop-up with the first
    // item.
    offer->Update(16);
    EXPECT_FALSE(Shown(kOffer));
    ASSERT_TRUE(Shown(kGoods));
    EXPECT_EQ(3, offer->m_total) << "entries 0 and 2 of the first row, one of the second";

    // A count of 1 is left out of the name and 3 adds "x3". The last item has no name row, so only
    // its bonus is left, and its button reads "OK" because no item follows.
    const struct {
        const char* ok;
        float pitch;
        std::string name;
    } items[] = {{"Next", 1.0f, "Shell"}, {"Next", 1.1f, "Shellx3"}, {"OK", 1.2f, " ( +7 days )"}};
    for (const auto& item : items) {
        SCOPED_TRACE(item.name);
        ASSERT_TRUE(Shown(kGoods));
        EXPECT_EQ("Newcomer gift", Text(kGoods + ".txtlvup_01"));
        EXPECT_EQ(item.ok, Text(kGoods + ".btnok.txt"));
        EXPECT_FLOAT_EQ(item.pitch, offer->m_lastJinglePitch);
        // The name is written at the swap frame, so reading it before the animation has run would
        // give the item before.
        PlayNumberToEnd();
        EXPECT_EQ(item.name, Text(kGoods + ".bglotto.txtavatarname"));
        Tap(goods, kGoods + ".btnok");
    }
    EXPECT_FALSE(Shown(kGoods));
    EXPECT_FALSE(Shown(kOffer)) << "the level 10 package is out of reach";
    EXPECT_EQ(1, offer->m_curPackage);
    EXPECT_TRUE(goods->Previews().empty()) << "the last item releases the previews";
}

// Granted rows are kept as copies: a package list that replaces the game's packages while the
// grant waits to be shown leaves them intact.
TEST_F(NewbiePackageTest, AListReplyWhileItemsWaitLeavesTheGrantIntact)
{
    game->m_vecNewbieReward = {Package(41, 1, 0, {GoodsRow(501, {{0, 316, 2}})})};
    ASSERT_TRUE(offer->CheckReward());
    offer->AddReward(501, 0);
    game->m_vecNewbieReward = {Package(7, 1, 0), Package(8, 2, 0), Package(9, 3, 0)};
    // Replacing the list and shrinking it invites the vector to move its storage, so a grant that
    // still pointed into the old rows would not find item 316 with count 2.
    game->m_vecNewbieReward.shrink_to_fit();
    offer->Update(16);
    PlayNumberToEnd();
    EXPECT_EQ("Shellx2", Text(kGoods + ".bglotto.txtavatarname"));
}

// The item before stays on show until the number animation reaches its swap frame; the flash
// follows the animation's end as a triangle peaking at 0.8.
TEST_F(NewbiePackageTest, TheNewItemReplacesTheOldAtTheSwapFrameAndThenFlashes)
{
    goods->ShowObtainNewbieReward(316, 0, "t", false, 1, nullptr, 1, 0, nullptr);
    PlayNumberToEnd();
    // The fifth argument picks the number picture and the seventh is the count: 2 leads to
    // number2.png and 4 to "Shellx4".
    goods->ShowObtainNewbieReward(316, 0, "t", false, 2, nullptr, 4, 0, nullptr);
    EXPECT_EQ("ui/icons/number/number1.png", goods->OldNumberPath());
    EXPECT_EQ("ui/icons/number/number2.png", goods->NewNumberPath());
    fplayer::character* number = Clip(kGoods + ".animnumber");
    // One frame short of the swap, the old name and preview 0 must still stand; the step to
    // kSwapFrame brings in the new name and preview 1 together.
    number->goto_frame(DlgObtainGoods::kSwapFrame - 1);
    goods->Update(16);
    EXPECT_EQ("Shell", Text(kGoods + ".bglotto.txtavatarname"));
    EXPECT_EQ(0, goods->CurrentPreview());
    number->goto_frame(DlgObtainGoods::kSwapFrame);
    goods->Update(16);
    EXPECT_EQ("Shellx4", Text(kGoods + ".bglotto.txtavatarname"));
    EXPECT_EQ(1, goods->CurrentPreview());
    EXPECT_FALSE(goods->IsFlashing());

    number->goto_frame(kNumberFrames - 1);
    // Zero elapsed time starts the flash without advancing it, so the steps below measure from its
    // very beginning.
    goods->Update(0);
    ASSERT_TRUE(goods->IsFlashing());
    EXPECT_EQ("ui/icons/number/number2.png", goods->OldNumberPath());
    EXPECT_EQ("", goods->NewNumberPath());
    const struct {
        int ms;
        float flash;
    } steps[] = {{125, 0.4f}, {125, 0.8f}, {125, 0.4f}, {125, 0.0f}};
    // The flash lasts 500 ms and peaks halfway: 125 ms gives 0.4, 250 gives 0.8, 375 gives 0.4
    // again, and at 500 it is back to 0 and over.
    for (const auto& s : steps) {
        goods->Update(s.ms);
        EXPECT_NEAR(s.flash, goods->FlashValue(), 1e-4);
    }
    EXPECT_FALSE(goods->IsFlashing());
}

// Names by kind: items, counts and bonuses; kinds with a picture of their own; kind 8 and
// unknown kinds show nothing.
TEST_F(NewbiePackageTest, ItemNamesAndPreviewsFollowTheirKind)
{
    // Items write their count behind the name and drop a 1, while kinds 4, 7 and 9 put the count
    // in front of a picture tag and keep it, as in the "1" of kind 9. The bytes \x12 and \x13
    // enclose that tag. A hex escape runs on through every hex digit, and ends here only because
    // "img" starts with a letter outside a to f.
    const struct {
        int type, id, count, extra;
        std::string name;
        std::string picture;
        size_t previews;
    } cases[] = {
        {0, 316, 3, 7, "Shellx3 ( +7 days )", "", 1},
        {2, 316, 1, 0, "Shell", "", 1},
        {4, 0, 5, 0, "5\x12img src='texture/2d/symbol/horn.png'/\x13", "horn02.png", 1},
        {7, 0, 2, 0, "2\x12img src='texture/2d/symbol/energy.png'/\x13", "item_cake .png", 1},
        {9, 0, 1, 0, "1\x12img src='texture/2d/symbol/medal.png'/\x13", "medal.png", 1},
        {8, 316, 2, 0, "", "", 0},
        {11, 316, 2, 0, "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        goods->ShowObtainNewbieReward(c.id, c.type, "t", true, 1, nullptr, c.count, c.extra, nullptr);
        // NextText holds the coming item's name before the swap, so no animation has to be played
        // here.
        EXPECT_EQ(c.name, goods->NextText());
        ASSERT_EQ(c.previews, goods->Previews().size());
        if (c.previews)
            EXPECT_EQ(c.picture, goods->Previews()[0].m_picture);
        Tap(goods, kGoods + ".btnok");
        EXPECT_TRUE(goods->Previews().empty());
    }
}

// A trophy that went up lights the stars; one that went down does not; share clips stay hidden.
TEST_F(NewbiePackageTest, ATrophyShowsItsLightOnlyWhenItWentUp)
{
    // The same dialog is used for both rounds, and the rising trophy comes first: the second round
    // thus also checks that lights switched on before are hidden again.
    for (bool up : {true, false}) {
        SCOPED_TRACE(up);
        goods->ShowObtainTrophy(up, 4);
        EXPECT_TRUE(Shown(kGoods));
        EXPECT_EQ(up, Shown(kGoods + ".bglight"));
        EXPECT_EQ(up, Shown(kGoods + ".bgstargroup"));
        EXPECT_FALSE(Shown(kGoods + ".bgcamera"));
        EXPECT_FALSE(Shown(kGoods + ".animnumber"));
        Tap(goods, kGoods + ".btnok");
        EXPECT_FALSE(Shown(kGoods));
        // The mode must end with the tap on OK.
        EXPECT_FALSE(goods->IsTrophyMode());
    }
}

} // namespace test_NewbiePackageTest
} // namespace
