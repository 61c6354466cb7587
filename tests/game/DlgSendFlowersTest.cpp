// The flower page through an overlay movie of its clips, with the web portal played by a
// responder: offers asked once a run and the record on every show, a stale record dropped, the
// givers' tabs, the ranking page, the send's confirmation and every answer, the balance checked
// per currency before anything is sent, and one's own page that sends nothing.
#include "Game/menu/DlgSendFlowers.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/app/GameThread.h"
#include "Game/game/Game.h"
#include "Game/menu/DlgTopTipMsg.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/UIWaitMgr.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/GameThreadQueue.h"
#include "support/MenuPackFixture.h"
#include "support/PortalResponder.h"
#include "support/UiStringsFixture.h"
#include "support/VkrnClientEnv.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace send_flowers_test {

// Root of every clip path on the page. PageMovie prefixes its clips with it, and Clip() puts
// "CGM." in front, so "btn_rank" is looked up as "CGM.modesendflower.btn_rank".
const std::string kPage = "modesendflower";

// Builds the movie the page is bound to. The clip names are the contract: the tests look clips up
// by these same paths, so renaming one here means renaming it in the tests too.
std::string PageMovie()
{
    testkit::ClipTreeMovie m("CGM");
    m.Box("dlgtip", 0, 0, 960, 60).Text("dlgtip.txttip");
    m.Box(kPage, 80, 40, 880, 600);
    m.Box(kPage + ".background", 0, 0, 960, 640).Box(kPage + ".btn", 0, 0, 960, 640);
    m.Box(kPage + ".btnWindowClose", 830, 48, 872, 90, 3);
    for (const char* card : {"bgplayer01", "bgplayer02"}) {
        const std::string c = kPage + "." + card;
        m.Box(c, 100, 60, 340, 180).Box(c + ".bgvip", 0, 0, 20, 20).Box(c + ".btnallplayerinfo", 100, 60, 340, 180);
        m.Box(c + ".displaycallback", 110, 70, 190, 150).Box(c + ".bggender", 300, 140, 330, 170);
        m.Box(c + ".bggender.bgman", 300, 140, 330, 170).Box(c + ".bggender.bgwomen", 300, 140, 330, 170);
    }
    m.Box(kPage + ".bgheart", 346, 100, 374, 140);
    for (const char* text : {"txtplayername", "txtplayername01", "txtmarry", "txtsendrname", "txtsendtitle", "txtrank",
                             "txtcharm", "txtcharm01", "txtnumber", "txtnumber01"})
        m.Text(kPage + "." + text);
    m.Box(kPage + ".bgguildInfo", 100, 186, 370, 212).Text(kPage + ".bgguildInfo.txtfamily").Text(
        kPage + ".bgguildInfo.txtfamily01");
    m.Box(kPage + ".btn_rank", 660, 190, 860, 226, 3).Text(kPage + ".btn_rank.text");
    for (int t = 1; t <= 2; ++t) {
        const std::string tab = kPage + ".tab0" + std::to_string(t);
        // Tab 1 spans x 100 to 270 and tab 2 spans 280 to 450, so the centre of one tab never
        // falls on the other.
        m.Box(tab, 100 + 180 * (t - 1), 264, 270 + 180 * (t - 1), 300, 3).Text(tab + ".text").Text(tab + ".text02");
        m.Box(tab + ".btn", 100 + 180 * (t - 1), 264, 270 + 180 * (t - 1), 300);
    }
    for (int i = 1; i <= 4; ++i) {
        const std::string row = kPage + ".bgsend0" + std::to_string(i);
        // Rows are 64 high and start 70 apart: row 1 covers y 306 to 370, row 4 covers 516 to 580.
        // Click() aims at a clip's centre, so rows must not overlap.
        const int y = 306 + (i - 1) * 70;
        m.Box(row, 100, y, 460, y + 64).Box(row + ".displaycallback", 106, y + 6, 158, y + 58);
        m.Box(row + ".bgvip", 146, y, 160, y + 14).Text(row + ".txtrank").Text(row + ".txtsend").Text(row + ".txtnumber");
        m.Box(row + ".bggender", 420, y, 440, y + 20).Box(row + ".bggender.bgman", 420, y, 440, y + 20);
        m.Box(row + ".bggender.bgwomen", 420, y, 440, y + 20).Box(row + ".btn", 100, y, 460, y + 64);
    }
    for (int k = 1; k <= 6; ++k) {
        const std::string button = kPage + ".btnsend0" + std::to_string(k);
        // Two columns by three rows, with integer division picking the row: k = 4 gives x = 500 +
        // 1 * 185 = 685 and y = 268 + 1 * 100 = 368.
        const int x = 500 + (k - 1) % 2 * 185, y = 268 + (k - 1) / 2 * 100;
        m.Box(button, x, y, x + 175, y + 90, 3).Text(button + ".txtnumber").Text(button + ".txtreefgem");
    }
    const std::string pop = kPage + ".bgpopbox";
    // The box has two sets of buttons, of which one is shown at a time: the yes and no pair in
    // bggroup for the confirmation, and btnYes01 alone for a failure message.
    m.Box(pop, 260, 200, 700, 440).Text(pop + ".txttitle").Text(pop + ".txtinfo");
    m.Box(pop + ".btnYes01", 400, 370, 560, 420, 3).Text(pop + ".btnYes01.textbtn");
    m.Box(pop + ".bggroup", 300, 370, 660, 420);
    m.Box(pop + ".bggroup.btnYes", 300, 370, 460, 420, 3).Text(pop + ".bggroup.btnYes.textbtn");
    m.Box(pop + ".bggroup.btnNo", 500, 370, 660, 420, 3).Text(pop + ".bggroup.btnNo.textbtn");
    return m.Bytes();
}

// The two raw strings join into one JSON reply. The counts 1, 9, 3 are out of order on purpose of
// the check below: button 2 must show 9, so the buttons follow the reply's order and not the size
// of the offer.
const char* const kThreeOffers =
    R"({"result":0,"data":[{"id":"r1","count":1,"money_type":1,"price":10},)"
    R"({"id":"r9","count":9,"money_type":0,"price":500},{"id":"k3","count":3,"money_type":2,"price":4}]})";

// Runs the real page inside a real CGM, with replies from a local responder. Requests finish
// through the game thread queue, so a test must pump that queue and then call Update before it
// reads what a reply put on the page.
class DlgSendFlowersTest : public testkit::MenuPackFixture {
protected:
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        // The movie has to be mounted before cgm->Init, since the page and its clips are looked up
        // right after it.
        Mount({{"ui/CGM.swf", PageMovie()}});
        game = new Game(nullptr, nullptr);
        gameThread = std::make_unique<testkit::GameThreadQueue>();
        portal.PointLobbyHere();
        session = CGameSession::newInstance();
        // The player's own id. Opening the page on 10001 makes it one's own page; the other tests
        // use other ids as targets.
        session->m_client.GetCurUser().m_userId = "10001";
        web = ReefgemPlusWebService::newInstance();
        cgm = CGM::newInstance();
        cgm->Init(0);
        page = dynamic_cast<DlgSendFlowers*>(cgm->GetDlg(CGM::DLG_SEND_FLOWERS));
        ASSERT_NE(nullptr, page);
        // These globals outlive a test, and the ranking check reads them, so they start each test
        // cleared.
        g_showReefGemPlus = false;
        g_strReefGemPage.clear();
        g_strReefGemParams.clear();
    }
    void TearDown() override
    {
        g_showReefGemPlus = false;
        // The menu goes first, then the singletons, the queue and last the game, so nothing torn
        // down earlier still needs what follows. The page was obtained from cgm and is not deleted
        // here.
        cgm->Release();
        testkit::DropSingleton<CGM>();
        testkit::DropSingleton<UIWaitMgr>();
        testkit::DropSingleton<ReefgemPlusWebService>();
        testkit::DropSingleton<CGameSession>();
        gameThread.reset();
        delete game;
        MenuPackFixture::TearDown();
    }
    fplayer::character* Clip(const std::string& path) { return cgm->GetMovie()->Find(("CGM." + kPage + "." + path).c_str()); }
    std::string Text(const std::string& path)
    {
        // GetText may give null, which std::string cannot be built from, so null reads as an empty
        // text.
        const char* t = RoradeVO::GetText(Clip(path));
        return t ? t : "";
    }
    // Looks at the clip's own flag, not at its parents'. A clip that is not in the movie counts as
    // hidden.
    bool Shown(const std::string& path) { return Clip(path) && Clip(path)->m_visible; }
    // Plays a whole click: press, release and click at one point, the clip's centre. The handlers'
    // results are dropped, so a test that needs them calls the handlers itself. A null clip fails
    // the test but returns only from this helper.
    void Click(fplayer::character* ch)
    {
        ASSERT_NE(nullptr, ch);
        RoradeVO::Cursor at;
        at.x = DlgBase::GetChrCenterSwfX(ch);
        at.y = DlgBase::GetChrCenterSwfY(ch);
        page->onPressed(nullptr, ch, 0, at);
        page->onReleased(nullptr, ch, 0, at);
        page->onClicked(nullptr, ch, 0, at);
    }
    // Opens the page on a target and lets the portal's replies reach it.
    void Open(const char* id, const char* name)
    {
        // Counted before SetUser, because requests of earlier opens stay in the count. The wait
        // below is then for a new ask and not for an old one.
        const size_t infos = InfoAsks();
        page->SetUser(_UserId(id), name);
        ASSERT_TRUE(gameThread->PumpUntil([&] { return InfoAsks() > infos; }));
        for (int frame = 0; frame < 5; ++frame) {
            // The condition never holds, so each pump runs to its limit instead of stopping early.
            // Replies that arrive in between are handed over, and the Update after it draws them.
            gameThread->PumpUntil([] { return false; }, 10);
            page->Update(33);
        }
    }
    size_t Asks(const char* action)
    {
        size_t n = 0;
        // The action may be in the query or in the posted body, as with the send. The two tests
        // are joined by "or", so a request adds at most 1.
        for (const auto& r : portal.RequestsTo("api/flower.php", 0, 0))
            n += r.query.find(std::string("action=") + action) != std::string::npos ||
                 r.body.find(std::string("action=") + action) != std::string::npos;
        return n;
    }
    size_t InfoAsks() { return Asks("get_flower_info"); }
    // Fills the game's kept offers directly, so a test can have send buttons without a list reply
    // from the portal.
    void Offers(std::vector<FlowerItem> offers) { game->m_vecFlowerItems = std::move(offers); }
    void Balances(int gold, int premium, int keys)
    {
        // Gold and premium sit in the session's user, while keys sit in the room user, so a fresh
        // room user is handed to the game on each call. Offers name these as money types 0, 1 and
        // 2 in that order.
        session->m_client.GetCurUser().m_currency2 = uint32_t(gold);
        session->m_client.GetCurUser().m_currency1 = uint32_t(premium);
        auto* user = new GameRoomUser();
        user->m_keys = keys;
        game->SetCurUser(user);
    }

    // Only these four texts carry a pattern to fill in. Any other id the tests meet reads as "ui"
    // and its number, such as "ui1029", which shows which message was picked.
    testkit::UiStrings strings{2200, {{1026, "to %s?"}, {1027, "sent to %s"}, {1033, "%s for %s"},
                                      {1933, "from level %d"}}};
    testkit::ClientEnv env{1};
    std::unique_ptr<testkit::GameThreadQueue> gameThread;
    testkit::PortalResponder portal;
    Game* game = nullptr;
    CGameSession* session = nullptr;
    ReefgemPlusWebService* web = nullptr;
    CGM* cgm = nullptr;
    DlgSendFlowers* page = nullptr;
};

TEST_F(DlgSendFlowersTest, OffersAreAskedOnceARunAndTheRecordOnEveryShow)
{
    // One answer is set for the path, not one per action, so the list and the record are both
    // asked against it.
    portal.Answer("api/flower.php", kThreeOffers);
    page->SetUser(_UserId("20002"), "Coral");
    // The offers and the record are asked apart: both must have gone out.
    ASSERT_TRUE(gameThread->PumpUntil([&] { return game->m_vecFlowerItems.size() == 3 && InfoAsks() == 1; }));
    for (int frame = 0; frame < 3; ++frame)
        page->Update(33);
    EXPECT_TRUE(page->IsShow());
    EXPECT_EQ("1", Text("btnsend01.txtnumber"));
    EXPECT_EQ("9", Text("btnsend02.txtnumber"));
    EXPECT_NE(std::string::npos, Text("btnsend02.txtreefgem").find("500"));
    // Three offers for six buttons: 1 to 3 are shown and 4 to 6 are hidden.
    for (int k = 1; k <= 6; ++k)
        EXPECT_EQ(k <= 3, Shown("btnsend0" + std::to_string(k))) << "send button " << k;
    EXPECT_EQ(1u, Asks("get_flower_list"));
    const auto infos = portal.RequestsTo("api/flower.php", 0, 0);
    bool askedForTarget = false;
    for (const auto& r : infos)
        askedForTarget |= r.query.find("action=get_flower_info&target_uid=20002") != std::string::npos;
    EXPECT_TRUE(askedForTarget);

    // Shown again: the record is asked anew, the kept offers are not.
    page->Show(false);
    Open("20003", "Finn");
    EXPECT_EQ(1u, Asks("get_flower_list"));
    // One ask from the first show and one from this Open, while the list count above stays at 1.
    EXPECT_EQ(2u, InfoAsks());
    EXPECT_EQ("9", Text("btnsend02.txtnumber"));
}

TEST_F(DlgSendFlowersTest, TheRecordFillsTheCharmAndTheGiversTabsAndAStaleOneIsDropped)
{
    Offers({{"r1", 1, 1, 10}});
    page->SetUser(_UserId("20002"), "Coral");
    FlowerInfo info;
    info.count = -4;
    info.count_in_this_week = 2;
    info.leaderboard_id = "charm";
    // Three main givers against one recent giver, so changing tabs must also hide rows. In the
    // first name the letters s and y end the hex escapes; a digit or a letter from a to f there
    // would be read as part of the escape.
    info.main_givers = {{"20005", "Fi\x12sh\x13y", "", 7}, {"20006", "Pearl", "", 3}, {"20007", "Reed", "", 1}};
    info.recent_givers = {{"20008", "Kelp", "", 2}};
    FlowerInfo stale;
    stale.count = 99;
    // First a record for another target on the right page, then one for the right target with no
    // page. Neither may reach the clips, so the count text stays empty.
    DlgSendFlowers::CallBackGetUserFlowersInfo("20009", stale, page);
    DlgSendFlowers::CallBackGetUserFlowersInfo("20002", stale, nullptr);
    page->Update(33);
    EXPECT_EQ("", Text("txtnumber")) << "a record for another target or page was taken";

    DlgSendFlowers::CallBackGetUserFlowersInfo("20002", info, page);
    page->Update(33);
    EXPECT_EQ("0", Text("txtnumber")) << "a negative count is shown as 0";
    EXPECT_EQ(0, page->GetFlowerCount());
    EXPECT_EQ("2", Text("txtnumber01"));
    EXPECT_EQ("1", Text("bgsend01.txtrank"));
    EXPECT_EQ("Fishy", Text("bgsend01.txtsend")) << "a giver's name keeps its markup bytes";
    // The expected text comes from the page's own formatter, so this checks that row 1 shows 7
    // flowers, not how the text is worded.
    EXPECT_EQ(DlgSendFlowers::GetFlowersText(7, false), Text("bgsend01.txtnumber"));
    EXPECT_TRUE(Shown("bgsend03"));
    EXPECT_FALSE(Shown("bgsend04"));
    EXPECT_EQ(1, Clip("tab01")->get_current_frame());
    EXPECT_EQ(0, Clip("tab02")->get_current_frame());

    // No Update follows the click: the tab change itself must refill the rows.
    Click(Clip("tab02.btn"));
    EXPECT_FALSE(page->IsMainTab());
    EXPECT_EQ("Kelp", Text("bgsend01.txtsend"));
    EXPECT_FALSE(Shown("bgsend02")) << "fewer recent than main givers";
    EXPECT_EQ(0, Clip("tab01")->get_current_frame());
    EXPECT_EQ(1, Clip("tab02")->get_current_frame());
    Click(Clip("tab01.btn"));
    EXPECT_TRUE(Shown("bgsend03"));

    Click(Clip("btn_rank"));
    EXPECT_TRUE(g_showReefGemPlus);
    EXPECT_EQ("ranking", g_strReefGemPage);
    // The board's id is the leaderboard_id of the record taken above.
    EXPECT_EQ("id=charm", g_strReefGemParams);
}

TEST_F(DlgSendFlowersTest, ASendShowsItsConfirmationAndThenEveryAnswerOfThePortal)
{
    struct Case {
        const char* what;
        const char* reply; // null: the portal is down
        bool sent;
        const char* title;
        const char* info;
    };
    // The portal's outage has to stay last, because the responder is stopped and not started
    // again. The level text is filled only by a usable level: 12 gives "from level 12", while a
    // missing level or 0 leaves the pattern as it is. The empty title and info of the sent case
    // are not compared.
    const Case cases[] = {
        {"sent", R"({"result":0})", true, "", ""},
        {"not enough money", R"({"result":20501})", false, "ui1029", "ui1028"},
        {"level too low", R"({"result":20502,"data":{"level_limit":12}})", false, "ui1029", "from level 12"},
        {"level too low, no level", R"({"result":20502,"data":{}})", false, "ui1029", "from level %d"},
        {"level too low, level 0", R"({"result":20502,"data":{"level_limit":0}})", false, "ui1029", "from level %d"},
        {"another refusal", R"({"result":7})", false, "", "ui1029"},
        {"the portal is down", nullptr, false, "", "ui1029"},
    };
    Offers({{"r1", 1, 1, 10}, {"r9", 9, 1, 80}});
    // Set once for all cases: 100 premium covers the price of 80, so the page's own balance check
    // lets each send through and the outcome is the portal's.
    Balances(0, 100, 0);
    for (const Case& c : cases) {
        auto* tip = dynamic_cast<DlgTopTipMsg*>(cgm->GetDlg(CGM::DLG_TOP_TIP));
        ASSERT_NE(nullptr, tip);
        const int tipsBefore = tip->GetTopTipMsgNum();
        // The page is opened before this case's reply is set, so the reply is there for the send
        // and not for the record asked on opening.
        Open("20002", "Coral");
        Click(Clip("btnsend02"));
        ASSERT_TRUE(Shown("bgpopbox")) << c.what;
        EXPECT_EQ("to Coral?", Text("bgpopbox.txttitle"));
        // Position 0 means the text starts with the amount of flowers; the price after " for " is
        // left open.
        EXPECT_EQ(0u, Text("bgpopbox.txtinfo").find(DlgSendFlowers::GetFlowersText(9, false) + " for "));
        EXPECT_TRUE(Shown("bgpopbox.bggroup"));
        EXPECT_FALSE(Shown("bgpopbox.btnYes01"));
        if (c.reply)
            portal.Answer("api/flower.php", c.reply);
        else
            portal.http.Stop();
        const size_t sends = Asks("send_flower");
        Click(Clip("bgpopbox.bggroup.btnYes"));
        // With the portal down no request can be recorded, so the count and the body are checked
        // only when there is a reply. Nothing is pumped after the click: the answer must have been
        // handled by the time it returns.
        if (c.reply) {
            EXPECT_EQ(sends + 1, Asks("send_flower")) << c.what;
            const auto posts = portal.RequestsTo("api/flower.php", 0, 0);
            EXPECT_NE(std::string::npos, posts.back().body.find("target_uid=20002&flower_id=r9")) << c.what;
        }
        // A send that went through closes the page and adds one tip; a failure keeps the page open
        // with the message in its box.
        EXPECT_EQ(!c.sent, page->IsShow()) << c.what;
        EXPECT_EQ(tipsBefore + (c.sent ? 1 : 0), tip->GetTopTipMsgNum()) << c.what;
        if (c.sent) {
            EXPECT_EQ("sent to Coral", tip->GetMsgs().back().text);
            continue;
        }
        EXPECT_TRUE(Shown("bgpopbox")) << c.what;
        EXPECT_EQ(c.title, Text("bgpopbox.txttitle")) << c.what;
        EXPECT_EQ(c.info, Text("bgpopbox.txtinfo")) << c.what;
        EXPECT_TRUE(Shown("bgpopbox.btnYes01")) << c.what;
        EXPECT_FALSE(Shown("bgpopbox.bggroup")) << c.what;
        Click(Clip("bgpopbox.btnYes01"));
        EXPECT_FALSE(Shown("bgpopbox")) << c.what;
    }
}

TEST_F(DlgSendFlowersTest, ALowBalanceOfTheOffersCurrencySendsNothing)
{
    struct Case {
        int moneyType, gold, premium, keys;
        bool enough;
    };
    // The price is 50, so 49 is refused and 50 is enough. The other balances are set the opposite
    // way, 1000 beside a short one and 0 beside a sufficient one, so reading the wrong currency
    // fails. Money type 5 has no balance to check and is sent even with nothing owned.
    const Case cases[] = {
        {0, 49, 1000, 1000, false}, {0, 50, 0, 0, true},   {1, 1000, 49, 1000, false},
        {1, 0, 50, 0, true},        {2, 1000, 1000, 49, false}, {2, 0, 0, 50, true},
        {5, 0, 0, 0, true},
    };
    // The portal refuses for lack of money as well, so both ways end in the same text "ui1028".
    // Only the number of send requests tells a refusal by the page from one by the portal.
    portal.Answer("api/flower.php", R"({"result":20501})");
    for (const Case& c : cases) {
        const std::string what = "money type " + std::to_string(c.moneyType) + " gold " + std::to_string(c.gold);
        Offers({{"x", 1, c.moneyType, 50}});
        Balances(c.gold, c.premium, c.keys);
        Open("20002", "Coral");
        Click(Clip("btnsend01"));
        const size_t sends = Asks("send_flower");
        Click(Clip("bgpopbox.bggroup.btnYes"));
        EXPECT_EQ(sends + (c.enough ? 1 : 0), Asks("send_flower")) << what;
        EXPECT_EQ("ui1028", Text("bgpopbox.txtinfo")) << what;
    }
}

TEST_F(DlgSendFlowersTest, OnesOwnPageSendsNothingAndOnesOwnGiverRowOpensNoCard)
{
    Offers({{"r1", 1, 1, 10}});
    // Ample balances, so a lack of money cannot be what stops the send.
    Balances(1000, 1000, 1000);
    Open("10001", "Me");
    FlowerInfo info;
    info.main_givers = {{"10001", "Me", "", 2}};
    DlgSendFlowers::CallBackGetUserFlowersInfo("10001", info, page);
    page->Update(33);
    // The handlers are called one by one here, since their results and the button's frame between
    // press and release are what is checked.
    fplayer::character* send = Clip("btnsend01");
    RoradeVO::Cursor at;
    at.x = DlgBase::GetChrCenterSwfX(send);
    at.y = DlgBase::GetChrCenterSwfY(send);
    EXPECT_FALSE(page->onPressed(nullptr, send, 0, at));
    EXPECT_EQ(0, send->get_current_frame()) << "a send button took the pressed look on one's own page";
    page->onReleased(nullptr, send, 0, at);
    EXPECT_FALSE(page->onClicked(nullptr, send, 0, at));
    EXPECT_FALSE(Shown("bgpopbox"));
    Click(Clip("bgsend01.btn"));
    EXPECT_TRUE(page->IsShow()) << "one's own giver row closed the page for a card";
    // The page's own controls still answer.
    Click(Clip("btnWindowClose"));
    EXPECT_FALSE(page->IsShow());
}

} // namespace send_flowers_test
