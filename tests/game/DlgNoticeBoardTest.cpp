// The overlay's notice board through an overlay movie of its clips, with the web portal and the
// picture host played by a responder: the fetch and its states, the pictures one at a time (a
// missing one left out), the opening of a changed list and what keeps it shut, the title taps,
// the details tap and the picture file names.
#include "Game/menu/DlgNoticeBoard.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/app/GameThread.h"
#include "Game/engine/2d/NoticePictureName.h"
#include "Game/engine/2d/RollTextMgr.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/menu/WebViewDelegate.h"
#include "base/io/ExternalFile.h"
#include "base/md5/MD5.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/GameThreadQueue.h"
#include "support/MenuPackFixture.h"
#include "support/PortalResponder.h"
#include "support/RecordingWebView.h"
#include "support/TempDir.h"
#include "support/TutorialScript.h"
#include "support/VkrnClientEnv.h"
#include "vkrn_client/LobbySession.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace notice_board_test {

// Root of the dialog's clip paths. BoardMovie builds its clips under it and Clip looks them up
// under it, so the two stay in step.
const std::string kDlg = "bggonggao";

// Builds the movie that SetUp mounts as ui/CGM.swf. The tests find clips by the names given here,
// so a clip renamed here must be renamed in the Clip and Row calls too.
std::string BoardMovie()
{
    testkit::ClipTreeMovie m("CGM");
    m.Box(kDlg, 100, 60, 860, 580);
    m.Box(kDlg + ".btnWindowClose", 800, 70, 850, 120).Text(kDlg + ".txttitle", 380, 74);
    const std::string rows = kDlg + ".bgchoose.bglinegroup.anim";
    for (int n = 1; n <= 9; ++n) {
        const std::string row = rows + ".bgnoticeitem0" + std::to_string(n);
        // Rows stand 50 apart and are 46 high, so neighbours do not overlap and a point aimed at
        // one title hits no other: row 1 is placed at 130, row 3 at 230, row 9 at 530.
        m.Box(row, 120, 0, 400, 46, 2).Place(row, 0, 130 + (n - 1) * 50);
        m.Box(row + ".bgannouncement.btn", 120, 0, 400, 46).MeasuredText(row + ".bgannouncement.text", 130, 12);
        m.Box(row + ".mask", 130, 0, 250, 46).Box(row + ".displayCallback", 360, 4, 396, 40);
    }
    // The scroll clip is a speck of 2 by 2, yet taps on titles are sent to it. The board has to
    // find the title from the cursor position, not from the clip that was touched.
    m.Box(kDlg + ".bgchoose.btnscroll", 110, 120, 112, 122);
    m.Box(kDlg + ".bgxinxi", 430, 130, 840, 500).Text(kDlg + ".bgxinxi.text", 440, 140);
    m.Box(kDlg + ".displaycallbackimage", 440, 300, 640, 420);
    m.Box(kDlg + ".btnscroll", 430, 130, 840, 500).Box(kDlg + ".btnscroll.btnscroll", 430, 130, 432, 132);
    m.Box(kDlg + ".btnxiangxixinxi", 660, 440, 820, 490, 2).Text(kDlg + ".btnxiangxixinxi.text", 670, 455);
    return m.Bytes();
}

// Makes a notice whose text follows from its id, so the text on show tells which notice it belongs
// to: id "2" gives "text of 2". An empty image stands for a notice without a picture.
NoticeInfo Notice(const std::string& id, const std::string& title, const std::string& image = "",
                  const std::string& banner = "", const std::string& link = "")
{
    NoticeInfo n;
    n.id = id;
    n.title = title;
    n.content = "text of " + id;
    n.image = image;
    n.banner = banner;
    n.link = link;
    return n;
}

// The tests play the main loop themselves: Update advances the board by a frame and the game
// thread queue delivers answers from the network. Slots count from 0 and clip rows from 1, so slot
// 0 is Row(1).
class DlgNoticeBoardTest : public testkit::MenuPackFixture {
protected:
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        savedIdentity = vkrn::LobbySession::m_db_identity;
        // The identity is the first folder of a picture's file name, so with this value pictures
        // are stored under db7/notice/. The old value is kept because the member is static and
        // outlives the test.
        vkrn::LobbySession::m_db_identity = "db7";
        SetExFileDirectory(EX_FILE_CACHES, (caches.path() + "/").c_str());
        Game::SetDocumentDirectory(documents.path());
        // The movie has to be mounted before the menu is initialised further down, since the
        // board's clips come from it.
        Mount({{"ui/CGM.swf", BoardMovie()}});
        game = new Game(nullptr, nullptr);
        // Level 12 lies above the lowest level at which the board opens by itself, which the table
        // of opening cases puts at 5. Tests that don't care about the level are not stopped by it.
        SetLevel(12);
        // After the game, which brings a task queue of its own.
        gameThread = std::make_unique<testkit::GameThreadQueue>();
        // The session knows the portal's address from the lobby discovery.
        session = CGameSession::newInstance();
        web = ReefgemPlusWebService::newInstance();
        cgm = CGM::newInstance();
        cgm->Init(0);
        // The dialog is borrowed from the menu and never deleted here. The cast gives null for
        // another dialog type, and the assertion then ends the set-up before a test uses it.
        board = dynamic_cast<DlgNoticeBoard*>(cgm->GetDlg(CGM::DLG_NOTICE_BOARD));
        ASSERT_NE(nullptr, board);
        // Swaps the recording view in and keeps the former one. The view is a member of the
        // fixture, so the global pointer must be put back before the fixture dies.
        previousView = g_pWebView.exchange(&view);
        g_showReefGemPlus = false;
        g_strReefGemPage.clear();
        g_strReefGemParams.clear();
    }
    void TearDown() override
    {
        g_pWebView = previousView;
        g_showReefGemPlus = false;
        // These globals outlive the fixture; a value left by one test would decide whether the
        // board opens in the next.
        s_is_selecting_fish = false;
        // The menu goes first, then the singletons its dialogs work with.
        cgm->Release();
        testkit::DropSingleton<CGM>();
        testkit::DropSingleton<UIWaitMgr>();
        testkit::DropSingleton<ReefgemPlusWebService>();
        testkit::DropSingleton<RollTextMgr>();
        testkit::DropSingleton<TuitionMgr>();
        testkit::DropSingleton<UnlockFunctionMgr>();
        testkit::DropSingleton<CGameSession>();
        // Reverse order of SetUp: the queue was installed after the game, so it is taken away
        // before the game is deleted.
        gameThread.reset();
        delete game;
        Game::SetDocumentDirectory("");
        SetExFileDirectory(EX_FILE_CACHES, "");
        vkrn::LobbySession::m_db_identity = savedIdentity;
        MenuPackFixture::TearDown();
    }
    // Changes the level by giving the game a new current user, so it can be called again in the
    // middle of a test.
    void SetLevel(int level)
    {
        auto* user = new GameRoomUser();
        user->m_level = level;
        game->SetCurUser(user);
    }
    // Takes a path relative to the dialog: "bgxinxi.text" is looked up as
    // CGM.bggonggao.bgxinxi.text.
    fplayer::character* Clip(const std::string& path) { return cgm->GetMovie()->Find(("CGM." + kDlg + "." + path).c_str()); }
    fplayer::character* Row(int n) { return Clip("bgchoose.bglinegroup.anim.bgnoticeitem0" + std::to_string(n)); }
    std::string Text(const std::string& path)
    {
        const char* t = RoradeVO::GetText(Clip(path));
        // A std::string must not be built from a null pointer, so a missing text reads as empty.
        return t ? t : "";
    }
    // Aims a cursor at the middle of a clip, the point least likely to fall on a neighbour.
    RoradeVO::Cursor At(fplayer::character* ch)
    {
        RoradeVO::Cursor at;
        at.x = DlgBase::GetChrCenterSwfX(ch);
        at.y = DlgBase::GetChrCenterSwfY(ch);
        return at;
    }
    // A tap without movement: all three events carry the same point. The clip and the point are
    // separate arguments because the scroll areas receive taps meant for the titles and buttons
    // beneath them.
    void Click(fplayer::character* ch, RoradeVO::Cursor at)
    {
        board->onPressed(nullptr, ch, 0, at);
        board->onReleased(nullptr, ch, 0, at);
        board->onClicked(nullptr, ch, 0, at);
    }
    // A received list handled frame by frame until the board is idle again (bounded).
    void Settle()
    {
        // At most 400 frames of 33, so a board that hangs fails the test instead of blocking the
        // run.
        for (int frame = 0; frame < 400; ++frame) {
            // Update comes before the check, so at least one frame runs even when the board is
            // already idle.
            board->Update(33);
            if (board->GetState() == DlgNoticeBoard::STATE_IDLE)
                return;
            // Frames alone don't finish a download; its result comes through the game thread
            // queue, which is pumped here until the board leaves the loading state.
            if (board->GetState() == DlgNoticeBoard::STATE_PICTURE_LOADING)
                gameThread->PumpUntil([this] { return board->GetState() != DlgNoticeBoard::STATE_PICTURE_LOADING; });
        }
        // FAIL returns from this helper only. The calling test carries on and its own checks run
        // as well.
        FAIL() << "the board never came back to idle";
    }
    // Asks for the list through the portal and waits for it to arrive.
    void Fetch()
    {
        board->getNoticeAqurium();
        // Waits for the end of the request, whatever it brought: a usable list leaves the board in
        // STATE_LIST_RECEIVED, a failed or empty one in STATE_IDLE.
        ASSERT_TRUE(gameThread->PumpUntil([this] { return board->GetState() != DlgNoticeBoard::STATE_LIST_ASKED; }));
    }
    // The address points at the test's own responder. A name without a Route there is answered
    // with an error, which is how a missing picture is played.
    std::string PictureUrl(const std::string& name) { return portal.http.url("/pics/" + name); }
    // Looks for the file under the name derived from the address. That name keeps just the last
    // part of the path, so pictures in one test need different file names.
    bool Stored(const std::string& url)
    {
        return IsExFileExist(NoticePictureName(url).c_str(), EX_FILE_CACHES);
    }

    // As members the folders live until after TearDown, which first points the engine away from
    // them.
    testkit::TempDir documents, caches;
    testkit::ClientEnv env{1};
    std::unique_ptr<testkit::GameThreadQueue> gameThread;
    testkit::PortalResponder portal;
    std::string savedIdentity;
    testkit::RecordingWebView view;
    IWebView* previousView = nullptr;
    Game* game = nullptr;
    CGameSession* session = nullptr;
    ReefgemPlusWebService* web = nullptr;
    CGM* cgm = nullptr;
    DlgNoticeBoard* board = nullptr;
};

TEST_F(DlgNoticeBoardTest, AChangedListOpensOnceItsPicturesAreStoredAndAMissingPictureIsLeftOut)
{
    portal.http.Route("/pics/a.png", testkit::HttpReply::Text(200, "picture a", "image/png"));
    const std::string missing = PictureUrl("missing.png");
    // Three notices for three cases: the first has a picture that exists, the second a picture
    // that is missing and a banner, the third neither.
    portal.Answer("api/news.php",
                  R"({"result":0,"data":[{"id":"1","title":"First","content":"one","image":")" + PictureUrl("a.png") +
                      R"("},{"id":"2","title":"Second","content":"two","image":")" + missing +
                      R"(","banner":"http://b/2.png"},{"id":"3","title":"Third","content":"three"}]})");
    // A request that goes out returns 1. While it is under way a second call returns the state
    // instead, and the count of one request below proves that nothing more was sent.
    EXPECT_EQ(1, board->getNoticeAqurium());
    EXPECT_EQ(DlgNoticeBoard::STATE_LIST_ASKED, board->getNoticeAqurium()) << "a second fetch while one is under way";
    ASSERT_TRUE(gameThread->PumpUntil([this] { return board->GetState() == DlgNoticeBoard::STATE_LIST_RECEIVED; }));
    EXPECT_EQ(1u, portal.RequestsTo("api/news.php").size());
    ASSERT_EQ(1u, board->m_bannerList.size());
    EXPECT_EQ("http://b/2.png", board->m_bannerList[0].banner);
    // The index is the notice's place in the whole list, counted from 0, not its place among the
    // banners: notice "2" has the only banner and gets 1.
    EXPECT_EQ(1, board->m_bannerList[0].index);
    // The arrival of the list opens nothing. The next frame starts on the pictures, and the board
    // opens after they are done.
    EXPECT_FALSE(board->IsShow());
    board->Update(33);
    EXPECT_EQ(DlgNoticeBoard::STATE_PICTURE_LOADING, board->GetState());
    Settle();
    EXPECT_TRUE(Stored(PictureUrl("a.png")));
    EXPECT_FALSE(Stored(missing)) << "an error page was kept as a picture";
    ASSERT_TRUE(board->IsShow()) << "a changed list with its pictures did not open the board";
    EXPECT_EQ(0, board->GetCurIndex());
    // Frame 1 is the highlighted title and frame 0 a plain one. The opened board highlights its
    // first row.
    EXPECT_EQ(1, Row(1)->get_current_frame());
    EXPECT_EQ("one", Text("bgxinxi.text"));
    EXPECT_TRUE(Clip("btnxiangxixinxi")->m_visible);
    EXPECT_TRUE(board->GetSlot(0).imageReady);
    // A failed download leaves its slot without a picture but does not hold back the board or the
    // other notices.
    EXPECT_FALSE(board->GetSlot(1).imageReady);
    EXPECT_FALSE(Row(4)->m_visible) << "a row past the last notice";
    // Idle again: the next fetch goes out.
    EXPECT_EQ(1, board->getNoticeAqurium());
}

TEST_F(DlgNoticeBoardTest, AFailedOrEmptyListLetsTheNextFetchGoOut)
{
    const struct {
        const char* what;
        const char* reply;
        int status;
    } cases[] = {{"an empty list", R"({"result":0,"data":[]})", 200},
                 {"a portal error", R"({"result":5})", 200},
                 {"no JSON", "oops", 500}};
    for (const auto& c : cases) {
        // Without this a cached list could answer the fetch and no request would reach the portal.
        web->removeCache("notices", true);
        portal.Answer("api/news.php", c.reply, c.status);
        const size_t before = portal.RequestsTo("api/news.php").size();
        Fetch();
        EXPECT_EQ(DlgNoticeBoard::STATE_IDLE, board->GetState()) << c.what;
        web->removeCache("notices", true);
        EXPECT_EQ(1, board->getNoticeAqurium()) << c.what;
        // Two requests per case: one from Fetch and one from the call just above. The second is
        // the proof that the failure did not leave the board stuck in its asked state.
        EXPECT_EQ(before + 2, portal.RequestsTo("api/news.php", before + 2).size()) << c.what;
        // Lets the second answer arrive before the next case changes the reply; otherwise the
        // board would still be asking and the next fetch would be refused.
        gameThread->PumpUntil([this] { return board->GetState() != DlgNoticeBoard::STATE_LIST_ASKED; });
    }
}

TEST_F(DlgNoticeBoardTest, OnlyAChangedListOpensByItselfAndOnlyWhenNothingElseHasThePlayer)
{
    // Each case that stays shut breaks exactly one condition, so a failure names the check that
    // was lost. Levels 5 and 4 stand on the two sides of the limit.
    const struct {
        const char* what;
        bool changed;
        int level;
        bool selectingFish, unlockTip, tutorial;
        bool opens;
    } cases[] = {{"a changed list", true, 5, false, false, false, true},
                 {"the same list", false, 12, false, false, false, false},
                 {"below level 5", true, 4, false, false, false, false},
                 {"choosing a fish", true, 12, true, false, false, false},
                 {"an unlock tip waits", true, 12, false, true, false, false},
                 {"a tutorial step shows", true, 12, false, false, true, false}};
    for (const auto& c : cases) {
        board->Show(false);
        SetLevel(c.level);
        s_is_selecting_fish = c.selectingFish;
        // An index of -1 means that no unlock tip is waiting; 0 is a waiting tip.
        UnlockFunctionMgr::instance()->m_tipIndex = c.unlockTip ? 0 : -1;
        // Stopped for each case, so a step started by an earlier one cannot keep the board shut.
        testkit::StopTutorial();
        if (c.tutorial)
            testkit::StartTutorial(9);
        // Calls the board's callback directly, as if the portal had answered, which lets the test
        // choose the changed flag itself. These notices have no pictures, so nothing is
        // downloaded.
        DlgNoticeBoard::CallbackGetNotice({Notice("1", "First"), Notice("2", "Second")}, c.changed, nullptr);
        Settle();
        EXPECT_EQ(c.opens, board->IsShow()) << c.what;
        // The flag is used up either way: the next frames open nothing.
        board->Show(false);
        board->Update(33);
        EXPECT_FALSE(board->IsShow()) << c.what;
    }
}

TEST_F(DlgNoticeBoardTest, TappingATitleShowsItsNoticeAndARefilledRowForgetsItsPicture)
{
    // The picture is stored in advance under the name the board will look for, so the slot can be
    // ready without a download.
    ASSERT_TRUE(WriteExFile(NoticePictureName("http://p/1.png").c_str(), "png", EX_FILE_CACHES));
    DlgNoticeBoard::CallbackGetNotice(
        {Notice("1", "First", "http://p/1.png"), Notice("2", "Second"), Notice("3", "Third")}, false, nullptr);
    Settle();
    board->ShowNoticeByIdx(0);
    EXPECT_TRUE(board->GetSlot(0).imageReady);
    // The cursor is over the third title, so slot 2 becomes current. The three frames then read 0,
    // 0, 1: the old highlight has to go when the new one comes.
    Click(Clip("bgchoose.btnscroll"), At(Clip("bgchoose.bglinegroup.anim.bgnoticeitem03.bgannouncement.btn")));
    EXPECT_EQ(2, board->GetCurIndex());
    EXPECT_EQ(std::vector<int>({0, 0, 1}),
              std::vector<int>({Row(1)->get_current_frame(), Row(2)->get_current_frame(), Row(3)->get_current_frame()}));
    EXPECT_EQ("text of 3", Text("bgxinxi.text"));
    EXPECT_FALSE(Clip("btnxiangxixinxi")->m_visible) << "a notice without a picture has no details button";
    // Another list puts another notice in the first row: its picture is not the old one's.
    DlgNoticeBoard::CallbackGetNotice({Notice("9", "Ninth", "http://p/9.png")}, false, nullptr);
    // One frame refills the row. Settle would also wait for the new picture's download, while the
    // check is about the moment just after the change, when a flag left over from notice "1" would
    // still be true.
    board->Update(33);
    EXPECT_EQ("9", board->GetSlot(0).id);
    EXPECT_FALSE(board->GetSlot(0).imageReady);
}

// The first rows' pictures come with the list; a banner of a notice further down opens the
// board there, and its picture is fetched then.
TEST_F(DlgNoticeBoardTest, ANoticeOpenedFurtherDownTheListShowsItsPicture)
{
    std::vector<NoticeInfo> notices;
    // Twelve notices for nine rows, so the last ones have no row until the board moves there.
    for (int n = 0; n < 12; ++n) {
        const std::string name = std::to_string(n) + ".png";
        portal.http.Route("/pics/" + name, testkit::HttpReply::Text(200, "picture " + name, "image/png"));
        notices.push_back(Notice(std::to_string(n), "Notice " + std::to_string(n), PictureUrl(name)));
    }
    DlgNoticeBoard::CallbackGetNotice(notices, false, nullptr);
    Settle();
    ASSERT_TRUE(Stored(PictureUrl("1.png")));
    // Index 1 is among the first rows; index 10 lies past the ninth and makes the rows take on
    // later notices.
    for (const int index : {1, 10}) {
        board->ShowNoticeByIdx(index);
        Settle();
        // The current index is a row, not a place in the list, so it must lie below kRows and the
        // notice is recognised by the id in its slot.
        const int slot = board->GetCurIndex();
        ASSERT_TRUE(slot >= 0 && slot < DlgNoticeBoard::kRows) << index;
        EXPECT_EQ(std::to_string(index), board->GetSlot(slot).id);
        EXPECT_TRUE(board->GetSlot(slot).imageReady) << index;
        EXPECT_TRUE(Clip("btnxiangxixinxi")->m_visible) << index;
    }
    EXPECT_TRUE(Stored(PictureUrl("10.png")));
}

// The titles scroll until their rows show later notices: the notice on show keeps its details,
// its picture and its highlight, whichever row holds it now.
TEST_F(DlgNoticeBoardTest, TheNoticeOnShowKeepsItsDetailsWhenTheTitlesScroll)
{
    ASSERT_TRUE(WriteExFile(NoticePictureName("http://p/2.png").c_str(), "png", EX_FILE_CACHES));
    std::vector<NoticeInfo> notices;
    // Only notice "2" has a picture, so the details button and the picture can't come from another
    // notice by chance.
    for (int n = 0; n < 20; ++n)
        notices.push_back(Notice(std::to_string(n), "Notice " + std::to_string(n), n == 2 ? "http://p/2.png" : ""));
    DlgNoticeBoard::CallbackGetNotice(notices, false, nullptr);
    Settle();
    board->ShowNoticeByIdx(0);
    for (int i = 0; i < 20; ++i)
        board->Update(100); // the opening effect ends
    Click(Clip("bgchoose.btnscroll"), At(Clip("bgchoose.bglinegroup.anim.bgnoticeitem03.bgannouncement.btn")));
    ASSERT_EQ("text of 2", Text("bgxinxi.text"));
    ASSERT_TRUE(Clip("btnxiangxixinxi")->m_visible);
    board->Update(16);
    fplayer::character* area = Clip("bgchoose.btnscroll");
    RoradeVO::Cursor at = At(Row(5));
    at.x = 115; // beside the titles: a swipe that ends on a title also taps it
    // Upward swipes until the first row shows a later notice (bounded).
    for (int swipe = 0; swipe < 12 && board->GetSlot(0).id == "0"; ++swipe) {
        // One swipe drags from 500 up to 140 in steps of 30, which makes 13 drag events, and lets
        // go at 110, where the loop leaves the cursor.
        at.y = 500;
        board->onPressedGeneral(nullptr, area, 0, at);
        for (; at.y >= 140; at.y -= 30) {
            board->onDraggedGeneral(nullptr, area, 0, at);
            board->Update(16);
        }
        board->onReleasedGeneral(nullptr, area, 0, at);
        board->onClickedGeneral(nullptr, area, 0, at);
        // About a second of frames (60 of 16) for the list to come to rest before the next swipe
        // or the checks.
        for (int i = 0; i < 60; ++i)
            board->Update(16);
    }
    // Guards the checks below: if the rows still held their first notices, they would pass without
    // any scrolling.
    ASSERT_NE("0", board->GetSlot(0).id) << "the titles never moved their rows on";
    // The highlight belongs to the notice, not to the row. If notice "2" has scrolled out of the
    // rows, no row may be highlighted.
    for (int slot = 0; slot < DlgNoticeBoard::kRows; ++slot)
        EXPECT_EQ(board->GetSlot(slot).id == "2" ? 1 : 0, board->GetSlot(slot).itemClip->get_current_frame())
            << "row " << slot << " shows notice " << board->GetSlot(slot).id;
    EXPECT_EQ("text of 2", Text("bgxinxi.text"));
    g_showReefGemPlus = false;
    Click(Clip("btnscroll"), At(Clip("btnxiangxixinxi")));
    EXPECT_TRUE(g_showReefGemPlus.load());
    EXPECT_EQ("id=2", g_strReefGemParams) << "the details of another notice opened";
}

TEST_F(DlgNoticeBoardTest, ATitleWiderThanItsRowRollsAndAShortOneStandsStill)
{
    DlgNoticeBoard::CallbackGetNotice({Notice("1", std::string(80, 'W')), Notice("2", "Hi")}, false, nullptr);
    Settle();
    board->ShowNoticeByIdx(0);
    const float origin = DlgNoticeBoard::_st_announcement::fTextOrigPos;
    // An id of -1 means that no text is rolling for the row. The 80 wide letters need one, "Hi"
    // does not.
    ASSERT_NE(-1, board->GetSlot(0).rollTextId);
    EXPECT_EQ(-1, board->GetSlot(1).rollTextId);
    // Past the rolling text's first rest.
    for (int frame = 0; frame < 20; ++frame) {
        // The rolling text runs on its own clock, 20 steps of 300 or 6000 in all; the board's
        // Update then moves the title to the new position.
        RollTextMgr::instance()->Update(300);
        board->Update(33);
    }
    EXPECT_LT(GetClipMember(board->GetSlot(0).titleText, "_x"), origin);
    EXPECT_EQ(origin, GetClipMember(board->GetSlot(1).titleText, "_x"));
    // A shorter title in the wide one's row stops the roll and starts where titles start.
    DlgNoticeBoard::CallbackGetNotice({Notice("3", "Short")}, false, nullptr);
    Settle();
    board->ShowNoticeByIdx(0);
    EXPECT_EQ(-1, board->GetSlot(0).rollTextId);
    EXPECT_EQ(origin, GetClipMember(board->GetSlot(0).titleText, "_x"));
}

TEST_F(DlgNoticeBoardTest, ARowOutsideTheNineChangesNothing)
{
    DlgNoticeBoard::CallbackGetNotice({Notice("1", "First"), Notice("2", "Second")}, false, nullptr);
    Settle();
    board->ShowNoticeByIdx(0);
    // Row 1 is chosen rather than row 0, so that a bad slot treated as the first row would show up
    // as a change.
    board->SetNoticeContent(1);
    // The nearest values outside the valid slots 0 to 8, one at each end.
    for (int slot : {9, -1}) {
        board->SetNoticeContent(slot);
        EXPECT_EQ("text of 2", Text("bgxinxi.text")) << slot;
        EXPECT_EQ(0, Row(1)->get_current_frame()) << slot;
        EXPECT_EQ(1, Row(2)->get_current_frame()) << slot;
    }
}

TEST_F(DlgNoticeBoardTest, TheDetailsTapOpensTheLinkOrThePortalPageButNotAfterADrag)
{
    ASSERT_TRUE(WriteExFile(NoticePictureName("http://p/1.png").c_str(), "png", EX_FILE_CACHES));
    // A link opens outside the game and a notice without one opens the portal's page. The drags
    // 0.5 and 0.6 mark the limit: the first still counts as a tap, the second opens nothing.
    const struct {
        const char* what;
        const char* link;
        float drag;
        const char* opened; // outside the game
        const char* page;
    } cases[] = {{"a link", "http://x/news", 0, "http://x/news", ""},
                 {"no link", "", 0, "", "notice"},
                 {"a drag of 0.5 is still a tap", "", 0.5f, "", "notice"},
                 {"a longer drag", "", 0.6f, "", ""}};
    for (const auto& c : cases) {
        view.opened.clear();
        g_strReefGemPage.clear();
        g_showReefGemPlus = false;
        DlgNoticeBoard::CallbackGetNotice({Notice("41", "First", "http://p/1.png", "", c.link)}, false, nullptr);
        Settle();
        board->ShowNoticeByIdx(0);
        fplayer::character* area = Clip("btnscroll");
        const RoradeVO::Cursor at = At(Clip("displaycallbackimage"));
        RoradeVO::Cursor moved = at;
        // The movement is vertical, the way the text scrolls. The events are sent one by one
        // because Click would use a single point for press and release.
        moved.y += c.drag;
        board->onPressed(nullptr, area, 0, at);
        board->onDragged(nullptr, area, 0, moved);
        board->onReleased(nullptr, area, 0, moved);
        board->onClicked(nullptr, area, 0, moved);
        EXPECT_EQ(c.opened, view.opened.empty() ? std::string() : view.opened.back()) << c.what;
        EXPECT_EQ(c.page, g_strReefGemPage) << c.what;
        EXPECT_EQ(*c.page != 0, g_showReefGemPlus.load()) << c.what;
        // The parameters are not cleared between the cases, so they are compared only where a page
        // is expected; elsewhere an earlier case's value may remain.
        if (*c.page) {
            EXPECT_EQ("id=41", g_strReefGemParams) << c.what;
        }
    }
}

TEST_F(DlgNoticeBoardTest, TheDetailsTapOnABoardWithoutNoticesOpensNothing)
{
    // The home's banner opens the board though the portal sent no notice.
    board->ShowNoticeByIdx(0);
    ASSERT_TRUE(board->IsShow());
    // Both the picture and the details button lead to a notice's details, so both are tried with
    // no notice behind them.
    for (const char* target : {"displaycallbackimage", "btnxiangxixinxi"}) {
        Click(Clip("btnscroll"), At(Clip(target)));
        EXPECT_FALSE(g_showReefGemPlus.load()) << target;
        EXPECT_EQ("", g_strReefGemPage) << target;
        EXPECT_TRUE(view.opened.empty()) << target;
    }
}

TEST_F(DlgNoticeBoardTest, PictureNamesStayInTheirFolder)
{
    const std::string folder = "db7/notice/";
    // The name is the last part of the path without query or fragment. Where that part is empty or
    // "..", the hash of the whole address takes its place. In the last case the query is cut
    // first, which leaves "..": looking for the last slash first would have given a.png.
    const struct {
        const char* url;
        std::string name;
    } cases[] = {{"", folder + MD5::GetHex("")},
                 {"..", folder + MD5::GetHex("..")},
                 {"a.png?x=1", folder + "a.png"},
                 {"a/b", folder + "b"},
                 {"http://h/p/a.png#top", folder + "a.png"},
                 {"http://h/p/", folder + MD5::GetHex("http://h/p/")},
                 {"http://h/p/..?x=/a.png", folder + MD5::GetHex("http://h/p/..?x=/a.png")}};
    for (const auto& c : cases) {
        std::string name;
        DlgNoticeBoard::GetNoticeImageExIO_NameFromURL(c.url, name);
        EXPECT_EQ(c.name, name) << c.url;
    }
    // A server-given identity that would leave the caches is no folder name.
    vkrn::LobbySession::m_db_identity = "../up";
    // The identity is read at the time of the call, so the change takes effect at once. Just the
    // folder is replaced by a hash; the file keeps its name a.png.
    EXPECT_EQ(MD5::GetHex("../up") + "/notice/a.png", NoticePictureName("http://h/a.png"));
}

} // namespace notice_board_test
