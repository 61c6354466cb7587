// The lobby's mail screen through a movie of its clips, with the portal played by a responder
// that keeps a small mailbox: the tab chosen from the counters, the badges, the list's rows and
// page requests, one mail's page (attachments, read flag, claim, complaint, a mail that left the
// manager), the composer's send rules and request, the way back, and the contacts picker.
#include "Game/menu/Mail/DlgMail.h"

#include "Game/game/Game.h"
#include "Game/game/MoneyChecks.h"
#include "base/proto/UserRecords.h"
#include "Game/menu/CustomControl.h"
#include "Game/menu/CustomEditSwfBox.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/Mail/MailContacts.h"
#include "Game/menu/Mail/MailContent.h"
#include "Game/menu/Mail/MailList.h"
#include "Game/menu/Mail/MailWrite.h"
#include "support/ClipTreeMovie.h"
#include "support/GameThreadQueue.h"
#include "support/LobbyScreenFixture.h"
#include "support/PortalResponder.h"
#include "support/UiStringsFixture.h"
#include "support/VkrnClientEnv.h"
#include "vkrn_client/mail/MailList.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace mail_screen_test {

using testkit::HttpReply;
using testkit::HttpRequestSeen;

// Clip paths shared by the movie builder and the tests, so that both name the same clips. The
// longer ones are built from kMail, which has to stay above them: globals of one source file are
// initialised from top to bottom.
const std::string kMail = "moduleMail";
const std::string kList = kMail + ".bgmaillist";
const std::string kContent = kMail + ".bgmailcontentgroup";
const std::string kComposer = kMail + ".bgcontactgroup.bgWroteletter";
const std::string kPicker = kMail + ".bgcontactgroup.bgchooserecipient";

// Clip names number their rows with two digits: 3 gives "03", so row three is bgline03.
std::string Two(int n)
{
    return (n < 10 ? "0" : "") + std::to_string(n);
}

// Builds the movie the dialog is set up from. Boxes are given as left, top, right and bottom,
// parents before their children. The tests reach clips by these paths and tap at their centres, so
// a renamed or moved clip changes what a tap hits.
std::string MailMovie()
{
    testkit::ClipTreeMovie m("LGM");
    m.Box("moduleaquarium", 0, 0, 960, 640).Box(kMail, 0, 0, 960, 640).Box(kMail + ".btnback", 10, 8, 70, 56, 3);
    m.Box(kMail + ".btnwrite", 800, 8, 950, 56, 3).Text(kMail + ".btnwrite.text", 810, 16);
    for (const char* tab : {".btnsysxin", ".btnsixin"}) {
        const std::string t = kMail + tab;
        m.Box(t, 40, 76, 240, 124, 2).Text(t + ".text", 50, 86).Box(t + ".bglight", 44, 114, 236, 120);
        m.Box(t + ".jiaobiao", 206, 70, 238, 98).Text(t + ".jiaobiao.txtnews", 208, 72);
        m.Box(t + ".bgtip", 206, 100, 238, 124).Text(t + ".bgtip.txtnews", 208, 102);
    }
    m.Box(kList, 20, 130, 940, 630).Box(kList + ".bgmailgroup", 40, 140, 880, 600);
    for (int n = 1; n <= 8; ++n) {
        const std::string row = kList + ".bgmailgroup.bgline" + Two(n);
        // All rows are drawn in the same rectangle and then shifted by their own offset: row 3
        // moves down by (3 - 1) * 150 = 300. Without the shift the centres of all rows would
        // coincide and a tap could not tell them apart.
        m.Box(row, 40, 140, 880, 280).Place(row, 0, (n - 1) * 150).Box(row + ".mail", 44, 144, 876, 276, 2);
        m.Box(row + ".bgstate", 54, 180, 94, 220, 2).Box(row + ".bgaccessory", 816, 180, 856, 220, 2);
        for (const char* text : {".txtmailname", ".txttime", ".txtmailsender", ".txtmailinfo"})
            m.Text(row + text, 110, 150);
    }
    m.Box(kList + ".btnscroll", 40, 140, 880, 600).Box(kList + ".bgScrollbargroup", 900, 140, 920, 600);
    m.Box(kList + ".bgScrollbargroup.btnBar", 900, 140, 920, 200, 2);
    m.Box(kList + ".btnHide", 700, 80, 930, 124, 3).Text(kList + ".btnHide.text", 740, 88);
    m.Box(kList + ".btnHide.bgduigou", 704, 88, 732, 116);
    m.Box(kContent, 20, 70, 940, 630);
    for (const char* text : {".txtmailtitle", ".txtmailtitle01", ".txtmailtitle02", ".txtmailcontent"})
        m.Text(kContent + text, 40, 90);
    m.Box(kContent + ".btnname", 40, 130, 640, 166).Box(kContent + ".mask", 40, 180, 880, 540);
    m.Box(kContent + ".btnScroll", 40, 180, 880, 540).Box(kContent + ".bgScrollbargroup", 896, 180, 916, 540);
    m.Box(kContent + ".btnstar", 40, 560, 200, 616, 3).Box(kContent + ".btnstar.bgstar", 48, 568, 88, 608, 2);
    m.Text(kContent + ".btnstar.text", 92, 570);
    m.Box(kContent + ".btnlingqu01", 220, 560, 400, 616, 3).Text(kContent + ".btnlingqu01.text01", 230, 570);
    m.Box(kContent + ".btnlingqu02", 540, 560, 720, 616, 3).Text(kContent + ".btnlingqu02.text02", 550, 570);
    m.Box(kContent + ".btnreceive", 740, 560, 920, 616, 3).Text(kContent + ".btnreceive.text", 750, 570);
    m.Box(kComposer, 20, 70, 940, 630);
    for (const char* text : {".txtsearch", ".txtsearchplayer", ".txtsearch01", ".txtsearchplayer01", ".txtinfo"})
        m.Text(kComposer + text, 40, 90);
    m.Box(kComposer + ".btnchatIcon", 170, 86, 600, 134).Box(kComposer + ".btnchatIcon01", 170, 146, 800, 194);
    m.Box(kComposer + ".btnxuanze", 620, 84, 800, 136, 3).Box(kComposer + ".mask", 40, 210, 880, 560);
    m.Box(kComposer + ".btninput", 40, 210, 880, 560).Box(kComposer + ".btnsend", 740, 572, 920, 624, 3);
    m.Box(kPicker, 20, 70, 940, 630).Text(kPicker + ".txtsearch", 40, 300);
    m.Box(kPicker + ".btnplayer01", 40, 84, 240, 132, 2).Box(kPicker + ".btnplayer02", 250, 84, 450, 132, 2);
    m.Box(kPicker + ".bglinegroup", 40, 150, 880, 590);
    // Rows are 130 apart in an area 440 high, from 150 to 590, so three fit whole and a fourth,
    // starting 390 down, does not. The contacts test counts on this for its scroll bar.
    for (int n = 1; n <= 6; ++n) {
        const std::string row = kPicker + ".bglinegroup.bggroup" + Two(n);
        m.Box(row, 40, 150, 880, 270).Place(row, 0, (n - 1) * 130);
        for (int k = 1; k <= 2; ++k) {
            // The two entries of a row start at 40 and 464; the second ends at 880, the right edge
            // of the group.
            const int x = 40 + (k - 1) * 424;
            const std::string e = row + ".bgline" + Two(k);
            m.Box(e, x, 150, x + 416, 270).Box(e + ".bgline", x, 150, x + 416, 270, 2);
            m.Text(e + ".txtplayername", x + 120, 190);
        }
    }
    m.Box(kPicker + ".btnscroll", 40, 150, 880, 590).Box(kPicker + ".bgScrollbargroup", 896, 150, 916, 590);
    return m.Bytes();
}

// A mail as the portal lists it.
CMail Mail(unsigned id, const char* from, int flags, int time, const char* title = "Hi")
{
    // Callers pass "0" as the sender for a system mail and a player's id for a private one. Both
    // get the nickname Coral, which lets the list test see that a system row shows "System"
    // instead of it.
    return CMail(1001, id, _UserId(from), "Coral", 2, "", title, "Hello there", time, flags);
}

// Runs the real dialog, mail manager and web service against a scripted portal. A test sets the
// replies by action name, drives the dialog through its input handlers, and pumps the game thread
// until the reply has been taken in; nothing that comes from the portal shows before that. Most
// checks therefore wait on a condition and do not follow the action directly.
class MailScreenTest : public testkit::LobbyScreenFixture {
protected:
    void SetUp() override
    {
        SetUpLobby(MailMovie());
        gameThread = std::make_unique<testkit::GameThreadQueue>();
        web = ReefgemPlusWebService::newInstance();
        mgr = CMailMgr::newInstance();
        mail = LobbyMailDlg();
        ASSERT_NE(mail, nullptr);
        ASSERT_TRUE(mail->IsSetUp());
        // The handler runs on the portal's serving threads while the test changes the replies on
        // its own, so everything it reads is read under the lock.
        portal.http.Route("/plus/api/mail.php", [this](const HttpRequestSeen& r) {
            std::unique_lock<std::mutex> hold(lock);
            // Query and body are joined so that GET and POST requests are matched alike. The
            // closing "&" makes the match end with the value: "action=get_mail&" is not found in
            // "action=get_mail_info&", even when the action is the last parameter.
            const std::string query = r.query + "&" + r.body + "&";
            if (query.find("action=get_mail&") != std::string::npos)
                pagesHeld.wait_for(hold, std::chrono::seconds(5), [this] { return !holdPages; });
            for (const auto& [action, json] : answers)
                if (query.find("action=" + action + "&") != std::string::npos)
                    return HttpReply::Json(json);
            // An action without a scripted reply succeeds with empty data, so a test scripts only
            // the replies whose content matters to it.
            return HttpReply::Json(R"({"result":0,"data":{}})");
        });
    }
    void TearDown() override
    {
        // Torn down in the reverse order of SetUp: manager, web service, queue, then the lobby.
        testkit::DropSingleton<CMailMgr>();
        testkit::DropSingleton<ReefgemPlusWebService>();
        gameThread.reset();
        LobbyScreenFixture::TearDown();
    }
    // Page replies wait while held, so that a test can act while one is on its way.
    void HoldPages(bool on)
    {
        {
            std::lock_guard<std::mutex> hold(lock);
            holdPages = on;
        }
        // Notified after the lock is released, so that a woken thread can take it at once.
        pagesHeld.notify_all();
    }
    void Answer(const std::string& action, const std::string& json)
    {
        std::lock_guard<std::mutex> hold(lock);
        // One reply is kept per action; a later call replaces the earlier one for the requests
        // that follow.
        answers[action] = json;
    }
    // The portal's counters: private unread and total, system unread and total.
    void Counters(int userUnread, int userCount, int systemUnread, int systemCount, int userUnfetched = 0)
    {
        Answer("get_mail_info", "{\"result\":0,\"data\":{\"unread_count\":" + std::to_string(userUnread + systemUnread) +
                                    ",\"user_unread_count\":" + std::to_string(userUnread) +
                                    ",\"user_count\":" + std::to_string(userCount) +
                                    ",\"user_unfetched_count\":" + std::to_string(userUnfetched) +
                                    ",\"system_unread_count\":" + std::to_string(systemUnread) +
                                    ",\"system_count\":" + std::to_string(systemCount) + "}}");
        // Drops the cached counters, so that the next getMailInfo has to ask the portal and cannot
        // return those of an earlier case.
        web->removeCache("mail_info", false);
        MailInfo info;
        // A request already in flight may land the old counters in the cache: those are dropped again.
        ASSERT_TRUE(gameThread->PumpUntil([&] {
            // False means that nothing is cached yet; the pumping then goes on until the reply has
            // been delivered.
            if (!web->getMailInfo(info))
                return false;
            const bool fresh = info.user_unread_count == userUnread && info.system_unread_count == systemUnread &&
                               info.user_count == userCount && info.system_count == systemCount;
            if (!fresh)
                web->removeCache("mail_info", false);
            return fresh;
        }));
    }
    // Collects the requests of one action, pumping until `count` of them were seen or `ms` ran
    // out. The default count of 0 is met at the first look. Asking for one more than expected
    // turns it into a check for absence: with 2 and 300 it gives a second request 300 ms to
    // appear, and a size of 1 then means none came.
    std::vector<HttpRequestSeen> MailRequests(const std::string& action, size_t count = 0, unsigned ms = 0)
    {
        std::vector<HttpRequestSeen> seen;
        gameThread->PumpUntil([&] {
            // The recorded requests are read anew on every pass, so without the clear the same
            // request would be counted again each time.
            seen.clear();
            for (const HttpRequestSeen& r : portal.RequestsTo("api/mail.php", 0, 0))
                if ((r.query + "&" + r.body + "&").find("action=" + action + "&") != std::string::npos)
                    seen.push_back(r);
            return seen.size() >= count;
        }, ms);
        return seen;
    }
    // Each frame hands over the queued replies first and updates the dialog after them, so a reply
    // can show in the same frame it is delivered.
    void Pump(int frames = 5)
    {
        for (int i = 0; i < frames; ++i) {
            gameThread->Pump();
            mail->UpdateGeneral(16);
        }
    }
    // Sends press, release and click for the clip's centre straight to the dialog's handlers. No
    // hit test comes before them, so a hidden clip can be clicked too; a test that cares must
    // check Visible itself. The assertion on a missing clip ends only this helper, not the test.
    void Click(const std::string& path)
    {
        RoradeVO::Cursor at;
        fplayer::character* clip = Clip(path);
        ASSERT_NE(clip, nullptr) << path;
        at.x = DlgBase::GetChrCenterSwfX(clip);
        at.y = DlgBase::GetChrCenterSwfY(clip);
        mail->onPressedGeneral(nullptr, clip, 0, at);
        mail->onReleasedGeneral(nullptr, clip, 0, at);
        mail->onClickedGeneral(nullptr, clip, 0, at);
    }
    // A tap on the list's touch area over `over`, as a finger does.
    void TapThrough(const std::string& area, const std::string& over)
    {
        // The clip handed over is the touch area while the cursor lies over the row, so the dialog
        // has to work out the row from the coordinates alone.
        RoradeVO::Cursor at;
        at.x = DlgBase::GetChrCenterSwfX(Clip(over));
        at.y = DlgBase::GetChrCenterSwfY(Clip(over));
        fplayer::character* touch = Clip(area);
        mail->onPressedGeneral(nullptr, touch, 0, at);
        mail->onReleasedGeneral(nullptr, touch, 0, at);
        mail->onClickedGeneral(nullptr, touch, 0, at);
    }
    void Open()
    {
        // Names the screen to return to, which BackToLastDlg needs when the test closes the mail
        // screen again.
        mail->SetLastDlg(lgm->GetDlg(LGM::DLG_AQUARIUM));
        mail->EnterMailState(DlgMail::STATE_LIST, nullptr);
        mail->Show(true);
    }
    DlgMsgBox* Box() { return dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)); }
    // Boxes queue up, so the newest is read from the back; with no box or an empty queue the text
    // is empty and the comparison fails without a crash.
    std::string LastBoxText() { return Box() && !Box()->GetQueue().empty() ? Box()->GetQueue().back().text : ""; }
    std::string Row(int n, const char* field) { return Text(kList + ".bgmailgroup.bgline" + Two(n) + field); }

    testkit::ClientEnv env{1};
    // Every id gets a text of its own, so the text on screen tells which string was chosen, for
    // instance "End" for 2086 against "End unread" for 2087.
    testkit::UiStrings strings{2200, {{508, "System"}, {1320, "Claimed"}, {1997, "Re: "}, {1998, "From %s"},
                                      {1999, "Attachments"}, {2000, "Open"}, {2086, "End"}, {2087, "End unread"},
                                      {2076, "No receiver"}, {2001, "Sent"}, {2002, "Not sent"},
                                      {2090, "Discard?"}, {2193, "Reported"}, {2194, "Report failed"},
                                      {18, "Loading"}, {1995, "No recent"}, {1996, "No friends"}}};
    // The portal's serving threads read the answers: they go after it.
    std::mutex lock;
    std::condition_variable pagesHeld;
    bool holdPages = false;
    std::map<std::string, std::string> answers;
    testkit::PortalResponder portal;
    // Held by pointer so that TearDown can destroy it at a fixed point, after the services and
    // before the lobby.
    std::unique_ptr<testkit::GameThreadQueue> gameThread;
    // Plain pointers that own nothing: the service and the manager are dropped as singletons, and
    // the dialog goes with the lobby's menus.
    ReefgemPlusWebService* web = nullptr;
    CMailMgr* mgr = nullptr;
    DlgMail* mail = nullptr;
};

// Opening moves to the other tab only when that one alone has unread mail. With 3 private and 2
// system unread, or with none at all, the tab used before stays, which is why the cases also give
// a starting tab.
TEST_F(MailScreenTest, OpeningChoosesTheTabWithUnreadMailOnly)
{
    const struct {
        int userUnread, systemUnread, startTab, tab;
    } cases[] = {
        {0, 2, DlgMail::TAB_PRIVATE, DlgMail::TAB_SYSTEM}, {3, 0, DlgMail::TAB_SYSTEM, DlgMail::TAB_PRIVATE},
        {3, 2, DlgMail::TAB_PRIVATE, DlgMail::TAB_PRIVATE}, {3, 2, DlgMail::TAB_SYSTEM, DlgMail::TAB_SYSTEM},
        {0, 0, DlgMail::TAB_PRIVATE, DlgMail::TAB_PRIVATE},
    };
    for (const auto& c : cases) {
        Counters(c.userUnread, 5, c.systemUnread, 5);
        // Puts the screen on the starting tab and closes it, so that Open finds that tab left over
        // from before. The click is made only when needed.
        mail->EnterMailState(DlgMail::STATE_LIST, nullptr);
        if (mail->GetTab() != c.startTab)
            Click(c.startTab == DlgMail::TAB_PRIVATE ? kMail + ".btnsixin" : kMail + ".btnsysxin");
        ASSERT_EQ(mail->GetTab(), c.startTab);
        mail->BackToLastDlg();
        Open();
        EXPECT_EQ(mail->GetTab(), c.tab) << c.userUnread << "/" << c.systemUnread;
        // The light under the tabs must agree with the chosen tab, not just the stored value.
        EXPECT_EQ(Visible(kMail + ".btnsixin.bglight"), c.tab == DlgMail::TAB_PRIVATE);
        EXPECT_EQ(Visible(kMail + ".btnsysxin.bglight"), c.tab == DlgMail::TAB_SYSTEM);
        mail->BackToLastDlg();
    }
}

TEST_F(MailScreenTest, ABadgeShowsUnreadMailAndATipMailNotFetched)
{
    const struct {
        int unread, unfetched;
        bool badge, tip;
        const char* shown;
    } cases[] = {{0, 5, false, true, "5"}, {3, 5, true, false, "3"}, {3, 0, true, false, "3"}, {0, 0, false, false, ""}};
    for (const auto& c : cases) {
        // Unread mail wins over mail not fetched: 3 and 5 give a badge with "3" and no tip, 0 and
        // 5 a tip with "5". The last two arguments are the system tab's and stay 0, so its badge
        // must stay hidden.
        mail->SetMailTip(c.unread, c.unfetched, 0, 0);
        EXPECT_EQ(Visible(kMail + ".btnsixin.jiaobiao"), c.badge) << c.unread << "/" << c.unfetched;
        EXPECT_EQ(Visible(kMail + ".btnsixin.bgtip"), c.tip) << c.unread << "/" << c.unfetched;
        if (c.badge)
            EXPECT_EQ(Text(kMail + ".btnsixin.jiaobiao.txtnews"), c.shown);
        if (c.tip)
            EXPECT_EQ(Text(kMail + ".btnsixin.bgtip.txtnews"), c.shown);
        EXPECT_FALSE(Visible(kMail + ".btnsysxin.jiaobiao"));
    }
}

TEST_F(MailScreenTest, TheListShowsTheTabsMailWithItsEndRowAndHidesReadMailOnRequest)
{
    // Three system mails and one private one, with falling times so that the order of the rows is
    // known. Mail 3 is read but its attachment is still untaken, mail 4 is read with nothing left
    // to take.
    mgr->AddMailList({Mail(1, "0", 0, 300), Mail(2, "10002", CMail::FLAG_READ, 200),
                      Mail(3, "0", CMail::FLAG_READ | CMail::FLAG_HAS_ATTACHMENT | CMail::FLAG_ATTACHMENT_UNTAKEN, 100),
                      Mail(4, "0", CMail::FLAG_READ, 50)});
    // The one unread system mail makes Open choose the system tab, and the totals of 1 and 3 match
    // the mail already held.
    Counters(0, 1, 1, 3);
    Open();
    Pump();
    ASSERT_EQ(mail->GetTab(), DlgMail::TAB_SYSTEM);
    const struct {
        bool hideRead;
        // Hiding read mail drops 4 but keeps 3, as an untaken attachment still needs the player.
        std::vector<unsigned> ids; // the rows' mails, then the end row
    } cases[] = {{false, {1, 3, 4}}, {true, {1, 3}}};
    for (const auto& c : cases) {
        // The button toggles, so it is clicked only when the list is not yet in the wanted mode.
        if (mail->GetMailList()->IsHideRead() != c.hideRead)
            Click(kList + ".btnHide");
        Pump();
        const auto& rows = mail->GetMailList()->GetRows();
        for (size_t i = 0; i < c.ids.size(); ++i)
            EXPECT_EQ(rows[i].m_mailId, c.ids[i]) << "row " << i << (c.hideRead ? " hiding read" : "");
        // The end row is an entry with mail id 0 right after the last mail. Rows count from 0 and
        // clips from 1: with three mails it is rows[3], shown by bgline04, and bgline05 must be
        // hidden.
        EXPECT_EQ(rows[c.ids.size()].m_mailId, 0u);
        EXPECT_TRUE(Visible(kList + ".bgmailgroup.bgline" + Two(int(c.ids.size()) + 1)));
        EXPECT_EQ(Row(int(c.ids.size()) + 1, ".txtmailname"), c.hideRead ? "End unread" : "End");
        EXPECT_FALSE(Visible(kList + ".bgmailgroup.bgline" + Two(int(c.ids.size()) + 2)));
        EXPECT_EQ(Row(1, ".txtmailsender"), "System") << "a system mail's sender whatever its nickname";
    }
    // The hide setting belongs to the list both tabs share, so it still holds after the change of
    // tab.
    Click(kMail + ".btnsixin");
    Pump();
    EXPECT_EQ(mail->GetMailList()->GetRows()[0].m_mailId, 0u) << "the read private mail is hidden";
}

TEST_F(MailScreenTest, TheListAsksForThePageAfterTheMailHeldOnlyBelowTheTotal)
{
    // Eight of the twelve private mails are held, so the next page has to start at offset 8, the
    // number held and not a page number.
    for (unsigned i = 1; i <= 8; ++i)
        mgr->AddMail(Mail(i, "10002", CMail::FLAG_READ, int(1000 - i)));
    Counters(1, 12, 0, 0);
    Open();
    ASSERT_EQ(mail->GetTab(), DlgMail::TAB_PRIVATE);
    const auto pages = MailRequests("get_mail", 1, 3000);
    ASSERT_EQ(pages.size(), 1u);
    EXPECT_NE(pages[0].query.find("type=2&offset=8&count_limit=8"), std::string::npos) << pages[0].query;
    Pump();
    for (unsigned i = 9; i <= 12; ++i)
        mgr->AddMail(Mail(i, "10002", CMail::FLAG_READ, int(1000 - i)));
    // Closing and opening again gives the list a new occasion to ask for a page; without it the
    // missing request would prove little.
    mail->BackToLastDlg();
    Open();
    EXPECT_EQ(MailRequests("get_mail", 2, 300).size(), 1u) << "with all 12 held nothing more is asked";
}

// A match start releases the lobby's menus while a page is on its way: the reply still lands in
// the mail manager and writes into no released page.
TEST_F(MailScreenTest, APageReplyAfterTheMenusAreReleasedTouchesNoPage)
{
    Answer("get_mail", R"({"result":0,"data":{"exists_more_mails":false,"mails":[{"ggi":1001,"id":7,)"
                       R"("from_uid":"10002","title":"Hi","content":"x","time":5,"flags":0}]}})");
    // The portal counts one private mail and the manager holds none, so opening the screen has to
    // ask for a page.
    Counters(1, 1, 0, 0);
    // Held before Open, or the reply could arrive while the menus still exist and the test would
    // miss its case.
    HoldPages(true);
    Open();
    ASSERT_EQ(MailRequests("get_mail", 1, 3000).size(), 1u);
    // The game's pointer to the menus is cleared first, so that it never points at released ones.
    if (game)
        game->SetLGM(nullptr);
    lgm->Release();
    testkit::DropSingleton<LGM>();
    // These pointers now refer to destroyed objects; clearing them keeps the teardown from using
    // them.
    lgm = nullptr;
    mail = nullptr;
    HoldPages(false);
    // The request stops being pending once its reply was handled, which here happens with no mail
    // screen left.
    ASSERT_TRUE(gameThread->PumpUntil([&] { return !web->existsPendingRequest("mails"); }, 3000));
    ASSERT_EQ(mgr->m_mails.size(), 1u) << "the reply still reaches the manager";
}

TEST_F(MailScreenTest, TheAttachmentBlockListsEachAttachmentWithItsState)
{
    auto item = [](int type, int quantity, const char* name, bool taken) {
        CMailAttachItem a;
        a.value1 = type;
        a.value2 = quantity;
        a.text = name;
        a.taken = taken;
        return a;
    };
    // The money text comes from the game's own function, so the test does not depend on its
    // wording. The item of type 1, which has no name, is expected to show it.
    const std::string money = GetMoneyTextOrAvatarName(3, 500).c_str();
    // The markup's brackets are the bytes 0x12 and 0x13. The literals are split because a hex
    // escape takes every hex digit that follows: in "\x12font" the f would become part of the
    // escape.
    const std::string open = "\x12" "font color='#00ff00'" "\x13" "Open" "\x12" "/font" "\x13";
    const struct {
        std::vector<CMailAttachItem> items;
        std::string block;
        bool untaken;
    } cases[] = {
        {{item(1, 500, "", true)}, money + ": Claimed", false},
        {{item(4, 3, "Pearl", false)}, "[Pearl] ×3: " + open, true},
        {{item(4, 1, "Pearl", true), item(4, 2, "Shell", false)}, "[Pearl]: Claimed\n[Shell] ×2: " + open, true},
    };
    for (const auto& c : cases) {
        bool untaken = false;
        EXPECT_EQ(MailContent::AttachmentBlock(c.items, untaken), c.block);
        EXPECT_EQ(untaken, c.untaken);
    }
}

TEST_F(MailScreenTest, OpeningAMailMarksItReadOnceAndAClaimTakesEveryAttachment)
{
    // Unread and with untaken attachments, so opening it has two things to ask of the portal: the
    // read flag and the attachment list.
    mgr->AddMail(Mail(7, "0", CMail::FLAG_HAS_ATTACHMENT | CMail::FLAG_ATTACHMENT_UNTAKEN, 100));
    Answer("get_attachments", R"({"result":0,"data":{"mail_id":7,"attachments":[)"
                              R"({"id":1,"type":4,"quantity":3,"name":"Pearl","gotten":false},)"
                              R"({"id":2,"type":4,"quantity":1,"name":"Shell","gotten":false}]}})");
    Counters(0, 0, 1, 1);
    Open();
    Pump();
    TapThrough(kList + ".btnscroll", kList + ".bgmailgroup.bgline01.mail");
    ASSERT_EQ(mail->GetCurState(), DlgMail::STATE_CONTENT);
    EXPECT_FALSE(Visible(kContent + ".btnlingqu02")) << "no claim before the list arrives";
    // The two replies may arrive in either order, so the wait covers both, and the page is updated
    // within it because the claim button appears only as the page takes in the list.
    ASSERT_TRUE(gameThread->PumpUntil([&] {
        mail->UpdateGeneral(16);
        return Visible(kContent + ".btnlingqu02") && (mgr->GetMail(7)->m_flags & CMail::FLAG_READ);
    }));
    EXPECT_NE(Text(kContent + ".txtmailcontent").find("[Pearl] ×3"), std::string::npos);
    mail->EnterMailState(DlgMail::STATE_LIST, reinterpret_cast<const void*>(uintptr_t(1)));
    // For this state the pointer is not an address: it carries the mail id as its value and must
    // not be dereferenced. STATE_WRITE differs, as it takes the address of a MailWriteInfo.
    mail->EnterMailState(DlgMail::STATE_CONTENT, reinterpret_cast<const void*>(uintptr_t(7)));
    Pump();
    EXPECT_EQ(MailRequests("set_read_flag", 2, 300).size(), 1u) << "a read mail is not marked again";

    Click(kContent + ".btnlingqu02");
    EXPECT_FALSE(Visible(kContent + ".btnlingqu02")) << "hidden at once";
    // No reply is scripted for the claim, so the default success lets it through and the
    // attachments turn to taken.
    ASSERT_TRUE(gameThread->PumpUntil([&] { return !mgr->GetMail(7)->HasUngetAttachment(); }));
    Pump();
    for (const CMailAttachItem& a : mgr->GetMail(7)->m_attachments)
        EXPECT_TRUE(a.taken);
    // Only an open item is coloured, so no font markup may be left once all are claimed.
    EXPECT_EQ(Text(kContent + ".txtmailcontent").find("font color"), std::string::npos);
    // One request with attachment_id=0 covers both items; they are not claimed one by one.
    EXPECT_NE(MailRequests("fetch_attachment", 1)[0].query.find("attachment_id=0"), std::string::npos);
}

TEST_F(MailScreenTest, AComplaintEndsInItsResultBox)
{
    const struct {
        const char* reply;
        const char* box;
        bool reported;
    } cases[] = {{R"({"result":0})", "Reported", true}, {R"({"result":5})", "Report failed", false}};
    unsigned id = 20;
    for (const auto& c : cases) {
        // Each case gets a mail of its own, 21 and then 22, so the 0x40 flag set by the accepted
        // complaint cannot be mistaken for a result of the refused one.
        mgr->AddMail(Mail(++id, "10002", CMail::FLAG_READ | 0x20, 100));
        Answer("set_complaint_flag", c.reply);
        mail->EnterMailState(DlgMail::STATE_CONTENT, reinterpret_cast<const void*>(uintptr_t(id)));
        mail->Show(true);
        ASSERT_TRUE(Visible(kContent + ".btnlingqu01"));
        Click(kContent + ".btnlingqu01");
        // Accepted or refused, the complaint ends in the idle state, so one wait serves both cases
        // and the box and flag tell them apart.
        ASSERT_TRUE(gameThread->PumpUntil([&] {
            mail->UpdateGeneral(16);
            return mail->GetMailContent()->GetComplaintState() == MailContent::COMPLAINT_IDLE;
        }));
        EXPECT_EQ(LastBoxText(), c.box);
        EXPECT_EQ((mgr->GetMail(id)->m_flags & 0x40) != 0, c.reported);
    }
}

TEST_F(MailScreenTest, AMailThatLeftTheManagerSendsThePageBackToTheList)
{
    mgr->AddMail(Mail(5, "0", CMail::FLAG_READ, 100));
    Open();
    mail->EnterMailState(DlgMail::STATE_CONTENT, reinterpret_cast<const void*>(uintptr_t(5)));
    ASSERT_EQ(mail->GetCurState(), DlgMail::STATE_CONTENT);
    // Takes mail 5 away beneath its open page, which must then go back to the list by itself
    // during the following frames.
    mail->RefreshMailList();
    Pump();
    EXPECT_EQ(mail->GetCurState(), DlgMail::STATE_LIST);
    EXPECT_TRUE(mail->GetMailList()->IsShow());
    // No mail 99 was ever added, so the page has nothing to show from the start.
    mail->EnterMailState(DlgMail::STATE_CONTENT, reinterpret_cast<const void*>(uintptr_t(99)));
    Pump();
    EXPECT_EQ(mail->GetCurState(), DlgMail::STATE_LIST) << "an unknown id shows nothing";
}

TEST_F(MailScreenTest, TheComposerSendsOnlyWithAReceiverAndTextAndPostsTheFieldsInOrder)
{
    Open();
    Click(kMail + ".btnwrite");
    ASSERT_EQ(mail->GetCurState(), DlgMail::STATE_WRITE);
    MailWrite* composer = mail->GetWriteGroup()->GetComposer();
    // The first tap lacks a receiver, the second has one but neither title nor text. Only the
    // third, with a receiver and a text, may be sent; the empty title does not prevent it.
    Click(kComposer + ".btnsend");
    EXPECT_EQ(LastBoxText(), "No receiver");
    composer->SetMailReceiver(_UserId("10002"), "Coral");
    Click(kComposer + ".btnsend");
    EXPECT_EQ(composer->GetSendState(), MailWrite::SEND_EDITING) << "a receiver with neither title nor text";
    // Chosen for characters that need encoding: ë becomes %C3%AB, the space %20 and the ampersand
    // %26. A bare ampersand would end the content field early in the posted body.
    composer->SetMailContent("Hëllo & bye");
    composer->SetReplyMailId(7);
    Click(kComposer + ".btnsend");
    EXPECT_EQ(composer->GetSendState(), MailWrite::SEND_WAITING);
    // A second tap before the reply is in; it must not post the mail twice.
    Click(kComposer + ".btnsend");
    const auto sent = MailRequests("send_mail", 1, 3000);
    ASSERT_EQ(sent.size(), 1u) << "taps while waiting send nothing";
    EXPECT_EQ(sent[0].method, "POST");
    EXPECT_EQ(sent[0].body, "action=send_mail&to_uid=10002&title=&content=H%C3%ABllo%20%26%20bye&reply_mail_id=7");
    // send_mail has no scripted reply either, so the default success leads to the "Sent" box.
    ASSERT_TRUE(gameThread->PumpUntil([&] {
        mail->UpdateGeneral(16);
        return composer->GetSendState() == MailWrite::SEND_SHOWN;
    }));
    EXPECT_EQ(LastBoxText(), "Sent");
}

// A mail left while its send was under way: its late reply does not end the next mail written.
TEST_F(MailScreenTest, ALateSendReplyLeavesTheNextMailAlone)
{
    Open();
    Click(kMail + ".btnwrite");
    MailWrite* composer = mail->GetWriteGroup()->GetComposer();
    composer->SetMailReceiver(_UserId("10002"), "Coral");
    composer->SetMailContent("first");
    Click(kComposer + ".btnsend");
    ASSERT_EQ(composer->GetSendState(), MailWrite::SEND_WAITING);
    mail->OnClickCommonBack();
    // The callback takes the pressed button as a pointer to its number: 10 confirms, 20 keeps the
    // mail. Here the unsent text is given up while the send is still waiting.
    int confirm = 10;
    mail->CallbackMailWrite(&confirm);
    ASSERT_EQ(mail->GetCurState(), DlgMail::STATE_LIST);
    // The second mail is written in the same composer object, so a reply not tied to its own mail
    // would change the new one's state.
    Click(kMail + ".btnwrite");
    ASSERT_EQ(mail->GetCurState(), DlgMail::STATE_WRITE);
    ASSERT_EQ(MailRequests("send_mail", 1, 3000).size(), 1u);
    // The condition is never true, so this pumps for the whole 600 ms and gives the late reply
    // time to be delivered before the state is checked.
    gameThread->PumpUntil([&] {
        mail->UpdateGeneral(16);
        return false;
    }, 600);
    EXPECT_EQ(composer->GetSendState(), MailWrite::SEND_EDITING);
    EXPECT_NE(LastBoxText(), "Sent");
    EXPECT_EQ(mail->GetCurState(), DlgMail::STATE_WRITE);
}

TEST_F(MailScreenTest, TheWayBackFromTheWritePage)
{
    mgr->AddMail(Mail(9, "10002", CMail::FLAG_READ | 0x10, 100, "Hi"));
    Open();
    // A reply from a mail, sent: back to the list, not to the mail.
    mail->EnterMailState(DlgMail::STATE_CONTENT, reinterpret_cast<const void*>(uintptr_t(9)));
    Click(kContent + ".btnreceive");
    ASSERT_EQ(mail->GetCurState(), DlgMail::STATE_WRITE);
    EXPECT_STREQ(mail->GetWriteGroup()->GetComposer()->GetTitle(), "Re: Hi");
    EXPECT_EQ(mail->GetWriteGroup()->GetComposer()->GetReplyMailId(), 9u);
    // Called directly in place of a real send, as only the way back is of interest here.
    mail->FinishWritePage();
    EXPECT_EQ(mail->GetCurState(), DlgMail::STATE_LIST);

    // From a player card: an empty mail closes the screen, a written one asks first.
    DlgBase* home = lgm->GetDlg(LGM::DLG_AQUARIUM);
    // What a player card hands over: the receiver is known, and the write page is entered directly
    // without the list before it.
    MailWriteInfo card;
    card.receiverId = _UserId("10002");
    card.receiverName = "Coral";
    for (const bool written : {false, true}) {
        // Closes what the reply above or the previous pass left open, so that both passes start
        // from a closed screen.
        mail->BackToLastDlg();
        mail->SetLastDlg(home);
        mail->Show(true);
        mail->EnterMailState(DlgMail::STATE_WRITE, &card);
        if (written)
            mail->GetWriteGroup()->SetMailContent("Hello");
        // With nothing written the screen closes at once, so IsShow equals `written` in both
        // passes. The written mail goes on to the question: keeping it leaves the screen up,
        // confirming closes it and ends in STATE_NONE.
        mail->OnClickCommonBack();
        EXPECT_EQ(mail->IsShow(), written) << (written ? "written" : "empty");
        if (!written)
            continue;
        EXPECT_EQ(LastBoxText(), "Discard?");
        int keep = 20;
        mail->CallbackMailWrite(&keep);
        EXPECT_TRUE(mail->IsShow());
        int confirm = 10;
        mail->CallbackMailWrite(&confirm);
        EXPECT_FALSE(mail->IsShow());
        EXPECT_EQ(mail->GetCurState(), DlgMail::STATE_NONE);
    }
}

// A reply's title holds the other player's title: the composer shows and sends it without his
// markup, as the mail page showed it.
// A mail whose sender the client does not know yet names him by the mail's own nickname, not
// by the last mail's sender, whose card the name button would open.
TEST_F(MailScreenTest, AMailOfAnUnknownSenderDoesNotKeepTheLastSendersName)
{
    UserInfoBasic known;
    known.m_name = "Coral Reef";
    // Only 10002 is put into the client's cache, under a name that differs from the mail's
    // nickname: "Coral Reef" can come only from the cache, while "Pearl" for 10003 can come only
    // from the mail.
    session->m_client.GetUserCache().UpdateUser(_UserId("10002"), known);
    mgr->AddMail(Mail(8, "10002", CMail::FLAG_READ, 100));
    mgr->AddMail(CMail(1001, 9, _UserId("10003"), "Pearl", 2, "", "Yo", "text", 100, CMail::FLAG_READ));
    Open();
    MailContent* page = mail->GetMailContent();
    // The known sender goes first, so that there is a name which could linger when the unknown one
    // follows.
    mail->EnterMailState(DlgMail::STATE_CONTENT, reinterpret_cast<const void*>(uintptr_t(8)));
    Pump(1);
    EXPECT_STREQ(page->GetSenderName(), "Coral Reef");
    mail->EnterMailState(DlgMail::STATE_CONTENT, reinterpret_cast<const void*>(uintptr_t(9)));
    // One frame has to be enough; the old name must not show even briefly.
    Pump(1);
    EXPECT_STREQ(page->GetSenderName(), "Pearl");
    EXPECT_EQ(Text(kContent + ".txtmailtitle01").find("Coral"), std::string::npos);
}

TEST_F(MailScreenTest, AReplysTitleLosesTheSendersMarkup)
{
    // Split literals again, since the f of "font" would otherwise join the hex escape.
    mgr->AddMail(Mail(9, "10002", CMail::FLAG_READ | 0x10, 100, "\x12" "font color='#ff0000'" "\x13" "Hi"));
    Open();
    mail->EnterMailState(DlgMail::STATE_CONTENT, reinterpret_cast<const void*>(uintptr_t(9)));
    Click(kContent + ".btnreceive");
    ASSERT_EQ(mail->GetCurState(), DlgMail::STATE_WRITE);
    const std::string title = mail->GetWriteGroup()->GetComposer()->GetTitle();
    EXPECT_EQ(title.find('\x12'), std::string::npos) << title;
    EXPECT_EQ(title.find('\x13'), std::string::npos) << title;
    // rfind with position 0 matches only at the start, so this asks that the title still begins
    // with the reply prefix after the markup was removed.
    EXPECT_EQ(title.rfind("Re: ", 0), 0u) << title;
}

// The title is limited by display width and the text by bytes, and neither cut may split a
// character. GetValue is compared with an exact prefix of the input, so half a character left at
// the end would show up.
TEST_F(MailScreenTest, TheTitleIsCutToItsWidthAndTheTextToItsBytesOnACharacterBoundary)
{
    std::string wide, longText;
    for (int i = 0; i < 17; ++i)
        wide += "\xE6\xB5\xB7"; // three bytes, width 2
    for (int i = 0; i < 3000; ++i)
        longText += "\xC3\xA9"; // two bytes, width 1
    MailWrite* composer = mail->GetWriteGroup()->GetComposer();
    // A title width of 32 holds 16 wide characters, or "ab" and 15 of them. The text holds 4095
    // bytes: with two-byte characters alone the last odd byte stays unused, giving 4094, while a
    // leading "a" makes the count come out at 4095.
    const struct {
        CCustomEditBox* box;
        std::string in;
        size_t bytes;
    } cases[] = {{composer->GetTitleBox(), wide, 16 * 3},
                 {composer->GetTitleBox(), "ab" + wide, 2 + 15 * 3},
                 {composer->GetTitleBox(), "short", 5},
                 {composer->GetContentBox(), longText, 4094},
                 {composer->GetContentBox(), "a" + longText, 4095}};
    for (const auto& c : cases) {
        c.box->SetValue(c.in.c_str());
        EXPECT_EQ(std::string(c.box->GetValue()), c.in.substr(0, c.bytes)) << c.bytes;
    }
}

TEST_F(MailScreenTest, ThePickerFetchesRecentContactsOncePerLoginInRowsOfTwo)
{
    std::string contacts;
    for (int i = 1; i <= 7; ++i)
        contacts += std::string(i > 1 ? "," : "") + R"({"uid":"2000)" + std::to_string(i) + R"(","nickname":"P)" +
                    std::to_string(i) + R"(","gender":"male","portrait":""})";
    Answer("get_recent_contacts", R"({"result":0,"data":[)" + contacts + "]}");
    // A global that other tests may have left cleared, so it is set here to get the state right
    // after a login, in which the first selection fetches.
    g_needRefreshContacts = true;
    Open();
    Click(kMail + ".btnwrite");
    Click(kComposer + ".btnxuanze");
    MailContacts* picker = mail->GetWriteGroup()->GetContacts();
    ASSERT_TRUE(picker->IsShow());
    EXPECT_EQ(Text(kPicker + ".txtsearch"), "Loading");
    ASSERT_TRUE(gameThread->PumpUntil([&] {
        mail->UpdateGeneral(16);
        return mgr->m_recentContacts.size() == 7;
    }));
    Pump();
    EXPECT_TRUE(Visible(kPicker + ".bgScrollbargroup")) << "4 rows do not fit 3";
    EXPECT_TRUE(Visible(kPicker + ".bglinegroup.bggroup04"));
    EXPECT_FALSE(Visible(kPicker + ".bglinegroup.bggroup04.bgline02")) << "the seventh stands alone";
    // Away to the friends and back again: the recent contacts are chosen a second time and must
    // come from what was already fetched.
    Click(kPicker + ".btnplayer02");
    Click(kPicker + ".btnplayer01");
    EXPECT_EQ(MailRequests("get_recent_contacts", 2, 300).size(), 1u) << "one fetch per login";

    // The second entry of the first row is the second contact, P2 with id 20002. Choosing it also
    // closes the picker and returns to the composer.
    TapThrough(kPicker + ".btnscroll", kPicker + ".bglinegroup.bggroup01.bgline02.bgline");
    EXPECT_EQ(mail->GetWriteGroup()->GetSubState(), MailWriteGroup::SUB_COMPOSER);
    EXPECT_STREQ(mail->GetWriteGroup()->GetComposer()->GetReceiverName(), "P2");
    EXPECT_STREQ(mail->GetWriteGroup()->GetComposer()->GetReceiverId().c_str(), "20002");
}

// The two tabs share one list: a tab chosen after the other was scrolled down starts at its top,
// else its few rows lay above the kept first row and none showed.
TEST_F(MailScreenTest, ATabChosenAfterTheOtherWasScrolledShowsItsContactsFromTheTop)
{
    std::string contacts;
    for (int i = 1; i <= 20; ++i)
        contacts += std::string(i > 1 ? "," : "") + R"({"uid":")" + std::to_string(20000 + i) + R"(","nickname":"P)" +
                    std::to_string(i) + R"(","gender":"male","portrait":""})";
    Answer("get_recent_contacts", R"({"result":0,"data":[)" + contacts + "]}");
    g_needRefreshContacts = true;
    FriendInfo_V3 pal;
    pal.m_user.m_userId = _UserId("30001");
    pal.m_user.m_name = "Finn";
    pal.m_user.m_state = UserInfo_V2::STATE_ONLINE;
    pal.m_realFriend = 1;
    // Goes through the client's own handler for an added friend, and the count is asserted so that
    // an empty friends tab cannot pass for the error looked for below.
    session->m_client.OnLobbyAddFriendRet(0, pal, false);
    ASSERT_EQ(session->m_client.GetFriendCount(), 1u);
    Open();
    Click(kMail + ".btnwrite");
    Click(kComposer + ".btnxuanze");
    MailContacts* picker = mail->GetWriteGroup()->GetContacts();
    ASSERT_TRUE(gameThread->PumpUntil([&] {
        mail->UpdateGeneral(16);
        return mgr->m_recentContacts.size() == 20;
    }));
    Pump();
    // Scrolled down the recent contacts.
    picker->GetBook().SetFirstItemIdx(6);
    picker->GetBook().Rebind();
    Click(kPicker + ".btnplayer02");
    Pump();
    EXPECT_TRUE(Visible(kPicker + ".bglinegroup.bggroup01"));
    EXPECT_EQ(Text(kPicker + ".bglinegroup.bggroup01.bgline01.txtplayername"), "Finn");
}

TEST_F(MailScreenTest, AFailedContactsFetchIsAskedAgainAtTheNextSelection)
{
    // Any result other than 0 will do: the fetch ends without contacts and must not count as the
    // one fetch of this login.
    Answer("get_recent_contacts", R"({"result":3})");
    g_needRefreshContacts = true;
    Open();
    Click(kMail + ".btnwrite");
    Click(kComposer + ".btnxuanze");
    ASSERT_EQ(MailRequests("get_recent_contacts", 1, 3000).size(), 1u);
    MailContacts* picker = mail->GetWriteGroup()->GetContacts();
    // The end of loading is the sign to wait for, as a failed fetch adds no contacts that could be
    // counted.
    ASSERT_TRUE(gameThread->PumpUntil([&] {
        mail->UpdateGeneral(16);
        return !picker->IsLoading();
    }));
    Pump();
    EXPECT_EQ(Text(kPicker + ".txtsearch"), "No recent");
    EXPECT_EQ(MailRequests("get_recent_contacts", 2, 200).size(), 1u) << "not repeated at once";
    // Choosing the tab already shown counts as a new selection, so the failed fetch is tried again
    // and the second request arrives.
    Click(kPicker + ".btnplayer01");
    EXPECT_EQ(MailRequests("get_recent_contacts", 2, 3000).size(), 2u);
}

} // namespace mail_screen_test
