// The recharge screen's top-up reward tiers through a lobby movie of their clips, with the web
// portal played by a responder: which tier is picked when tiers arrive and how the titles group
// them; how a tier's awards split into large and small rewards and where the large ones stand;
// the line saying what is left; a click on a reached tier claims it into the mail, a claimed one
// is only picked; the answer of the opening's request marks the gift group and the tiers reach
// the screen through the hand-off.
#include "Game/menu/DlgRecharge.h"

#include "Game/data/ShopRows.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/Mail/MailList.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/VisitInfoModel/WebServiceData.h"
#include "support/ClipTreeMovie.h"
#include "support/GameThreadQueue.h"
#include "support/LobbyScreenFixture.h"
#include "support/PortalResponder.h"
#include "support/UiStringsFixture.h"
#include "support/VkrnClientEnv.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace recharge_tiers_test {

// Every clip path in this suite starts here, so the movie built by TiersMovie and the lookups in
// the tests agree on one name.
const std::string kDlg = "moduleprepaidgold";
// The path of a title cell without its number. TitleEntry adds the cell and the entry: cell 1,
// entry 3 becomes "...bgadd01.bgtab03".
const std::string kTitles = kDlg + ".bgtab.bgtabtab.animtabtab.bgadd";
const std::string kLarge = kDlg + ".bgchongzhitu.bgchongzhigun.animchongzhigun.bgzairu";
// This path already holds the first reward cell (bgreward01) and stops before the entry number, so
// kLine + "02.text" is the text of the second entry in that cell.
const std::string kLine = kDlg + ".rewardline.group.anim.bgreward01.bgshuzhi";
// Distance between neighbouring large cells in the movie. The paging test expects one page step to
// be this pitch plus 1.
constexpr int kLargePitch = 210;
constexpr uint16_t kAskStoreOpcode = 127;

// Pads a number to the two digits the clip names use: 7 becomes "07" and 12 stays "12". It is
// meant for numbers from 0 up.
std::string Two(int n)
{
    return (n < 10 ? "0" : "") + std::to_string(n);
}

std::string TitleEntry(int cell, int entry)
{
    return kTitles + Two(cell) + ".bgtab" + Two(entry);
}

// Builds the lobby as nested boxes and texts whose paths have to match the ones the dialog looks
// up. Each list holds more cells than fit in its touch area, since a second group, or a third
// large reward, has to have somewhere to slide in from. The mail screen is included because a
// claim ends there.
std::string TiersMovie()
{
    testkit::ClipTreeMovie m("LGM");
    m.Box("moduleaquarium", 0, 0, 960, 640).Box("moduleMail", 0, 0, 960, 640).Box("moduleMail.bgmaillist", 0, 60, 960, 640);
    m.Box(kDlg, 0, 0, 960, 640).Box(kDlg + ".bgshopgroup.btnscroll", 940, 100, 950, 110);
    for (int g = 1; g <= 2; ++g) {
        // The second group stands 912 to the right, past the 860 wide touch area, so only one
        // group is in view at rest.
        m.Box(kTitles + Two(g), 50, 398, 910, 438).Place(kTitles + Two(g), (g - 1) * 912, 0);
        for (int k = 1; k <= 4; ++k) {
            const int x = 55 + (k - 1) * 210;
            // Entries are 210 apart and 200 wide, and the button is inset by 2 on each side. Its 6
            // fits the frames the tests read, 2 * status + 1 for a picked title, which reaches 5
            // for a claimed tier (status 2).
            m.Box(TitleEntry(g, k), x, 400, x + 200, 436).Box(TitleEntry(g, k) + ".btnanniu", x + 2, 402, x + 198, 434, 6);
            m.Text(TitleEntry(g, k) + ".text", x + 10, 406);
        }
    }
    m.Box(kDlg + ".bgtab.btnscroll", 50, 398, 910, 438);
    for (int n = 1; n <= 6; ++n) {
        // Cells are 190 wide at a pitch of 210. The touch area below runs from 520 to 940, so the
        // cells at 530 and 740 are in view and the third, at 950, is not. That is why paging
        // starts at three rewards.
        m.Box(kLarge + Two(n), 530, 472, 720, 632).Place(kLarge + Two(n), (n - 1) * kLargePitch, 0);
        m.Box(kLarge + Two(n) + ".displayCallback", 560, 476, 690, 590).Box(kLarge + Two(n) + ".bgjiahao", 722, 540, 738, 560);
        m.Text(kLarge + Two(n) + ".text1", 536, 596);
    }
    m.Box(kDlg + ".bgchongzhitu.btnscroll", 520, 470, 940, 634);
    for (int g = 1; g <= 2; ++g) {
        const std::string cell = kDlg + ".rewardline.group.anim.bgreward" + Two(g);
        m.Box(cell, 20, 470, 500, 610).Place(cell, (g - 1) * 960, 0);
        for (int k = 1; k <= 6; ++k) {
            // Six entries of width 74, 79 apart: the last one starts at 421 and ends at 495, still
            // inside its cell, which ends at 500.
            const int x = 26 + (k - 1) * 79;
            m.Box(cell + ".bgshuzhi" + Two(k), x, 476, x + 74, 566).Text(cell + ".bgshuzhi" + Two(k) + ".text", x + 2, 538);
            m.Box(cell + ".bgshuzhi" + Two(k) + ".displayCallback", x + 10, 480, x + 64, 534);
        }
    }
    m.Box(kDlg + ".rewardline.btnscroll", 20, 470, 500, 610);
    m.Text(kDlg + ".bgreward.txttitle", 60, 442).Text(kDlg + ".bgreward.txtexplain", 20, 612);
    m.Box(kDlg + ".bgreward.btnjump01", 16, 400, 46, 436, 2).Box(kDlg + ".bgreward.btnpage04", 914, 400, 944, 436, 2);
    m.Box(kDlg + ".bgreward.btnpage01", 500, 520, 518, 580, 2).Box(kDlg + ".bgreward.btnpage02", 940, 520, 958, 580, 2);
    m.Box(kDlg + ".bggiftgroup", 916, 290, 946, 312);
    return m.Bytes();
}

RechargeRewardItem Award(const char* type, int count, int id = 0)
{
    RechargeRewardItem a;
    a.type = type;
    a.id = id;
    a.count = count;
    return a;
}

// Makes a tier as the portal would send it. The topped-up total is fixed at 320, so the amount
// left follows from the quantity alone: a tier at 1000 has 680 to go. The default quantity of 300
// is already below the total, and the status is set apart from it, so a test can pair the two
// freely.
RechargeInfo Tier(int status, const std::string& name, int quantity = 300,
                  std::vector<RechargeRewardItem> awards = {Award("coin", 1)})
{
    RechargeInfo t;
    t.status = status;
    t.name = name;
    t.quantity = quantity;
    t.user_total_reefgem = 320;
    t.awards = std::move(awards);
    return t;
}

// One tier per status, in order and named T0, T1 and so on, for tests where only the statuses
// matter.
std::vector<RechargeInfo> Tiers(const std::vector<int>& statuses)
{
    std::vector<RechargeInfo> tiers;
    for (size_t i = 0; i < statuses.size(); ++i)
        tiers.push_back(Tier(statuses[i], "T" + std::to_string(i)));
    return tiers;
}

// Puts the recharge and mail dialogs into a lobby made from TiersMovie and answers their portal
// requests locally. Tests feed tiers either straight through SetRechargeInfo or through the portal
// and the hand-off, then read the result from the dialog and from its clips. Touches go straight
// to the dialog's handlers, and frames pass only when a test calls Update.
class RechargeTiersTest : public testkit::LobbyScreenFixture {
protected:
    void SetUp() override
    {
        SetUpLobby(TiersMovie());
        gameThread = std::make_unique<testkit::GameThreadQueue>();
        web = ReefgemPlusWebService::newInstance();
        data = WebServiceData::newInstance();
        recharge = dynamic_cast<DlgRecharge*>(lgm->GetDlg(LGM::DLG_RECHARGE));
        mail = dynamic_cast<DlgMail*>(lgm->GetDlg(71));
        ASSERT_NE(recharge, nullptr);
        ASSERT_NE(mail, nullptr);
        // The default answer is a success without any tiers, so opening the screen in a test does
        // not replace the tiers the test has set. The hand-off test gives its own answer.
        portal.Answer("api/get_config.php", R"({"result":0,"data":{"status":2}})");
        // With products at hand an opening starts no wait, and waits block the screen's touches.
        CSTORE_ITEM product;
        product.pid = "gem60";
        product.quantity = 60;
        DlgRecharge::m_vecReefgem = {product};
    }
    // The product list is static and would carry over into the next test, so it is emptied here.
    // The two service singletons are dropped as well, so each test starts with new ones.
    void TearDown() override
    {
        DlgRecharge::m_vecReefgem.clear();
        testkit::DropSingleton<WebServiceData>();
        testkit::DropSingleton<ReefgemPlusWebService>();
        // The game takes its task queue down with it: this one goes first.
        gameThread.reset();
        LobbyScreenFixture::TearDown();
    }
    // The first top-up record the hand-off keeps.
    void FirstRecord(int status, std::vector<RechargeRewardItem> awards)
    {
        // Goes through the same static callback a portal reply uses. The record is merged into the
        // list when SetRechargeInfo runs, so call this first. A record without awards adds no
        // tier, which is how a test clears the record of an earlier case.
        FirstRechargeInfo first;
        first.status = status;
        first.reefgem_quantity = 60;
        first.awards = std::move(awards);
        WebServiceData::CallBackFirstRecharge(true, first, nullptr);
    }
    // A fish row the session received: a large reward's model.
    void FishRow(int id)
    {
        // Without such a row an item award has no model and counts as a small reward, as the item
        // 777 case further down shows.
        Store row;
        row.id = uint32_t(id);
        row.goodsCount = 1;
        row.goodsKind[0] = 1;
        row.goodsId[0] = 7;
        session->AddNewStoreInMap(id, row);
    }
    // Press, release and click on the tiers' touch area over the entry, as a finger does.
    void TapTitle(int cell, int entry)
    {
        // The cursor is put at the centre of the entry's button, but the handlers are given the
        // scroll area that covers all titles. The dialog therefore has to find the entry from the
        // position, which also lets a test tap where a title is hidden.
        RoradeVO::Cursor at;
        fplayer::character* button = Clip(TitleEntry(cell, entry) + ".btnanniu");
        at.x = DlgBase::GetChrCenterSwfX(button);
        at.y = DlgBase::GetChrCenterSwfY(button);
        fplayer::character* area = Clip(kDlg + ".bgtab.btnscroll");
        recharge->onPressedGeneral(nullptr, area, 0, at);
        recharge->onReleasedGeneral(nullptr, area, 0, at);
        recharge->onClickedGeneral(nullptr, area, 0, at);
    }
    // The portal's get_config requests of that name so far (waiting up to 3 s for `count`).
    size_t ConfigRequests(const std::string& name, size_t count = 0)
    {
        // Counts afresh on each poll, because the predicate runs many times over the same growing
        // list. The "&" after the name makes it match whole, so a longer name with the same start
        // is not counted. With the default count of 0 the first poll already satisfies it, so the
        // result is just what has arrived by then. The total runs over the whole test, not since
        // the last call.
        size_t n = 0;
        testkit::PumpUntil([] {}, [&] {
            n = 0;
            for (const auto& r : portal.RequestsTo("api/get_config.php", 0, 0))
                n += r.query.find("name=" + name + "&") != std::string::npos;
            return n >= count;
        }, 3000);
        return n;
    }
    float X(const std::string& path) { return GetClipMember(Clip(path), "_x"); }
    int Frame(const std::string& path) { return int(Clip(path)->get_current_frame()); }
    std::vector<std::string> Types(const std::vector<RechargeRewardItem>& awards)
    {
        std::vector<std::string> types;
        for (const RechargeRewardItem& a : awards)
            types.push_back(a.type);
        return types;
    }

    testkit::ClientEnv env{1};
    // The texts the dialog builds its titles and lines from. The tests compare against these
    // words, so a change here has to be carried into the expected strings.
    testkit::UiStrings strings{2100, {{1320, "Claimed"}, {1370, "Top up %s more to reach %s"},
                                      {1371, "%s reached"}, {1372, "Claim"}, {1408, "Tier "},
                                      {2049, "First top-up of %s"}, {2060, "First gift"}, {881, "It failed."}}};
    testkit::PortalResponder portal;
    std::unique_ptr<testkit::GameThreadQueue> gameThread;
    // These four are borrowed: the services are singletons and the dialogs come from the lobby.
    // They are looked up anew in each SetUp and must not be used after TearDown.
    ReefgemPlusWebService* web = nullptr;
    WebServiceData* data = nullptr;
    DlgRecharge* recharge = nullptr;
    DlgMail* mail = nullptr;
};

// The pick is the number of claimed tiers, counted over the list with the first top-up in front.
// For 2, 2, 1, 0 that is index 2, the third title. If all are claimed the number equals the list's
// size, and the pick falls back to 0.
TEST_F(RechargeTiersTest, ArrivingTiersPickTheFirstAfterTheClaimedOnesAndGroupByFour)
{
    // The groups are the tier count divided by four, rounded up. The cell and entry say where the
    // picked title stands on screen. With eight tiers, index 5 is the second entry of the second
    // group, and both groups have a cell. With nine, the picked group is moved to the first cell,
    // so the same index is found in cell 1.
    const struct {
        const char* what;
        int firstStatus; // -1: a first top-up record without awards
        std::vector<int> statuses;
        int selected;
        int groups;
        int selectedCell, selectedEntry;
    } cases[] = {
        {"claimed, claimed, reached, open", -1, {2, 2, 1, 0}, 2, 1, 1, 3},
        {"eight tiers make two groups", -1, {2, 2, 2, 2, 2, 0, 0, 0}, 5, 2, 2, 2},
        {"nine make three, the pick's group first", -1, {2, 2, 2, 2, 2, 0, 0, 0, 0}, 5, 3, 1, 2},
        {"a claimed first top-up counts and comes first", 2, {2, 1}, 2, 1, 1, 3},
        {"an open first top-up comes first", 1, {2, 0}, 1, 1, 1, 2},
        {"all claimed: the count runs past the end, the first is picked", -1, {2, 2}, 0, 1, 1, 1},
    };
    for (const auto& c : cases) {
        // A case without a first top-up still hands over a record, an empty one, because the
        // record of the case before would otherwise stay and be counted.
        FirstRecord(c.firstStatus < 0 ? 1 : c.firstStatus,
                    c.firstStatus < 0 ? std::vector<RechargeRewardItem>{} : std::vector{Award("coin", 100)});
        recharge->SetRechargeInfo(Tiers(c.statuses));
        const size_t count = c.statuses.size() + (c.firstStatus < 0 ? 0 : 1);
        ASSERT_EQ(recharge->GetTiers().size(), count) << c.what;
        EXPECT_EQ(recharge->GetSelectedTier(), c.selected) << c.what;
        EXPECT_EQ(recharge->TitleBook().m_itemCount, c.groups) << c.what;
        const int firstGroup = recharge->TitleBook().m_firstItemIdx;
        for (int g = 1; g <= 2; ++g)
            for (int k = 1; k <= 4; ++k) {
                // Turns a place on screen back into a tier index. With nine tiers the first cell
                // shows group 1, so cell 2, entry 1 is 4 * 2 + 0 = 8, the last tier, and entry 2
                // is 9, which must be hidden.
                const int t = 4 * (firstGroup + g - 1) + k - 1;
                EXPECT_EQ(Visible(TitleEntry(g, k)), t < int(count)) << c.what << ", title " << g << "." << k;
            }
        // The picked title shows its state's selected frame.
        const int base = 2 * recharge->GetTiers()[size_t(c.selected)].status;
        // Each status has two frames, plain and selected, so a picked tier that is reached (status
        // 1) stands on frame 3.
        EXPECT_EQ(Frame(TitleEntry(c.selectedCell, c.selectedEntry) + ".btnanniu"), base + 1) << c.what;
    }
    // Titles: a reached tier offers its claim, the first top-up has its own name.
    FirstRecord(0, {Award("coin", 100)});
    recharge->SetRechargeInfo({Tier(2, "Shell"), Tier(1, "Pearl"), Tier(0, "Coral")});
    // The first top-up keeps its own name although it is open, a claimed and an open tier show
    // theirs, and only the reached one shows the claim text in place of its name.
    const std::vector<std::string> titles = {"First gift", "Tier Shell", "Claim", "Tier Coral"};
    for (int k = 1; k <= 4; ++k)
        EXPECT_EQ(Text(TitleEntry(1, k) + ".text"), titles[size_t(k - 1)]) << k;
}

// Items with a model are always large in these cases. The first cash joins them only while there
// are fewer than two models, and everything else goes to the small list in its original order.
TEST_F(RechargeTiersTest, AwardsSplitIntoLargeAndSmallRewardsAndTheLargeOnesStandByTheirNumber)
{
    FishRow(501);
    FishRow(502);
    FishRow(503);
    const struct {
        const char* what;
        std::vector<RechargeRewardItem> awards;
        std::vector<std::string> large, small;
    } cases[] = {
        {"an item with a model and the first cash are large", {Award("item", 1, 501), Award("cash", 5), Award("cash", 6)},
         {"item", "cash"}, {"cash"}},
        {"without models the first cash is large", {Award("coin", 1), Award("cash", 5), Award("cash", 6)}, {"cash"},
         {"coin", "cash"}},
        {"two models keep the cash small", {Award("item", 1, 501), Award("item", 1, 502), Award("cash", 5)},
         {"item", "item"}, {"cash"}},
        {"three models", {Award("item", 1, 501), Award("item", 1, 502), Award("item", 1, 503)},
         {"item", "item", "item"}, {}},
        {"no awards", {}, {}, {}},
    };
    // Taken before any tiers are set, so these are the places the movie gives the cells. Reading
    // them inside the loop would compare the moved cells with themselves.
    const float x1 = X(kLarge + "01"), second = X(kLarge + "02");
    for (const auto& c : cases) {
        recharge->SetRechargeInfo({Tier(0, "Pearl", 300, c.awards)});
        EXPECT_EQ(Types(recharge->GetModelRewards()), c.large) << c.what;
        EXPECT_EQ(Types(recharge->GetSmallRewards()), c.small) << c.what;
        const size_t n = c.large.size();
        // One large reward moves 100 left of the second cell's place; otherwise both stay.
        EXPECT_FLOAT_EQ(X(kLarge + "01"), n == 1 ? second - 100 : x1) << c.what;
        EXPECT_FLOAT_EQ(X(kLarge + "02"), second) << c.what;
        // Two large rewards fit in view side by side, so the page buttons appear only from the
        // third on.
        EXPECT_EQ(Visible(kDlg + ".bgreward.btnpage01"), n >= 3) << c.what;
        EXPECT_EQ(Visible(kDlg + ".bgreward.btnpage02"), n >= 3) << c.what;
        for (size_t i = 0; i < 3; ++i)
            EXPECT_EQ(Visible(kLarge + Two(int(i) + 1)), i < n) << c.what << ", large " << i;
        if (n > 0) {
            // The plus sign stands between two rewards, so the last cell shown must hide its own,
            // also when the case before needed it there.
            EXPECT_FALSE(Visible(kLarge + Two(int(n)) + ".bgjiahao")) << c.what << ": no plus after the last";
            if (n > 1) {
                EXPECT_TRUE(Visible(kLarge + "01.bgjiahao")) << c.what;
            }
        }
    }
    // A large cash says its count with grouped digits; a small reward its plain count.
    recharge->SetRechargeInfo({Tier(0, "Pearl", 300, {Award("cash", 12500), Award("speaker", 3)})});
    // The text is searched rather than compared whole, which leaves open what the dialog writes
    // around the count.
    EXPECT_NE(Text(kLarge + "01.text1").find("x12,500"), std::string::npos) << Text(kLarge + "01.text1");
    EXPECT_EQ(recharge->GetModelCell(0).preview.m_picture, "gold4.99.png");
    EXPECT_EQ(Text(kLine + "01.text"), "x3");
    // The cash went to the large list and left one small reward, so the second entry has to
    // disappear.
    EXPECT_FALSE(Visible(kLine + "02"));
}

// A small reward the client cannot picture yet (its row not arrived, or a kind without a picture)
// shows none: the entry does not keep the picture of the reward it showed before.
TEST_F(RechargeTiersTest, ASmallRewardWithoutAPictureDropsThePreviousOne)
{
    const struct {
        const char* what;
        RechargeRewardItem award;
    } cases[] = {
        {"an item whose row has not arrived", Award("item", 2, 777)},
        {"a kind without a picture", Award("gift", 2)},
    };
    for (const auto& c : cases) {
        // Each case first fills the second entry with a speaker, whose picture is known, so that
        // an entry left untouched would be noticed. The coin in front keeps the award under test
        // in that same entry.
        recharge->SetRechargeInfo({Tier(0, "Pearl", 300, {Award("coin", 1), Award("speaker", 3)})});
        ASSERT_EQ(recharge->GetSmallRewards().size(), 2u);
        ASSERT_EQ(recharge->SmallCell(0).entries[1].preview.m_picture, "horn02.png");
        recharge->SetRechargeInfo({Tier(0, "Coral", 300, {Award("coin", 1), c.award})});
        ASSERT_EQ(recharge->GetSmallRewards().size(), 2u) << c.what;
        // The new count shows that the entry was filled again, so the empty picture below is a
        // result and not an entry that was skipped.
        EXPECT_EQ(Text(kLine + "02.text"), "x2") << c.what;
        EXPECT_EQ(recharge->SmallCell(0).entries[1].preview.m_picture, "") << c.what;
    }
}

// A single large reward moves the first cell 110 to the right of its place, leaving 100 to the
// second. If the list took its pitch from the cells in that state, a page step would come out as
// about 100 instead of 210. So the test starts with one reward and then switches to a tier with
// three.
TEST_F(RechargeTiersTest, TheLargeListPagesWithItsDesignedPitchAfterASingleReward)
{
    FishRow(501);
    FishRow(502);
    FishRow(503);
    // Both tiers are open, so the first is picked on arrival and a tap on the second only picks
    // it, with no claim to close the screen.
    recharge->SetRechargeInfo({Tier(0, "Pearl", 300, {Award("cash", 5)}),
                               Tier(0, "Coral", 900, {Award("item", 1, 501), Award("item", 1, 502), Award("item", 1, 503)})});
    ASSERT_EQ(recharge->GetModelRewards().size(), 1u);
    TapTitle(1, 2);
    ASSERT_EQ(recharge->GetSelectedTier(), 1);
    ASSERT_EQ(recharge->GetModelRewards().size(), 3u);
    const float before = X(kDlg + ".bgchongzhitu.bgchongzhigun");
    recharge->onClickedGeneral(nullptr, Clip(kDlg + ".bgreward.btnpage02"), 0, RoradeVO::Cursor());
    // The page slides over several frames. 200 updates of 16 ms give it 3.2 seconds to come to
    // rest before its place is read.
    for (int i = 0; i < 200; ++i)
        recharge->Update(16);
    // Forward by one cell: the third reward comes into view beside the second.
    EXPECT_NEAR(X(kDlg + ".bgchongzhitu.bgchongzhigun"), before - float(kLargePitch + 1), 2.0f);
}

TEST_F(RechargeTiersTest, TheTitleLineSaysWhatIsLeftToTopUp)
{
    // The amount left is the tier's quantity minus the 320 already topped up, so 1000 gives 680.
    // The last case has an empty name, and that alone makes the line speak of the first top-up.
    const struct {
        const char* what;
        RechargeInfo tier;
        std::vector<std::string> parts;
    } cases[] = {
        {"claimed", Tier(2, "Shell", 100), {"Claimed"}},
        {"reached", Tier(1, "Pearl", 300), {"Tier Pearl reached"}},
        {"what is left, coloured", Tier(0, "Coral", 1000), {"Top up ", "680", "more to reach Tier Coral"}},
        {"the first top-up", Tier(1, "", 60), {"First top-up of "}},
    };
    for (const auto& c : cases) {
        recharge->SetRechargeInfo({c.tier});
        const std::string line = Text(kDlg + ".bgreward.txttitle");
        // The parts are looked for one by one because the colour marks stand between the words and
        // the number, so the line cannot be matched as one string.
        for (const std::string& part : c.parts)
            EXPECT_NE(line.find(part), std::string::npos) << c.what << ": " << line;
    }
    recharge->SetRechargeInfo({Tier(0, "Coral", 1000)});
    EXPECT_NE(Text(kDlg + ".bgreward.txttitle").find("800080"), std::string::npos) << "the amount left is purple";
}

// Follows the screens through a claim: the tap sends the request, hides the recharge screen and
// opens the mail list, with the recharge screen noted as the one to go back to.
TEST_F(RechargeTiersTest, AReachedTierIsClaimedOncePerClickIntoTheMailAndAClaimedOneIsOnlyPicked)
{
    recharge->SetRechargeInfo({Tier(2, "Shell", 100), Tier(1, "Pearl", 300), Tier(0, "Coral", 1000)});
    recharge->Show(true);
    ASSERT_EQ(recharge->GetSelectedTier(), 1);
    // The reached tier is already the picked one, so this also shows that a tap on the current
    // pick still claims it.
    TapTitle(1, 2);
    EXPECT_EQ(ConfigRequests("fetch_pay_awards", 1), 1u) << "a named tier is claimed as a tier";
    EXPECT_EQ(ConfigRequests("fetch_first_pay_awards"), 0u);
    EXPECT_FALSE(recharge->IsShow());
    EXPECT_TRUE(mail->IsShow());
    EXPECT_EQ(mail->GetLastDlg(), recharge);
    EXPECT_EQ(mail->GetCurState(), DlgMail::STATE_LIST);
    EXPECT_TRUE(mail->GetMailList()->IsShow());

    // The claim swapped the screens, so they are put back by hand before the next tap.
    mail->Show(false);
    recharge->Show(true);
    TapTitle(1, 1);
    EXPECT_EQ(recharge->GetSelectedTier(), 0);
    EXPECT_EQ(Text(kDlg + ".bgreward.txttitle"), "Claimed");
    EXPECT_TRUE(recharge->IsShow()) << "a claimed tier is only picked";
    // A title past the last tier is hidden and does not react.
    TapTitle(1, 4);
    EXPECT_EQ(recharge->GetSelectedTier(), 0);
    TapTitle(1, 2);
    // The tally still holds the first claim, so the second one brings it to 2.
    EXPECT_EQ(ConfigRequests("fetch_pay_awards", 2), 2u) << "each click on a reached tier claims it";

    // The first top-up is claimed as such.
    FirstRecord(1, {Award("coin", 100)});
    // The record handed over just before becomes the first tier here. It is reached and comes
    // before Coral, so entry 1 is the one to tap.
    recharge->SetRechargeInfo({Tier(0, "Coral", 1000)});
    recharge->Show(true);
    TapTitle(1, 1);
    EXPECT_EQ(ConfigRequests("fetch_first_pay_awards", 1), 1u);
}

// A drag along the tier titles only moves them: the finger lifted over a reached tier neither
// picks nor claims it, and the screen stays.
TEST_F(RechargeTiersTest, ADragAlongTheTitlesPicksAndClaimsNothing)
{
    // Six tiers make two groups, so the titles really have somewhere to move. The reached tier
    // comes second and the open one first, which makes an unwanted pick visible as a change from 0
    // to 1.
    std::vector<RechargeInfo> tiers = {Tier(0, "Coral", 1000), Tier(1, "Pearl", 300)};
    for (int i = 0; i < 4; ++i)
        tiers.push_back(Tier(0, "Reef" + std::to_string(i), 2000));
    recharge->SetRechargeInfo(tiers);
    recharge->Show(true);
    ASSERT_EQ(recharge->GetSelectedTier(), 0);
    fplayer::character* button = Clip(TitleEntry(1, 2) + ".btnanniu");
    fplayer::character* area = Clip(kDlg + ".bgtab.btnscroll");
    RoradeVO::Cursor at;
    at.x = DlgBase::GetChrCenterSwfX(button);
    at.y = DlgBase::GetChrCenterSwfY(button);
    recharge->onPressedGeneral(nullptr, area, 0, at);
    for (int step = 0; step < 3; ++step) {
        // Three steps of 4 move the finger 12 to the left. The button is 196 wide and the press
        // was at its centre, so the finger is still within the button's original place when it
        // lifts, and only the drag tells this from a tap.
        at.x -= 4;
        recharge->onDraggedGeneral(nullptr, area, 0, at);
    }
    recharge->onReleasedGeneral(nullptr, area, 0, at);
    // The click is delivered even after a drag, so the dialog itself has to remember the movement
    // and ignore it.
    recharge->onClickedGeneral(nullptr, area, 0, at);
    EXPECT_EQ(recharge->GetSelectedTier(), 0);
    EXPECT_TRUE(recharge->IsShow());
    EXPECT_FALSE(mail->IsShow());
    // The same finger without the drag claims the tier.
    TapTitle(1, 2);
    EXPECT_EQ(recharge->GetSelectedTier(), 1);
    EXPECT_TRUE(mail->IsShow());
}

// Runs the whole way from the opening's request to the screen: the reply is parsed, handed over
// through the queue and the data service, and taken up by the dialog's own update.
TEST_F(RechargeTiersTest, TheOpeningsAnswerMarksTheGiftGroupAndHandsTheTiersToTheScreen)
{
    portal.Answer("api/get_config.php",
                  R"({"result":0,"data":{"pay_awards":[)"
                  R"({"number":1,"status":2,"name":"Shell","quantity":100,"user_total_reefgem":320,"awards":[{"type":"coin","id":0,"count":1}]},)"
                  R"({"number":2,"status":0,"name":"Coral","quantity":1000,"user_total_reefgem":320,"awards":[{"type":"key","id":0,"count":4}]}]}})");
    fplayer::character* gift = Clip(kDlg + ".bggiftgroup");
    // Hidden beforehand, so that finding it visible later can only come from the answer.
    gift->m_visible = false;
    recharge->Show(true);
    // All three have to run in each round: the queue carries out tasks posted for the game thread,
    // the data service passes its news on, and the dialog takes up the refresh flag. The wait ends
    // only when the tiers and the flag have both been dealt with, since they need not come in the
    // same round.
    testkit::PumpUntil([&] {
        gameThread->Pump();
        data->Update(16);
        recharge->Update(16);
    }, [&] { return recharge->GetTiers().size() == 2 && !recharge->GiftRefreshPending(); }, 3000);
    ASSERT_EQ(recharge->GetTiers().size(), 2u) << "the tiers never reached the screen";
    EXPECT_EQ(recharge->GetSelectedTier(), 1);
    EXPECT_TRUE(gift->m_visible) << "the portal offers the open tier as the next gift package";
    // The first tier is claimed, so Coral is picked, and its only award, four keys, is a small
    // reward.
    EXPECT_EQ(Text(kLine + "01.text"), "x4");

    // The flag is one byte the reply thread sets; the next update takes it.
    std::thread reply([] { DlgRecharge::CallbackRefreshRechargeGift({}, nullptr); });
    // Joining first makes sure the flag has been set before it is read below.
    reply.join();
    EXPECT_TRUE(recharge->GiftRefreshPending());
    recharge->Update(16);
    EXPECT_FALSE(recharge->GiftRefreshPending());
}

} // namespace recharge_tiers_test
