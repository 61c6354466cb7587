// The aquarium's message board and the own message system through a lobby movie of their clips,
// with the web portal played by a responder: local-day dates, the greeting states, the own
// board's list, selection and delete (gone only once the portal took it), the visited board's
// writing and sending (a refused post keeps its text), the input bar above the keyboard, and
// the to-do tips' rebuild, counts and taps.
#include "Game/menu/DlgMessageBoard.h"
#include "Game/menu/DlgMyMsgBoard.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/game/Game.h"
#include "Game/game/GameModes.h"
#include "Game/menu/CustomControl.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgFriendList.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgOtherAquarium.h"
#include "Game/menu/DlgPlayerLink.h"
#include "Game/menu/Marry/CMarriageMgr.h"
#include "Game/ui/MarriageConfig.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/VisitInfoModel/WebServiceData.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ClipTreeMovie.h"
#include "support/CurrentUser.h"
#include "support/EnvGuard.h"
#include "support/GameThreadQueue.h"
#include "support/LobbyScreenFixture.h"
#include "support/PortalResponder.h"
#include "support/ScopedScreenSize.h"
#include "support/UiStringsFixture.h"
#include "support/VkrnClientEnv.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <atomic>
#include <chrono>
#include <ctime>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace message_board_test {

const std::string kBoard = "bgMessageSystem";
const std::string kMine = "bgMessageSystem01";
constexpr int kRowPitch = 124;

// Rows of a board's list: each a copy placed a pitch below the one before.
void AddRows(testkit::ClipTreeMovie& m, const std::string& group, int x, int y)
{
    m.Box(group, x, y, x + 400, y + 370);
    for (int n = 1; n <= 8; ++n) {
        char name[16];
        std::snprintf(name, sizeof name, ".bgplayer%02d", n);
        const std::string row = group + name;
        m.Place(row, x, y + (n - 1) * kRowPitch).Box(row, 0, 0, 400, 116);
        m.Box(row + ".bgblack", 0, 0, 400, 116).Box(row + ".pseudobtn_head", 10, 14, 98, 102);
        m.Box(row + ".displaycallback", 10, 14, 98, 102);
        m.Text(row + ".txtname", 110, 10).Text(row + ".txttime", 260, 10).Text(row + ".txtinfo", 110, 60);
    }
}

void AddStateButton(testkit::ClipTreeMovie& m, const std::string& path, int x0, int y0)
{
    m.Box(path, x0, y0, x0 + 140, y0 + 44).Box(path + ".bgedit", x0, y0, x0 + 140, y0 + 44, 4);
    m.Text(path + ".txtdelete", x0 + 10, y0 + 10);
}

std::string BoardsLobbyMovie()
{
    testkit::ClipTreeMovie m("LGM");
    m.Box("moduleaquarium", 0, 0, 960, 640).Box("moduleaquarium.bg_main.bgMessage", 16, 400, 96, 480);
    m.Box("moduleaquarium.bg_main.bgMessage.btnzhu", 22, 420, 90, 474);
    m.Box("bgvisit", 0, 0, 960, 640).Box("bgvisit.bgMessage", 16, 400, 96, 480);
    m.Box("bgvisit.bgMessage.btnzhu", 22, 420, 90, 474).Box("bgvisit.bgMessage.bgnewmsgbox", 70, 400, 96, 420);
    m.Box("bgvisit.btnmessage", 16, 490, 96, 530).Text("bgvisit.btnmessage.text", 20, 500);
    m.Box("bgvisit.bgfriendgroup", 380, 10, 580, 90).Box("bgvisit.bgfriendgroup.btn", 380, 10, 460, 90);
    m.Box("bgvisit.bgfriendgroup.displaycallbackicon", 384, 14, 456, 86);
    m.Text("bgvisit.bgfriendgroup.txtplayername", 470, 30);
    m.Box(kBoard, 20, 40, 520, 600);
    const std::string panel = kBoard + ".bgmsgboxgroup";
    m.Timeline(panel, 10).Box(panel, 20, 40, 480, 600);
    m.Text(panel + ".text", 40, 112).Box(panel + ".btn", 480, 280, 520, 360, 2);
    m.Box(panel + ".bgnewmsgbox", 484, 240, 516, 272).Text(panel + ".bgnewmsgbox.txtnews", 486, 242);
    AddStateButton(m, panel + ".btnedit", 320, 548);
    AddStateButton(m, panel + ".btnfelicitate", 170, 548);
    m.Box(panel + ".msk", 40, 170, 440, 540);
    for (const char* tab : {"btntab01", "btntab02"}) {
        const std::string t = kBoard + "." + tab;
        m.Box(t, 40, 52, 240, 104).Box(t + ".bgtab", 40, 52, 240, 104, 2).Text(t + ".text", 50, 60);
        m.Box(t + ".bgnewmsgbox", 200, 56, 236, 88).Text(t + ".txtnews", 202, 58);
    }
    m.Place(kBoard + ".btntab02", 210, 0);
    AddRows(m, kBoard + ".bgplayergroup", 40, 170);
    m.Box(kBoard + ".bgassistant", 40, 170, 440, 540);
    for (int n = 1; n <= 8; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, ".bgassistant.bgline%02d", n);
        const std::string line = kBoard + name;
        m.Place(line, 40, 170 + (n - 1) * kRowPitch).Box(line, 0, 0, 400, 116, 3);
        m.Box(line + ".btn", 0, 0, 400, 116).Box(line + ".displaycallback", 10, 14, 98, 102);
        m.Text(line + ".text01", 110, 10).Text(line + ".text02", 110, 60);
    }
    m.Box(panel + ".btnscroll", 40, 170, 440, 540);
    m.Box(kBoard + ".bgScrollbargroup", 446, 170, 466, 540).Box(kBoard + ".bgScrollbargroup.btnBar", 446, 170, 466, 230);
    m.Box(kBoard + ".btnover", 0, 0, 960, 640).Box(kBoard + ".bgEditbox", 20, 556, 940, 632);
    // The input bar and its line stand at their places, so their boxes begin at their origins.
    const std::string bar = kBoard + ".bggroup";
    m.Place(bar, 20, 556).Box(bar, 0, 0, 920, 76);
    m.Place(bar + ".btninput", 10, 10).Box(bar + ".btninput", 0, 0, 750, 56).Text(bar + ".txtinput", 20, 20);
    m.Text(bar + ".txtword", 770, 20).Box(bar + ".btnSend", 804, 10, 910, 66).Text(bar + ".btnSend.textChat", 810, 20);
    m.Box(kBoard + ".btnbottom", 20, 600, 120, 632).Box(kBoard + ".btn01", 130, 600, 230, 632);

    m.Box(kMine, 120, 40, 840, 620).Box(kMine + ".btn", 120, 40, 840, 620).Box(kMine + ".mask", 160, 120, 760, 530);
    AddRows(m, kMine + ".bgplayergroup", 160, 120);
    m.Box(kMine + ".btnscroll", 160, 120, 760, 530);
    m.Box(kMine + ".bgScrollbargroup", 770, 120, 790, 530).Box(kMine + ".bgScrollbargroup.btnBar", 770, 120, 790, 180);
    AddStateButton(m, kMine + ".btnfelicitate", 620, 548);
    m.Box(kMine + ".bggroup", 160, 548, 600, 604).Box(kMine + ".btnedit", 460, 548, 600, 604);
    return m.Bytes();
}

// The local day's noon of 2026-12-15 in the test's time zone, and a time of day on another day.
time_t g_boardNow = 0;
time_t BoardNow()
{
    return g_boardNow;
}
time_t LocalTime(int day, int hour, int minute)
{
    struct tm t = {};
    t.tm_year = 2026 - 1900;
    t.tm_mon = 11;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    t.tm_isdst = -1;
    return mktime(&t);
}

VisitInfo Entry(const std::string& id, const std::string& nickname, time_t when, const std::string& content,
                unsigned type = 0)
{
    VisitInfo v;
    v.type = type;
    v.id = id;
    v.uid = "2" + id;
    v.nickname = nickname;
    v.timestamp = std::to_string(int64_t(when));
    v.content = content;
    return v;
}

class MessageBoardTest : public testkit::LobbyScreenFixture {
protected:
    void SetUp() override
    {
        setenv("TZ", "UTC-1", 1);
        tzset();
        g_boardNow = LocalTime(15, 12, 0);
        DlgMessageBoard::s_now = &BoardNow;
        SetUpLobby(BoardsLobbyMovie());
        // The game made its own task queue; the test pumps one of its own in its place.
        gameThread = std::make_unique<testkit::GameThreadQueue>();
        session->m_client.GetCurUser().m_secret = "pw";
        web = ReefgemPlusWebService::newInstance();
        data = WebServiceData::newInstance();
        portal.http.Route("/plus/api/visit.php", [this](const testkit::HttpRequestSeen& r) { return Portal(r); });
        home = dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM));
        board = dynamic_cast<DlgMessageBoard*>(lgm->GetDlg(LGM::DLG_MESSAGE_BOARD));
        mine = dynamic_cast<DlgMyMsgBoard*>(lgm->GetDlg(LGM::DLG_MY_MSG_BOARD));
        visit = dynamic_cast<DlgOtherAquarium*>(lgm->GetDlg(LGM::DLG_OTHER_AQUARIUM));
        box = dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX));
        ASSERT_TRUE(home && board && mine && visit && box);
    }
    void TearDown() override
    {
        game->m_bVisitingOtherAquarium = false;
        DlgMessageBoard::s_now = nullptr; // the system clock again
        testkit::DropSingleton<WebServiceData>();
        testkit::DropSingleton<ReefgemPlusWebService>();
        gameThread.reset();
        LobbyScreenFixture::TearDown();
        tzset();
    }
    // The portal's visit script: the list it holds, posts and deletes taken unless refused.
    testkit::HttpReply Portal(const testkit::HttpRequestSeen& r)
    {
        const std::string all = r.query + "&" + r.body;
        if (all.find("action=get_recent_visits") != std::string::npos) {
            std::string list;
            for (const VisitInfo& v : portalList)
                list += std::string(list.empty() ? "" : ",") + R"({"type":)" + std::to_string(v.type) + R"(,"id":")" +
                        v.id + R"(","uid":")" + v.uid + R"(","nickname":")" + v.nickname + R"(","timestamp":")" +
                        v.timestamp + R"(","content":")" + v.content + "\"}";
            return testkit::HttpReply::Json(R"({"result":0,"data":{"new_count":0,"visit_list":[)" + list +
                                            R"(],"new_year_greeting_info":{"enabled":true,"greeted":false,"remain":2}}})");
        }
        return testkit::HttpReply::Json(refuse ? R"({"result":5})" : R"({"result":0,"data":{}})");
    }
    // The portal's requests of an action, waiting a while for at least `atLeast` of them.
    std::vector<testkit::HttpRequestSeen> Asked(const std::string& action, size_t atLeast = 0)
    {
        for (int tries = 0;; ++tries) {
            std::vector<testkit::HttpRequestSeen> seen;
            for (const testkit::HttpRequestSeen& r : portal.RequestsTo("api/visit.php"))
                if ((r.query + "&" + r.body).find("action=" + action) != std::string::npos)
                    seen.push_back(r);
            if (seen.size() >= atLeast || tries == 300)
                return seen;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    // The portal's list arrives and the frame's hand-off gives it to the shown boards.
    void HandOver(size_t entries)
    {
        ASSERT_TRUE(gameThread->PumpUntil([&] { return data->IsVisitNew() && !data->GetVisitOwner().empty(); }));
        data->Update(16);
        ASSERT_EQ(entries, board->IsShow() ? board->GetEntries().size() : mine->GetEntries().size());
    }
    void OpenOwnBoard()
    {
        home->Show(true);
        board->Show(true);
        ASSERT_TRUE(board->IsOwnBoard());
        board->onClicked(nullptr, Clip(kBoard + ".btntab02"), 0, cursor);
        HandOver(portalList.size());
    }
    void OpenVisitedBoard()
    {
        visit->SetOwnerGuidAndName("7", "Coral");
        visit->Show(true);
        board->Show(true);
        ASSERT_FALSE(board->IsOwnBoard());
        HandOver(portalList.size());
    }
    RoradeVO::Cursor At(int x, int y)
    {
        RoradeVO::Cursor c;
        c.x = float(x);
        c.y = float(y);
        return c;
    }
    void Tap(DlgBase* dlg, const std::string& path, int x = 0, int y = 0)
    {
        dlg->onClicked(nullptr, Clip(path), 0, At(x, y));
    }
    int Frame(const std::string& path)
    {
        fplayer::character* clip = Clip(path);
        return clip ? clip->get_current_frame() : -1;
    }
    std::string LastNotice() const { return box->GetQueue().empty() ? "" : box->GetQueue().back().text; }

    testkit::EnvGuard tz{"TZ"};
    // Read by the portal's thread: they outlive it.
    std::vector<VisitInfo> portalList = {Entry("m1", "Coral", LocalTime(13, 9, 0), "Hi"),
                                         Entry("v1", "Kelp", LocalTime(12, 9, 0), "", 1),
                                         Entry("m2", "Pearl", LocalTime(9, 9, 0), "Bye")};
    std::atomic<bool> refuse{false};
    testkit::ClientEnv env{1};
    std::unique_ptr<testkit::GameThreadQueue> gameThread;
    testkit::PortalResponder portal;
    testkit::UiStrings strings{2100, {{995, "Failed"},     {1040, "Visited"},   {1041, "Today"},
                                      {1042, "Yesterday"}, {1043, "%d days"},   {1136, "Empty"},
                                      {1437, "Left %d"},   {1438, "Greeted"},   {1439, "Happy new year"},
                                      {1838, "Done %d/%d"}, {1839, "%d of %d"}, {1886, "To do"},
                                      {895, "Visiting %s"}}};
    ReefgemPlusWebService* web = nullptr;
    WebServiceData* data = nullptr;
    DlgAquarium* home = nullptr;
    DlgMessageBoard* board = nullptr;
    DlgMyMsgBoard* mine = nullptr;
    DlgOtherAquarium* visit = nullptr;
    DlgMsgBox* box = nullptr;
    RoradeVO::Cursor cursor;
};

// The date reads by local days (yesterday's last minute is yesterday, a later day a negative
// count); a plain visit shows the visit text; the visitor's markup never reaches the row.
TEST_F(MessageBoardTest, EntriesShowTheirLocalDayAndText)
{
    const struct {
        time_t when;
        const char* content;
        const char* time;
        const char* info;
    } cases[] = {
        {LocalTime(14, 23, 59), "evening", "Yesterday 23:59", "evening"},
        {LocalTime(15, 0, 5), "", "Today 00:05", "Visited"},
        {LocalTime(13, 0, 0), "two", "2 days", "two"},
        {LocalTime(17, 8, 0), "later", "-2 days", "later"},
        {LocalTime(15, 8, 0), "a\x12" "b\x13" "c", "Today 08:00", "abc"},
    };
    home->Show(true);
    board->Show(true);
    board->onClicked(nullptr, Clip(kBoard + ".btntab02"), 0, cursor);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        board->SetVisitInfos({Entry("m", "Coral", c.when, c.content)});
        board->RefreshMsgBook();
        EXPECT_EQ(c.time, Text(kBoard + ".bgplayergroup.bgplayer01.txttime"));
        EXPECT_EQ(c.info, Text(kBoard + ".bgplayergroup.bgplayer01.txtinfo"));
        EXPECT_EQ("Coral", Text(kBoard + ".bgplayergroup.bgplayer01.txtname"));
        EXPECT_TRUE(Visible(kBoard + ".bgplayergroup.bgplayer01"));
        EXPECT_FALSE(Visible(kBoard + ".bgplayergroup.bgplayer02"));
    }
    VisitInfo bad = Entry("m", "Coral", 0, "x");
    bad.timestamp = "12ab";
    board->SetVisitInfos({bad});
    board->RefreshMsgBook();
    EXPECT_TRUE(Visible(kBoard + ".bgplayergroup.bgplayer01")) << "a bad time is logged, the row still shows";
}

TEST_F(MessageBoardTest, TheGreetingStateSetsTheHeadlineAndTheButton)
{
    OpenVisitedBoard();
    const struct {
        bool enabled, greeted;
        int remain;
        bool available;
        const char* headline;
    } cases[] = {
        {false, false, 3, false, ""},
        {true, true, 3, false, "Greeted"},
        {true, false, 2, true, "Left 2"},
        {true, false, 0, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.headline);
        NewYearGreetingInfo g;
        g.enabled = c.enabled;
        g.greeted = c.greeted;
        g.remain = c.remain;
        board->SetNewYearGreetingInfo(g);
        EXPECT_EQ(c.available, board->IsGreetingAvailable());
        EXPECT_EQ(c.available, Visible(kBoard + ".bgmsgboxgroup.btnfelicitate"));
        EXPECT_EQ(c.headline, Text(kBoard + ".bgmsgboxgroup.text"));
    }
}

// Opening the own board empties the list and asks the portal; the list arrives with the frame's
// hand-off. A tap selects a row and enables delete; a tap elsewhere cancels; a delete runs in the
// next frame and removes the entry only once the portal took it.
TEST_F(MessageBoardTest, TheOwnBoardDeletesAnEntryOnlyWhenThePortalTakesIt)
{
    OpenOwnBoard();
    EXPECT_EQ("10001", std::string(board->GetBoardOwner().c_str()));
    EXPECT_EQ(1u, Asked("get_recent_visits").size());
    EXPECT_FALSE(Visible(kBoard + ".bgScrollbargroup")) << "three entries fit";
    EXPECT_EQ(3, Frame(kBoard + ".bgmsgboxgroup.btnedit.bgedit"));
    EXPECT_FALSE(Visible(kBoard + ".bgmsgboxgroup.btnfelicitate")) << "the own board offers no greeting";

    Tap(board, kBoard + ".bgmsgboxgroup.btnscroll", 200, 170 + kRowPitch + 60);
    EXPECT_EQ(1, board->GetSelectedRow());
    EXPECT_TRUE(Visible(kBoard + ".bgplayergroup.bgplayer02.bgblack"));
    EXPECT_EQ(0, Frame(kBoard + ".bgmsgboxgroup.btnedit.bgedit"));
    Tap(board, kBoard + ".bgmsgboxgroup.text");
    EXPECT_EQ(-1, board->GetSelectedRow()) << "a tap elsewhere cancels the selection";
    EXPECT_EQ(3, Frame(kBoard + ".bgmsgboxgroup.btnedit.bgedit"));
    Tap(board, kBoard + ".bgmsgboxgroup.btnedit");
    board->Update(16);
    EXPECT_TRUE(Asked("delete").empty()) << "nothing selected, nothing deleted";

    refuse = true;
    Tap(board, kBoard + ".bgmsgboxgroup.btnscroll", 200, 230);
    Tap(board, kBoard + ".bgmsgboxgroup.btnedit");
    EXPECT_TRUE(Asked("delete").empty()) << "the delete waits for the next frame";
    board->Update(16);
    ASSERT_EQ(1u, Asked("delete").size());
    EXPECT_NE(std::string::npos, Asked("delete")[0].query.find("&type=0&id=m1")) << Asked("delete")[0].query;
    EXPECT_EQ(3u, board->GetEntries().size()) << "a refused delete keeps the entry";
    EXPECT_EQ("Failed", LastNotice());
    EXPECT_EQ(-1, board->GetSelectedRow());

    refuse = false;
    Tap(board, kBoard + ".bgmsgboxgroup.btnscroll", 200, 230);
    Tap(board, kBoard + ".bgmsgboxgroup.btnedit");
    board->Update(16);
    ASSERT_EQ(2u, board->GetEntries().size());
    EXPECT_EQ("v1", board->GetEntries()[0].id);
    EXPECT_EQ("Kelp", Text(kBoard + ".bgplayergroup.bgplayer01.txtname"));
}

// A visited board writes: the write button opens an empty line, a blank text is refused with the
// message, a sent one reaches the portal whole; a refused post keeps its text; the greeting
// goes once and its button leaves at once.
TEST_F(MessageBoardTest, TheVisitedBoardSendsAndKeepsARefusedMessage)
{
    OpenVisitedBoard();
    EXPECT_FALSE(Visible(kBoard + ".btntab01")) << "a visited board has no tabs";
    EXPECT_TRUE(Visible(kBoard + ".bgmsgboxgroup.btnfelicitate"));
    EXPECT_EQ("Left 2", Text(kBoard + ".bgmsgboxgroup.text"));
    CCustomEditBox* edit = board->GetEditBox();
    ASSERT_NE(nullptr, edit);

    Tap(board, kBoard + ".bgmsgboxgroup.btnedit");
    EXPECT_TRUE(edit->IsActive());
    EXPECT_TRUE(Visible(kBoard + ".bggroup"));
    edit->SetValue("   ");
    Tap(board, kBoard + ".bggroup.btnSend");
    EXPECT_EQ("Empty", LastNotice());
    EXPECT_TRUE(Asked("leave_message").empty());

    refuse = true;
    edit->SetValue("hello & bye");
    Tap(board, kBoard + ".bggroup.btnSend");
    ASSERT_EQ(1u, Asked("leave_message").size());
    EXPECT_EQ("Failed", LastNotice());
    EXPECT_EQ("hello & bye", std::string(edit->GetValue())) << "a refused post keeps its text";
    EXPECT_TRUE(Visible(kBoard + ".bggroup"));
    EXPECT_EQ("hello & bye", Text(kBoard + ".bggroup.txtinput"));

    refuse = false;
    Tap(board, kBoard + ".bggroup.btninput");
    EXPECT_EQ("hello & bye", std::string(edit->GetValue())) << "the input line goes on with the text";
    Tap(board, kBoard + ".bggroup.btnSend");
    const auto posts = Asked("leave_message");
    ASSERT_EQ(2u, posts.size());
    EXPECT_EQ("action=leave_message&target_uid=7&content=hello%20%26%20bye&message_type=0", posts[1].body);
    EXPECT_EQ("", std::string(edit->GetValue()));
    EXPECT_FALSE(Visible(kBoard + ".bggroup"));
    EXPECT_GE(Asked("get_recent_visits", 3).size(), 3u) << "the board is asked again after each post";

    Tap(board, kBoard + ".bgmsgboxgroup.btnfelicitate");
    ASSERT_EQ(3u, Asked("leave_message").size());
    EXPECT_NE(std::string::npos, Asked("leave_message")[2].body.find("message_type=1"));
    EXPECT_FALSE(Visible(kBoard + ".bgmsgboxgroup.btnfelicitate"));
    EXPECT_EQ("Greeted", Text(kBoard + ".bgmsgboxgroup.text"));
}

// The keyboard's height reaches the board through the game (at least 45 % of the screen): the
// input bar's bottom sits above it and the edit box follows the input line.
TEST_F(MessageBoardTest, TheInputBarRisesAboveTheKeyboard)
{
    testkit::ScopedScreenSize screen(960, 640);
    testkit::ScopedSwfScale scale;
    game->SetLGM(lgm);
    OpenVisitedBoard();
    std::thread([this] { game->OnKeyboardChange(100); }).join();
    game->GameKeyboardChangeInGameThread();
    EXPECT_FALSE(game->m_bKeyboardChanged.load());
    const eng::core::rect<int> bar = DlgBase::ClipScreenRect(Clip(kBoard + ".bggroup"));
    EXPECT_NEAR(640 - 288 - 1, bar.LowerRightCorner.Y, 1);
    const eng::core::rect<int> input = DlgBase::ClipScreenRect(Clip(kBoard + ".bggroup.btninput"));
    Tap(board, kBoard + ".bgmsgboxgroup.btnedit");
    EXPECT_NEAR(input.LowerRightCorner.Y, board->GetEditBox()->GetBottom(), 1);
    game->SetLGM(nullptr);
}

// Each showing of the visit overlay records a visit; its entry opens the visited board, its card
// button the owner's card (the board goes in); going back ends the visit on the home screen.
TEST_F(MessageBoardTest, TheVisitOverlayRecordsEachVisitAndGoesBackHome)
{
    testkit::ScopedScreenSize screen(960, 640);
    // The card is placed in movie points: without a scale the screen's centre has none.
    testkit::ScopedSwfScale scale;
    visit->SetOwnerGuidAndName("7", "Coral");
    EXPECT_EQ("Visiting Coral", Text("bgvisit.bgfriendgroup.txtplayername"));
    visit->Show(true);
    visit->Show(true);
    EXPECT_TRUE(game->m_bVisitingOtherAquarium);
    ASSERT_EQ(2u, Asked("visit", 2).size());
    EXPECT_NE(std::string::npos, Asked("visit")[1].query.find("target_uid=7"));
    EXPECT_TRUE(Visible("bgvisit.bgMessage"));
    EXPECT_FALSE(Visible("bgvisit.bgMessage.bgnewmsgbox"));

    Tap(visit, "bgvisit.bgMessage.btnzhu");
    ASSERT_TRUE(board->IsShow());
    EXPECT_FALSE(board->IsOwnBoard());
    EXPECT_EQ("7", std::string(board->GetBoardOwner().c_str()));
    EXPECT_FALSE(Visible("bgvisit.bgMessage"));

    Tap(visit, "bgvisit.bgfriendgroup.btn");
    auto* card = dynamic_cast<DlgPlayerLink*>(cgm->GetDlg(CGM::DLG_PLAYER_LINK));
    ASSERT_NE(nullptr, card);
    ASSERT_TRUE(card->IsShow());
    EXPECT_EQ(_UserId("7"), card->GetUserId());
    EXPECT_EQ("Coral", card->GetName());
    EXPECT_EQ(int(ScnXToSwfX(480)), card->GetRect().UpperLeftCorner.X);
    EXPECT_EQ(int(ScnYToSwfY(160)), card->GetRect().UpperLeftCorner.Y);
    EXPECT_FALSE(board->IsShow()) << "the visited board goes in";
    EXPECT_TRUE(Visible("bgvisit.bgMessage"));

    EXPECT_TRUE(visit->BackToLastDlg());
    EXPECT_FALSE(game->m_bVisitingOtherAquarium);
    EXPECT_TRUE(visit->GetOwnerGuid().empty());
    EXPECT_EQ("", Text("bgvisit.bgfriendgroup.txtplayername"));
    EXPECT_TRUE(home->IsShow());
}

// ---- to-do tips ----

class MessageBoardTipsTest : public MessageBoardTest {
protected:
    void SetUp() override
    {
        MessageBoardTest::SetUp();
        testkit::SetCurUserLevel(*game, 20);
        game->SetLottoInfoNeedRefresh(false);
        game->m_lottoAskInfo.currencyInfo.resize(6);
        centre = dynamic_cast<DlgReward*>(cgm->GetDlg(CGM::DLG_REWARD));
        ASSERT_NE(nullptr, centre);
    }
    void TearDown() override
    {
        _iFlirtingTimesPerDay = 0;
        MessageBoardTest::TearDown();
    }
    void FreeDraw(int lotto, int used, bool freeNow, int limit, bool flag)
    {
        game->m_mapFreeLotto[lotto].usedCount = used;
        game->m_mapFreeLotto[lotto].freeNow = freeNow;
        game->m_mapFreeLotto[lotto].nextFreeTime = uint64_t(std::time(nullptr)) + 3600;
        game->m_lottoAskInfo.currencyInfo[size_t(lotto)].freeDrawLimit = limit;
        game->m_lottoAskInfo.currencyInfo[size_t(lotto)].freeFlag = flag;
    }
    // Today's login reward taken and today signed, as the server says.
    void SettleLoginAndSignIn()
    {
        centre->SetCurrentDailyLoginReward({}, 0, {}, true);
        std::map<int, CheckInData> days;
        days[1].checkInFlags[0] = 1;
        centre->GetSignInDlg()->SaveSignIninfo(days, 1, 5, 5, 1, 5, 1);
    }
    std::vector<int> Kinds() const
    {
        std::vector<int> kinds;
        for (const auto& tip : board->GetTips())
            kinds.push_back(tip.kind);
        return kinds;
    }
    const DlgMessageBoard::_st_tip_data* Tip(int kind) const
    {
        for (const auto& tip : board->GetTips())
            if (tip.kind == kind)
                return &tip;
        return nullptr;
    }

    DlgReward* centre = nullptr;
};

// Seven tips first, the three card tips once the lottery data is current, completed at ten:
// tips without a total or of a locked feature go, the open ones sort first by kind, and the
// count reaches the badges and the home screen.
TEST_F(MessageBoardTipsTest, ARebuildCompletesAtTenTipsAndCountsTheOpenOnes)
{
    board->UpdateTipData();
    EXPECT_TRUE(board->GetTips().empty()) << "no card tips before the first rebuild";
    game->m_mapFreeLotto.clear();
    const int asked = Sent(231);
    board->SetTipData();
    board->SetTipData();
    ASSERT_EQ(7u, board->GetTips().size()) << "a second rebuild begins again";
    board->UpdateTipData();
    EXPECT_EQ(7u, board->GetTips().size()) << "the card tips wait for the free draws";
    EXPECT_EQ(asked + 2, Sent(231)) << "each rebuild asks for the missing free draws";

    FreeDraw(3, 1, false, 3, false); // drawn once: total from the record
    FreeDraw(4, 0, true, -1, false); // free now, no limit: one
    FreeDraw(5, 0, false, 2, false); // not due yet: dropped
    testkit::SetCurUserLevel(*game, 4);   // the login and sign-in tips' feature
    board->UpdateTipData();
    board->UpdateTipData();
    EXPECT_FALSE(board->IsTipRebuildPending());
    EXPECT_EQ((std::vector<int>{2, 3}), Kinds());
    EXPECT_EQ(3, Tip(2)->total);
    EXPECT_EQ(1, Tip(3)->total);
    EXPECT_EQ(2, board->GetToDoCount());
    EXPECT_TRUE(Visible(kBoard + ".btntab01.bgnewmsgbox"));
    EXPECT_EQ("2", Text(kBoard + ".btntab01.txtnews"));
    EXPECT_EQ("2", Text(kBoard + ".bgmsgboxgroup.bgnewmsgbox.txtnews"));

    // Every kept tip done: the badges go and the home screen's text is empty.
    testkit::SetCurUserLevel(*game, 20);
    game->m_mapFreeLotto.clear();
    FreeDraw(3, 2, false, 2, false);
    SettleLoginAndSignIn();
    board->SetTipData();
    board->UpdateTipData();
    EXPECT_EQ(0, board->GetToDoCount());
    EXPECT_FALSE(Visible(kBoard + ".btntab01.bgnewmsgbox"));
    EXPECT_EQ((std::vector<int>{0, 1, 2}), Kinds()) << "open first, then by kind";
}

// Mode tips take the first four modes of the daily-challenge kind that are open and counted;
// a married player who used every flirting chance has a done tip.
TEST_F(MessageBoardTipsTest, ModeAndFlirtingTips)
{
    FreeDraw(3, 0, false, 0, false);
    auto* marriage = CMarriageMgr::newInstance();
    marriage->m_state = CMarriageMgr::kMarried;
    marriage->m_partners[0] = "10001";
    // Three fields of ten bits, each holding a made flirt.
    marriage->m_flirtingBits[0] = 0x1u | (0x2u << 10) | (0x1u << 20);
    _iFlirtingTimesPerDay = 3;
    SetLevel(20);
    // Challenge modes: open and counted, another kind, closed, without a count.
    const struct {
        unsigned id;
        int kind, level;
    } modes[] = {{41, 2, 0}, {42, 0, 0}, {43, 2, -1}, {44, 2, 0}};
    for (const auto& m : modes) {
        _st_game_mode_data record;
        record.modeId = m.id;
        record.value24 = m.kind;
        record.requiredLevel = m.level;
        record.text3 = "mode.png";
        game->m_vecGameModes.push_back(record);
    }
    for (unsigned id : {41u, 42u, 43u}) {
        game->m_mapChalngTimes[id].limit = 5;
        game->m_mapChalngTimes[id].used = 2;
    }
    board->SetTipData();
    board->UpdateTipData();
    ASSERT_FALSE(board->IsTipRebuildPending());
    ASSERT_NE(nullptr, Tip(5));
    EXPECT_EQ(3, Tip(5)->done) << "every chance used";
    EXPECT_EQ(3, Tip(5)->total);
    ASSERT_NE(nullptr, Tip(6));
    EXPECT_EQ(2, Tip(6)->done);
    EXPECT_EQ(5, Tip(6)->total);
    EXPECT_STREQ("mode.png", Tip(6)->icon.c_str());
    EXPECT_EQ(nullptr, Tip(7)) << "a closed mode";
    EXPECT_EQ(nullptr, Tip(8)) << "a mode without a count";
    EXPECT_EQ(nullptr, Tip(9));
}

// A tap on a tip logs its kind, opens what settles it and closes the board.
TEST_F(MessageBoardTipsTest, ATapOnATipLogsItsKindAndClosesTheBoard)
{
    FreeDraw(3, 0, true, 1, false);
    home->Show(true);
    board->Show(true);
    board->UpdateTipData();
    ASSERT_EQ((std::vector<int>{0, 1, 2}), Kinds());
    ASSERT_EQ(0, board->GetTab());
    EXPECT_EQ("0 of 1", Text(kBoard + ".bgassistant.bgline01.text02"));
    Tap(board, kBoard + ".bgmsgboxgroup.btnscroll", 200, 170 + kRowPitch + 60);
    const std::vector<std::string> logs = Bodies(9);
    ASSERT_FALSE(logs.empty());
    EXPECT_EQ(std::string("\x2d\x01\x00\x00", 4), logs.back()) << "action 301";
    EXPECT_EQ(REWARD_SIGNIN, centre->m_curRewardType);
    EXPECT_TRUE(centre->GetSignInDlg()->IsShow());
    EXPECT_FALSE(board->IsShow());
}

// A tap on each other kind of tip opens what settles it. Each case leaves its tip the only open
// one, so it is the first line of the list.
class MessageBoardTipTapTest;
struct TipTapCase {
    const char* name;
    int kind;
    void (*arrange)(MessageBoardTipTapTest&);
    void (*check)(MessageBoardTipTapTest&);
};

class MessageBoardTipTapTest : public MessageBoardTipsTest, public testing::WithParamInterface<TipTapCase> {
public:
    using MessageBoardTipsTest::FreeDraw;
    void TearDown() override
    {
        g_bChooseGameMode = false;
        MessageBoardTipsTest::TearDown();
    }
    // The login and sign-in tips settled, the first card tip not due.
    void OnlyLaterTips()
    {
        testkit::SetCurUserLevel(*game, 20);
        SettleLoginAndSignIn();
        FreeDraw(3, 0, false, 0, false);
    }
    void ChallengeMode()
    {
        OnlyLaterTips();
        SetLevel(20);
        _st_game_mode_data record;
        record.modeId = 41;
        record.value24 = 2;
        record.requiredLevel = 0;
        record.text3 = "mode.png";
        game->m_vecGameModes.push_back(record);
        game->m_mapChalngTimes[41].limit = 5;
        game->m_mapChalngTimes[41].used = 2;
    }
    // The screen a tap opened returns to `expected`.
    void ExpectOpenedOver(DlgBase* opened, DlgBase* expected)
    {
        ASSERT_NE(nullptr, opened);
        EXPECT_EQ(expected, opened->GetLastDlg());
    }
    DlgBase* Lobby(unsigned slot) { return lgm->GetDlg(slot); }
    DlgBase* Overlay(unsigned slot) { return cgm->GetDlg(slot); }
    DlgReward* Centre() { return centre; }
    DlgAquarium* Home() { return home; }
    DlgMessageBoard* Board() { return board; }
    Game* TheGame() { return game; }
};

const TipTapCase kTipTaps[] = {
    {"DailyLogin", 0, [](MessageBoardTipTapTest& c) {
         std::map<int, CheckInData> days;
         days[1].checkInFlags[0] = 1;
         c.Centre()->GetSignInDlg()->SaveSignIninfo(days, 1, 5, 5, 1, 5, 1);
         c.FreeDraw(3, 0, false, 0, false);
     },
     [](MessageBoardTipTapTest& c) {
         EXPECT_EQ(REWARD_DAILY_LOGIN, c.Centre()->m_curRewardType) << "the daily-login page";
         EXPECT_FALSE(c.Centre()->GetSignInDlg()->IsShow());
         c.ExpectOpenedOver(c.Centre(), c.Home());
     }},
    {"FirstCard", 2, [](MessageBoardTipTapTest& c) {
         testkit::SetCurUserLevel(*Game::getInstance(), 4);
         c.FreeDraw(3, 0, true, 1, false);
     },
     [](MessageBoardTipTapTest& c) {
         c.ExpectOpenedOver(c.Lobby(LGM::DLG_LOTTERY), c.Home());
     }},
    {"ThirdCard", 4, [](MessageBoardTipTapTest& c) {
         c.OnlyLaterTips();
         c.FreeDraw(5, 0, true, -1, false);
     },
     [](MessageBoardTipTapTest& c) {
         c.ExpectOpenedOver(c.Lobby(LGM::DLG_LOTTERY), c.Home());
     }},
    {"Flirting", 5, [](MessageBoardTipTapTest& c) {
         c.OnlyLaterTips();
         auto* marriage = CMarriageMgr::newInstance();
         marriage->m_state = CMarriageMgr::kMarried;
         marriage->m_partners[0] = "10001";
         _iFlirtingTimesPerDay = 3;
     },
     [](MessageBoardTipTapTest& c) {
         auto* friends = dynamic_cast<DlgFriendList*>(c.Overlay(CGM::DLG_FRIEND_LIST));
         c.ExpectOpenedOver(friends, c.Home());
         ASSERT_NE(nullptr, friends);
         EXPECT_EQ(DlgFriendList::VIEW_MARRIAGE, friends->GetCurPage()) << "the marriage view";
     }},
    {"ModeChoice", 6, [](MessageBoardTipTapTest& c) { c.ChallengeMode(); },
     [](MessageBoardTipTapTest& c) {
         EXPECT_TRUE(g_bChooseGameMode);
         c.ExpectOpenedOver(c.Lobby(LGM::DLG_NEW_GAME_MODE), c.Board());
         EXPECT_EQ(0, c.TheGame()->m_pendingLobbyPage);
     }},
    {"ModeWithAnUnfinishedGame", 6, [](MessageBoardTipTapTest& c) {
         c.ChallengeMode();
         c.TheGame()->m_bHasUnfinishedGame = true;
     },
     [](MessageBoardTipTapTest& c) {
         EXPECT_FALSE(g_bChooseGameMode) << "the unfinished game is asked for first";
         EXPECT_EQ(1, c.TheGame()->m_pendingLobbyPage);
     }},
};

TEST_P(MessageBoardTipTapTest, ATapOpensWhatSettlesTheTip)
{
    const TipTapCase& c = GetParam();
    c.arrange(*this);
    home->Show(true);
    board->Show(true);
    board->UpdateTipData();
    ASSERT_FALSE(Kinds().empty());
    ASSERT_EQ(c.kind, Kinds().front());
    ASSERT_EQ(0, board->GetTab());
    Tap(board, kBoard + ".bgmsgboxgroup.btnscroll", 200, 170 + 60);
    const std::vector<std::string> logs = Bodies(9);
    ASSERT_FALSE(logs.empty());
    const char action[4] = {char(300 + c.kind), 1, 0, 0};
    // The screen the tip opens may log its own opening after the tip's action.
    EXPECT_NE(logs.end(), std::find(logs.begin(), logs.end(), std::string(action, 4))) << "action 300 + kind";
    EXPECT_FALSE(board->IsShow());
    c.check(*this);
}

INSTANTIATE_TEST_SUITE_P(Kinds, MessageBoardTipTapTest, testing::ValuesIn(kTipTaps),
                         [](const testing::TestParamInfo<TipTapCase>& info) { return std::string(info.param.name); });

// ---- the own message system ----

TEST_F(MessageBoardTest, TheOwnMessageSystemListsTheOwnBoardAndDeletesOnSuccess)
{
    data->GetUnreadVisitsCountCallback(5, nullptr);
    portalList.push_back(Entry("m3", "Reef", LocalTime(8, 9, 0), "More"));
    mine->Show(true);
    EXPECT_EQ(0, data->GetNewVisitCount()) << "showing resets the unread count";
    EXPECT_TRUE(mine->GetEntries().empty());
    HandOver(4);
    EXPECT_TRUE(Visible(kMine + ".bgScrollbargroup")) << "four entries scroll";
    EXPECT_EQ("Coral", Text(kMine + ".bgplayergroup.bgplayer01.txtname"));

    for (int i = 0; i < 20; ++i)
        mine->Update(100); // the opening effect ends
    refuse = true;
    mine->onClickedGeneral(nullptr, Clip(kMine + ".btnscroll"), 0, At(300, 180));
    EXPECT_EQ(0, mine->GetSelectedRow());
    EXPECT_EQ(0, Frame(kMine + ".btnfelicitate.bgedit"));
    Tap(mine, kMine + ".btnfelicitate");
    mine->Update(16);
    EXPECT_EQ(4u, mine->GetEntries().size());
    refuse = false;
    mine->onClickedGeneral(nullptr, Clip(kMine + ".btnscroll"), 0, At(300, 180));
    Tap(mine, kMine + ".btnfelicitate");
    mine->Update(16);
    EXPECT_EQ(3u, mine->GetEntries().size());
    EXPECT_EQ(3, Frame(kMine + ".btnfelicitate.bgedit"));
}

// A newer list (a visitor wrote meanwhile) moves the entries under a selection: a delete takes
// the entry the player chose, and a chosen entry that left the list is no longer chosen.
TEST_F(MessageBoardTest, TheOwnMessageSystemsSelectionFollowsItsEntryIntoANewerList)
{
    mine->Show(true);
    HandOver(3);
    for (int i = 0; i < 20; ++i)
        mine->Update(100); // the opening effect ends
    const std::string own = session->m_client.GetCurUser().m_userId.c_str();
    const VisitInfo newest = Entry("m9", "Reef", LocalTime(14, 9, 0), "New");
    mine->onClickedGeneral(nullptr, Clip(kMine + ".btnscroll"), 0, At(300, 180));
    ASSERT_EQ(0, mine->GetSelectedRow());
    data->GetRecentVisitsCallback(own.c_str(), 0, {newest, portalList[0], portalList[1], portalList[2]},
                                  NewYearGreetingInfo(), nullptr);
    data->Update(16);
    ASSERT_EQ(4u, mine->GetEntries().size());
    EXPECT_EQ(1, mine->GetSelectedRow());
    EXPECT_FALSE(Visible(kMine + ".bgplayergroup.bgplayer01.bgblack"));
    EXPECT_TRUE(Visible(kMine + ".bgplayergroup.bgplayer02.bgblack"));
    Tap(mine, kMine + ".btnfelicitate");
    mine->Update(16);
    ASSERT_EQ(1u, Asked("delete", 1).size());
    EXPECT_NE(std::string::npos, Asked("delete")[0].query.find("&id=m1")) << Asked("delete")[0].query;

    // The chosen entry was deleted elsewhere: nothing is chosen, nothing deleted.
    mine->onClickedGeneral(nullptr, Clip(kMine + ".btnscroll"), 0, At(300, 180));
    ASSERT_EQ(0, mine->GetSelectedRow());
    data->GetRecentVisitsCallback(own.c_str(), 0, {portalList[1], portalList[2]}, NewYearGreetingInfo(), nullptr);
    data->Update(16);
    EXPECT_EQ(-1, mine->GetSelectedRow());
    EXPECT_EQ(3, Frame(kMine + ".btnfelicitate.bgedit"));
    Tap(mine, kMine + ".btnfelicitate");
    mine->Update(16);
    EXPECT_EQ(1u, Asked("delete").size());
}

// A long list scrolls until its rows show later entries, and the highlight goes with the
// chosen entry, not with the row that showed it.
TEST_F(MessageBoardTest, TheOwnMessageSystemsLongListScrollsAndItsHighlightStaysWithItsEntry)
{
    mine->Show(true);
    HandOver(3);
    for (int i = 0; i < 20; ++i)
        mine->Update(100); // the opening effect ends
    std::vector<VisitInfo> many;
    for (int n = 0; n < 20; ++n)
        many.push_back(Entry("e" + std::to_string(n), "Diver" + std::to_string(n), LocalTime(14, 9, 0), "Hello"));
    data->GetRecentVisitsCallback(session->m_client.GetCurUser().m_userId.c_str(), 0, many, NewYearGreetingInfo(),
                                  nullptr);
    data->Update(16);
    ASSERT_EQ(20u, mine->GetEntries().size());
    mine->onClickedGeneral(nullptr, Clip(kMine + ".btnscroll"), 0, At(300, 180));
    ASSERT_EQ(0, mine->GetSelectedRow());
    const std::string first = Text(kMine + ".bgplayergroup.bgplayer01.txtname");
    fplayer::character* area = Clip(kMine + ".btnscroll");
    mine->Update(16);
    // Upward swipes, each held to a stop, until the rows show other entries (bounded).
    for (int swipe = 0; swipe < 12 && Text(kMine + ".bgplayergroup.bgplayer01.txtname") == first; ++swipe) {
        mine->onPressedGeneral(nullptr, area, 0, At(300, 500));
        for (int y = 500; y >= 140; y -= 30) {
            mine->onDraggedGeneral(nullptr, area, 0, At(300, y));
            mine->Update(16);
        }
        for (int i = 0; i < 10; ++i)
            mine->Update(16);
        mine->onReleasedGeneral(nullptr, area, 0, At(300, 140));
        mine->onClickedGeneral(nullptr, area, 0, At(300, 140));
        for (int i = 0; i < 60; ++i)
            mine->Update(16);
    }
    ASSERT_NE(first, Text(kMine + ".bgplayergroup.bgplayer01.txtname")) << "the list never moved its rows on";
    ASSERT_EQ(0, mine->GetSelectedRow());
    for (int n = 1; n <= 8; ++n) {
        const std::string row = kMine + ".bgplayergroup.bgplayer0" + std::to_string(n);
        EXPECT_EQ(Text(row + ".txtname") == "Diver0", Visible(row + ".bgblack")) << row << " " << Text(row + ".txtname");
    }
}

} // namespace message_board_test
