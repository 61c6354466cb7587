// The platform's friend and invitation callbacks as the screens take them: chat lines, notices,
// tips, invitation entries and the friend lists refreshed.
#include "Game/game/GameModes.h"
#include "Game/menu/DlgChatControl.h"
#include "Game/menu/DlgChatText.h"
#include "Game/menu/DlgFriendList.h"
#include "Game/menu/DlgInviteMsg.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgTopTipMsg.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/strings/StringManager.h"
#include "support/ChatPanelLines.h"
#include "support/FriendCallbacksFixture.h"
#include "support/NewcomerTasks.h"
#include "support/SessionPackets.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace friendcallbacks {

// Answers true to IsShow() whatever the dialog's own state is, so code that asks first whether the
// friend list is on screen goes on to refresh it. Refreshed() depends on that.
class ShownFriendList : public DlgFriendList {
public:
    using DlgFriendList::DlgFriendList;
    bool IsShow() override { return true; }
};

// Puts real dialogs into the menu manager's slots, calls the session's callbacks directly and
// reads the outcome back from the dialogs: chat lines from the panel, notices from the box queue,
// tips and invitations from their own dialogs, and the ids of sent packets from `sent`. The user
// is "10001" throughout and the other side is mostly "20002", so the order of the two ids in a
// call decides whose action it is.
class FriendCallbacksTest : public FriendCallbacksFixture {
protected:
    void SetUp() override
    {
        FriendCallbacksFixture::SetUp();
        cgm = CGM::newInstance();
        chat = new DlgChatText(cgm, "chat");
        cgm->SetDlg(CGM::DLG_CHAT_TEXT, chat);
        chatPanel = new DlgChatControl(cgm, "panel");
        cgm->SetDlg(CGM::DLG_CHAT_CONTROL, chatPanel);
        chatLines.SetPanel(chatPanel);
        box = new DlgMsgBox(cgm, "msgbox");
        cgm->SetDlg(CGM::DLG_MSGBOX, box);
        friends = new ShownFriendList(cgm, "friends");
        cgm->SetDlg(CGM::DLG_FRIEND_LIST, friends);
        friends->ShowUI(DlgFriendList::VIEW_FRIENDS);
        tip = new DlgTopTipMsg(cgm, "dlgtip");
        cgm->SetDlg(CGM::DLG_TOP_TIP, tip);
        invites = new DlgInviteMsg(cgm, "invite");
        cgm->SetDlg(CGM::DLG_INVITE_MSG, invites);
        // Drops whatever the setup itself sent, because the tests compare the whole of `sent` and
        // not just its end.
        sent.clear();
        // -1 marks the slots as not counted yet. Refreshed() takes every other value for a
        // recount, including the 0 of an empty list.
        friends->FriendBook().m_itemCount = -1;
    }
    // The friends view recounted its slots since the last look.
    bool Refreshed()
    {
        const bool recounted = friends->GetFriendBook().m_itemCount != -1;
        // Sets the mark again, so each call covers just the time since the previous one. Without
        // this, one refresh would make all later checks pass.
        friends->FriendBook().m_itemCount = -1;
        return recounted;
    }
    // Undoes what outlives a test object: the local settings, the string table, the menu manager
    // and the accept flag are static or global and would leak into the next test. The newcomer
    // tasks are cleared through `game` while the base fixture has not yet been torn down.
    void TearDown() override
    {
        LGM::ReleaseLocalConfig();
        // Most tests leave this pointer null, and deleting null does nothing. Setting it back to
        // null afterwards keeps the next TearDown from deleting the same table twice.
        delete CStringManager::m_stringId;
        CStringManager::m_stringId = nullptr;
        newcomer.Clear(game);
        testkit::DropSingleton<CGM>();
        FriendCallbacksFixture::TearDown();
        g_bAcceptInvite = false;
    }
    // The lobby's answer that puts the user on the black list (its own notice dropped).
    void BlackList(const char* id)
    {
        AddToBlackList(id);
        chatLines.Clear();
        box->Clear();
    }
    // Gives each queued notice as "text/style" in queue order, so text "Bob added" with style 1
    // reads "Bob added/1". One vector comparison then checks texts, styles, order and count
    // together.
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (const auto& entry : box->GetQueue())
            texts.push_back(entry.text + "/" + std::to_string(entry.style));
        return texts;
    }
    // Gives each chat line as "type/channel text": type 200 on channel 8 reads "200/8 [ui508][Bob]
    // added".
    std::vector<std::string> Lines() const
    {
        std::vector<std::string> lines;
        for (const testkit::ChatLine& l : chatLines.Lines())
            lines.push_back(std::to_string(l.type) + "/" + std::to_string(l.channel) + " " + l.text);
        return lines;
    }

    testkit::NewcomerTasks newcomer;
    CGM* cgm = nullptr;
    DlgChatText* chat = nullptr;
    DlgChatControl* chatPanel = nullptr;
    testkit::ChatLines chatLines;
    DlgMsgBox* box = nullptr;
    ShownFriendList* friends = nullptr;
    DlgTopTipMsg* tip = nullptr;
    DlgInviteMsg* invites = nullptr;
};

TEST_F(FriendCallbacksTest, AnAddedFriendIsToldAndTheNewcomerTaskCompletedOnce)
{
    session->OnAddFriendRet(0, Other("20002", "Bob"), false);
    EXPECT_EQ(std::vector<std::string>{"200/8 [ui508][Bob] added"}, Lines());
    EXPECT_EQ(std::vector<std::string>{"Bob added/1"}, BoxTexts());
    EXPECT_TRUE(Refreshed());
    EXPECT_EQ(std::vector<uint16_t>{103}, sent);

    // From here no second 103 may go out, for two separate reasons: first because task 619 is
    // already complete, then because the last argument is true.
    newcomer.Complete(*game, 619);
    session->OnAddFriendRet(0, Other("20002", "Bob"), false);
    // Makes the task open again, so that the silence of the next call comes from its true argument
    // and not from the completed task.
    newcomer.Clear(game);
    session->OnAddFriendRet(0, Other("20003", "Cy"), true);
    EXPECT_EQ(std::vector<uint16_t>{103}, sent);
    // The box was not cleared between the calls, so the newest notice is the last of the queue.
    EXPECT_EQ("Cy follows/1", BoxTexts().back());
}

TEST_F(FriendCallbacksTest, PresenceLinesFollowTheLocalSetting)
{
    // No value has been stored for the setting yet. The list is refreshed but no line is written,
    // the same as with "0".
    session->OnFriendOnline(_UserId("20002"), "Bob");
    EXPECT_TRUE(Refreshed());
    LGM::SetLocalConfig("open_friend_onoffline_tip", "0");
    session->OnFriendOffline(_UserId("20002"), "Bob");
    EXPECT_TRUE(Refreshed());
    // Covers both calls so far, the one with the setting unset and the one with "0".
    EXPECT_TRUE(chatLines.empty());
    LGM::SetLocalConfig("open_friend_onoffline_tip", "1");
    session->OnFriendOnline(_UserId("20002"), "Bob");
    EXPECT_TRUE(Refreshed());
    // The name holds the control character 0x12, which the expected line no longer has. The escape
    // ends before the "o", since that is not a hex digit.
    session->OnFriendOffline(_UserId("20002"), "B\x12ob");
    EXPECT_TRUE(Refreshed());
    EXPECT_EQ((std::vector<std::string>{"200/8 [ui508][Bob] on", "200/8 [ui508][Bob] off"}), Lines());
}

TEST_F(FriendCallbacksTest, AReceivedInvitationIsRoutedByItsType)
{
    _st_game_mode_data duo, quad, other;
    // Two records share mode 7 and differ in their user count, 2 and 4, so the mode alone cannot
    // pick the name.
    duo.modeId = quad.modeId = 7;
    duo.nameKey = "ui20";
    duo.maxUsers = 2;
    quad.nameKey = "ui21";
    quad.maxUsers = 4;
    other.modeId = 8;
    other.nameKey = "ui22";
    game->SetGameModeList({duo, quad, other});
    CStringManager::m_stringId = new CStringID();
    CStringManager::m_stringId->m_pairs = {{20, "ui20"}, {21, "ui21"}, {22, "ui22"}};
    RoomProperty room;
    room.m_roomId = 123456;
    // The text reads as "mode,count": "7,4" finds the record of mode 7 for 4 users, ui21. Of the
    // four calls here, the one of type 5 leaves no line, which is why three are expected.
    session->OnInvite(0, _UserId("20002"), "Bob", 0, _UserId("10001"), "Me", room, "7,4", INVITE_TYPE(0));
    session->OnInvite(0, _UserId("20002"), "Bob", 0, _UserId("10001"), "Me", room, "7,3", INVITE_TYPE(0));
    session->OnInvite(0, _UserId("20002"), "Bob", 0, _UserId("10001"), "Me", room, "come!", INVITE_TYPE(2));
    session->OnInvite(0, _UserId("20002"), "Bob", 0, _UserId("10001"), "Me", room, "7,2", INVITE_TYPE(5));
    const std::vector<testkit::ChatLine> got = chatLines.Lines();
    ASSERT_EQ(3u, got.size());
    EXPECT_EQ("play ui21", got[0].body);
    ASSERT_NE(nullptr, got[0].Link(9));
    EXPECT_EQ(7u, got[0].Link(9)->inviteValue);
    // no record for the count: the last record of the mode names it
    EXPECT_EQ("play ui21", got[1].body);
    EXPECT_EQ("come!", got[2].body);
    // an invitation to watch: one link that joins the room
    ASSERT_NE(nullptr, got[2].Link(18));
    EXPECT_EQ(123456u, got[2].Link(18)->roomId);
    EXPECT_EQ(101, got[2].type);
    EXPECT_TRUE(invites->m_invitations.empty());

    // Type 1 goes to the invitation dialog and the top tip. "7,2" finds the two-user record, ui20,
    // and the entry shows 3456, the last four digits of room 123456.
    session->OnInvite(0, _UserId("20002"), "Bob", 0, _UserId("10001"), "Me", room, "7,2", INVITE_TYPE(1));
    ASSERT_EQ(1u, invites->m_invitations.size());
    const _st_invite_data& got0 = *invites->m_invitations[0];
    EXPECT_EQ((std::vector<std::string>{"20002", "Bob", "ui20", "3456", "ui1321"}),
              (std::vector<std::string>{got0.m_inviter.c_str(), got0.m_inviterName, got0.m_modeText, got0.m_gameText,
                                        got0.m_extra}));
    ASSERT_EQ(1, tip->GetTopTipMsgNum());
    EXPECT_EQ("Bobplay ui20", tip->GetMsgs()[0].text);
}

TEST_F(FriendCallbacksTest, TheAnswerToTheOwnInvitationTellsItsRefusal)
{
    RoomProperty room;
    const std::pair<int, std::string> cases[] = {{13, "ui1414/1"}, {22, "ui1410/1"}, {40, "ui1578/1"}, {99, "ui1476/1"}};
    for (const auto& [result, notice] : cases) {
        box->Clear();
        // The user's own id stands first, as the inviter, which makes this the answer to an
        // invitation the user sent.
        session->OnInvite(result, _UserId("10001"), "Me", 0, _UserId("20002"), "Bob", room, "", INVITE_TYPE(1));
        EXPECT_EQ(std::vector<std::string>{notice}, BoxTexts()) << result;
    }
    box->Clear();
    session->OnInvite(0, _UserId("10001"), "Me", 0, _UserId("20002"), "Bob", room, "", INVITE_TYPE(1));
    EXPECT_TRUE(BoxTexts().empty());
    // The chat was not cleared after the loop, so this single line also shows that the four
    // refusals wrote none.
    EXPECT_EQ(std::vector<std::string>{"101/8 [ui508]invited [Bob]"}, Lines());
}

TEST_F(FriendCallbacksTest, AnInvitationAnswerIsToldToTheInviterAndAFailureClearsTheAcceptFlag)
{
    // The first id is the one who answers and the second the one who invited: here Bob answers the
    // user, further down the user answers Bob.
    session->OnInviteReply(0, _UserId("20002"), "Bob", _UserId("10001"), "Me", 0, true);
    session->OnInviteReply(0, _UserId("20002"), "Bob", _UserId("10001"), "Me", 0, false);
    EXPECT_EQ((std::vector<std::string>{"200/8 [ui508]ui520", "200/8 [ui508]ui519"}), Lines());

    // Raised by hand so that the failed reply has something to clear.
    g_bAcceptInvite = true;
    session->OnInviteReply(40, _UserId("10001"), "Me", _UserId("20002"), "Bob", 0, true);
    EXPECT_FALSE(g_bAcceptInvite);
    EXPECT_EQ(std::vector<std::string>{"ui1579/1"}, BoxTexts());

    chatLines.Clear();
    session->OnInviteReply(0, _UserId("10001"), "Me", _UserId("20002"), "Bob", 0, false);
    EXPECT_EQ(std::vector<std::string>{"200/8 [ui508]you ui894"}, Lines());
}

TEST_F(FriendCallbacksTest, AnAcceptedInvitationTakesThePlayerBackToTheStart)
{
    // The user took up Bob's invitation: the earlier refusal's notice, the pending invitations, the
    // matching state and the limit on inviting Bob all belong to what the user leaves.
    session->OnInviteReply(40, _UserId("10001"), "Me", _UserId("20002"), "Bob", 0, true);
    // Makes sure there is a notice to remove; otherwise the empty queue checked at the end would
    // prove nothing.
    ASSERT_FALSE(BoxTexts().empty());
    invites->SetInviteMsg(1, {"20002", "Bob", "mode", "join"}, false, {});
    game->SetMatchState(true);
    game->m_mapInviteTime[_UserId("10001")] = 1;
    // Drops any line of the failed reply, so that the comparison below sees just the accepted one.
    chatLines.Clear();

    session->OnInviteReply(0, _UserId("10001"), "Me", _UserId("20002"), "Bob", 0, true);

    EXPECT_EQ(std::vector<std::string>{"200/8 [ui508]you ui893"}, Lines());
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_TRUE(invites->m_invitations.empty());
    EXPECT_FALSE(game->IsForMatching());
    // Uses count() because indexing the map would insert the missing entry.
    EXPECT_EQ(0u, game->m_mapInviteTime.count(_UserId("10001")));
}

TEST_F(FriendCallbacksTest, AFollowerWithoutANameGetsTheDefaultName)
{
    FriendInfo_V3 follower;
    follower.m_user.m_userId = "20002";
    // With true the callback writes no line; the same follower passed with false does.
    session->OnAddFollowerNotify(follower, true);
    EXPECT_TRUE(chatLines.empty());
    session->OnAddFollowerNotify(follower, false);
    ASSERT_EQ(1u, chatLines.size());
    const testkit::ChatLine line = chatLines.Lines()[0];
    // The follower has an id but no name, so the link must show the default name worked out from
    // that id.
    EXPECT_EQ(vkrn::User::GetDefaultUserName(_UserId("20002")).c_str(), line.LinkText(0));
    EXPECT_EQ(" follows you", line.body);
    EXPECT_EQ("", line.LinkUser(11));
}

} // namespace friendcallbacks
