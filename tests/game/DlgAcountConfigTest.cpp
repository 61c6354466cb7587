// The account setup through a lobby movie of its clips, with the web portal played by a
// responder: which step opens for which player, the gender and nickname step, the portrait
// slots, the password that leaves only as its digest, the e-mail rule, the portal's codes and the
// step that follows a close or a success.
#include "Game/menu/DlgAcountConfig.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/data/ItemRows.h"
#include "Game/game/Game.h"
#include "Game/menu/CustomEditSwfBox.h"
#include "Game/menu/DlgNoticeBoard.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/UIWaitMgr.h"
#include "base/md5/MD5.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/GameThreadQueue.h"
#include "support/MenuPackFixture.h"
#include "support/OverlayMovie.h"
#include "support/PortalResponder.h"
#include "support/TableRows.h"
#include "support/TempDir.h"
#include "support/UiStringsFixture.h"
#include "support/VkrnClientEnv.h"
#include "vkrn_client/ClientSettings.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

namespace acount_config_test {

// The dialog's root clip. The paths in these tests are built from it, and Clip() puts the movie
// name "LGM" in front.
const std::string kDlg = "bgxingbie";

// Builds the movie the dialog is bound to. Clip paths must match the ones the tests tap and read,
// while the boxes give each clip a place from which Tap can work out a centre.
std::string SetupMovie()
{
    testkit::ClipTreeMovie m("LGM");
    m.Box("moduleaquarium", 0, 0, 960, 640);
    m.Box(kDlg, 0, 0, 960, 640);
    m.Text(kDlg + ".text", 140, 84).Text(kDlg + ".text04", 310, 462);
    m.Box(kDlg + ".btnguan", 850, 80, 900, 130);
    m.Box(kDlg + ".bgjisas.btnsjosa", 380, 510, 580, 570).Text(kDlg + ".bgjisas.btnsjosa.text", 400, 526);
    m.Box(kDlg + ".bgjisas.bgtip", 300, 450, 660, 505, 14);
    const std::string choice = kDlg + ".bgxuanzhe";
    m.Box(choice + ".btncoverhall01", 160, 140, 460, 340).Box(choice + ".btncoverhall", 500, 140, 800, 340);
    m.Text(choice + ".text03", 250, 306).Text(choice + ".text01", 590, 306);
    m.Box(choice + ".light02", 150, 130, 470, 350).Box(choice + ".light01", 490, 130, 810, 350);
    m.Text(choice + ".text05", 160, 370).Text(choice + ".text06", 310, 366).Text(choice + ".txtShow", 310, 404);
    const std::string portrait = kDlg + ".bgxitou";
    m.Text(portrait + ".bgdaotu.text", 150, 144);
    // Slot names carry two digits, so 3 becomes "shan03" and 11 stays "shan11". Slots are 60 wide
    // and start 70 apart: slot 3 covers x 240 to 300 and slot 11 covers 800 to 860.
    for (int n = 1; n <= 11; ++n) {
        const std::string slot = portrait + ".bgdaotu.shan" + (n < 10 ? "0" : "") + std::to_string(n);
        const int x = 100 + (n - 1) * 70;
        m.Box(slot + ".bghead", x, 200, x + 60, 260).Box(slot + ".displaycallback_bg01", x, 200, x + 60, 260);
    }
    m.Box(portrait + ".btnjian", 700, 440, 820, 490, 2);
    const std::string account = kDlg + ".bgzhanghao";
    for (const char* t : {"text", "text01", "text02", "txtShow01", "txtShow02", "txtShow03"})
        m.Text(account + "." + t, 320, 130);
    m.Text(account + ".text04", 320, 200).Text(account + ".text05", 320, 260).Text(account + ".text06", 320, 320);
    const std::string email = kDlg + ".bgyouxiang";
    m.Text(email + ".text", 320, 130).Text(email + ".text01", 320, 200).Text(email + ".text02", 320, 240);
    const std::string card = kDlg + ".bgtouxiang";
    m.Box(card + ".displaycallback_bg", 130, 130, 280, 280).Box(card + ".btnvip", 130, 284, 170, 320, 2);
    m.Text(card + ".text", 174, 290);
    return m.Bytes();
}

class DlgAcountConfigTest : public testkit::MenuPackFixture {
protected:
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        std::map<int, std::string> own;
        // Each listed string is its own id with an "S" in front, so an expected text such as
        // "S2093" tells exactly which string the dialog chose.
        for (int id : {105, 2023, 2091, 2092, 2093, 2095, 2098, 2099, 2100, 2112, 2113, 2114, 2123, 2124, 2125, 2126,
                       2127, 2102, 995})
            own[id] = "S" + std::to_string(id);
        strings = std::make_unique<testkit::UiStrings>(2200, own);
        // Saved steps go to a temporary directory, and the local config is released so that values
        // loaded by an earlier test are not read again.
        Game::SetDocumentDirectory(documents.path());
        LGM::ReleaseLocalConfig();
        Mount({{"ui/LGM.swf", SetupMovie()}, {"ui/CGM.swf", testkit::OverlayMovie()}});
        // The sale channel is a global that one test changes for each of its rows. TearDown puts
        // this copy back.
        savedChannel = _app_sale_channel;
        game = new Game(nullptr, nullptr);
        player = new GameRoomUser();
        // With level 7, a default name and no portrait, the fixture's player starts at step 1
        // unless a test changes something.
        player->m_level = 7;
        game->SetCurUser(player);
        // After the game, which brings a task queue of its own.
        gameThread = std::make_unique<testkit::GameThreadQueue>();
        session = CGameSession::newInstance();
        vkrn::CurrentUser& me = session->m_client.GetCurUser();
        me.m_userId = "10001";
        me.m_name = "KQV12345";
        me.m_portrait = "";
        web = ReefgemPlusWebService::newInstance();
        // Edits are accepted by default, so a test that sends one goes down the success path
        // without preparing an answer.
        portal.Answer("api/account.php", R"({"result":0})");
        cgm = CGM::newInstance();
        cgm->Init(0);
        lgm = LGM::newInstance();
        lgm->Init(0);
        // The dialog belongs to the lobby's menus. This pointer is only good as long as that LGM
        // instance is, and has to be fetched again after the menus are rebuilt.
        setup = dynamic_cast<DlgAcountConfig*>(lgm->GetDlg(LGM::DLG_ACOUNT_CONFIG));
        ASSERT_NE(nullptr, setup);
    }
    void TearDown() override
    {
        // The menus go first, while the services, the session and the game they work with still
        // exist. The task queue goes before the game, the reverse of the order in SetUp.
        lgm->Release();
        testkit::DropSingleton<LGM>();
        cgm->Release();
        testkit::DropSingleton<CGM>();
        testkit::DropSingleton<UIWaitMgr>();
        testkit::DropSingleton<InterruptMgr>();
        testkit::DropSingleton<ReefgemPlusWebService>();
        testkit::DropSingleton<CGameSession>();
        gameThread.reset();
        delete game;
        _app_sale_channel = savedChannel;
        LGM::ReleaseLocalConfig();
        Game::SetDocumentDirectory("");
        strings.reset();
        MenuPackFixture::TearDown();
    }
    fplayer::character* Clip(const std::string& path) { return lgm->GetMovie()->Find(("LGM." + path).c_str()); }
    std::string Text(const std::string& path)
    {
        // A field without text is read as an empty string, so tests can compare against ""
        // directly.
        const char* t = RoradeVO::GetText(Clip(path));
        return t ? t : "";
    }
    // A tap on a clip, at its centre (stage units).
    void Tap(const std::string& path)
    {
        fplayer::character* ch = Clip(path);
        ASSERT_NE(nullptr, ch) << path;
        RoradeVO::Cursor at;
        at.x = DlgBase::GetChrCenterSwfX(ch);
        at.y = DlgBase::GetChrCenterSwfY(ch);
        // The click handler is called directly with the clip, so no hit test decides the target.
        // The cursor still gets the clip's centre for code that looks at the position.
        setup->onClicked(nullptr, ch, 0, at);
    }
    // Types into a field: a tap opens its box, the text goes in and the done key ends it.
    void Type(const std::string& field, DlgAcountConfig::Box box, const char* text)
    {
        Tap(field);
        // If the tap did not open the box, the text would go nowhere and a later check would fail
        // for a less obvious reason.
        ASSERT_TRUE(setup->GetBox(box)->IsActive()) << field;
        setup->GetBox(box)->SetValue(text);
        setup->GetBox(box)->SetEditEnded();
        // Ending the edit only marks the box as finished; the update that follows gives the dialog
        // its turn to take the text over.
        setup->Update(33);
    }
    std::string Saved()
    {
        // The buffer starts empty, so a step that was never saved reads as "".
        char value[16] = "";
        LGM::GetLocalConfig(DlgAcountConfig::NextStepKey().c_str(), value);
        return value;
    }
    // The account edits the portal received, each as the part of its query after the password.
    std::vector<std::string> Edits(size_t count)
    {
        std::vector<std::string> out;
        for (const auto& r : portal.RequestsTo("api/account.php", count)) {
            // The cut runs from "&action=" up to, but without, "&webhost=". What comes before and
            // after it in the query is left out, so the expected strings hold only the edit
            // itself.
            const size_t from = r.query.find("&action=");
            out.push_back(r.query.substr(from, r.query.find("&webhost=") - from));
        }
        return out;
    }

    testkit::TempDir documents;
    testkit::ClientEnv env{1};
    std::unique_ptr<testkit::GameThreadQueue> gameThread;
    testkit::PortalResponder portal;
    std::unique_ptr<testkit::UiStrings> strings;
    std::string savedChannel;
    Game* game = nullptr;
    GameRoomUser* player = nullptr;
    CGameSession* session = nullptr;
    ReefgemPlusWebService* web = nullptr;
    CGM* cgm = nullptr;
    LGM* lgm = nullptr;
    // Set to null together with lgm by the test that drops the lobby's menus, so that nothing goes
    // on using the destroyed dialog.
    DlgAcountConfig* setup = nullptr;
};

TEST_F(DlgAcountConfigTest, TheStepThatOpensFollowsTheLevelTheAccountAndTheSavedStep)
{
    // Step 0 means that nothing opens. The portalRead field defaults to true, so only the row
    // about unread account data has to name it.
    struct Case {
        const char* what;
        int level;
        const char* name;
        const char* portrait;
        const char* account;
        bool email;
        const char* channel;
        const char* saved;
        int step;
        bool portalRead = true;
    } cases[] = {
        {"level 6 sees nothing", 6, "KQV1", "", "KQV1", false, "apple", "", 0},
        {"a default name at 7", 7, "KQV1", "", "KQV1", false, "apple", "", 1},
        {"a chosen name without a portrait", 7, "Coral", "", "KQV1", false, "apple", "", 2},
        {"step 1 skipped before", 7, "KQV1", "", "KQV1", false, "apple", "2", 2},
        {"a guest account at 9", 9, "Coral", "p.png", "KQV1", false, "apple", "", 3},
        {"no guest account, no e-mail at 11", 11, "Coral", "p.png", "coral", false, "apple", "", 4},
        {"an e-mail known", 11, "Coral", "p.png", "coral", true, "apple", "", 0},
        {"the portal's account data not read yet", 11, "Coral", "p.png", "coral", false, "apple", "", 0, false},
        {"all steps done", 11, "KQV1", "", "KQV1", false, "apple", "5", 0},
        {"android_tw offers no account or e-mail step", 11, "Coral", "p.png", "KQV1", false, "android_tw", "", 0},
    };
    for (const Case& c : cases) {
        // A step left open by the previous row would blur the result, so each row starts from a
        // hidden dialog.
        setup->Show(false);
        player->m_level = c.level;
        vkrn::CurrentUser& me = session->m_client.GetCurUser();
        me.m_name = c.name;
        me.m_portrait = c.portrait;
        me.m_account = c.account;
        _app_sale_channel = c.channel;
        web->m_hasEmail = c.email;
        web->m_initialDataRead = c.portalRead;
        // Written for every row, even when empty, because the saved step would otherwise carry
        // over from the row before.
        LGM::SetLocalConfig(DlgAcountConfig::NextStepKey().c_str(), c.saved);
        setup->CheckConfigStep();
        EXPECT_EQ(setup->GetStep(), c.step) << c.what;
        EXPECT_EQ(setup->IsShow(), c.step != 0) << c.what;
    }
}

TEST_F(DlgAcountConfigTest, ANicknameAndGenderGoToThePortalAndTheNextStepFollows)
{
    setup->CheckConfigStep();
    ASSERT_EQ(setup->GetStep(), 1);
    EXPECT_TRUE(Clip(kDlg + ".bgxuanzhe")->m_visible);
    EXPECT_FALSE(Clip(kDlg + ".bgxitou")->m_visible);
    EXPECT_EQ(Text(kDlg + ".bgxuanzhe.text06"), "S2095") << "a default name is not offered";
    // The clip numbers run crosswise: btncoverhall picks gender 2 and lights light01, while
    // btncoverhall01 picks gender 1 and lights light02.
    Tap(kDlg + ".bgxuanzhe.btncoverhall");
    EXPECT_EQ(setup->GetGender(), 2);
    EXPECT_TRUE(Clip(kDlg + ".bgxuanzhe.light01")->m_visible);
    EXPECT_FALSE(Clip(kDlg + ".bgxuanzhe.light02")->m_visible);
    Tap(kDlg + ".text");
    EXPECT_EQ(setup->GetGender(), 0) << "a touch elsewhere clears the choice";
    Tap(kDlg + ".bgxuanzhe.btncoverhall01");
    EXPECT_EQ(setup->GetGender(), 1);
    // A gender is chosen by now, so the refusal can only come from the name, which is still the
    // default one.
    Tap(kDlg + ".bgjisas.btnsjosa");
    EXPECT_EQ(Text(kDlg + ".text04"), "S2093") << "the default name is refused on the device";
    EXPECT_TRUE(setup->IsShow());
    Type(kDlg + ".bgxuanzhe.text06", DlgAcountConfig::BOX_NICKNAME, "Coral");
    EXPECT_EQ(Text(kDlg + ".bgxuanzhe.text06"), "Coral");
    Tap(kDlg + ".bgjisas.btnsjosa");
    EXPECT_FALSE(setup->IsShow()) << "hidden while the edit runs";
    // The portal's answer comes back as a task for the game thread. Pumping the queue runs it, and
    // the dialog showing again is the sign that it was handled.
    ASSERT_TRUE(gameThread->PumpUntil([&] { return setup->IsShow(); }));
    // Gender 1 goes out as "male". As this is the first request in the list, the refused attempt
    // above did not reach the portal.
    EXPECT_EQ(Edits(1).at(0), "&action=set_nickname_gender&nickname=Coral&gender=male");
    EXPECT_EQ(Saved(), "2");
    EXPECT_EQ(setup->GetStep(), 2) << "no portrait yet: the portrait step at once";
}

// A match lets the lobby's menus go; the portal may answer after that, with the lobby back or not.
TEST_F(DlgAcountConfigTest, AnEditThatAnswersAfterTheLobbyMenusWentIsKeptAndReachesTheScreenThatIsThere)
{
    for (const bool lobbyBack : {true, false}) {
        // Each round a player of its own: the saved step is kept per user.
        session->m_client.GetCurUser().m_userId = lobbyBack ? "20001" : "20002";
        setup->CheckConfigStep();
        ASSERT_EQ(setup->GetStep(), 1);
        Type(kDlg + ".bgxuanzhe.text06", DlgAcountConfig::BOX_NICKNAME, "Coral");
        Tap(kDlg + ".bgjisas.btnsjosa");
        ASSERT_FALSE(setup->IsShow());
        // The menus are dropped while the edit is still under way, so its answer can no longer
        // rely on the dialog that sent it.
        lgm->Release();
        testkit::DropSingleton<LGM>();
        lgm = nullptr;
        setup = nullptr;
        if (lobbyBack) {
            lgm = LGM::newInstance();
            lgm->Init(0);
            setup = dynamic_cast<DlgAcountConfig*>(lgm->GetDlg(LGM::DLG_ACOUNT_CONFIG));
            ASSERT_NE(nullptr, setup);
            // The answer must find the newly built dialog, not the one that sent the edit, and
            // open the portrait step there.
            EXPECT_TRUE(gameThread->PumpUntil([&] { return setup->IsShow(); })) << "the lobby's screen missed the answer";
            EXPECT_EQ(setup->GetStep(), 2);
        } else {
            // Without a lobby there is no dialog to watch, so the saved value is the sign of
            // success. Saved() can be used here because it needs no LGM instance.
            EXPECT_TRUE(gameThread->PumpUntil([&] { return Saved() == "2"; })) << "the done step was lost";
            // The menus are built again because the end of the loop and TearDown both use lgm and
            // setup.
            lgm = LGM::newInstance();
            lgm->Init(0);
            setup = dynamic_cast<DlgAcountConfig*>(lgm->GetDlg(LGM::DLG_ACOUNT_CONFIG));
            ASSERT_NE(nullptr, setup);
        }
        EXPECT_EQ(Saved(), "2") << lobbyBack;
        setup->Show(false);
    }
}

TEST_F(DlgAcountConfigTest, AStoreThatArrivesAfterTheFirstStepOpenedFillsItsPreview)
{
    // The preview's item needs a row in the item table, so 722 is added before any store refers to
    // it.
    testkit::TableRows rows;
    ItemDisplayInfo medal;
    medal.id = 722;
    medal.c1_2[0] = 120;
    rows.Add(medal);
    setup->CheckConfigStep();
    ASSERT_EQ(setup->GetStep(), 1);
    // This update runs with no store present and must leave the preview empty, which shows as key
    // type -1.
    setup->Update(33);
    EXPECT_EQ(-1, setup->GetPreview(1).m_render.m_key.type) << "a preview before its store";
    Store store;
    store.goodsCount = 1;
    store.goodsId[0] = 722;
    // Only the second preview's store arrives. Its single item, 722, becomes the identity of
    // preview 1, while preview 0 goes on waiting for a store of its own.
    session->AddNewStoreInMap(DlgAcountConfig::kPreviewStores[1], store);
    setup->Update(33);
    EXPECT_EQ(1, setup->GetPreview(1).m_render.m_key.type);
    EXPECT_EQ(722, setup->GetPreview(1).m_render.m_key.identity);
    EXPECT_EQ(-1, setup->GetPreview(0).m_render.m_key.type) << "store 262 never came";
}

TEST_F(DlgAcountConfigTest, TheNoticeBoardStaysHiddenWhileASetupStepShows)
{
    auto* board = dynamic_cast<DlgNoticeBoard*>(cgm->GetDlg(CGM::DLG_NOTICE_BOARD));
    ASSERT_NE(nullptr, board);
    setup->CheckConfigStep();
    ASSERT_TRUE(setup->IsShow());
    // The request to show is made while step 1 is open and must have no effect. The same call
    // works below once the setup is hidden, so the setup is what held it back.
    board->Show(true);
    EXPECT_FALSE(board->IsShow());
    setup->Show(false);
    board->Show(true);
    EXPECT_TRUE(board->IsShow());
}

TEST_F(DlgAcountConfigTest, ClosingAStepOffersTheNextOneAtOnce)
{
    setup->CheckConfigStep();
    ASSERT_EQ(setup->GetStep(), 1);
    Tap(kDlg + ".btnguan");
    // Closing counts as finishing the step: the next step number is saved although nothing was
    // entered.
    EXPECT_EQ(Saved(), "2");
    EXPECT_EQ(setup->GetStep(), 2);
    EXPECT_TRUE(Clip(kDlg + ".bgxitou")->m_visible);
    Tap(kDlg + ".bgjisas.btnsjosa");
    EXPECT_EQ(Text(kDlg + ".text04"), "S2126") << "no portrait chosen";
    Tap(kDlg + ".bgxitou.bgdaotu.shan03.bghead");
    EXPECT_EQ(setup->GetSelectedPortrait(), 3);
    // The head clip marks the chosen slot, so picking slot 5 has to hide the mark on slot 3 as
    // well as move the selection.
    EXPECT_TRUE(Clip(kDlg + ".bgxitou.bgdaotu.shan03.bghead")->m_visible);
    Tap(kDlg + ".bgxitou.bgdaotu.shan05.bghead");
    EXPECT_EQ(setup->GetSelectedPortrait(), 5);
    EXPECT_FALSE(Clip(kDlg + ".bgxitou.bgdaotu.shan03.bghead")->m_visible);
    Tap(kDlg + ".bgjisas.btnsjosa");
    // Just one edit has arrived, so neither closing step 1 nor trying to send without a portrait
    // produced a request.
    ASSERT_EQ(Edits(1).size(), 1u);
    // The file name uses the plain slot number: the clip is "shan05" but the portrait is
    // "fish5.png".
    EXPECT_EQ(Edits(1)[0], "&action=set_portrait&portrait=fish5.png");
}

TEST_F(DlgAcountConfigTest, ThePasswordLeavesOnlyAsItsDigest)
{
    player->m_level = 9;
    vkrn::CurrentUser& me = session->m_client.GetCurUser();
    me.m_name = "Coral";
    me.m_portrait = "p.png";
    // With a chosen name and a portrait, the first two steps have nothing left to ask. The guest
    // account at level 9 then leads to step 3.
    me.m_account = "KQV77";
    setup->CheckConfigStep();
    ASSERT_EQ(setup->GetStep(), 3);
    EXPECT_TRUE(Clip(kDlg + ".bgtouxiang")->m_visible);
    EXPECT_EQ(Text(kDlg + ".bgtouxiang.text"), "Coral");
    // The checks run in order, and each refused attempt shows its own tip: S2099 with nothing
    // typed, S2100 without the repeated password, and S2127 when the two differ.
    Tap(kDlg + ".bgjisas.btnsjosa");
    EXPECT_EQ(Text(kDlg + ".text04"), "S2099");
    Type(kDlg + ".bgzhanghao.text04", DlgAcountConfig::BOX_USERNAME, "coral");
    Type(kDlg + ".bgzhanghao.text05", DlgAcountConfig::BOX_PASSWORD, "secret1");
    Tap(kDlg + ".bgjisas.btnsjosa");
    EXPECT_EQ(Text(kDlg + ".text04"), "S2100");
    Type(kDlg + ".bgzhanghao.text06", DlgAcountConfig::BOX_PASSWORD_AGAIN, "secret2");
    // The field shows one asterisk for each character typed, so "secret1" appears as seven.
    EXPECT_EQ(Text(kDlg + ".bgzhanghao.text05"), "*******");
    Tap(kDlg + ".bgjisas.btnsjosa");
    EXPECT_EQ(Text(kDlg + ".text04"), "S2127") << "two different passwords";
    Type(kDlg + ".bgzhanghao.text06", DlgAcountConfig::BOX_PASSWORD_AGAIN, "secret1");
    Tap(kDlg + ".bgjisas.btnsjosa");
    const std::vector<std::string> edits = Edits(1);
    // Three attempts were refused before this one, and a single edit shows that they all stopped
    // on the device.
    ASSERT_EQ(edits.size(), 1u);
    EXPECT_EQ(edits[0], "&action=set_username_password&username=coral&password=" + MD5::GetHex("secret1"));
    EXPECT_EQ(edits[0].find("secret1"), std::string::npos);
}

TEST_F(DlgAcountConfigTest, AnAddressNeedsANameAnAtSignAndADotWithMoreAfterIt)
{
    struct Case {
        const char* address;
        bool ok;
    } cases[] = {{"finn@reef.sea", true}, {"f@r.s", true},       {"finn@reef", false}, {"finn@reef.", false},
                 {"@reef.sea", false},    {"finn.reef", false},  {"", false},          {"a.b@reef.sea", true}};
    for (const Case& c : cases)
        EXPECT_EQ(DlgAcountConfig::IsAcceptableEmail(c.address), c.ok) << c.address;
}

TEST_F(DlgAcountConfigTest, APortalCodeBecomesTheTipOfTheSameStep)
{
    struct Case {
        int code;
        // Codes without a text of their own share S2123, as 20610 and the made-up 99999 do.
        const char* text;
    } cases[] = {{1, "S995"}, {20602, "S2102"}, {20610, "S2123"}, {99999, "S2123"}};
    for (const Case& c : cases)
        EXPECT_EQ(DlgAcountConfig::ErrorCodeToString(KQP_ERROR_CODE(c.code)), c.text) << c.code;
    setup->CheckConfigStep();
    // Opening and then hiding the dialog leaves it as it is while an edit runs: step 1 is current
    // but not shown.
    setup->Show(false);
    // The callback is called directly with the dialog as its last argument, so the failure is
    // tested without a portal request.
    DlgAcountConfig::CallbackSetAcountInfo(ACCOUNT_NICKNAME_GENDER, KQP_ERROR_CODE(20602), setup);
    EXPECT_TRUE(setup->IsShow());
    EXPECT_EQ(setup->GetStep(), 1);
    EXPECT_EQ(Text(kDlg + ".text04"), "S2102");
    // A failed edit must not count as a finished step, so nothing has been saved and step 1 would
    // be offered again.
    EXPECT_EQ(Saved(), "");
    // Skipped: the next step does not open under the skipped one's error.
    Tap(kDlg + ".btnguan");
    ASSERT_EQ(setup->GetStep(), 2);
    EXPECT_EQ(Text(kDlg + ".text04"), "");
    // The stored tip is checked as well as the clip's text, since a tip that was kept could be
    // drawn again later.
    EXPECT_STREQ(setup->GetTip(), "");
}

} // namespace acount_config_test
