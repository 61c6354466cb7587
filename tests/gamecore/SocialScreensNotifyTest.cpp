// The social handlers tell the screens what changed through their interface alone: with a recording
// implementation and no menu manager, the notifications and their arguments; with none registered,
// nothing shown and nothing broken.
#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/ui/ISocialScreens.h"
#include "Game/ui/Screens.h"
#include "support/DropSingleton.h"
#include "support/PacketRecordWriter.h"
#include "support/SessionPackets.h"
#include "support/SessionScreensFixture.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace socialnotify {

using testkit::BodyWriter;

// Every notification as one line of text; the queries answer from its fields.
class RecordingSocial : public ISocialScreens {
public:
    // The answer comes from a field, so a test can take the overlay away in the middle of its run.
    bool OverlayExists() override { return overlay; }
    void EndAllWaits() override { events.push_back("waits"); }
    // The ids are joined in list order, so users 20002 and 30003 give "friends:20002:30003", and
    // an empty list gives plain "friends".
    void RecommendedFriendsArrived(const std::vector<UserInfo_V2>& users) override
    {
        std::string line = "friends";
        for (const UserInfo_V2& user : users)
            line += std::string(":") + user.m_userId.c_str();
        events.push_back(line);
    }
    void GuildApplyClosed() override { events.push_back("apply closed"); }
    void GuildHomepageChanged() override { events.push_back("homepage"); }
    void GuildAnnouncementChanged(const std::string& text) override { events.push_back("announcement:" + text); }
    void GuildUpgraded() override { events.push_back("upgraded"); }
    void LeftGuild() override { events.push_back("left"); }
    void GuildChatChannelChanged() override { events.push_back("guild channel"); }
    // The suffix appears only for a failed line, so one string comparison checks both the text and
    // the outcome.
    void ChatLineSent(const std::string& text, bool failed) override
    {
        events.push_back("sent:" + text + (failed ? ":failed" : ""));
    }
    void ChatChannelChanged(int channel, bool open) override
    {
        events.push_back("channel " + std::to_string(channel) + (open ? " open" : " closed"));
    }
    void MarriageRequestRemoved(unsigned id) override { events.push_back("request removed:" + std::to_string(id)); }
    // The interface wants an answer here, and the recorder gives true for every id.
    bool MarriageDivorced(unsigned id) override
    {
        events.push_back("divorced:" + std::to_string(id));
        return true;
    }

    bool overlay = true;
    std::vector<std::string> events;
};

class SocialScreensNotifyTest : public testkit::SessionScreensTest {
protected:
    // The base set-up runs first, then the recorder is registered as the social screens. Only its
    // address is handed over, so the fixture member has to stay alive for as long as handlers may
    // call it.
    void SetUp() override
    {
        SessionScreensTest::SetUp();
        ui::ScreenSet set;
        set.social = &screens;
        ui::RegisterScreens(set);
    }
    // Takes the operation as a plain int and casts it, so the case table can hold raw numbers. The
    // two zero arguments are the same for every notice sent through here.
    void Guild(int result, const char* op, int kind, const char* target, const char* text = "")
    {
        session->OnGuildNotify(result, _UserId(op), GUILD_OPERATE_TYPE(kind), _UserId(target), 0, 0, text);
    }

    RecordingSocial screens;
};

TEST_F(SocialScreensNotifyTest, GuildNoticesNameWhatChangedOnTheGuildScreens)
{
    struct Case {
        const char* name;
        int result;
        const char* op;
        int kind;
        const char* target;
        std::vector<std::string> events;
    };
    // Kind 4 shows that the target decides: 10001 is the session's own user and gets "left", while
    // 30003 only refreshes the homepage. With result 522 the operator decides instead, and only
    // the user's own application ends the waits and closes the apply screen. The guild channel
    // notice comes last in every row.
    const Case cases[] = {
        {"announcement", 0, "20002", 258, "", {"announcement:Hello", "homepage", "guild channel"}},
        {"upgrade, no reload of its own", 0, "20002", 4097, "", {"upgraded", "guild channel"}},
        {"kicked by another", 0, "20002", 4, "10001", {"left", "homepage", "guild channel"}},
        {"another kicked", 0, "20002", 4, "30003", {"homepage", "guild channel"}},
        {"own application refused", 522, "10001", 2, "", {"waits", "apply closed", "guild channel"}},
        {"another's refusal", 522, "20002", 2, "", {"guild channel"}},
    };
    for (const Case& c : cases) {
        screens.events.clear();
        // Every row passes the same text, yet only the announcement row may show it in its events.
        Guild(c.result, c.op, c.kind, c.target, "Hello");
        EXPECT_EQ(c.events, screens.events) << c.name;
    }
}

TEST_F(SocialScreensNotifyTest, RecommendedFriendsReachTheFriendList)
{
    std::vector<UserInfo_V2> users(2);
    users[0].m_userId = "20002";
    users[1].m_userId = "30003";
    session->OnRecommendedFriends(users);
    EXPECT_EQ(std::vector<std::string>{"friends:20002:30003"}, screens.events);
}

TEST_F(SocialScreensNotifyTest, TheChannelMaskOpensEachChannelItAllows)
{
    // Channels 2 and 5 and 14 asked for: 5 is closed outside its modes, 14 and above never open.
    Receive(122, BodyWriter().u32((1u << 2) | (1u << 5) | (1u << 14)).str());
    // One notification is expected for each channel from 1 to 15, in ascending order, including
    // those the mask never named. Bit n stands for channel n, so 1u << 2 is what opens channel 2.
    std::vector<std::string> want;
    for (int channel = 1; channel <= 15; ++channel)
        want.push_back("channel " + std::to_string(channel) + (channel == 2 ? " open" : " closed"));
    EXPECT_EQ(want, screens.events);
}

TEST_F(SocialScreensNotifyTest, ARefusedLineGoesBackToTheInputOnlyWithAnOverlay)
{
    // The non-zero result 273 marks the line as failed, and its text "hi" is handed back along
    // with that mark.
    session->OnChatMsg(273, MESSAGE_TYPE(0), 4, 0, _UserId("10001"), "Me", _UserId(), nullptr, "hi");
    EXPECT_EQ(std::vector<std::string>{"sent:hi:failed"}, screens.events);
    screens.events.clear();
    screens.overlay = false;
    session->OnChatMsg(0, MESSAGE_TYPE(0), 4, 0, _UserId("10001"), "Me", _UserId(), nullptr, "hi");
    EXPECT_TRUE(screens.events.empty());
}

TEST_F(SocialScreensNotifyTest, MarriagePacketsTellTheMarriageManagerThroughTheScreens)
{
    // Id 7 is reported as removed, while the same packet with id 0 must leave no event. Packet 212
    // passes on only its id 9, not the two user ids behind it.
    Receive(203, BodyWriter().u32(7).str());
    Receive(203, BodyWriter().u32(0).str());
    Receive(212, BodyWriter().u32(9).userId("10001").userId("20002").str());
    EXPECT_EQ((std::vector<std::string>{"request removed:7", "divorced:9"}), screens.events);
}

TEST_F(SocialScreensNotifyTest, WithoutScreensTheHandlersShowNothing)
{
    // From here on the handlers find no social screens registered. The calls below mostly repeat
    // ones that produce events in the tests above, so an empty list shows that the recorder is no
    // longer reached, and getting to the end shows that the handlers cope without an interface.
    ui::ResetScreens();
    Guild(0, "20002", 258, "", "Hello");
    Guild(522, "10001", 2, "");
    session->OnRecommendedFriends(std::vector<UserInfo_V2>(1));
    session->OnChatMsg(273, MESSAGE_TYPE(0), 4, 0, _UserId("10001"), "Me", _UserId(), nullptr, "hi");
    Receive(122, BodyWriter().u32(0xFFFF).str());
    Receive(203, BodyWriter().u32(7).str());
    Receive(212, BodyWriter().u32(9).userId("10001").userId("20002").str());
    session->OnSysMsg(MESSAGE_TYPE(209), _UserId(), "", "10001|Me|0|20002|You|1");
    EXPECT_TRUE(screens.events.empty());
}

} // namespace socialnotify
