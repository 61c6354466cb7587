// The overlay's first top-up gift panel and reward ladder through a movie of their clips, with
// the web portal played by a responder: how the gift sorts its awards (the cash moving up beside
// at most one goods, five values at most, a missing row asked for) and what its button does by
// status; a claim whose reply fails is said; which tiers the ladder shows, its texts, the large
// rewards' places and the claim button by status.
#include "Game/menu/DlgFirstConsume.h"
#include "Game/menu/DlgRechargeGift.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/menu/VisitInfoModel/WebServiceData.h"
#include "base/network/NetPacket.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/GameThreadQueue.h"
#include "support/MenuPackFixture.h"
#include "support/PortalResponder.h"
#include "support/SessionPackets.h"
#include "support/UiStringsFixture.h"
#include "support/VkrnClientEnv.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace top_up_screens_test {

const std::string kGift = "bgshouchong";
const std::string kLadder = "bgchongzhi";

// Pads to two digits as the clip names need: 1 gives "01", 10 gives "10".
std::string Numbered(const std::string& prefix, int n)
{
    return prefix + (n < 10 ? "0" : "") + std::to_string(n);
}

// Lays out the clips that the dialogs look up by path; the tests read back their text, frame,
// place and visibility. A path changed here has to change in the tests too. Place sets a clip's
// position, and its box is relative to that.
std::string TopUpMovie()
{
    testkit::ClipTreeMovie m("CGM");
    // The message box is part of the movie because a failed claim is reported through it.
    m.Box("DlgMsgBox", 180, 160, 780, 480).Text("DlgMsgBox.textMsg", 220, 220);
    m.Box(kGift, 120, 60, 840, 580).Box(kGift + ".btnWindowClose", 780, 70, 830, 120);
    m.Box(kGift + ".bgtitle01", 140, 70, 500, 110, 2).Text(kGift + ".text", 140, 120);
    for (int n = 1; n <= 3; ++n)
        m.Box(Numbered(kGift + ".bgtitlereward", n), 520, 70, 760, 110, 11);
    m.Box(kGift + ".bgtitle", 140, 165, 400, 195).Text(kGift + ".bgtitle.text", 145, 168);
    // Eight goods slots are laid out though the gift fills from the seventh on, so a test can see
    // that the first six stay hidden.
    for (int n = 1; n <= 8; ++n) {
        const std::string s = Numbered(kGift + ".bgwupinlan", n);
        m.Box(s, 180, 200, 360, 340).Box(s + ".displayCallback", 210, 205, 330, 310).Text(s + ".text", 190, 312);
    }
    for (int n = 1; n <= 3; ++n)
        m.Box(Numbered(kGift + ".bgjiahao", n), 375, 255, 405, 285);
    // Seven value slots against the five that may be shown: the last two prove the limit.
    for (int n = 1; n <= 7; ++n) {
        const std::string s = Numbered(kGift + ".bgshuzhi", n);
        m.Box(s, 140, 360, 230, 460).Box(s + ".displayCallback", 155, 365, 215, 425).Text(s + ".text", 145, 428);
        m.Box(s + ".bgnumber", 200, 362, 228, 380);
    }
    m.Box(kGift + ".bglight", 320, 480, 640, 570, 4);
    m.Box(kGift + ".btnchongzhi", 360, 495, 600, 555, 4).Text(kGift + ".btnchongzhi.text", 370, 510);

    m.Box(kLadder, 60, 40, 900, 600).Box(kLadder + ".btnWindowClose", 840, 50, 890, 100);
    m.Text(kLadder + ".text", 300, 60).Box(kLadder + ".bgchongzhikuang", 300, 110, 830, 150);
    m.Text(kLadder + ".bgchongzhikuang.text", 310, 115);
    for (int n = 1; n <= 8; ++n) {
        const std::string s = Numbered(kLadder + ".bgtab.bgtabtab.animtabtab.bgtab", n);
        // Tabs stand 64 apart, so the second is at 120 + 64 = 184. Its button spans 188 to 236,
        // inside the scroll area's 110 to 370, which a tap through that area depends on.
        m.Box(s, 80, 0, 270, 56).Place(s, 0, 120 + (n - 1) * 64);
        m.Box(s + ".btnanniu", 84, 4, 266, 52, 2).Text(s + ".text", 94, 14);
    }
    m.Box(kLadder + ".bgtab.btnscroll", 70, 110, 280, 370);
    for (int n = 1; n <= 6; ++n) {
        const std::string s = Numbered(kLadder + ".bgchongzhitu.bgchongzhigun.animchongzhigun.bgzairu", n);
        // The large places are 260 apart: 320, 580, 840 and so on. The ladder's list takes its
        // pitch from this distance.
        m.Box(s, 0, 170, 200, 370).Place(s, 320 + (n - 1) * 260, 0);
        m.Box(s + ".displayCallback", 20, 180, 180, 330).Box(s + ".bgjiahao", 210, 255, 240, 285);
        m.Text(s + ".text1", 10, 335);
    }
    m.Box(kLadder + ".bgchongzhitu.btnscroll", 300, 160, 830, 380);
    for (int n = 1; n <= 6; ++n) {
        const std::string s = Numbered(kLadder + ".rewardline.group.anim.bgshuzhi", n);
        m.Box(s, 0, 395, 100, 495).Place(s, 310 + (n - 1) * 120, 0);
        m.Box(s + ".displayCallback", 15, 400, 85, 460).Text(s + ".text", 10, 465);
    }
    m.Box(kLadder + ".rewardline.btnscroll", 300, 390, 830, 500);
    m.Box(kLadder + ".btnqu", 560, 520, 720, 580, 3).Box(kLadder + ".btnqu.bgSure", 562, 522, 718, 578, 3);
    m.Text(kLadder + ".btnqu.textqu", 570, 535);
    m.Box(kLadder + ".btnSure", 740, 520, 890, 580, 4).Text(kLadder + ".btnSure.textqu", 750, 535);
    return m.Bytes();
}

// The id matters for awards of type "item", which are looked up by it; the other types used here
// leave it 0.
RechargeRewardItem Award(const char* type, int count, int id = 0)
{
    RechargeRewardItem a;
    a.type = type;
    a.id = id;
    a.count = count;
    return a;
}

// Status 0 is a tier not reached, 1 one that can be claimed, 2 one already claimed. The player's
// total is fixed at 320, so a tier of 1000 has 680 left; the status is given by the caller and not
// worked out from the total.
RechargeInfo Tier(int status, const char* name, int quantity, std::vector<RechargeRewardItem> awards)
{
    RechargeInfo t;
    t.status = status;
    t.name = name;
    t.quantity = quantity;
    t.user_total_reefgem = 320;
    t.awards = std::move(awards);
    return t;
}

class TopUpRewardScreensTest : public testkit::MenuPackFixture {
protected:
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        // The movie has to be mounted before cgm->Init, after which the dialogs are fetched and
        // their clips looked up.
        Mount({{"ui/CGM.swf", TopUpMovie()}});
        game = new Game(nullptr, nullptr);
        gameThread = std::make_unique<testkit::GameThreadQueue>();
        session = CGameSession::newInstance();
        // Packets to the game server are kept in sent instead, where Sent counts them.
        testkit::KeepSentPackets(*session, sent);
        web = ReefgemPlusWebService::newInstance();
        data = WebServiceData::newInstance();
        cgm = CGM::newInstance();
        cgm->Init(0);
        gift = dynamic_cast<DlgRechargeGift*>(cgm->GetDlg(CGM::DLG_RECHARGE_GIFT));
        ladder = dynamic_cast<DlgFirstConsume*>(cgm->GetDlg(CGM::DLG_FIRST_CONSUME));
        ASSERT_NE(gift, nullptr);
        ASSERT_NE(ladder, nullptr);
        // These answers stand for the whole test: a claim sent to get_config.php gets a successful
        // reply, and a request for news finds nothing new.
        portal.Answer("api/get_config.php", R"({"result":0,"data":{"status":2}})");
        portal.Answer("api/news.php", R"({"result":0,"data":{"notice_count":0,"message_count":0}})");
    }
    // Takes things down in the reverse order of SetUp: the menu first, then the data and services
    // its dialogs use, then the game thread's queue and the game. UIWaitMgr is dropped as well,
    // though SetUp does not create it, so that no instance is left for the next test.
    void TearDown() override
    {
        cgm->Release();
        testkit::DropSingleton<CGM>();
        testkit::DropSingleton<UIWaitMgr>();
        testkit::DropSingleton<WebServiceData>();
        testkit::DropSingleton<ReefgemPlusWebService>();
        testkit::DropSingleton<CGameSession>();
        gameThread.reset();
        delete game;
        MenuPackFixture::TearDown();
    }
    fplayer::character* Clip(const std::string& path) { return cgm->GetMovie()->Find(("CGM." + path).c_str()); }
    // A clip without text reads as "", so an emptied slot can be compared like a filled one.
    std::string Text(const std::string& path)
    {
        const char* t = RoradeVO::GetText(Clip(path));
        return t ? t : "";
    }
    // A path that leads to no clip counts as hidden, so a misspelt path would satisfy an
    // EXPECT_FALSE.
    bool Visible(const std::string& path)
    {
        const fplayer::character* c = Clip(path);
        return c && c->m_visible;
    }
    // Unlike Visible this has no null check: the path has to name a clip of TopUpMovie.
    int Frame(const std::string& path) { return Clip(path)->get_current_frame(); }
    // Hands press, release and click straight to the dialog at the clip's centre. There is no hit
    // test, so a hidden button can be tapped too, which shows whether the handler itself refuses.
    void Tap(DlgBase* dlg, const std::string& path)
    {
        RoradeVO::Cursor at;
        fplayer::character* ch = Clip(path);
        at.x = DlgBase::GetChrCenterSwfX(ch);
        at.y = DlgBase::GetChrCenterSwfY(ch);
        dlg->onPressed(nullptr, ch, 0, at);
        dlg->onReleased(nullptr, ch, 0, at);
        dlg->onClicked(nullptr, ch, 0, at);
    }
    size_t Sent(uint16_t opcode) const
    {
        size_t n = 0;
        // The comparison adds 1 or 0; the packet's body plays no part.
        for (const auto& [op, body] : sent)
            n += op == opcode;
        return n;
    }
    // The portal's get_config requests of that name so far (waiting up to 3 s for `count`).
    size_t ConfigRequests(const std::string& name, size_t count = 0)
    {
        size_t n = 0;
        // Recounts from zero on each pass, because RequestsTo returns the whole list so far. With
        // a count of 0 the condition already holds at the first check, so the present number comes
        // back without a wait.
        testkit::PumpUntil([] {}, [&] {
            n = 0;
            for (const auto& r : portal.RequestsTo("api/get_config.php", 0, 0))
                n += r.query.find("name=" + name + "&") != std::string::npos;
            return n >= count;
        }, 3000);
        return n;
    }

    testkit::ClientEnv env{1};
    // The texts the tests expect are put together from these: 1408 stands before a tier's name
    // ("Tier Pearl"), and 1370 takes the amount left and then the tier.
    testkit::UiStrings strings{2100, {{1320, "Claimed"}, {1370, "Top up %s more to reach %s"},
                                      {1371, "%s reached"}, {1372, "Claim"}, {1373, "Top up"},
                                      {1408, "Tier "}, {2049, "First top-up of %s"}, {2060, "First gift"},
                                      {881, "It failed."}}};
    testkit::PortalResponder portal;
    std::unique_ptr<testkit::GameThreadQueue> gameThread;
    Game* game = nullptr;
    CGameSession* session = nullptr;
    ReefgemPlusWebService* web = nullptr;
    WebServiceData* data = nullptr;
    CGM* cgm = nullptr;
    DlgRechargeGift* gift = nullptr;
    DlgFirstConsume* ladder = nullptr;
    std::vector<std::pair<uint16_t, std::string>> sent;
};

TEST_F(TopUpRewardScreensTest, TheGiftSortsItsAwardsAndShowsItsButtonByStatus)
{
    // The frame and label are compared only where button is true, so the claimed row's 0 and ""
    // are never checked.
    const struct {
        const char* what;
        std::vector<RechargeRewardItem> awards;
        int status;
        std::vector<std::string> goods;
        std::vector<std::string> values;
        bool button;
        int frame;
        const char* label;
        bool light;
    } cases[] = {
        {"without goods the cash moves up, the others stay values",
         {Award("coin", 50), Award("cash", 1000), Award("key", 2)}, 0, {"cash"}, {"x50", "x2"}, true,
         DlgRechargeGift::kRechargeFrame, "Top up", false},
        {"only the first cash moves", {Award("cash", 7), Award("cash", 8)}, 1, {"cash"}, {"x8"}, true,
         DlgRechargeGift::kClaimFrame, "Claim", true},
        {"six values show five",
         {Award("coin", 1), Award("key", 2), Award("speaker", 3), Award("coin", 4), Award("key", 5), Award("coin", 6)},
         1, {}, {"x1", "x2", "x3", "x4", "x5"}, true, DlgRechargeGift::kClaimFrame, "Claim", true},
        {"a claimed gift has no button", {Award("coin", 9)}, 2, {}, {"x9"}, false, 0, "", false},
    };
    for (const auto& c : cases) {
        FirstRechargeInfo info;
        info.status = c.status;
        info.awards = c.awards;
        // The order is the one the dialog needs: SetRechargeInfo hands over the awards and
        // GetRecentReward then sorts them into goods and values. In the first row coin 50, cash
        // 1000 and key 2 become the goods {cash} and the values x50, x2.
        gift->Show(true);
        gift->SetRechargeInfo(info);
        gift->GetRecentReward();
        std::vector<std::string> goods;
        for (const RechargeRewardItem& g : gift->GetGoods())
            goods.push_back(g.type);
        EXPECT_EQ(goods, c.goods) << c.what;
        // Goods fill the slots from 7 on: with one goods, slot 7 gives 0 < 1 and shows, while slot
        // 8 gives 1 < 1 and stays hidden.
        for (int n = 1; n <= 8; ++n)
            EXPECT_EQ(Visible(Numbered(kGift + ".bgwupinlan", n)), n >= 7 && n - 7 < int(c.goods.size()))
                << c.what << ", goods slot " << n;
        if (!c.goods.empty()) {
            // The picture does not depend on the amount: 1000 and 7 of cash both show this one.
            EXPECT_EQ(gift->GetGoodsPreviews()[0].m_picture, "gold4.99.png") << c.what;
        }
        for (int n = 1; n <= 7; ++n) {
            const bool used = n <= int(c.values.size());
            EXPECT_EQ(Visible(Numbered(kGift + ".bgshuzhi", n)), used) << c.what << ", value slot " << n;
            // Slots out of use must lose their text as well. The same dialog serves all rows, so
            // after the row with five values the claimed one has to empty slots 2 to 5.
            EXPECT_EQ(Text(Numbered(kGift + ".bgshuzhi", n) + ".text"), used ? c.values[n - 1] : "") << c.what;
        }
        EXPECT_EQ(Visible(kGift + ".btnchongzhi"), c.button) << c.what;
        if (c.button) {
            EXPECT_EQ(Frame(kGift + ".btnchongzhi"), c.frame) << c.what;
            EXPECT_EQ(Text(kGift + ".btnchongzhi.text"), c.label) << c.what;
        }
        EXPECT_EQ(Visible(kGift + ".bglight"), c.light) << c.what;
        gift->Show(false);
    }
    EXPECT_EQ(Text(kGift + ".text"), "First gift");
}

TEST_F(TopUpRewardScreensTest, AGiftItemWhoseRowIsMissingIsAskedForAndShownAsAValue)
{
    FirstRechargeInfo info;
    info.status = 1;
    info.awards = {Award("item", 3, 4242)};
    gift->SetRechargeInfo(info);
    gift->GetRecentReward();
    // Without its row the item can't be told to be goods, so it falls to the values, with its
    // count but no picture.
    EXPECT_TRUE(gift->GetGoods().empty());
    ASSERT_EQ(gift->GetValues().size(), 1u);
    EXPECT_TRUE(gift->GetValuePreviews()[0].m_picture.empty());
    EXPECT_EQ(Text(kGift + ".bgshuzhi01.text"), "x3");
    EXPECT_EQ(Sent(127), 1u) << "the row is asked of the game server once";
}

TEST_F(TopUpRewardScreensTest, TheGiftsButtonClaimsOrLeadsToTheRecharge)
{
    FirstRechargeInfo info;
    info.status = 1;
    info.awards = {Award("coin", 5)};
    gift->Show(true);
    gift->SetRechargeInfo(info);
    gift->GetRecentReward();
    RoradeVO::Cursor at;
    fplayer::character* button = Clip(kGift + ".btnchongzhi");
    // The pressed look is the frame right after the normal one, and the release has to bring the
    // normal one back.
    gift->onPressed(nullptr, button, 0, at);
    EXPECT_EQ(Frame(kGift + ".btnchongzhi"), DlgRechargeGift::kClaimFrame + 1);
    gift->onReleased(nullptr, button, 0, at);
    EXPECT_EQ(Frame(kGift + ".btnchongzhi"), DlgRechargeGift::kClaimFrame);
    gift->onClicked(nullptr, button, 0, at);
    // The request reaches the responder some time after the click, so the count of 1 makes this
    // wait for it.
    EXPECT_EQ(ConfigRequests("fetch_first_pay_awards", 1), 1u) << "the claim goes to the portal";

    // A claimed gift's button does nothing.
    info.status = 2;
    gift->SetRechargeInfo(info);
    gift->GetRecentReward();
    // Status 2 hides the button, but Tap reaches the handler all the same: the handler has to
    // check the status itself.
    Tap(gift, kGift + ".btnchongzhi");
    EXPECT_EQ(ConfigRequests("fetch_first_pay_awards"), 1u);
    Tap(gift, kGift + ".btnWindowClose");
    EXPECT_FALSE(gift->IsShow());
}

TEST_F(TopUpRewardScreensTest, AClaimWhoseReplyFailsIsSaidAndTheNewsAreAskedForEither)
{
    auto* box = dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX));
    ASSERT_NE(box, nullptr);
    const struct {
        const char* what;
        bool confirmed;
    } cases[] = {{"a confirmed claim", true}, {"no reply or a refusal", false}};
    // Counts over both rows, since the portal keeps its requests: the first callback needs at
    // least one news request, the second at least two.
    size_t news = 0;
    for (const auto& c : cases) {
        // An empty list stands for a failed reply; a status value in it marks the claim as
        // confirmed.
        ParamList values;
        if (c.confirmed)
            values.set("status", "2", true);
        // The queue is compared with its size before the call, so a message queued earlier doesn't
        // count.
        const size_t before = box->GetQueue().size();
        DlgRechargeGift::FetchPayAwardCallback(values, nullptr);
        EXPECT_EQ(box->GetQueue().size(), before + (c.confirmed ? 0 : 1)) << c.what;
        if (!c.confirmed) {
            EXPECT_EQ(box->GetQueue().back().text, "It failed.") << c.what;
        }
        ++news;
        EXPECT_GE(portal.RequestsTo("api/news.php", news).size(), news) << c.what;
    }
}

TEST_F(TopUpRewardScreensTest, TheLadderShowsTheTiersNotYetClaimedWithTheFirstTopUpFirst)
{
    // One tier of each status: Shell is claimed already and so has no tab in any row.
    const std::vector<RechargeInfo> tiers = {Tier(2, "Shell", 100, {Award("coin", 1)}),
                                             Tier(1, "Pearl", 300, {Award("cash", 500), Award("speaker", 3)}),
                                             Tier(0, "Coral", 1000, {Award("coin", 200)})};
    const struct {
        const char* what;
        int firstStatus;
        bool firstAwards;
        std::vector<std::string> tabs;
    } cases[] = {
        {"the first top-up without awards has no tab", 1, false, {"Tier Pearl", "Tier Coral"}},
        {"a claimed first top-up has no tab", 2, true, {"Tier Pearl", "Tier Coral"}},
        {"an open first top-up comes first", 1, true, {"First gift", "Tier Pearl", "Tier Coral"}},
    };
    for (const auto& c : cases) {
        FirstRechargeInfo first;
        first.status = c.firstStatus;
        first.reefgem_quantity = 60;
        if (c.firstAwards)
            first.awards = {Award("coin", 100)};
        // The first top-up's state reaches the ladder through WebServiceData, so it has to be
        // stored before SetRechargeInfo builds the tabs.
        WebServiceData::CallBackFirstRecharge(true, first, nullptr);
        ladder->SetRechargeInfo(tiers);
        // New tiers put the selection back on the first tab, which is why the title line below
        // must equal tabs[0].
        EXPECT_EQ(ladder->GetSelected(), 0) << c.what;
        for (int n = 1; n <= DlgFirstConsume::kTabViews; ++n) {
            const std::string tab = Numbered(kLadder + ".bgtab.bgtabtab.animtabtab.bgtab", n);
            const bool used = n <= int(c.tabs.size());
            EXPECT_EQ(Visible(tab), used) << c.what << ", tab " << n;
            if (used) {
                EXPECT_EQ(Text(tab + ".text"), c.tabs[n - 1]) << c.what;
            }
        }
        EXPECT_EQ(Text(kLadder + ".bgchongzhikuang.text"), c.tabs[0]) << c.what;
    }
}

// A tab holds 127 bytes of text: a long tier name is cut before a whole character, never inside one.
TEST_F(TopUpRewardScreensTest, ALongTierNameIsCutAtACharacter)
{
    std::string name, kept;
    // 45 characters make 135 bytes, 140 with "Tier ", which is over the limit. 40 characters make
    // 120 + 5 = 125; one more would need 128.
    for (int n = 0; n < 45; ++n)
        name += "\xe7\x8f\x8a"; // three bytes each
    for (int n = 0; n < 40; ++n)
        kept += "\xe7\x8f\x8a";
    ladder->SetRechargeInfo({Tier(0, name.c_str(), 1000, {Award("coin", 9)})});
    EXPECT_EQ(Text(kLadder + ".bgtab.bgtabtab.animtabtab.bgtab01.text"), "Tier " + kept);
    EXPECT_EQ(Text(kLadder + ".bgchongzhikuang.text"), "Tier " + kept);
}

TEST_F(TopUpRewardScreensTest, TheLadderSaysWhatIsLeftAndPlacesOneLargeReward)
{
    // The three tiers cover both layouts: Pearl has a cash award for the large row, Coral and Reef
    // have none.
    ladder->SetRechargeInfo({Tier(1, "Pearl", 300, {Award("cash", 500), Award("speaker", 3)}),
                             Tier(0, "Coral", 1000, {Award("coin", 200), Award("key", 4)}),
                             Tier(0, "Reef", 2000, {Award("key", 1)})});
    const fplayer::character* first = Clip(kLadder + ".bgchongzhitu.bgchongzhigun.animchongzhigun.bgzairu01");
    const fplayer::character* second = Clip(kLadder + ".bgchongzhitu.bgchongzhigun.animchongzhigun.bgzairu02");
    // The gap is how far a single large reward moves to the right: from 320 to 530. The 50 taken
    // off here is added again below to give the second place, 580.
    const float x1 = 320, gap = 260 - 50;
    // Reached: the tier is named; the cash stands alone in the large row, moved to the middle.
    EXPECT_EQ(Text(kLadder + ".text"), "Tier Pearl reached");
    ASSERT_EQ(ladder->GetLarge().size(), 1u);
    EXPECT_EQ(ladder->GetLarge()[0].type, "cash");
    EXPECT_FLOAT_EQ(GetClipMember(const_cast<fplayer::character*>(first), "_x"), x1 + gap);
    EXPECT_EQ(Text(kLadder + ".bgchongzhitu.bgchongzhigun.animchongzhigun.bgzairu01.text1"), "x500");
    // The plus sign joins two large rewards, so it stays hidden beside a single one.
    EXPECT_FALSE(Visible(kLadder + ".bgchongzhitu.bgchongzhigun.animchongzhigun.bgzairu01.bgjiahao"));
    EXPECT_EQ(Text(kLadder + ".rewardline.group.anim.bgshuzhi01.text"), "x3");
    EXPECT_FALSE(Visible(kLadder + ".rewardline.group.anim.bgshuzhi02"));

    // Another tier: what is left to top up, no cash so the designed places.
    // The tap lands on the tab area as the player's finger does.
    RoradeVO::Cursor at;
    fplayer::character* tab = Clip(kLadder + ".bgtab.bgtabtab.animtabtab.bgtab02.btnanniu");
    at.x = DlgBase::GetChrCenterSwfX(tab);
    at.y = DlgBase::GetChrCenterSwfY(tab);
    fplayer::character* area = Clip(kLadder + ".bgtab.btnscroll");
    // The press goes to the scroll area, not to the tab's clip: the ladder finds the tab from the
    // cursor, so the cursor has to lie on the second tab.
    ladder->onPressedGeneral(nullptr, area, 0, at);
    ladder->onReleasedGeneral(nullptr, area, 0, at);
    ladder->onClickedGeneral(nullptr, area, 0, at);
    ASSERT_EQ(ladder->GetSelected(), 1);
    // 1000 - 320 leaves 680. The text is checked in three pieces, which leaves open how the number
    // is set off inside it.
    const std::string body = Text(kLadder + ".text");
    EXPECT_EQ(body.rfind("Top up ", 0), 0u) << body;
    EXPECT_NE(body.find("680"), std::string::npos) << body;
    EXPECT_NE(body.find("more to reach Tier Coral"), std::string::npos) << body;
    EXPECT_TRUE(ladder->GetLarge().empty());
    // The clip moved for Pearl has to return to 320, or the next tier's rewards would start in the
    // wrong place.
    EXPECT_FLOAT_EQ(GetClipMember(const_cast<fplayer::character*>(first), "_x"), x1);
    EXPECT_FLOAT_EQ(GetClipMember(const_cast<fplayer::character*>(second), "_x"), x1 + gap + 50);
    // The list's pitch comes from the designed places, not from the moved single reward.
    EXPECT_FLOAT_EQ(ladder->GetLargeBook().m_itemWidth, gap + 50 + 1);
    EXPECT_EQ(Text(kLadder + ".rewardline.group.anim.bgshuzhi02.text"), "x4");
}

TEST_F(TopUpRewardScreensTest, TheLaddersClaimButtonFollowsTheTierAndClaimsAReachedOne)
{
    ladder->SetRechargeInfo({Tier(1, "Pearl", 300, {Award("coin", 5)}), Tier(0, "Coral", 1000, {Award("coin", 9)})});
    ladder->Show(true);
    // The button is checked after an Update, as that runs every frame and must agree with the
    // selected tier's status.
    ladder->Update(33);
    EXPECT_EQ(Frame(kLadder + ".btnqu.bgSure"), DlgFirstConsume::kClaimNormal);
    EXPECT_EQ(Text(kLadder + ".btnqu.textqu"), "Claim");
    RoradeVO::Cursor at;
    fplayer::character* claim = Clip(kLadder + ".btnqu");
    // The buttons are told apart by the clip passed in, so the cursor can stay at its default.
    ladder->onPressed(nullptr, claim, 0, at);
    EXPECT_EQ(Frame(kLadder + ".btnqu.bgSure"), DlgFirstConsume::kClaimPressed);
    ladder->Update(33);
    EXPECT_EQ(Frame(kLadder + ".btnqu.bgSure"), DlgFirstConsume::kClaimPressed) << "the frame keeps the press";
    ladder->onReleased(nullptr, claim, 0, at);
    ladder->onClicked(nullptr, claim, 0, at);
    // Until the reply the tier takes no second claim.
    EXPECT_EQ(Frame(kLadder + ".btnqu.bgSure"), DlgFirstConsume::kClaimDisabled);
    // This second press and click come while the claim is under way. The counts below stay at 1,
    // so neither sends another request.
    ladder->onPressed(nullptr, claim, 0, at);
    ladder->onClicked(nullptr, claim, 0, at);
    EXPECT_EQ(ConfigRequests("fetch_pay_awards", 1), 1u) << "a named tier is claimed as a tier";
    EXPECT_EQ(ConfigRequests("fetch_first_pay_awards"), 0u);
    // The reply is handled on the game thread's queue, so the queue has to be pumped until the
    // button is back to normal.
    gameThread->PumpUntil([&] { return Frame(kLadder + ".btnqu.bgSure") == DlgFirstConsume::kClaimNormal; }, 3000);
    EXPECT_EQ(Frame(kLadder + ".btnqu.bgSure"), DlgFirstConsume::kClaimNormal) << "the reply frees the button";
    EXPECT_EQ(ConfigRequests("fetch_pay_awards"), 1u);

    // A tier not reached: the button is dimmed and takes no claim.
    ladder->SetRechargeInfo({Tier(0, "Coral", 1000, {Award("coin", 9)})});
    ladder->Update(33);
    EXPECT_EQ(Frame(kLadder + ".btnqu.bgSure"), DlgFirstConsume::kClaimDisabled);
    // A dimmed button must not take the pressed frame either: both the look and the request depend
    // on the tier having been reached.
    ladder->onPressed(nullptr, claim, 0, at);
    EXPECT_EQ(Frame(kLadder + ".btnqu.bgSure"), DlgFirstConsume::kClaimDisabled);
    ladder->onClicked(nullptr, claim, 0, at);
    EXPECT_EQ(ConfigRequests("fetch_pay_awards"), 1u);
}

} // namespace top_up_screens_test
