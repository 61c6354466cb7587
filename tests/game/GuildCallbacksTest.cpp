// The platform's guild callbacks as the screens take them: guild lines in the chat, notices,
// tips, the guild dialogs fed and the waits ended.
#include "Game/menu/DlgChatControl.h"
#include "Game/menu/DlgChatText.h"
#include "Game/menu/DlgGuildCreat.h"
#include "Game/menu/DlgGuildHomepage.h"
#include "Game/menu/DlgGuildList.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgTopTipMsg.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/strings/StringManager.h"
#include "support/ChatPanelLines.h"
#include "support/GuildCallbacksFixture.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace guildcallbacks {

// A dialog whose shown state the test sets and reads.
template <class D>
class Shown : public D {
public:
    using D::D;
    // The shown state is a plain flag here, so a callback can show or hide the dialog without the
    // real Show running, and the test reads what it asked for.
    bool IsShow() override { return m_shown; }
    void Show(bool show) override { m_shown = show; }
    bool m_shown = false;
};

class GuildCallbacksTest : public GuildCallbacksFixture {
protected:
    void SetUp() override
    {
        // The base fixture comes first because it provides the session. The dialogs are then
        // registered with CGM under their ids, so that the callbacks reach these objects.
        GuildCallbacksFixture::SetUp();
        waits = UIWaitMgr::newInstance();
        cgm = CGM::newInstance();
        chat = new DlgChatText(cgm, "chat");
        cgm->SetDlg(CGM::DLG_CHAT_TEXT, chat);

        panel = new DlgChatControl(cgm, "panel");
        cgm->SetDlg(CGM::DLG_CHAT_CONTROL, panel);
        chatLines.SetPanel(panel);
        box = new DlgMsgBox(cgm, "msgbox");
        cgm->SetDlg(CGM::DLG_MSGBOX, box);
        tip = new DlgTopTipMsg(cgm, "dlgtip");
        cgm->SetDlg(CGM::DLG_TOP_TIP, tip);
        home = new Shown<DlgGuildHomepage>(cgm, "home");
        cgm->SetDlg(CGM::DLG_GUILD_HOMEPAGE, home);
        list = new Shown<DlgGuildList>(cgm, "list");
        cgm->SetDlg(CGM::DLG_GUILD_LIST, list);
        create = new Shown<DlgGuildCreat>(cgm, "create");
        cgm->SetDlg(CGM::DLG_GUILD_CREAT, create);
    }
    // The local settings are released so that one a test sets does not reach the next. The
    // singletons made here go before the base fixture takes down its own part.
    void TearDown() override
    {
        LGM::ReleaseLocalConfig();
        testkit::DropSingleton<CGM>();
        testkit::DropSingleton<UIWaitMgr>();
        GuildCallbacksFixture::TearDown();
    }
    void Wait(int id) { waits->StartWait(id, 30000, "", nullptr, nullptr, nullptr, nullptr, false); }
    // Writes each line as type/channel and text, so one string comparison covers all three: "0/12
    // " starts a guild line of type 0 on channel 12.
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (const testkit::ChatLine& l : chatLines.Lines())
            lines.push_back(std::to_string(l.type) + "/" + std::to_string(l.channel) + " " + l.text);
        return lines;
    }
    // The guild notice label of a user without a logo or guild name.
    static std::string Label() { return "\x12img src='ui/icons/portrait/guild.png'/\x13"; }
    // The texts of the notices still queued in the message box, in queue order.
    std::vector<std::string> Notices() const
    {
        std::vector<std::string> texts;
        for (const auto& entry : box->GetQueue())
            texts.push_back(entry.text);
        return texts;
    }
    std::vector<std::string> Tips() const
    {
        std::vector<std::string> texts;
        for (const auto& entry : tip->GetMsgs())
            texts.push_back(entry.text);
        return texts;
    }

    UIWaitMgr* waits = nullptr;
    CGM* cgm = nullptr;
    DlgChatText* chat = nullptr;
    testkit::ChatLines chatLines;
    DlgChatControl* panel = nullptr;
    DlgMsgBox* box = nullptr;
    DlgTopTipMsg* tip = nullptr;
    Shown<DlgGuildHomepage>* home = nullptr;
    Shown<DlgGuildList>* list = nullptr;
    Shown<DlgGuildCreat>* create = nullptr;
};

TEST_F(GuildCallbacksTest, ARefusedApprovalDropsTheApplication)
{
    home->m_shown = true;
    std::vector<GUILD_APPLICATION_INFO> applications(3);
    applications[0].applicant = "30003";
    applications[1].applicant = "40004";
    // The same applicant stands in the list twice, and the refusal must take out both entries and
    // leave only 40004.
    applications[2].applicant = "30003";
    home->PushBackVecGuildMsg(applications);
    Notify(515, "10001", 1, "30003");
    ASSERT_EQ(1u, home->GetApplications().size());
    EXPECT_EQ(_UserId("40004"), home->GetApplications()[0].applicant);
    EXPECT_EQ(1, home->GetApplicationCount());
}

TEST_F(GuildCallbacksTest, OperationsOfOtherMembersWriteTheirGuildLines)
{
    // The online and offline lines, operations 1026 and 1027, are written only with this setting
    // on.
    LGM::SetLocalConfig("open_guildemem_onoffline_tip", "1");
    struct Case {
        int op;
        int a;
        std::string line;
    };
    // Bob (title 1) acts on the current user (title 2) or the other way round. A guild line
    // starts with the guild's label; the player a text names is linked.
    const std::string guild = "0/12 [" + Label() + "]";
    // The title lines fit a count from the title held, with 0 as Master. The user holds 2:
    // operation 6 with a step of 1 gives 1, Elder, and with 0 stays Member, while operation 7 adds
    // 1 and gives 3, Novice. An empty line means that the operation writes nothing.
    const Case cases[] = {
        {1, 0, guild + "[Me] is now Master"},
        {4, 0, guild + "ui981"},
        {5, 0, guild + "ui982"},
        {6, 1, guild + "[Me] is now Elder"},
        {6, 0, guild + "[Me] is now Member"},
        {7, 1, guild + "[Me] fell to Novice"},
        {258, 0, guild + "ui984"},
        {259, 0, guild + "ui1138"},
        {1026, 0, guild + "ui996"},
        {1027, 0, guild + "ui997"},
        {2, 0, ""},
        {4097, 0, ""},
        {9999, 0, ""},
    };
    for (const Case& c : cases) {
        // Without this, an operation that writes nothing would be compared with the line of the
        // case before.
        chatLines.Clear();
        Notify(0, "20002", c.op, "10001", c.a);
        EXPECT_EQ(c.line, Lines().empty() ? "" : Lines().front()) << c.op << " " << c.a;
    }
}

TEST_F(GuildCallbacksTest, TheOperatorsOwnTitleChangeWithoutAStepWritesNothing)
{
    // The answer must end this wait even when there is no line to write.
    Wait(5);
    Notify(0, "10001", 6, "20002", 0);
    EXPECT_TRUE(chatLines.empty());
    EXPECT_FALSE(waits->IsWaiting(5));
    // Bob holds title 1, so one step up makes him Master. Only the operator's own step of 0 is
    // silent; the same step made by another member does write a line.
    Notify(0, "10001", 6, "20002", 1);
    EXPECT_EQ(std::vector<std::string>{"0/12 [" + Label() + "][Bob] is now Master"}, Lines());
}

TEST_F(GuildCallbacksTest, MembersOutsideTheGuildGetNoLineAndPresenceNeedsTheSetting)
{
    // The acting user 40004 is not a guild member, so an operation that otherwise writes a line
    // stays silent. Bob's presence is silent both before this test sets the setting and with it at
    // 0.
    Notify(0, "40004", 259, "10001");
    Notify(0, "20002", 1026, "10001");
    LGM::SetLocalConfig("open_guildemem_onoffline_tip", "0");
    Notify(0, "20002", 1027, "10001");
    EXPECT_TRUE(chatLines.empty());
}

TEST_F(GuildCallbacksTest, GuildChatKeepsEmoticonsButNoOtherMarkup)
{
    home->SetUpdateGuildHomepage(false);
    // The literal is split because a hex escape takes in every hex digit after it, and "\x12b"
    // would be read as one character. The two markup characters are dropped and the text between
    // them stays.
    Notify(0, "20002", 8, "10001", 0, 0, "hi \x12" "b\x13 all");
    EXPECT_EQ(std::vector<std::string>{"0/6 [Bob][Bob]hi b all"}, Lines());
    // Chat does not ask the guild page to refresh.
    EXPECT_FALSE(home->IsUpdatePending());
}

TEST_F(GuildCallbacksTest, ARefusedApplicationOfTheUserIsForgottenAndTold)
{
    list->AddApplied(77);
    list->AddApplied(78);
    home->SetUpdateGuildHomepage(false);
    // The number after the target is the guild applied to. With 0 behind it, the application to 77
    // is forgotten and the reason told; with 1, the one to 78 stays and no line is written.
    Notify(0, "20002", 3, "10001", 77, 0, "full");
    Notify(0, "20002", 3, "10001", 78, 1, "full");
    EXPECT_EQ(std::vector<unsigned>{78}, list->GetAppliedGuilds());
    EXPECT_EQ(std::vector<std::string>{"200/8 [ui508]refused: full"}, Lines());
    EXPECT_TRUE(home->IsUpdatePending());
}

TEST_F(GuildCallbacksTest, AKickHidesTheOwnGuildPageOfTheKickedUser)
{
    home->m_shown = true;
    // True marks the page as showing the user's own guild, the only state this test covers. The
    // kick hides it when the user is the target, and a kick of 30003 leaves it open.
    home->m_bState = true;
    Notify(0, "20002", 4, "10001");
    EXPECT_FALSE(home->m_shown);
    home->m_shown = true;
    Notify(0, "20002", 4, "30003");
    EXPECT_TRUE(home->m_shown);
}

TEST_F(GuildCallbacksTest, InvitationsWithAGuildBecomeLinesAndTips)
{
    std::vector<GuildInvitation> invitations(2);
    // An invitation whose guild id is 0 is skipped, so only the second gives a line and a tip.
    invitations[0].guild.id = 0;
    invitations[1].guild.id = 55;
    // The markup character inside the name is removed, so the texts say Reef.
    invitations[1].guild.name = "Re\x12" "ef";
    invitations[1].inviter = "20002";
    invitations[1].basic.m_name = "Bob";
    session->OnGuildInvitation(invitations);
    ASSERT_EQ(1u, chatLines.size());
    EXPECT_EQ("101/8 [ui508][Bob]join Reef?[ui514][ui515]", Lines().front());
    // The line's link carries the guild's id, which ties the answer to the right guild.
    ASSERT_NE(nullptr, chatLines.Lines().front().Link(12));
    EXPECT_EQ(55u, chatLines.Lines().front().Link(12)->guildId);
    EXPECT_EQ(std::vector<std::string>{"Bob join Reef?"}, Tips());

    // In this language the name and the text are joined without a space. The value is static, so
    // it is set back straight after the call.
    CStringManager::m_nLanguage = 8;
    session->OnGuildInvitation(invitations);
    CStringManager::m_nLanguage = 0;
    ASSERT_EQ(2u, Tips().size());
    EXPECT_EQ("Bobjoin Reef?", Tips().back());
}

TEST_F(GuildCallbacksTest, JoiningOpensTheOwnGuildWhenEnteredThroughTheGuildScreens)
{
    list->m_shown = true;
    home->SetUpdateGuildHomepage(false);
    home->m_bState = false;
    // A nonzero entry means that the user came through the guild screens. Only then does joining
    // swap the list for the own guild page; with 0, further down, the list stays open.
    session->m_guildEntry = 1;
    vkrn::User other;
    other.m_userId = "20002";
    other.m_name = "Bob";
    // Another member's joining must leave the list as it is.
    session->OnGuildAddMember(other);
    EXPECT_TRUE(list->m_shown);
    session->OnGuildAddMember(session->m_client.GetCurUser());
    // The guild has no name here, so the welcome ends after its space.
    EXPECT_EQ((std::vector<std::string>{"0/12 [" + Label() + "]ui980", "0/12 [" + Label() + "]welcome to "}),
              Lines());
    EXPECT_EQ(std::vector<std::string>{"welcome to "}, Tips());
    EXPECT_FALSE(list->m_shown);
    EXPECT_TRUE(home->m_shown);
    EXPECT_TRUE(home->m_bState);
    EXPECT_TRUE(home->IsUpdatePending());

    session->m_guildEntry = 0;
    list->m_shown = true;
    session->OnGuildAddMember(session->m_client.GetCurUser());
    EXPECT_TRUE(list->m_shown);
}

TEST_F(GuildCallbacksTest, CreationResultsShowTheirNotice)
{
    // An empty notice means that nothing is queued. Result 526 belongs here only while the guild
    // stone's store entry is unknown, since its text needs a number from that entry.
    const std::pair<int, std::string> cases[] = {{0, "ui971"},   {513, "ui976"}, {515, "ui977"}, {525, "ui972"},
                                                 {527, "ui975"}, {526, ""},      {1, ""}};
    for (const auto& [result, notice] : cases) {
        box->Clear();
        session->OnCreateGuildRet(result);
        EXPECT_EQ(notice, Notices().empty() ? "" : Notices().front()) << result;
    }
    // With the entry in place, its level of 3 is the count named in the notice.
    Store stone;
    stone.level = 3;
    session->AddNewStoreInMap(g_guildStoneId, stone);
    session->OnCreateGuildRet(526);
    EXPECT_EQ(std::vector<std::string>{"needs 3 stones"}, Notices());
}

TEST_F(GuildCallbacksTest, AListPageReachesTheListAndAFailureIsTold)
{
    std::vector<GUILD_BRIEF_INFO> guilds(2);
    guilds[0].id = 31;
    guilds[1].id = 32;
    // The 3 is the index of the page's first guild, so the rows are stored under 3 and 4.
    session->OnGetGuildListRet(0, 3, 9, "co", guilds);
    ASSERT_EQ(2u, list->GetGuildRows().size());
    EXPECT_EQ(31u, list->GetGuildRows().at(3).id);
    EXPECT_EQ(32u, list->GetGuildRows().at(4).id);
    // A failed answer is told in a notice and its guilds are ignored, so the two rows of the
    // earlier page stay.
    session->OnGetGuildListRet(4, 0, 0, nullptr, guilds);
    EXPECT_EQ(std::vector<std::string>{"ERROR or No guild!"}, Notices());
    EXPECT_EQ(2u, list->GetGuildRows().size());
}

TEST_F(GuildCallbacksTest, AGuildsDetailOpensItFromTheShownList)
{
    GUILD guild;
    guild.id = 55;
    std::map<_UserId, vkrn::User> members;
    // Looking up a missing key inserts a default user, which is enough for a member count of 1.
    members[_UserId("20002")];
    // A failed answer fills nothing, and neither does a good one while the list is hidden. Only
    // the third call, with the list shown, opens the page.
    session->OnGetGuildDetailRet(1, guild, members);
    EXPECT_EQ(0u, home->GetInfo().guildId);
    session->OnGetGuildDetailRet(0, guild, members);
    EXPECT_EQ(0u, home->GetInfo().guildId);
    list->m_shown = true;
    session->OnGetGuildDetailRet(0, guild, members);
    EXPECT_FALSE(list->m_shown);
    EXPECT_TRUE(home->m_shown);
    // The page opens as that of another guild, and the list is remembered as the dialog it came
    // from.
    EXPECT_FALSE(home->m_bState);
    EXPECT_EQ(55u, home->GetInfo().guildId);
    EXPECT_EQ(1u, home->GetMembers().size());
    EXPECT_EQ(list, home->GetLastDlg());
}

} // namespace guildcallbacks
