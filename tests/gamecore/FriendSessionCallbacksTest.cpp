// The platform's friend and invitation callbacks as the session answers them: a refused friend
// request is told and the friend lists refresh; no invitation reaches a player in a match or from
// the black list.
#include "Game/ui/IMatchScreens.h"
#include "Game/ui/ISocialScreens.h"
#include "Game/ui/Screens.h"
#include "support/FriendCallbacksFixture.h"
#include "support/RecordingCommonScreens.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace friendcallbacks {

// The friend lists' refreshes.
class RecordingFriendLists : public IMatchScreens {
public:
    void FriendListsChanged() override { refreshed = true; }
    bool refreshed = false;
};

// The invitation box's entries, with the overlay there.
class RecordingInvitations : public ISocialScreens {
public:
    bool OverlayExists() override { return true; }
    void ShowInvitation(const std::vector<std::string>& texts, const RoomAttributes& /*attrs*/) override
    {
        invitations.push_back(texts);
    }
    std::vector<std::vector<std::string>> invitations;
};

// The message box, the top banner, the chat, the friend lists and the invitation box are the
// screens' recording.
class FriendCallbacksTest : public FriendCallbacksFixture {
protected:
    void SetUp() override
    {
        FriendCallbacksFixture::SetUp();
        ui::ScreenSet set;
        set.match = &lists;
        set.social = &social;
        ui::RegisterScreens(set);
    }
    // The friend lists refreshed since the last look.
    bool Refreshed()
    {
        const bool refreshed = lists.refreshed;
        lists.refreshed = false;
        return refreshed;
    }
    void ClearBox()
    {
        common.messages.clear();
        common.styles.clear();
    }
    // The lobby's answer that puts the user on the black list (its own notice dropped).
    void BlackList(const char* id)
    {
        AddToBlackList(id);
        common.chatLines = 0;
        ClearBox();
    }
    std::vector<std::string> BoxTexts() const
    {
        std::vector<std::string> texts;
        for (size_t i = 0; i < common.messages.size(); ++i)
            texts.push_back(common.messages[i] + "/" + std::to_string(common.styles[i]));
        return texts;
    }

    RecordingFriendLists lists;
    RecordingInvitations social;
    testkit::RecordingCommonScreens common;
};

TEST_F(FriendCallbacksTest, AddFriendRefusalsShowTheirNoticeAndAlwaysRefresh)
{
    const std::pair<int, std::string> cases[] = {{2, "ui544/3"},    {259, "ui544/3"}, {13, "ui545/3"},
                                                 {8467, "ui545/3"}, {257, "ui547/3"}, {261, "ui548/3"},
                                                 {258, ""}};
    for (const auto& [result, notice] : cases) {
        ClearBox();
        session->OnAddFriendRet(result, Other("20002", "Bob"), false);
        EXPECT_EQ(notice, BoxTexts().empty() ? "" : BoxTexts().front()) << result;
        EXPECT_TRUE(Refreshed()) << result;
    }
    EXPECT_EQ(0, common.chatLines);
    EXPECT_TRUE(sent.empty());
}

TEST_F(FriendCallbacksTest, NoInvitationReachesAPlayerInAMatchOrFromTheBlackList)
{
    RoomProperty room;
    session->m_gameRoom.m_roomId = 5;
    session->OnInvite(0, _UserId("20002"), "Bob", 0, _UserId("10001"), "Me", room, "7", INVITE_TYPE(1));
    EXPECT_TRUE(social.invitations.empty());
    EXPECT_TRUE(common.tips.empty());
    BlackList("20002");
    session->OnInvite(0, _UserId("20002"), "Bob", 0, _UserId("10001"), "Me", room, "hi", INVITE_TYPE(2));
    EXPECT_EQ(0, common.chatLines);
}

} // namespace friendcallbacks
