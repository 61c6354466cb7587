// The free-reefgem list through a movie of its clips, with the web portal played by a responder:
// which of the portal's entries show and how (numbers, button labels, descriptions with their
// quantity), the built-in recharge entry when the portal fails or is too slow, the action each
// entry's button runs with its action log, and the pressed row's highlight.
#include "Game/menu/FreeReefgemList.h"

#include "Game/Network/CGameSession.h"
#include "Game/app/GameThread.h"
#include "Game/game/Game.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/DlgReefgemGuide.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/menu/WebViewDelegate.h"
#include "base/network/NetPacket.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/RecordingWebView.h"
#include "support/MenuPackFixture.h"
#include "support/PortalResponder.h"
#include "support/SessionPackets.h"
#include "support/UiStringsFixture.h"
#include "support/VkrnClientEnv.h"
#include "vkrn_client/ClientSettings.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace free_gem_list_test {

const std::string kHost = "hostdlg";
const std::string kList = kHost + ".bgguang";
constexpr int kLinesInView = 4;

// Pads to two digits, so 1 gives bgreefgem01 and 10 gives bgreefgem10.
std::string RowName(int n)
{
    return std::string("bgreefgem") + (n < 10 ? "0" : "") + std::to_string(n);
}

std::string ListMovie()
{
    // Builds the clip tree that the list looks up by path, so the names must match those used by
    // the fixture's lookups. The btnscroll clip covers the whole list because it takes the presses
    // for every row.
    testkit::ClipTreeMovie m("CGM");
    m.Box(kHost, 0, 0, 960, 640).Box(kList, 60, 100, 900, 600);
    m.Box(kList + ".btnscroll", 60, 100, 900, 600);
    for (int n = 1; n <= FreeReefgemList::kRows; ++n) {
        const std::string row = kList + ".bggroup." + RowName(n);
        // Rows are 110 apart while each is 100 high: row 1 sits at y 100 and row 3 at 100 + 2 *
        // 110 = 320. They do not overlap, which lets a cursor position pick one row.
        m.Box(row, 60, 0, 900, 100).Place(row, 0, 100 + (n - 1) * 110);
        m.Text(row + ".txtnumber", 70, 10).Box(row + ".bgnumber", 70, 40, 100, 70, 10);
        m.Text(row + ".txtcontent", 120, 30).Box(row + ".btn_choose", 60, 0, 900, 100, 2);
        m.Box(row + ".btnexecution", 720, 20, 880, 80, 2).Text(row + ".btnexecution.text", 730, 40);
        m.Box(row + ".btnexecution.blaze", 720, 20, 880, 80);
    }
    m.Box(kList + ".bgScrollbargroup", 910, 100, 930, 600).Box(kList + ".bgScrollbargroup.btnBar", 910, 100, 930, 140);
    return m.Bytes();
}

// The number after the prefix is the wall's index, which the list reads back from the entry's
// type.
std::string Wall(int index)
{
    return DlgReefgemGuide::kAdWallPrefix + std::to_string(index);
}

// Runs the list in a menu manager on the built movie, with the ways out of the client caught: the
// portal's answers come from portal, sent packets gather in sent and opened pages in view. The
// list is built on host, so the tests send their input through host.
class FreeReefgemListTest : public testkit::MenuPackFixture {
protected:
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        // Region and channel are globals that choose the entries' texts; they are saved because
        // one test changes them.
        savedRegion = _app_release_region;
        savedChannel = _app_sale_channel;
        _app_release_region = "us";
        _app_sale_channel = "linux";
        // The movie has to be in place before cgm is initialised, since host and list work on its
        // clips.
        Mount({{"ui/CGM.swf", ListMovie()}});
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        testkit::KeepSentPackets(*session, sent);
        web = ReefgemPlusWebService::newInstance();
        cgm = CGM::newInstance();
        cgm->Init(0);
        host = std::make_unique<DlgBase>(cgm, kHost.c_str());
        list = new FreeReefgemList(cgm, "bgguang", host.get(), kLinesInView);
        list->Init();
        // The global view pointer is swapped for the recorder and the old value kept, so TearDown
        // can put it back before view is destroyed.
        previousView = g_pWebView.exchange(&view);
        ResetShellFlags();
    }
    void TearDown() override
    {
        g_pWebView = previousView;
        ResetShellFlags();
        // The host goes before the CGM it was built on, and the game goes after the singletons.
        host->Release();
        host.reset();
        cgm->Release();
        testkit::DropSingleton<CGM>();
        testkit::DropSingleton<UIWaitMgr>();
        testkit::DropSingleton<ReefgemPlusWebService>();
        testkit::DropSingleton<CGameSession>();
        delete game;
        _app_release_region = savedRegion;
        _app_sale_channel = savedChannel;
        MenuPackFixture::TearDown();
    }
    static void ResetShellFlags()
    {
        // The list asks the shell for a page or an offer wall by setting these globals. They
        // outlast a test, and a flag left set by one tap would hide what the next one does.
        g_showReefGemPlus = false;
        g_strReefGemPage.clear();
        g_strReefGemParams.clear();
        g_bShowAdWall = false;
        g_iAdWallIndex = 0;
    }
    // The portal's recharge guide: one JSON object per entry.
    void Guide(const std::vector<std::string>& entries)
    {
        std::string data;
        for (const std::string& e : entries)
            data += (data.empty() ? "" : ",") + e;
        // Result 0 marks success; the tests use other values to make the portal fail.
        portal.Answer("api/recharge_guide.php", R"({"result":0,"data":[)" + data + "]}");
    }
    // A path is taken below the list's own clip, so btnscroll becomes
    // CGM.hostdlg.bgguang.btnscroll.
    fplayer::character* Clip(const std::string& path) { return cgm->GetMovie()->Find(("CGM." + kList + "." + path).c_str()); }
    fplayer::character* RowPart(int n, const std::string& part)
    {
        return Clip("bggroup." + RowName(n) + (part.empty() ? "" : "." + part));
    }
    std::string Text(fplayer::character* ch)
    {
        const char* t = RoradeVO::GetText(ch);
        // A std::string must not be built from a null pointer, so a clip without text reads as
        // empty.
        return t ? t : "";
    }
    // A missing clip counts as hidden, so a false answer alone does not prove that the clip
    // exists.
    bool Visible(fplayer::character* ch) { return ch && ch->m_visible; }
    std::vector<std::string> ShownTypes() const
    {
        std::vector<std::string> types;
        for (const RechargeItem* item : list->GetShownItems())
            types.push_back(item->type);
        return types;
    }
    RoradeVO::Cursor On(fplayer::character* ch)
    {
        RoradeVO::Cursor at;
        at.x = DlgBase::GetChrCenterSwfX(ch);
        at.y = DlgBase::GetChrCenterSwfY(ch);
        return at;
    }
    // A tap on row n's button, dispatched as the host dispatches it.
    void TapRow(int n)
    {
        // The one scroll area receives the press, release and click for every row; the list tells
        // the rows apart by the cursor, which is put on the centre of the row's button.
        fplayer::character* area = Clip("btnscroll");
        const RoradeVO::Cursor at = On(RowPart(n, "btnexecution"));
        host->onPressedGeneral(nullptr, area, 0, at);
        host->onReleasedGeneral(nullptr, area, 0, at);
        host->onClickedGeneral(nullptr, area, 0, at);
        list->Update(33);
    }
    std::vector<uint32_t> ActionLogs() const
    {
        std::vector<uint32_t> codes;
        // An action log is a packet with op 9 whose first four bytes are the code. Shorter bodies
        // are skipped, as copying four bytes would read past their end.
        for (const auto& [op, body] : sent)
            if (op == 9 && body.size() >= 4) {
                uint32_t code;
                std::memcpy(&code, body.data(), 4);
                codes.push_back(code);
            }
        return codes;
    }

    testkit::ClientEnv env{1};
    testkit::UiStrings strings{1600, {{0, ""}, {687, "Top up"}, {688, "Invite friends for %d gems"}, {689, "Rate us"},
                                      {690, "Share"}, {691, "Log in daily"}, {693, "Buy"}, {694, "Invite"},
                                      {695, "Rate"}, {696, "Share it"}, {756, "First wall %d"}, {757, "Open"},
                                      {825, "Offers for %s%d"}, {1548, "Google wall"}, {1549, "Play"}}};
    testkit::PortalResponder portal;
    testkit::RecordingWebView view;
    IWebView* previousView = nullptr;
    std::string savedRegion, savedChannel;
    Game* game = nullptr;
    CGameSession* session = nullptr;
    ReefgemPlusWebService* web = nullptr;
    CGM* cgm = nullptr;
    std::unique_ptr<DlgBase> host;
    FreeReefgemList* list = nullptr;
    std::vector<std::pair<uint16_t, std::string>> sent;
};

TEST_F(FreeReefgemListTest, OnlyEnabledEntriesAndWallsZeroToFiveShowAsNumberedRows)
{
    // Shown rows are numbered without gaps: in the first case wall 3 is the fourth entry but takes
    // row 2. Walls 6 and -1 lie just outside the range 0 to 5, while a prefix followed by no
    // number still shows.
    const struct {
        const char* what;
        std::vector<std::string> entries;
        std::vector<std::string> shown;
    } cases[] = {
        {"the portal's own recharge entry and a disabled review are left out",
         {R"({"type":"purchase","enabled":1})", R"({"type":"invite","enabled":1})",
          R"({"type":"review","enabled":0})", R"({"type":")" + Wall(3) + R"(","enabled":1})"},
         {"invite", Wall(3)}},
        {"walls out of range are left out; the prefix alone is wall 0",
         {R"({"type":")" + Wall(6) + R"(","enabled":1})", R"({"type":")" + Wall(-1) + R"(","enabled":1})",
          R"({"type":")" + std::string(DlgReefgemGuide::kAdWallPrefix) + R"(","enabled":1})",
          R"({"type":")" + std::string(DlgReefgemGuide::kAdWallPrefix) + R"(x","enabled":1})"},
         {DlgReefgemGuide::kAdWallPrefix, std::string(DlgReefgemGuide::kAdWallPrefix) + "x"}},
        {"an entry without \"enabled\" is off", {R"({"type":"share"})"}, {}},
    };
    // One list is shown again for each case, so rows filled by an earlier case must be hidden
    // again; the last case goes from two rows to none.
    for (const auto& c : cases) {
        Guide(c.entries);
        list->Show(true);
        EXPECT_EQ(ShownTypes(), c.shown) << c.what;
        for (int n = 1; n <= FreeReefgemList::kRows; ++n) {
            const bool used = n <= static_cast<int>(c.shown.size());
            EXPECT_EQ(Visible(RowPart(n, "")), used) << c.what << ", row " << n;
            if (used) {
                EXPECT_EQ(Text(RowPart(n, "txtnumber")), std::to_string(n)) << c.what;
                // Frames count from 0, so row 1 shows frame 0 of its number clip.
                EXPECT_EQ(RowPart(n, "bgnumber")->get_current_frame(), n - 1) << c.what;
            }
        }
        EXPECT_EQ(Visible(Clip("bggroup")), !c.shown.empty()) << c.what;
        EXPECT_FALSE(Visible(Clip("bgScrollbargroup"))) << c.what << ": all fit in four lines";
    }
}

TEST_F(FreeReefgemListTest, RowsShowTheirTypesLabelAndDescriptionWithTheQuantityFilledSafely)
{
    Guide({R"({"type":"invite","enabled":1,"quantity":5})", R"({"type":"invite","enabled":1,"quantity":0})",
           R"({"type":"loginReward","enabled":1,"quantity":0})", R"({"type":")" + Wall(0) + R"(","enabled":1})",
           R"({"type":")" + Wall(2) + R"(","enabled":1,"quantity":7})", R"({"type":"mystery","enabled":1})"});
    list->Show(true);
    // A quantity of 5 replaces %d, while 0 leaves the mark standing. In "Offers for %s%d" the
    // quantity 7 takes the place of %s and the %d stays, giving "Offers for 7%d". An unknown type
    // still gets a row, but without label, button or description.
    const struct {
        int row;
        const char* label;
        bool button;
        const char* description;
    } rows[] = {
        {1, "Invite", true, "Invite friends for 5 gems"},
        {2, "Invite", true, "Invite friends for %d gems"},
        {3, "", false, "Log in daily"},
        {4, "Open", true, FreeReefgemList::kFirstWallName},
        // A text with a conversion the quantity does not fit stays as it stands.
        {5, "Open", true, "Offers for 7%d"},
        {6, "", false, ""},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(Text(RowPart(r.row, "btnexecution.text")), r.label) << "row " << r.row;
        EXPECT_EQ(Visible(RowPart(r.row, "btnexecution")), r.button) << "row " << r.row;
        EXPECT_EQ(Text(RowPart(r.row, "txtcontent")), r.description) << "row " << r.row;
    }
    EXPECT_TRUE(Visible(Clip("bgScrollbargroup"))) << "six entries in four lines";

    // Region "cn" names wall 0 by its text; the Google channel has texts of its own.
    const struct {
        const char* region;
        const char* channel;
        const char* label;
        const char* description;
        const char* otherWall;
    } regions[] = {
        {"cn", "linux", "Open", "First wall %d", "Offers for 7%d"},
        {"cn", "android_google", "Play", "Google wall", "Offers for 7%d"},
        {"us", "android_google", "Play", FreeReefgemList::kFirstWallName, "Offers for 7%d"},
    };
    // Row 4 is wall 0 and row 5 is wall 2. The label follows the channel in either region, whereas
    // the Google description needs region cn as well; wall 2 has the same description in all three
    // cases.
    for (const auto& r : regions) {
        _app_release_region = r.region;
        _app_sale_channel = r.channel;
        list->Show(true);
        EXPECT_EQ(Text(RowPart(4, "btnexecution.text")), r.label) << r.region << " " << r.channel;
        EXPECT_EQ(Text(RowPart(4, "txtcontent")), r.description) << r.region << " " << r.channel;
        EXPECT_EQ(Text(RowPart(5, "txtcontent")), r.otherWall) << r.region << " " << r.channel;
    }
}

TEST_F(FreeReefgemListTest, APortalFailureOrTimeOutShowsTheBuiltInRechargeEntry)
{
    const struct {
        const char* what;
        testkit::HttpReply reply;
        unsigned timeoutMS;
    } cases[] = {
        {"a portal error", testkit::HttpReply::Json(R"({"result":4})"), 2000},
        {"no JSON", testkit::HttpReply::Text(500, "oops", "text/plain"), 2000},
        {"too slow", [] {
             testkit::HttpReply r = testkit::HttpReply::Json(R"({"result":0,"data":[{"type":"invite","enabled":1}]})");
             // The answer itself is valid and would show an invite row, but it comes after 1500 ms
             // against a limit of 200, so the time-out alone brings up the built-in entry.
             r.delayMS = 1500;
             return r;
         }(), 200},
    };
    for (const auto& c : cases) {
        portal.http.Route("/plus/api/recharge_guide.php", c.reply);
        web->SetSyncTimeoutMS(c.timeoutMS);
        list->Show(true);
        EXPECT_EQ(ShownTypes(), std::vector<std::string>{"purchase"}) << c.what;
        EXPECT_TRUE(Visible(RowPart(1, ""))) << c.what;
        EXPECT_EQ(Text(RowPart(1, "btnexecution.text")), "Buy") << c.what;
        EXPECT_EQ(Text(RowPart(1, "txtcontent")), "Top up") << c.what;
        EXPECT_FALSE(Visible(RowPart(2, ""))) << c.what;
    }
    // A success without entries is an empty list.
    web->SetSyncTimeoutMS(2000);
    portal.Answer("api/recharge_guide.php", R"({"result":0})");
    list->Show(true);
    EXPECT_TRUE(ShownTypes().empty());
    EXPECT_FALSE(Visible(RowPart(1, "")));
}

TEST_F(FreeReefgemListTest, ATappedButtonRunsItsEntrysActionAndLogsLinks)
{
    Guide({R"({"type":"invite","enabled":1,"islink":1,"external":1,"page":"invite","params":"from=guide"})",
           R"({"type":"review","enabled":1,"islink":1,"page":"review","params":"stars=5"})",
           R"({"type":"share","enabled":1,"islink":1,"page":"share"})", R"({"type":"invite","enabled":1})",
           R"({"type":")" + Wall(3) + R"(","enabled":1})"});
    list->Show(true);
    ASSERT_EQ(ShownTypes().size(), 5u);

    TapRow(1);
    ASSERT_EQ(view.opened.size(), 1u) << "the external link opens in the browser";
    // The address is put together from the entry's page and params, with a uid parameter after
    // them.
    EXPECT_NE(view.opened[0].find("api/show.php?page=invite&from=guide&uid="), std::string::npos) << view.opened[0];
    EXPECT_FALSE(g_showReefGemPlus.load());
    // Invite, review and share links log 101, 102 and 103.
    EXPECT_EQ(ActionLogs(), std::vector<uint32_t>{101});

    sent.clear();
    TapRow(2);
    // Without external the link stays in the game: page and params are handed over in globals.
    EXPECT_TRUE(g_showReefGemPlus.load()) << "an in-game link opens the portal page";
    EXPECT_EQ(g_strReefGemPage, "review");
    EXPECT_EQ(g_strReefGemParams, "stars=5");
    EXPECT_EQ(ActionLogs(), std::vector<uint32_t>{102});

    // The flag set by row 2 has to be cleared, or the check after row 3 would see it.
    ResetShellFlags();
    sent.clear();
    TapRow(3);
    EXPECT_FALSE(g_showReefGemPlus.load()) << "the share runs the game's own share, no page";
    EXPECT_EQ(view.opened.size(), 1u);
    EXPECT_EQ(ActionLogs(), std::vector<uint32_t>{103});

    sent.clear();
    TapRow(4);
    EXPECT_FALSE(g_showReefGemPlus.load()) << "an entry that is no link does nothing";
    EXPECT_EQ(view.opened.size(), 1u);
    // Row 4 is an invite like row 1 but has no islink, so the log depends on the link and not on
    // the type alone.
    EXPECT_TRUE(ActionLogs().empty());

    TapRow(5);
    EXPECT_TRUE(g_bShowAdWall.load()) << "the offer wall is asked of the shell";
    // The index comes from the number in the entry's type, 3, and not from its row, 5.
    EXPECT_EQ(g_iAdWallIndex.load(), 3);
    EXPECT_TRUE(ActionLogs().empty());

    // The built-in entry leads to the recharge screen and closes the list.
    portal.Answer("api/recharge_guide.php", R"({"result":3})");
    list->Show(true);
    // The list has to be open here, or the check after the tap would prove nothing.
    ASSERT_TRUE(list->IsShow());
    TapRow(1);
    EXPECT_FALSE(list->IsShow());
}

TEST_F(FreeReefgemListTest, APressHighlightsTheRowUnderItAndAReleaseClearsEveryHighlight)
{
    Guide({R"({"type":"invite","enabled":1})", R"({"type":"review","enabled":1})"});
    list->Show(true);
    fplayer::character* area = Clip("btnscroll");
    const RoradeVO::Cursor at = On(RowPart(2, "btnexecution"));
    host->onPressedGeneral(nullptr, area, 0, at);
    EXPECT_EQ(RowPart(2, "btn_choose")->get_current_frame(), 1);
    EXPECT_TRUE(Visible(RowPart(2, "btnexecution.blaze")));
    EXPECT_EQ(RowPart(1, "btn_choose")->get_current_frame(), 0);
    EXPECT_FALSE(Visible(RowPart(1, "btnexecution.blaze")));
    // The release lands on row 1 while row 2 is lit, so clearing just the row under the finger
    // would leave the highlight on.
    host->onReleasedGeneral(nullptr, area, 0, On(RowPart(1, "btnexecution")));
    EXPECT_EQ(RowPart(2, "btn_choose")->get_current_frame(), 0);
    EXPECT_FALSE(Visible(RowPart(2, "btnexecution.blaze")));
}

} // namespace free_gem_list_test
