// The guild list, creation and home page through an overlay movie of their clips: the list's
// rows, paging and search routing, the application popup's refusals, the name check of guild
// creation and the stone purchase, the home page's tabs, titles and rights (failing closed), the
// announcement's scrolling, the members' order, the applications and the logo panel.
#include "Game/menu/DlgGuildCreat.h"
#include "Game/menu/DlgGuildHomepage.h"
#include "Game/menu/DlgGuildList.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/CustomControl.h"
#include "Game/menu/CustomEditSwfBox.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/DropSingleton.h"
#include "support/GuildMovie.h"
#include "support/MenuPackFixture.h"
#include "support/UiStringsFixture.h"
#include "vkrn_client/ClientSettings.h"
#include "vkrn_client/GuildCache.h"
#include "vkrn_client/GuildRecords.h"
#include "vkrn_client/User.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace guild_screens_test {

const std::string kList = "bgGuildgroup";
const std::string kSearch = kList + ".bgguildsearch";
const std::string kHome = "bgmyguildgroup";
const std::string kInfo = kHome + ".bgmembersgroup";

uint32_t g_now = 1000;
uint32_t ManualClock()
{
    return g_now;
}

class GuildScreensTest : public testkit::MenuPackFixture {
protected:
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        Mount({{"ui/CGM.swf", testkit::GuildOverlayMovie()}});
        game = new Game(nullptr, nullptr);
        session = CGameSession::newInstance();
        session->m_client.GetCurUser().m_userId = "10001";
        waits = UIWaitMgr::newInstance();
        InterruptMgr::newInstance();
        vkrn::GuildCacheManager::newInstance();
        cgm = CGM::newInstance();
        cgm->Init(0);
        list = dynamic_cast<DlgGuildList*>(cgm->GetDlg(CGM::DLG_GUILD_LIST));
        create = dynamic_cast<DlgGuildCreat*>(cgm->GetDlg(CGM::DLG_GUILD_CREAT));
        home = dynamic_cast<DlgGuildHomepage*>(cgm->GetDlg(CGM::DLG_GUILD_HOMEPAGE));
        box = dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX));
        ASSERT_TRUE(list && create && home && box);
        DlgGuildHomepage::_st_guild_info::s_clock = &ManualClock;
    }
    void TearDown() override
    {
        DlgGuildHomepage::_st_guild_info::s_clock = nullptr;
        if (cgm)
            cgm->Release();
        testkit::DropSingleton<CGM>();
        testkit::DropSingleton<vkrn::GuildCacheManager>();
        testkit::DropSingleton<InterruptMgr>();
        testkit::DropSingleton<UIWaitMgr>();
        testkit::DropSingleton<CGameSession>();
        delete game;
        MenuPackFixture::TearDown();
    }
    fplayer::character* Clip(const std::string& path) { return cgm->GetMovie()->Find(("CGM." + path).c_str()); }
    std::string Text(const std::string& path)
    {
        const char* t = RoradeVO::GetText(Clip(path));
        return t ? t : "";
    }
    bool Shown(const std::string& path)
    {
        const fplayer::character* clip = Clip(path);
        return clip && clip->m_visible;
    }
    int FrameOf(const std::string& path)
    {
        const fplayer::character* clip = Clip(path);
        return clip ? clip->get_current_frame() : -1;
    }
    std::vector<std::string> Notices() const
    {
        std::vector<std::string> texts;
        for (const auto& entry : box->GetQueue())
            texts.push_back(entry.text);
        return texts;
    }
    bool Click(DlgBase* dlg, const std::string& path)
    {
        fplayer::character* clip = Clip(path);
        return clip && dlg->onClicked(nullptr, clip, 0, RoradeVO::Cursor());
    }
    // The current user in guild 55, with a title whose rights the guild's table gives.
    void JoinGuild(uint32_t title, int32_t rights)
    {
        GUILD guild;
        guild.id = 55;
        guild.name = "Reef";
        guild.values[0] = 3;
        guild.titles[title].rights = rights;
        vkrn::GuildCacheManager::instance()->UpdateGuild(guild);
        session->m_client.GetCurUser().SetGuildId(55);
        Member("10001", title, true, 5);
    }
    vkrn::User* Member(const char* id, uint32_t title, bool online, int level)
    {
        UserInfoBasic basic;
        basic.m_name = id;
        vkrn::User* user = session->m_client.GetUserCache().UpdateUser(_UserId(id), basic);
        if (_UserId(id) == session->m_client.GetCurUser().m_userId)
            user = &session->m_client.GetCurUser();
        GUILD_MEMBER member;
        member.id = id;
        member.title = title;
        member.attrs[0] = level;
        user->UpdateMemberInfo(member);
        user->m_state = online ? vkrn::User::STATE_ONLINE : 0;
        session->m_client.GuildMembers().insert(_UserId(id));
        return user;
    }
    static std::vector<GUILD_BRIEF_INFO> Rows(int first, int count)
    {
        std::vector<GUILD_BRIEF_INFO> rows(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            rows[size_t(i)].id = uint32_t(first + i + 1);
            rows[size_t(i)].name = "G" + std::to_string(first + i);
        }
        return rows;
    }

    testkit::UiStrings strings{2100, {{2008, "%d/%d"}, {213, "from level %d"}, {1137, "for %s"}, {902, "%d %s"},
                                      {907, "%d %s"},   {972, "%s for %s"},    {978, "%d"}}};
    Game* game = nullptr;
    CGameSession* session = nullptr;
    UIWaitMgr* waits = nullptr;
    CGM* cgm = nullptr;
    DlgGuildList* list = nullptr;
    DlgGuildCreat* create = nullptr;
    DlgGuildHomepage* home = nullptr;
    DlgMsgBox* box = nullptr;
};

// ---- the list ----

TEST_F(GuildScreensTest, ARowShowsItsRankChangeByItsArrow)
{
    const struct {
        int previous, rank;
        bool shown;
        std::string change;
        int arrow;
    } cases[] = {{0, 5, false, "", 0},
                 {5, 5, false, "", 0},
                 {7, 3, true, "4", 0},
                 {3, 7, true, "4", 1},
                 {5, INT32_MIN, true, "2147483653", 0},
                 {INT32_MAX, -1, true, "2147483648", 0}};
    const std::string row = kSearch + ".bg.group01.animgroup.bgGuildinformation01";
    list->ShowInitGuildList();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.previous) + " to " + std::to_string(c.rank));
        std::vector<GUILD_BRIEF_INFO> rows = Rows(0, 1);
        rows[0].last_rank = c.previous;
        rows[0].rank = c.rank;
        rows[0].member_count = 9;
        rows[0].member_limit = 50;
        list->PushBackGuildList(0, 1, rows, kqv::string_t<32>(""));
        EXPECT_EQ(std::to_string(c.rank), Text(row + ".txtrank"));
        EXPECT_EQ("9/50", Text(row + ".txtnumber"));
        EXPECT_EQ(c.shown, Shown(row + ".bgrankchange"));
        if (c.shown) {
            EXPECT_EQ(c.change, Text(row + ".bgrankchange.txtrank01"));
            EXPECT_EQ(c.arrow, FrameOf(row + ".bgrankchange.bgupdown"));
        }
    }
}

// A fresh list asks for 20 rows; later pages of 10 go out once the window's first row comes
// within 10 rows of the loaded end, each page once, until every row is loaded.
TEST_F(GuildScreensTest, TheListPagesAsItsWindowMoves)
{
    list->ShowInitGuildList();
    EXPECT_EQ(20, list->GetRequestedCount());
    list->PushBackGuildList(0, 100, Rows(0, 20), kqv::string_t<32>(""));
    Book<DlgGuildList>& book = list->GetGuildBook();
    const auto scrollTo = [&](int first) {
        book.m_firstItemIdx = first;
        list->Update(16);
    };
    scrollTo(5);
    EXPECT_EQ(20, list->GetRequestedCount()) << "rows 5 to 14 are loaded";
    scrollTo(11);
    EXPECT_EQ(30, list->GetRequestedCount());
    scrollTo(12);
    EXPECT_EQ(30, list->GetRequestedCount()) << "the page is on its way";
    list->PushBackGuildList(20, 100, Rows(20, 10), kqv::string_t<32>(""));
    scrollTo(21);
    EXPECT_EQ(40, list->GetRequestedCount());
    EXPECT_EQ(30u, list->GetGuildRows().size());
    for (int first = 30; first <= 90; first += 10) {
        list->PushBackGuildList(unsigned(first), 100, Rows(first, 10), kqv::string_t<32>(""));
        scrollTo(first + 1);
    }
    EXPECT_EQ(100u, list->GetGuildRows().size());
    const int requested = list->GetRequestedCount();
    scrollTo(95);
    EXPECT_EQ(requested, list->GetRequestedCount()) << "nothing more once all rows are loaded";
}

// The search results page on a count of their own: after a search that paged, the guild list
// still asks for its rows 20 on.
TEST_F(GuildScreensTest, ASearchThatPagesLeavesTheListsPagingAlone)
{
    list->ShowInitGuildList();
    list->PushBackGuildList(0, 100, Rows(0, 20), kqv::string_t<32>(""));
    list->GetSearch().searchText = "co";
    ASSERT_TRUE(Click(list, kSearch + ".btnsearch"));
    ASSERT_TRUE(list->IsSearchMode());
    list->PushBackGuildList(0, 60, Rows(0, 20), kqv::string_t<32>("co"));
    Book<DlgGuildList>& found = list->GetSearchBook();
    for (int first : {11, 21, 31}) {
        found.m_firstItemIdx = first;
        list->Update(16);
        list->PushBackGuildList(unsigned(first + 9), 60, Rows(first + 9, 10), kqv::string_t<32>("co"));
    }
    EXPECT_EQ(50, list->GetSearchRequestedCount());
    EXPECT_EQ(20, list->GetRequestedCount()) << "the search's pages are not the list's";

    ASSERT_TRUE(Click(list, kSearch + ".btndelete"));
    ASSERT_FALSE(list->IsSearchMode());
    list->GetGuildBook().m_firstItemIdx = 11;
    list->Update(16);
    EXPECT_EQ(30, list->GetRequestedCount()) << "rows 20 to 29 are asked for";
}

// A first page brings a scrolled list back to its top.
TEST_F(GuildScreensTest, AFirstPageBringsTheListToItsTop)
{
    list->ShowInitGuildList();
    list->PushBackGuildList(0, 100, Rows(0, 20), kqv::string_t<32>(""));
    Book<DlgGuildList>& book = list->GetGuildBook();
    ASSERT_NE(nullptr, book.m_pListClip);
    book.m_firstItemIdx = 11;
    SetClipMember(book.m_pListClip, "_y", book.m_originPos - 2.5f * book.m_itemWidth);
    list->PushBackGuildList(0, 100, Rows(0, 20), kqv::string_t<32>(""));
    EXPECT_EQ(0, book.m_firstItemIdx);
    EXPECT_EQ(book.m_originPos, GetClipMember(book.m_pListClip, "_y"));
}

// A page goes to the search rows only when its filter is the search text and the search results
// show; the list refreshed is the one of the mode. Later search pages carry the search text.
TEST_F(GuildScreensTest, PagesGoToTheListTheirFilterAndTheModeName)
{
    list->ShowInitGuildList();
    list->GetSearch().searchText = "co";
    ASSERT_TRUE(Click(list, kSearch + ".btnsearch"));
    ASSERT_TRUE(list->IsSearchMode());
    EXPECT_EQ(2, FrameOf(kSearch + ".btnsearch"));
    list->PushBackGuildList(0, 30, Rows(0, 20), kqv::string_t<32>("co"));
    EXPECT_EQ(20u, list->GetSearchRows().size());
    list->PushBackGuildList(0, 100, Rows(0, 5), kqv::string_t<32>(""));
    EXPECT_EQ(20u, list->GetSearchRows().size());
    EXPECT_EQ(5u, list->GetGuildRows().size());
    EXPECT_EQ(100, list->GetSearchBook().m_itemCount) << "the all-guild page refreshed the search list";
    list->PushBackGuildList(20, 30, Rows(20, 10), kqv::string_t<32>("co"));
    EXPECT_EQ(30u, list->GetSearchRows().size()) << "a later search page fills the search list";

    list->PushBackGuildList(0, 0, {}, kqv::string_t<32>("co"));
    EXPECT_TRUE(Shown(kSearch + ".txtprompt")) << "no result";
    EXPECT_FALSE(Shown(kSearch + ".bggroup"));
    EXPECT_EQ(30u, list->GetSearchRows().size()) << "an empty page stores nothing";

    ASSERT_TRUE(Click(list, kSearch + ".btndelete"));
    EXPECT_FALSE(list->IsSearchMode());
    EXPECT_TRUE(Shown(kSearch + ".bg.group01"));
    EXPECT_FALSE(Shown(kSearch + ".bg.group"));
}

TEST_F(GuildScreensTest, AnEmptySearchShowsTheHintAndSendsNothing)
{
    list->ShowInitGuildList();
    ASSERT_TRUE(Click(list, kSearch + ".btnsearch"));
    EXPECT_TRUE(Shown(kSearch + ".bgtip"));
    EXPECT_FALSE(list->IsSearchMode());
    EXPECT_EQ(0, FrameOf(kSearch + ".btnsearch"));
}

// Applying from a guild member or twice to one guild is refused without a request; a refusal
// by the guild (operation 3 naming the user) lets the user apply there again.
TEST_F(GuildScreensTest, TheApplicationPopupRefusesMembersAndSecondApplications)
{
    const std::string popup = kList + ".bginputgroup";
    list->ShowInitGuildList();
    list->SetGuildApplyVisible(true, 77);
    EXPECT_EQ("ui968", Text(popup + ".inputgroup.text"));
    ASSERT_TRUE(Click(list, popup + ".btnok"));
    EXPECT_FALSE(Shown(popup));
    EXPECT_EQ(std::vector<unsigned>{77}, list->GetAppliedGuilds());
    EXPECT_TRUE(Notices().empty());

    list->SetGuildApplyVisible(true, 77);
    ASSERT_TRUE(Click(list, popup + ".btnok"));
    EXPECT_EQ(std::vector<std::string>{"ui967"}, Notices());

    session->OnGuildNotify(0, _UserId("20002"), GUILD_OPERATE_TYPE(3), _UserId("10001"), 77, 0, "");
    EXPECT_TRUE(list->GetAppliedGuilds().empty());
    box->Clear();
    list->SetGuildApplyVisible(true, 77);
    ASSERT_TRUE(Click(list, popup + ".btnok"));
    EXPECT_TRUE(Notices().empty()) << "applying again after the refusal";

    JoinGuild(4, 0);
    list->SetGuildApplyVisible(true, 78);
    ASSERT_TRUE(Click(list, popup + ".btnok"));
    EXPECT_EQ(std::vector<std::string>{"ui965"}, Notices());
    EXPECT_EQ(std::vector<unsigned>{77}, list->GetAppliedGuilds());

    // The lobby's own refusal of an application hides the popup.
    list->SetGuildApplyVisible(true, 79);
    session->OnGuildNotify(522, _UserId("10001"), GUILD_OPERATE_TYPE(2), _UserId("10001"), 0, 0, "");
    EXPECT_FALSE(Shown(popup));
}

// ---- creation ----

TEST_F(GuildScreensTest, GuildNamesAreTrimmedAndMeasured)
{
    const struct {
        std::string typed, kept;
        int width;
    } cases[] = {
        {" \tabc\n", "abc", 3},
        {"   ", "", 0},
        {"abcdefghijkl", "abcdefghijkl", 12},
        {"abcdefghijklm", "abcdefghijklm", 13},
        {"\xe6\xb5\xb7\xe6\xb5\xb7\xe6\xb5\xb7\xe6\xb5\xb7\xe6\xb5\xb7\xe6\xb5\xb7", "", 12},
        {"\xe6\xb5\xb7\xe6\xb5\xb7\xe6\xb5\xb7\xe6\xb5\xb7\xe6\xb5\xb7\xe6\xb5\xb7\xe6\xb5\xb7", "", 14},
        {"caf\xc3\xa9", "caf\xc3\xa9", 4},
        {"ab\ncd", "abcd", 4},
        {"ab\tcd", "ab\tcd", 5},
    };
    for (const auto& c : cases) {
        std::string name = c.typed;
        EXPECT_EQ(c.width, DlgGuildCreat::TrimGuildName(name)) << c.typed;
        if (!c.kept.empty()) {
            EXPECT_EQ(c.kept, name);
        }
    }
}

// The founding check shows its hint for an empty or too wide name and goes no further.
TEST_F(GuildScreensTest, TheFormHintsAtEmptyAndTooWideNames)
{
    const std::string form = "modeGuild.bgEstablish";
    create->SetShow(false);
    create->Show(true);
    ASSERT_TRUE(Shown(form));
    for (const auto& [name, hint] : {std::pair{std::string("  "), std::string("ui973")},
                                     std::pair{std::string("abcdefghijklm"), std::string("ui974")}}) {
        create->GetForm().name = name;
        ASSERT_TRUE(Click(create, form + ".btnEstablishGuild"));
        EXPECT_TRUE(Shown(form + ".bgtip")) << name;
        EXPECT_EQ(hint, Text(form + ".bgtip.text"));
        EXPECT_FALSE(waits->IsWaiting(DlgGuildCreat::kCreateWait));
    }
}

// Leaving the founding form for the entrance, by Back or by the close call, takes in a name
// being typed and closes its native field, which would otherwise stay over the entrance.
TEST_F(GuildScreensTest, LeavingTheFormClosesItsNameField)
{
    const std::string form = "modeGuild.bgEstablish";
    for (bool back : {true, false}) {
        create->SetShow(true);
        create->Show(true);
        ASSERT_TRUE(Click(create, "modeGuild.bgGuildEntrance.bgEntrance02.btnEntrance01"));
        ASSERT_TRUE(Click(create, form + ".btnchatIcon"));
        CCustomEditBox* field = create->GetForm().editBox;
        ASSERT_TRUE(field->IsActive());
        field->SetValue("Coral");
        if (back)
            create->BackToLastDlg();
        else
            create->OnClickCommonClose();
        EXPECT_FALSE(Shown(form)) << back;
        EXPECT_FALSE(field->IsActive()) << back;
        EXPECT_EQ("Coral", create->GetForm().name) << back;
        create->Show(false);
    }
}

// A confirmed stone offer buys the stone and waits for it; the wait ends with the purchase's
// own wait or with the dialog closing, so a stone that arrives later founds nothing.
TEST_F(GuildScreensTest, TheStoneWaitEndsWithThePurchaseOrTheDialog)
{
    Store stone;
    stone.id = 1123;
    stone.price1 = 100;
    stone.pricePercent = 100;
    stone.moneyType1 = 3;
    session->AddNewStoreInMap(g_guildStoneId, stone);
    game->SetCurUser(new GameRoomUser());
    create->SetShow(false);
    create->Show(true);
    int confirm = 10;
    int cancel = 11;
    create->CallBackBuyGuildStone(&cancel);
    EXPECT_FALSE(create->IsWaitingForStone());
    create->CallBackBuyGuildStone(&confirm);
    EXPECT_TRUE(create->IsWaitingForStone());
    create->Update(16);
    EXPECT_TRUE(create->IsWaitingForStone()) << "the purchase is on its way";
    waits->CancelAll();
    create->Update(16);
    EXPECT_FALSE(create->IsWaitingForStone()) << "the purchase ended without a stone";

    create->CallBackBuyGuildStone(&confirm);
    ASSERT_TRUE(create->IsWaitingForStone());
    create->Show(false);
    EXPECT_FALSE(create->IsWaitingForStone());
}

// ---- the home page ----

// Rights come from the member's title; an id without a member record has the lowest title and
// no rights, whatever the guild's table gives that title.
TEST_F(GuildScreensTest, TitlesAndRightsFailClosedWithoutAMemberRecord)
{
    JoinGuild(1, 0x22);
    GUILD* guild = session->m_client.GetCurUserGuild();
    guild->titles[4].rights = 0x7FF;
    Member("20002", 2, true, 1);
    EXPECT_EQ(1, home->GetTitle(_UserId("10001")));
    EXPECT_EQ(0x22u, home->GetGuildMemberAuthority(_UserId("10001")));
    EXPECT_EQ(2, home->GetTitle(_UserId("20002")));
    EXPECT_EQ(4, home->GetTitle(_UserId("30003")));
    EXPECT_EQ(0u, home->GetGuildMemberAuthority(_UserId("30003")));
}

TEST_F(GuildScreensTest, MembersAreOrderedOnlineFirstThenByTitleAndLevel)
{
    JoinGuild(3, 0);
    Member("20001", 2, true, 12);
    Member("20002", 2, true, 30);
    Member("20003", 0, false, 50);
    Member("20004", 1, true, 1);
    home->ShowMyGuildHomepage();
    std::vector<std::string> order;
    for (const vkrn::User& member : home->GetMembers())
        order.push_back(member.m_userId.c_str());
    EXPECT_EQ((std::vector<std::string>{"20004", "20002", "20001", "10001", "20003"}), order);
}

// Nine members fill four rows and the first item of a fifth, with the scroll bar; eight need no bar.
TEST_F(GuildScreensTest, NineMembersNeedTheScrollBarAndEightDoNot)
{
    JoinGuild(3, 0);
    for (int i = 1; i <= 7; ++i)
        Member(("2000" + std::to_string(i)).c_str(), 3, true, i);
    home->ShowMyGuildHomepage();
    home->ShowGuildItem(2);
    const std::string rows = kHome + ".bgmenbersinfo.anim.bggroup0";
    EXPECT_FALSE(Shown(kHome + ".bgmenbersinfo.bgScrollbargroup"));
    EXPECT_FALSE(Shown(rows + "5"));
    Member("20008", 3, false, 0);
    home->SetUpdateGuildHomepage(true);
    home->Update(16);
    ASSERT_EQ(9u, home->GetMembers().size());
    EXPECT_TRUE(Shown(kHome + ".bgmenbersinfo.bgScrollbargroup"));
    EXPECT_TRUE(Shown(rows + "5.bgmemberinfo01"));
    EXPECT_FALSE(Shown(rows + "5.bgmemberinfo02"));
    EXPECT_EQ("ui1083", Text(rows + "5.bgmemberinfo01.txt")) << "level 0";
    EXPECT_EQ(1, FrameOf(rows + "5.bgmemberinfo01.bgonline")) << "offline";
}

// The application tab shows only to approvers; with no application pending it is dimmed and
// cannot be opened.
TEST_F(GuildScreensTest, TheApplicationTabFollowsTheApproveRightAndTheCount)
{
    const std::string tab = kInfo + ".btnshenqing01";
    JoinGuild(2, 0);
    home->ShowMyGuildHomepage();
    EXPECT_FALSE(Shown(tab));
    home->Show(false);
    JoinGuild(1, 0x2);
    home->ShowMyGuildHomepage();
    EXPECT_TRUE(Shown(tab));
    EXPECT_EQ(2, FrameOf(tab));
    ASSERT_TRUE(Click(home, kInfo + ".btnenter01"));
    EXPECT_EQ(0, home->GetCurTab());
    home->RefreshGuildMsgNum(3);
    EXPECT_EQ(0, FrameOf(tab));
    ASSERT_TRUE(Click(home, kInfo + ".btnenter01"));
    EXPECT_EQ(1, home->GetCurTab());
    EXPECT_TRUE(Shown(kHome + ".bgapplication"));
    EXPECT_FALSE(home->IsCountedOnly()) << "the list itself was asked for";
}

// Two records of one applicant go with one erase; the last one leaves the tab dimmed.
TEST_F(GuildScreensTest, ErasingApplicationsRecountsThem)
{
    JoinGuild(1, 0x2);
    home->ShowMyGuildHomepage();
    std::vector<GUILD_APPLICATION_INFO> records(3);
    records[0].applicant = "30003";
    records[1].applicant = "30003";
    records[2].applicant = "40004";
    records[2].message = "let me \x12in\x13";
    home->PushBackVecGuildMsg(records);
    home->RefreshGuildMsgList();
    EXPECT_EQ(3, home->GetApplicationCount());
    EXPECT_EQ("let me in", home->GetApplications()[2].message) << "cleaned before it is shown";
    home->EraseCurMsgFromVecGuildMsg(_UserId("30003"));
    home->RefreshGuildMsgList();
    EXPECT_EQ(1, home->GetApplicationCount());
    home->EraseCurMsgFromVecGuildMsg(_UserId("40004"));
    home->RefreshGuildMsgList();
    EXPECT_EQ(0, home->GetApplicationCount());
    EXPECT_EQ(2, FrameOf(kInfo + ".btnshenqing01"));
}

// Back closes a page opened from the room or the honour screen; elsewhere it first returns to
// the information tab.
TEST_F(GuildScreensTest, BackReturnsToTheInformationTabFirst)
{
    JoinGuild(3, 0);
    home->ShowMyGuildHomepage();
    home->ShowGuildItem(2);
    home->OnClickCommonBack();
    EXPECT_TRUE(home->IsShow());
    EXPECT_EQ(0, home->GetCurTab());
    EXPECT_TRUE(Shown(kInfo));
    home->OnClickCommonBack();
    EXPECT_FALSE(home->IsShow());
}

// The update mark set while another guild is shown waits for the own guild.
TEST_F(GuildScreensTest, TheUpdateMarkWaitsWhileAnotherGuildIsShown)
{
    JoinGuild(3, 0);
    GUILD other;
    other.id = 66;
    other.name = "Other";
    home->ShowVisitGuildHomepage(other, {});
    home->SetUpdateGuildHomepage(true);
    home->Update(16);
    EXPECT_TRUE(home->IsUpdatePending());
    EXPECT_EQ(66u, home->GetInfo().guildId);
    home->ShowMyGuildHomepage();
    home->Update(16);
    EXPECT_FALSE(home->IsUpdatePending());
    EXPECT_EQ(55u, home->GetInfo().guildId);
}

TEST_F(GuildScreensTest, AGuildNameSplitsBeforeItsMarkup)
{
    const struct {
        std::string name, part1, part2;
    } cases[] = {
        {"Reef", "Reef", ""},
        {"\x12img/\x13Reef", "img/Reef", ""},
        {"R\x12img/\x13", "", "\x12img/\x13"},
        {"Reef \x12img/\x13", "Reef", "\x12img/\x13"},
    };
    for (const auto& c : cases) {
        std::string part1, part2;
        DlgGuildHomepage::SplitGuildName(c.name, part1, part2);
        EXPECT_EQ(c.part1, part1) << c.name;
        EXPECT_EQ(c.part2, part2) << c.name;
    }
}

// The activity bar fills up to the level's requirement and starts again above it.
TEST_F(GuildScreensTest, TheActivityBarFillsToTheRequirement)
{
    game->m_guildUpgradeActivity = {{3, 100}};
    const struct {
        int activity, frame;
    } cases[] = {{0, 0}, {50, 5}, {100, 10}, {101, 0}};
    for (const auto& c : cases) {
        GUILD guild;
        guild.id = 66;
        guild.values[0] = 3;
        guild.values[1] = c.activity;
        home->ShowGuildUpgradeActivityFrame(guild);
        EXPECT_EQ(c.frame, FrameOf(kInfo + ".bglv02")) << c.activity;
    }
}

// A long announcement scrolls; a drag within one millisecond counts as one millisecond, and the
// released text coasts until its speed falls below a pixel per millisecond.
TEST_F(GuildScreensTest, TheAnnouncementScrollsAndCoastsToAStop)
{
    JoinGuild(3, 0);
    GUILD* guild = session->m_client.GetCurUserGuild();
    for (int line = 0; line < 60; ++line)
        guild->texts[0] += "w\n";
    home->ShowMyGuildHomepage();
    DlgGuildHomepage::_st_guild_info& info = home->GetInfo();
    ASSERT_GT(info.textHeight, info.boxHeight);
    EXPECT_TRUE(Shown(kInfo + ".bgScrollbargroup"));
    EXPECT_GE(info.thumbHeight, float(DlgGuildHomepage::kThumbMin));
    fplayer::character* drag = Clip(kInfo + ".btn");
    RoradeVO::Cursor at;
    at.x = 100;
    at.y = 300;
    info.onPressed(drag, at);
    at.y = 290;
    info.onDragged(drag, at);
    EXPECT_FLOAT_EQ(-10.0f, info.speed) << "the same millisecond";
    EXPECT_LT(GetClipMember(Clip(kInfo + ".txtnoticecontent"), "_y"), info.textTop);
    g_now += 5;
    at.y = 250;
    info.onDragged(drag, at);
    EXPECT_FLOAT_EQ(-8.0f, info.speed);
    info.onReleased(drag, at);
    int steps = 0;
    while (info.inertia && steps < 10000) {
        info.update(16);
        ++steps;
    }
    EXPECT_FALSE(info.inertia);
    EXPECT_LT(steps, 10000);
}

// Editing: the first click opens the edit, a click while editing takes the text in without
// sending it, the next click sends it.
TEST_F(GuildScreensTest, AnEditedAnnouncementIsSentOnTheNextClick)
{
    JoinGuild(1, 0x20);
    home->ShowMyGuildHomepage();
    DlgGuildHomepage::_st_guild_info& info = home->GetInfo();
    ASSERT_TRUE(Click(home, kInfo + ".btn03"));
    ASSERT_TRUE(info.editBox->IsActive());
    info.editBox->SetValue("fish \x12tonight");
    ASSERT_TRUE(Click(home, kInfo + ".btn03"));
    EXPECT_TRUE(info.changed);
    EXPECT_EQ("fish tonight", info.editedText);
    EXPECT_EQ("ui496", Text(kInfo + ".btn03.txt"));
    EXPECT_FALSE(info.editBox->IsActive());
    ASSERT_TRUE(Click(home, kInfo + ".btn03"));
    EXPECT_TRUE(info.changed) << "sent; the guild's notice ends the edit";
    home->RefreshGuildAnnouncement("fish tonight");
    EXPECT_FALSE(info.changed);
    EXPECT_EQ("ui921", Text(kInfo + ".btn03.txt"));

    home->Show(false);
    JoinGuild(1, 0);
    home->ShowMyGuildHomepage();
    EXPECT_EQ(2, FrameOf(kInfo + ".btn03.anim")) << "dimmed without the right";
}

// An edit taken in but not sent is dropped when the page closes: the reopened page labels its
// button for a new edit, so its next click must open the box, not send the old text.
TEST_F(GuildScreensTest, AnUnsentAnnouncementEditEndsWithThePage)
{
    JoinGuild(1, 0x20);
    home->ShowMyGuildHomepage();
    DlgGuildHomepage::_st_guild_info& info = home->GetInfo();
    ASSERT_TRUE(Click(home, kInfo + ".btn03"));
    info.editBox->SetValue("old plan");
    ASSERT_TRUE(Click(home, kInfo + ".btn03"));
    ASSERT_TRUE(info.changed);

    home->Show(false);
    home->ShowMyGuildHomepage();
    EXPECT_EQ("ui921", Text(kInfo + ".btn03.txt"));
    EXPECT_FALSE(info.changed);
    ASSERT_TRUE(Click(home, kInfo + ".btn03"));
    EXPECT_FALSE(waits->IsWaiting()) << "the old edit was sent";
    EXPECT_TRUE(info.editBox->IsActive());
}

// The popups of one showing end with it: an application popup left open must not carry the
// guild it was opened for into the next guild visited, nor the logo panel into the next showing.
TEST_F(GuildScreensTest, APopupLeftOpenEndsWithThePage)
{
    const std::string popup = kInfo + ".bginputgroup";
    GUILD first;
    first.id = 66;
    first.name = "First";
    home->ShowVisitGuildHomepage(first, {});
    ASSERT_TRUE(Click(home, kInfo + ".btn03"));
    ASSERT_TRUE(Shown(popup));
    home->GetInfo().apply.editBox->SetActive(true);
    home->Show(false);
    EXPECT_FALSE(home->GetInfo().apply.editBox->IsActive()) << "its field stays over the next screen";

    GUILD second;
    second.id = 88;
    second.name = "Second";
    home->ShowVisitGuildHomepage(second, {});
    EXPECT_FALSE(Shown(popup)) << "an application to guild 66 over guild 88";

    JoinGuild(0, 0x400);
    home->ShowMyGuildHomepage();
    home->ShowGuildLogoList();
    ASSERT_TRUE(Shown(kInfo + ".bgchangeheraldry"));
    home->Show(false);
    home->ShowMyGuildHomepage();
    EXPECT_FALSE(Shown(kInfo + ".bgchangeheraldry"));
}

// The activity help names the sale channel's own way of earning activity on one channel.
TEST_F(GuildScreensTest, TheActivityHelpFollowsTheSaleChannel)
{
    const std::string kept = _app_sale_channel;
    const struct {
        const char* channel;
        const char* info;
    } cases[] = {{"android_tencent", "ui1547"}, {"unknown", "ui1123"}, {"tw", "ui1123"}};
    JoinGuild(1, 0);
    home->ShowMyGuildHomepage();
    for (const auto& c : cases) {
        _app_sale_channel = c.channel;
        ASSERT_TRUE(Click(home, kInfo + ".btnhelp02")) << c.channel;
        EXPECT_TRUE(Shown(kInfo + ".bgtipgroup")) << c.channel;
        EXPECT_EQ("ui1122", Text(kInfo + ".bgtipgroup.txttitle")) << c.channel;
        EXPECT_EQ(c.info, Text(kInfo + ".bgtipgroup.txtinfo")) << c.channel;
    }
    _app_sale_channel = kept;
}

// ---- logos ----

// Ten logos make three lines; cells past the catalogue are hidden and a logo whose picture has
// not arrived cannot be picked.
TEST_F(GuildScreensTest, LogoLinesHoldTheCatalogueAndOnlyLoadedLogosArePicked)
{
    JoinGuild(0, 0x400);
    home->ShowMyGuildHomepage();
    for (int i = 0; i < 10; ++i)
        home->GetLogos().push_back({"logo" + std::to_string(i) + ".png", ""});
    home->ShowGuildLogoList();
    EXPECT_EQ(3, home->LogoLineCount());
    const std::string lines = kInfo + ".bgchangeheraldry.bgheraldrygroup.bgheraldryline0";
    EXPECT_TRUE(Shown(lines + "3"));
    EXPECT_TRUE(Shown(lines + "3.bgheraldry02"));
    EXPECT_FALSE(Shown(lines + "3.bgheraldry03"));
    EXPECT_FALSE(Shown(lines + "4"));
    EXPECT_EQ(2, FrameOf(kInfo + ".bgchangeheraldry.btnok01"));
    EXPECT_EQ(-1, home->GetSelectedLogo()) << "no picture has arrived";
}

} // namespace guild_screens_test
