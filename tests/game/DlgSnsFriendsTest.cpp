// The microblog friend picker on an overlay movie of its clips, against a fake platform whose
// answers come from another thread (as the networks' do) and reach the picker through the game
// thread's queue: paged and capped lists, the eight-friend limit, the composed post, the share
// mode's length limit and picture, the binding choice, errors and reopening.
#include "Game/menu/DlgSnsFriends.h"

#include "Game/Network/CGameSession.h"
#include "Game/app/AppBridges.h"
#include "Game/game/Game.h"
#include "Game/menu/CustomControl.h"
#include "Game/menu/DlgHeadCapturer.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/GameThreadQueue.h"
#include "support/MenuPackFixture.h"
#include "support/UiStringsFixture.h"
#include "vkrn_client/ClientSettings.h"
#include "vkrn_client/DeviceIdentity.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {
namespace test_DlgSnsFriends {

// Paths in this file leave out the movie's own name, "CGM", which Clip() puts in front when it
// looks a clip up.
const std::string kRoot = "modelist";

// Clip names carry two digits, so 3 becomes "03" and 12 stays "12".
std::string Two(int n)
{
    return (n < 10 ? "0" : "") + std::to_string(n);
}

// Slots count from 1, while the friends made by TencentPage count from 0. In an unscrolled list
// Row(1) therefore shows friend 0.
std::string Row(int n)
{
    return kRoot + ".bgsdkgroup01.group.bg" + Two(n);
}

// The slot of a picked friend on the compose page, also counted from 1.
std::string Mention(int n)
{
    return kRoot + ".bgsdkgroup02.bgfriendgroup.bg" + Two(n);
}

// The positions matter as well as the names: the tests take their cursor from clip centres, and a
// tap on the list is told apart by position alone.
std::string PickerMovie()
{
    testkit::ClipTreeMovie m("CGM");
    m.Box(kRoot + ".bgsdkgroup01.btnscroll", 200, 100, 700, 540);
    for (int n = 1; n <= DlgSnsFriends::kRowSlots; ++n) {
        // The row is drawn at its own origin and then placed, so its children keep row-relative
        // coordinates. Rows are 44 apart: row 3 starts at y 100 + 44 * 2 = 188.
        m.Box(Row(n), 0, 0, 500, 40, 3).Place(Row(n), 200, 100 + 44 * (n - 1));
        m.Box(Row(n) + ".btn", 0, 0, 500, 40);
        m.Text(Row(n) + ".text", 10, 10);
        m.Box(Row(n) + ".bgarrow", 460, 10, 480, 30, 2);
        m.Box(Row(n) + ".bghook", 430, 10, 450, 30);
    }
    m.Box(kRoot + ".bgsdkgroup01.bgScrollbargroup", 710, 100, 720, 540);
    m.Box(kRoot + ".bgsdkgroup01.bgScrollbargroup.btnBar", 710, 100, 720, 140);
    m.Box(kRoot + ".bgsdkgroup02.btn", 200, 100, 700, 300);
    m.Text(kRoot + ".bgsdkgroup02.txtinput", 210, 110);
    m.Box(kRoot + ".bgsdkgroup02.displaycallback", 560, 120, 690, 290);
    for (int n = 1; n <= DlgSnsFriends::kMentions; ++n) {
        m.Box(Mention(n), 0, 0, 110, 40, 2).Place(Mention(n), 200 + 120 * ((n - 1) % 4), 320 + 50 * ((n - 1) / 4));
        m.Box(Mention(n) + ".btn", 0, 0, 110, 40);
        m.Text(Mention(n) + ".text", 5, 10);
    }
    for (int n = 1; n <= 2; ++n) {
        const std::string b = kRoot + ".bgshare.btn" + Two(n);
        // The two buttons stand side by side, the first from x 250 to 450 and the second from 500
        // to 700. The share mode and the binding choice both use them.
        m.Box(b, 250 + 250 * (n - 1), 250, 450 + 250 * (n - 1), 350, 2);
        m.Text(b + ".text", 260 + 250 * (n - 1), 330);
        m.Box(b + ".bg", 260 + 250 * (n - 1), 260, 300 + 250 * (n - 1), 300, 3);
    }
    m.Box(kRoot + ".btnok", 420, 560, 540, 600, 3);
    m.Text(kRoot + ".btnok.text", 430, 570);
    m.Box(kRoot + ".btnWindowClose", 720, 60, 760, 100);
    // The message box is a separate dialog, so its clip lies beside the picker's root, not under
    // it. LastMessage() reads the messages from that dialog.
    m.Box("DlgMsgBox", 0, 0, 10, 10);
    return m.Bytes();
}

// What the fake platform was asked, in order.
struct Asked {
    // One of "login", "share" or "friends", according to the hook that was called.
    std::string op;
    int network = -1;
    // Only friend requests fill this in; it is the index of the first friend wanted.
    int start = 0;
    // Only shares fill these in. They stay empty for logins and friend requests.
    std::string text, image;
    // The pointer handed over with the request, which a real platform gives back to the callback.
    void* context = nullptr;
};
// Global because the hooks are plain functions with no object to write to. SetUp clears it, and
// tests that loop over cases clear it again for each one.
std::vector<Asked> g_asked;

// Only records the request and never calls the callback. The test sends the answer itself through
// LoginAnswered(), so it decides when, in what order and how often answers arrive.
bool FakeLogin(int network, SnsLoginCallback, void* context)
{
    g_asked.push_back({"login", network, 0, "", "", context});
    return true;
}
// A null text or picture is recorded as "", since a std::string can't be built from null. A test
// therefore can't tell null from empty here.
void FakeShare(int network, const char* image, const char* text, SnsShareCallback, void* context)
{
    g_asked.push_back({"share", network, 0, text ? text : "", image ? image : "", context});
}
void FakeFriends(int network, int start, SnsFriendListCallback, void* context)
{
    g_asked.push_back({"friends", network, start, "", "", context});
}

// Tencent friends first..first+count-1 with "hasnext" (0: more pages follow).
std::string TencentPage(int first, int count, int hasNext)
{
    // Friend i gets openid "o<i>", name "f<i>" and nick "Nick <i>". Name and nick differ so that a
    // test can see which one was used, and pages with separate ranges never share an id.
    std::string info;
    for (int i = first; i < first + count; ++i)
        info += (i > first ? "," : "") + std::string(R"({"openid":"o)") + std::to_string(i) + R"(","name":"f)" +
                std::to_string(i) + R"(","nick":"Nick )" + std::to_string(i) + R"("})";
    // The flag runs against intuition: 0 asks the picker to go on and 1 marks the last page.
    return R"({"ret":0,"data":{"info":[)" + info + R"(],"hasnext":)" + std::to_string(hasNext) + "}}";
}

// Each test plays both the player, through Tap and TapRow, and the network, through LoginAnswered
// and FriendsAnswered. Nothing that an answer queues takes effect until Frames() pumps the queue.
class DlgSnsFriendsTest : public testkit::MenuPackFixture {
protected:
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        // The movie has to be in the pack before the overlay is created and initialised, because
        // the picker's clips come from it.
        Mount({{"ui/CGM.swf", PickerMovie()}});
        // The region is a global that outlives the test, so it is kept here and put back in
        // TearDown. Most of the tests need "cn", because sharing in another region asks no network
        // at all.
        savedRegion = _app_lobby_region;
        _app_lobby_region = "cn";
        g_asked.clear();
        AppBridge_SetLoginSnsHook(&FakeLogin);
        AppBridge_SetShareSnsHook(&FakeShare);
        AppBridge_SetFriendListSnsHook(&FakeFriends);
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        // This name replaces the %s of string 1911 in the composed post.
        session->m_client.GetCurUser().m_name = "Reefer";
        cgm = CGM::newInstance();
        cgm->Init(0);
        picker = dynamic_cast<DlgSnsFriends*>(cgm->GetDlg(CGM::DLG_SNS_FRIENDS));
        ASSERT_NE(nullptr, picker);
        // Installed last: the display's set-up puts a queue of its own in place.
        gameThread = std::make_unique<testkit::GameThreadQueue>();
        // Shows that the picker found every row clip the movie offers. With fewer slots the row
        // taps below would test nothing.
        ASSERT_EQ(DlgSnsFriends::kRowSlots, int(picker->GetRowSlots().size()));
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp: the queue was installed last, so it goes
        // first. Dropping the overlay then ends the picker, and the hooks are cleared only after
        // that.
        gameThread.reset();
        testkit::DropSingleton<CGM>();
        testkit::DropSingleton<CGameSession>();
        delete game;
        AppBridge_SetLoginSnsHook(nullptr);
        AppBridge_SetShareSnsHook(nullptr);
        AppBridge_SetFriendListSnsHook(nullptr);
        _app_lobby_region = savedRegion;
        MenuPackFixture::TearDown();
    }
    fplayer::character* Clip(const std::string& path) { return cgm->GetMovie()->Find(("CGM." + path).c_str()); }
    // Reads the clip's own flag and not its parents', so a row can count as visible inside a
    // hidden group. A missing clip counts as hidden, which means a mistyped path would let an
    // EXPECT_FALSE pass.
    bool Visible(const std::string& path)
    {
        fplayer::character* c = Clip(path);
        return c && c->m_visible;
    }
    RoradeVO::Cursor Over(const std::string& path)
    {
        RoradeVO::Cursor at;
        at.x = DlgBase::GetChrCenterSwfX(Clip(path));
        at.y = DlgBase::GetChrCenterSwfY(Clip(path));
        return at;
    }
    // Calls the picker's handlers directly with the clip already chosen, in the order press,
    // release, click. The movie's own hit test takes no part, so a tap also reaches a clip that is
    // hidden.
    void Tap(const std::string& path)
    {
        const RoradeVO::Cursor at = Over(path);
        fplayer::character* clip = Clip(path);
        ASSERT_NE(nullptr, clip) << path;
        picker->onPressedGeneral(nullptr, clip, 0, at);
        picker->onReleasedGeneral(nullptr, clip, 0, at);
        picker->onClickedGeneral(nullptr, clip, 0, at);
    }
    // A finger on the list's touch area over a row slot.
    void TapRow(int n)
    {
        // The clip passed is the same touch area for every row; only the cursor names the row. For
        // row 3 the cursor's y is 188 + 20 = 208.
        const RoradeVO::Cursor at = Over(Row(n) + ".btn");
        fplayer::character* area = Clip(kRoot + ".bgsdkgroup01.btnscroll");
        picker->onPressedGeneral(nullptr, area, 0, at);
        picker->onReleasedGeneral(nullptr, area, 0, at);
        picker->onClickedGeneral(nullptr, area, 0, at);
    }
    void Frames(int count = 2)
    {
        for (int i = 0; i < count; ++i) {
            // The queue is pumped first, so an answer that is waiting is handled before the movie
            // and the picker advance in the same frame.
            gameThread->Pump();
            cgm->GetMovie()->Update(33, true);
            picker->Update(33);
        }
    }
    // The platform's callbacks, made on another thread as the UI thread makes them.
    template <class Call>
    void FromUiThread(Call call)
    {
        // Joining at once means the callback has returned before the test goes on, so lambdas may
        // capture locals by reference. What the callback queued still waits for the next Pump().
        std::thread ui(call);
        ui.join();
    }
    void LoginAnswered(bool ok = true, int network = 1)
    {
        // The picker goes in as the last argument, the same pointer that the login hook received
        // as its context.
        FromUiThread([&] { DlgSnsFriends::SNSLoginCallback(ok, network, nullptr, nullptr, picker); });
        Frames(1);
    }
    void FriendsAnswered(const std::string& json, bool ok = true, int network = 1)
    {
        FromUiThread([&] { DlgSnsFriends::SNSGetFriendListCallback(ok, network, json, picker); });
        // This frame handles the page, and with it any request for the next one, so the test can
        // send the following page straight away.
        Frames(1);
    }
    // Friend mode on network 1 with `count` friends loaded in one page.
    void OpenWithFriends(int count)
    {
        // The network has to be set before Show(), which starts the login for it.
        picker->m_network = 1;
        picker->SetSnsForShare(false, nullptr, nullptr);
        picker->Show(true);
        LoginAnswered();
        FriendsAnswered(TencentPage(0, count, 1));
        Frames(2);
        // A failed ASSERT leaves only this helper, not the test that called it.
        ASSERT_EQ(DlgSnsFriends::STATE_PICKING, picker->GetState());
    }
    // The start index of each friend request since g_asked was last cleared, which shows both how
    // many pages were asked for and from where.
    std::vector<int> FriendStarts() const
    {
        std::vector<int> starts;
        for (const Asked& a : g_asked)
            if (a.op == "friends")
                starts.push_back(a.start);
        return starts;
    }
    std::string LastMessage()
    {
        // Looks at the newest message without removing it, so an older text is still returned if
        // nothing new was queued. Without any message the result is "".
        auto* box = dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX));
        return box && !box->GetQueue().empty() ? box->GetQueue().back().text : "";
    }

    // A member, so the strings are in place before SetUp builds the dialogs. The space that ends
    // 1911 separates the text from the first mention.
    testkit::UiStrings strings{2000, {{1909, "Too many"}, {1910, "Pick one"}, {1911, "Join %s in the reef "},
                                      {1912, "Too long"}}};
    // Held by pointer because it must be created late in SetUp and destroyed before the overlay in
    // TearDown.
    std::unique_ptr<testkit::GameThreadQueue> gameThread;
    std::string savedRegion;
    Game* game = nullptr;
    CGameSession* session = nullptr;
    CGM* cgm = nullptr;
    // Belongs to the overlay and dangles once CGM is dropped.
    DlgSnsFriends* picker = nullptr;
};

TEST_F(DlgSnsFriendsTest, ATencentListArrivesInPagesUntilTheLastPage)
{
    // Show() asks for a login, the login's answer asks for friends from 0, and each page that
    // promises more asks again from the number received so far: 0, 30, then 60.
    picker->m_network = 1;
    picker->Show(true);
    EXPECT_EQ(DlgSnsFriends::STATE_LOADING, picker->GetState());
    ASSERT_EQ(1u, g_asked.size());
    EXPECT_EQ("login", g_asked[0].op);
    EXPECT_EQ(picker, g_asked[0].context);
    LoginAnswered();
    FriendsAnswered(TencentPage(0, 30, 0));
    FriendsAnswered(TencentPage(30, 30, 0));
    EXPECT_EQ(DlgSnsFriends::STATE_LOADING, picker->GetState()) << "still loading between pages";
    FriendsAnswered(TencentPage(60, 10, 1));
    EXPECT_EQ((std::vector<int>{0, 30, 60}), FriendStarts());
    Frames(1);
    EXPECT_EQ(DlgSnsFriends::STATE_PICKING, picker->GetState());
    EXPECT_EQ(70, picker->GetTotalDisplayListNb());
    EXPECT_TRUE(Visible(Row(1))) << "rows are shown";
    EXPECT_TRUE(Visible(kRoot + ".bgsdkgroup01.bgScrollbargroup")) << "more rows than fit";
}

TEST_F(DlgSnsFriendsTest, PagingStopsAtTheCapOrAtAPageThatAddsNothing)
{
    // In the first case the fifth page still promises more, but 5 * 30 = 150 rows reach the cap
    // and no request from 150 follows. In the other two, the second page brings no friends, so the
    // 30 rows already there are kept and shown.
    const struct {
        const char* name;
        std::vector<std::string> pages;
        std::vector<int> starts;
        int rows;
    } cases[] = {
        {"cap of 150",
         {TencentPage(0, 30, 0), TencentPage(30, 30, 0), TencentPage(60, 30, 0), TencentPage(90, 30, 0),
          TencentPage(120, 30, 0)},
         {0, 30, 60, 90, 120},
         150},
        {"empty page asking for more", {TencentPage(0, 30, 0), R"({"ret":0,"data":{"hasnext":0}})"}, {0, 30}, 30},
        {"error after rows", {TencentPage(0, 30, 0), R"({"errcode":5,"msg":"busy"})"}, {0, 30}, 30},
    };
    for (const auto& c : cases) {
        g_asked.clear();
        // Without this the rows of the case before would be shown again and no login would be
        // asked for.
        picker->ClearFriends();
        picker->m_network = 1;
        picker->Show(true);
        LoginAnswered();
        for (const std::string& page : c.pages)
            FriendsAnswered(page);
        Frames(1);
        EXPECT_EQ(c.starts, FriendStarts()) << c.name;
        EXPECT_EQ(c.rows, picker->GetTotalDisplayListNb()) << c.name;
        EXPECT_EQ(DlgSnsFriends::STATE_PICKING, picker->GetState()) << c.name;
        picker->Show(false);
    }
}

// Closed and opened again while its list is on the way, the picker logs in again and asks again:
// both answers arrive, and each friend is still listed once.
TEST_F(DlgSnsFriendsTest, AListAskedForTwiceListsEachFriendOnce)
{
    // Sina's reply has another shape: "users" with numeric ids and a total count, in place of
    // Tencent's paged "info" array.
    const std::string sina =
        R"({"users":[{"id":7001,"name":"a"},{"id":7002,"name":"b"},{"id":7003,"name":"c"}],"total_number":3})";
    const struct {
        int network;
        std::string reply;
        int rows;
    } cases[] = {{0, sina, 3}, {1, TencentPage(0, 12, 1), 12}};
    for (const auto& c : cases) {
        g_asked.clear();
        picker->ClearFriends();
        picker->m_network = c.network;
        picker->Show(true);
        LoginAnswered(true, c.network);
        // The first friend request is still unanswered here, so closing and reopening leaves two
        // requests from 0 outstanding.
        Tap(kRoot + ".btnWindowClose");
        picker->Show(true);
        EXPECT_EQ(DlgSnsFriends::STATE_LOADING, picker->GetState()) << c.network;
        LoginAnswered(true, c.network);
        ASSERT_EQ((std::vector<int>{0, 0}), FriendStarts()) << c.network;
        FriendsAnswered(c.reply, true, c.network);
        // The second, identical reply must add nothing: the rows stay at 3 and 12 and don't double
        // to 6 and 24.
        FriendsAnswered(c.reply, true, c.network);
        Frames(1);
        EXPECT_EQ(c.rows, picker->GetTotalDisplayListNb()) << c.network;
        EXPECT_EQ(DlgSnsFriends::STATE_PICKING, picker->GetState()) << c.network;
        picker->Show(false);
    }
}

TEST_F(DlgSnsFriendsTest, FailuresWithoutRowsShowTheNetworksText)
{
    picker->m_network = 1;
    picker->Show(true);
    FromUiThread([&] {
        // The text lives only inside this call and is gone before the queue is pumped, so the
        // callback has to copy it and not keep the pointer.
        const std::string error = "auth refused";
        DlgSnsFriends::SNSLoginCallback(false, 1, nullptr, &error, picker);
    });
    Frames(2);
    EXPECT_EQ("auth refused", LastMessage());
    // The failed login doesn't end the loading: a later good answer is still accepted and lets the
    // list reply be tried.
    LoginAnswered();
    FriendsAnswered(R"({"errcode":3,"msg":"bad sign"})");
    Frames(1);
    EXPECT_EQ("bad sign", LastMessage());
    EXPECT_EQ(DlgSnsFriends::STATE_LOADING, picker->GetState()) << "an empty list stays loading";
    // A list of another network than the one in use is dropped.
    FriendsAnswered(TencentPage(0, 3, 1), true, 0);
    EXPECT_EQ(0, picker->GetTotalDisplayListNb());
}

TEST_F(DlgSnsFriendsTest, EightFriendsMayBePickedAndANinthIsRefused)
{
    OpenWithFriends(9);
    for (int n = 1; n <= 8; ++n)
        TapRow(n);
    EXPECT_EQ(8, picker->GetSelectedCount());
    EXPECT_TRUE(Visible(Row(8) + ".bghook"));
    TapRow(9);
    Frames(1);
    // The refused tap must leave the eight earlier picks as they were.
    EXPECT_EQ(8, picker->GetSelectedCount());
    EXPECT_EQ("Too many", LastMessage());
    EXPECT_FALSE(Visible(Row(9) + ".bghook"));
    // Unpicking one frees a place.
    TapRow(3);
    EXPECT_FALSE(Visible(Row(3) + ".bghook"));
    TapRow(9);
    EXPECT_EQ(8, picker->GetSelectedCount());
    EXPECT_TRUE(Visible(Row(9) + ".bghook"));
}

TEST_F(DlgSnsFriendsTest, ThePostMentionsThePickedFriendsAndClosesWhenSent)
{
    OpenWithFriends(5);
    // With nobody picked, the button only shows a message and the list stays open.
    Tap(kRoot + ".btnok");
    Frames(1);
    EXPECT_EQ("Pick one", LastMessage());
    // Rows count from 1 and friends from 0, so rows 2 and 4 are friends 1 and 3. The nicks and
    // names expected below follow from that.
    TapRow(2);
    TapRow(4);
    Tap(kRoot + ".btnok");
    ASSERT_EQ(DlgSnsFriends::STATE_COMPOSING, picker->GetState());
    EXPECT_TRUE(Visible(kRoot + ".bgsdkgroup02"));
    EXPECT_FALSE(Visible(kRoot + ".bgsdkgroup01"));
    EXPECT_TRUE(Visible(Mention(2)));
    EXPECT_FALSE(Visible(Mention(3)));
    EXPECT_STREQ("Nick 1", RoradeVO::GetText(Clip(Mention(1) + ".text")));
    // The text held by the picker has no mentions; "@f1 @f3 " is added only to what is sent.
    EXPECT_EQ("Join Reefer in the reef ", picker->GetShareText());
    Tap(kRoot + ".btnok");
    ASSERT_EQ("share", g_asked.back().op);
    EXPECT_EQ("Join Reefer in the reef @f1 @f3 ", g_asked.back().text) << "names, not nicks, in slot order";
    EXPECT_EQ("", g_asked.back().image);
    EXPECT_EQ(2, Clip(kRoot + ".btnok")->get_current_frame());
    // Counting the requests catches a second one of whatever kind, where looking at the last entry
    // would not.
    const size_t asked = g_asked.size();
    Tap(kRoot + ".btnok");
    EXPECT_EQ(asked, g_asked.size()) << "no second post while one is on its way";
    FromUiThread([&] { DlgSnsFriends::SNSShareCallback(true, 1, nullptr, picker); });
    Frames(1);
    EXPECT_FALSE(picker->IsShow()) << "a sent post closes the picker at the next frame";
    EXPECT_EQ(DlgSnsFriends::STATE_IDLE, picker->GetState());
}

TEST_F(DlgSnsFriendsTest, RemovingBothMentionsReturnsToTheListAndReopeningNeedsNoLogin)
{
    OpenWithFriends(3);
    TapRow(1);
    TapRow(2);
    Tap(kRoot + ".btnok");
    ASSERT_EQ(DlgSnsFriends::STATE_COMPOSING, picker->GetState());
    // The remaining mention moves up into the first slot, which is why the same slot is tapped
    // again to remove the second one.
    Tap(Mention(1) + ".btn");
    EXPECT_EQ(DlgSnsFriends::STATE_COMPOSING, picker->GetState());
    EXPECT_FALSE(Visible(Mention(2)));
    Tap(Mention(1) + ".btn");
    EXPECT_EQ(DlgSnsFriends::STATE_PICKING, picker->GetState());
    EXPECT_EQ(0, picker->GetSelectedCount());
    EXPECT_TRUE(Visible(kRoot + ".bgsdkgroup01"));
    // Taking a friend out on the compose page has to clear the hook in the list too, or the rows
    // would show picks that no longer count.
    for (int n = 1; n <= 3; ++n)
        EXPECT_FALSE(Visible(Row(n) + ".bghook")) << n;

    Tap(kRoot + ".btnWindowClose");
    EXPECT_FALSE(picker->IsShow());
    const size_t asked = g_asked.size();
    picker->Show(true);
    EXPECT_EQ(asked, g_asked.size()) << "the loaded list is shown again without a login";
    Frames(1);
    EXPECT_EQ(DlgSnsFriends::STATE_PICKING, picker->GetState());
    EXPECT_EQ(3, picker->GetTotalDisplayListNb());
}

TEST_F(DlgSnsFriendsTest, ShareModePostsThePreparedTextWithItsPictureBelowTheLimit)
{
    const struct {
        int chars;
        bool posted;
    } cases[] = {{140, true}, {141, false}};
    for (const auto& c : cases) {
        g_asked.clear();
        // Two-byte characters: the limit counts characters, not bytes.
        std::string text;
        // Each pass adds two bytes but one character. The accepted text is 140 characters in 280
        // bytes, so a limit that counted bytes would refuse it.
        for (int i = 0; i < c.chars; ++i)
            text += "\xc3\xa9";
        picker->SetSnsForShare(true, text.c_str(), "/tmp/shot.jpg");
        picker->Show(true);
        ASSERT_EQ(DlgSnsFriends::STATE_CHOOSE_SHARE, picker->GetState());
        EXPECT_TRUE(Visible(kRoot + ".bgshare"));
        EXPECT_FALSE(Visible(kRoot + ".btnok"));
        Tap(kRoot + ".bgshare.btn02");
        ASSERT_FALSE(g_asked.empty());
        EXPECT_EQ("login", g_asked.back().op);
        EXPECT_EQ(0, g_asked.back().network) << "the second button is Sina Weibo";
        LoginAnswered(true, 0);
        ASSERT_EQ(DlgSnsFriends::STATE_COMPOSING, picker->GetState());
        EXPECT_FALSE(Visible(kRoot + ".bgsdkgroup02.bgfriendgroup")) << "no mentions when sharing";
        Tap(kRoot + ".btnok");
        Frames(1);
        if (c.posted) {
            ASSERT_EQ("share", g_asked.back().op) << c.chars;
            EXPECT_EQ(text, g_asked.back().text);
            EXPECT_EQ("/tmp/shot.jpg", g_asked.back().image);
        } else {
            // The login is still the newest request, which shows that the share hook was never
            // called.
            EXPECT_EQ("login", g_asked.back().op) << c.chars << ": nothing sent";
            EXPECT_EQ("Too long", LastMessage());
        }
        picker->Show(false);
    }
}

// The photo mode marks its share as outstanding; only a post that is on its way may keep the mark,
// or a later share of any other kind would be credited as the photo's.
TEST_F(DlgSnsFriendsTest, APhotoShareThatEndsWithoutAPostLeavesNoMarkBehind)
{
    // The mark survives only the last of these, where the post has gone out and its answer may
    // still come.
    enum End { CLOSED_BEFORE_POSTING, POST_FAILED, CLOSED_WITH_POST_ON_ITS_WAY };
    const struct {
        End end;
        bool marked;
    } cases[] = {{CLOSED_BEFORE_POSTING, false}, {POST_FAILED, false}, {CLOSED_WITH_POST_ON_ITS_WAY, true}};
    for (const auto& c : cases) {
        // Set by hand in place of the photo mode, and again for each case, because the earlier
        // cases end with it cleared.
        g_bTakeHeadCapture = true;
        picker->SetSnsForShare(true, "my fish", "/tmp/shot.jpg");
        picker->Show(true);
        Tap(kRoot + ".bgshare.btn01");
        LoginAnswered(true, 1);
        ASSERT_EQ(DlgSnsFriends::STATE_COMPOSING, picker->GetState());
        if (c.end != CLOSED_BEFORE_POSTING)
            Tap(kRoot + ".btnok");
        if (c.end == POST_FAILED) {
            const std::string error = "rate limited";
            FromUiThread([&] { DlgSnsFriends::SNSShareCallback(false, 1, &error, picker); });
            Frames(1);
        }
        Tap(kRoot + ".btnWindowClose");
        EXPECT_FALSE(picker->IsShow());
        EXPECT_EQ(c.marked, g_bTakeHeadCapture.load()) << int(c.end);
    }
    // The last case leaves the mark set on purpose, and as a global it would carry over into the
    // tests that follow.
    g_bTakeHeadCapture = false;
}

// The overlay closes every dialog at once (a match starting, a new login) while the player may be
// typing the post: the typing ends with the picker, and what was typed then is not carried into
// the next share's text.
TEST_F(DlgSnsFriendsTest, ClosingThePickerWhileTypingEndsTheTyping)
{
    picker->SetSnsForShare(true, "my fish", nullptr);
    picker->Show(true);
    Tap(kRoot + ".bgshare.btn01");
    LoginAnswered(true, 1);
    ASSERT_EQ(DlgSnsFriends::STATE_COMPOSING, picker->GetState());
    // The text area opens a text box, which from then on is the active control and takes the
    // keyboard.
    Tap(kRoot + ".bgsdkgroup02.btn");
    CCustomControl* box = CCustomControl::GetActiveControl();
    ASSERT_NE(nullptr, box) << "the text area opens the text box";
    // Typed but not confirmed, so this text is in the box and not yet in the post when the dialogs
    // close.
    box->SetValue("half a sentence");
    // Goes through the overlay and not the picker's own close button, so the typing has to end on
    // this path as well.
    cgm->CloseAllDlg(nullptr);
    EXPECT_FALSE(picker->IsShow());
    EXPECT_FALSE(box->IsActive()) << "the text box is still taking the keyboard";
    EXPECT_EQ(nullptr, CCustomControl::GetActiveControl());

    picker->SetSnsForShare(true, "a new day", nullptr);
    picker->Show(true);
    Tap(kRoot + ".bgshare.btn01");
    LoginAnswered(true, 1);
    // Extra frames give a leftover of the old typing the chance to overwrite the new text before
    // it is compared.
    Frames(2);
    EXPECT_EQ("a new day", picker->GetShareText());
}

TEST_F(DlgSnsFriendsTest, OutsideCnRegionsSharingReachesNoNetwork)
{
    // SetUp chose "cn"; TearDown puts back the region saved there, so this change needs no
    // undoing.
    _app_lobby_region = "us";
    picker->SetSnsForShare(true, "hello", nullptr);
    picker->Show(true);
    // The two buttons are never offered: the picker goes back to idle and not to the share choice.
    EXPECT_EQ(DlgSnsFriends::STATE_IDLE, picker->GetState());
    EXPECT_EQ(4, picker->m_network);
    EXPECT_TRUE(g_asked.empty());
}

TEST_F(DlgSnsFriendsTest, TheBindingChoiceLogsInAndCloses)
{
    picker->SetSnsForShare(false, "", nullptr);
    // The state is set before Show(), which then offers the two networks and doesn't start loading
    // friends.
    picker->SetState(DlgSnsFriends::STATE_CHOOSE_BIND);
    picker->Show(true);
    EXPECT_TRUE(Visible(kRoot + ".bgshare"));
    EXPECT_TRUE(g_asked.empty()) << "no friend list for a binding";
    Tap(kRoot + ".bgshare.btn01");
    EXPECT_EQ(1, picker->m_network);
    EXPECT_EQ(DlgSnsFriends::STATE_FINISHED, picker->GetState());
    // One frame is enough to go from finished to idle and close. No login answer is sent here, so
    // the picker must not wait for one.
    Frames(1);
    EXPECT_EQ(DlgSnsFriends::STATE_IDLE, picker->GetState());
    EXPECT_FALSE(picker->IsShow());
}

TEST_F(DlgSnsFriendsTest, AnAnswerForAPickerThatIsGoneIsDropped)
{
    picker->m_network = 1;
    picker->Show(true);
    DlgSnsFriends* gone = picker;
    // The callback only queues its work, so the pointer now waits in the queue while the picker is
    // destroyed.
    FromUiThread([&] { DlgSnsFriends::SNSLoginCallback(true, 1, nullptr, nullptr, gone); });
    testkit::DropSingleton<CGM>();
    // The fixture's pointer would dangle from here on. TearDown drops CGM a second time, which has
    // to be harmless.
    picker = nullptr;
    // The queued call still runs and is counted as one. It must notice that its picker no longer
    // exists before touching it.
    EXPECT_EQ(1, gameThread->Pump());
}

} // namespace test_DlgSnsFriends
} // namespace
