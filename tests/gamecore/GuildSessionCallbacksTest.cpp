// The platform's guild callbacks as the session answers them: a refused operation is told to its
// operator alone and ends the operator's wait; an announcement reaches the home page and every
// notice has the guild channel checked again.
#include "Game/ui/ISocialScreens.h"
#include "Game/ui/Screens.h"
#include "support/GuildCallbacksFixture.h"
#include "support/RecordingCommonScreens.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace guildcallbacks {

// The waits' end, the guild channel's recheck and the announcement.
class RecordingGuild : public ISocialScreens {
public:
    void EndAllWaits() override { ended = true; }
    void GuildChatChannelChanged() override { channelRechecked = true; }
    void GuildAnnouncementChanged(const std::string& text) override { announcement = text; }
    bool ended = false;
    bool channelRechecked = false;
    std::string announcement;
};

// The waits, the message box, the chat and the guild screens are the screens' recording.
class GuildCallbacksTest : public GuildCallbacksFixture {
protected:
    void SetUp() override
    {
        GuildCallbacksFixture::SetUp();
        ui::ScreenSet set;
        set.social = &social;
        ui::RegisterScreens(set);
    }
    // A wait opens: the end recorded before no longer counts.
    void Wait(int /*key*/) { social.ended = false; }
    bool IsWaiting(int /*key*/) const { return !social.ended; }
    std::vector<std::string> Notices() const { return common.messages; }

    RecordingGuild social;
    testkit::RecordingCommonScreens common;
};

// A refusal is the only answer the operator gets: it ends the operator's wait, which would
// otherwise end in a timed-out login; another member's refusal leaves it.
TEST_F(GuildCallbacksTest, RefusedOperationsAreToldOnlyToTheirOperatorAndEndItsWait)
{
    const std::pair<int, std::string> cases[] = {{1, "ui995"},   {514, "ui995"}, {16, "ui256"},  {515, "ui965"},
                                                 {517, "ui979"}, {518, "ui983"}, {519, "ui998"}, {521, "ui970"},
                                                 {522, "ui967"}, {600, ""}};
    for (const auto& [result, notice] : cases) {
        common.messages.clear();
        Wait(5);
        Notify(result, "20002", 1, "10001");
        EXPECT_TRUE(Notices().empty()) << result;
        EXPECT_TRUE(IsWaiting(5)) << result;
        Notify(result, "10001", 1, "20002");
        EXPECT_EQ(notice, Notices().empty() ? "" : Notices().front()) << result;
        EXPECT_FALSE(IsWaiting(5)) << result;
    }
    EXPECT_EQ(0, common.chatLines);
}

TEST_F(GuildCallbacksTest, AnAnnouncementRefreshesTheShownHomePage)
{
    Notify(0, "20002", 258, "10001", 0, 0, "fish \x13tonight");
    EXPECT_EQ("fish tonight", social.announcement);
}

TEST_F(GuildCallbacksTest, EveryNoticeRechecksTheGuildChannel)
{
    const auto notices = {std::function<void()>([&] { Notify(0, "20002", 8, "10001", 0, 0, "x"); }),
                          std::function<void()>([&] { Notify(519, "10001", 1, "20002"); }),
                          std::function<void()>([&] { Notify(0, "20002", 4098, "10001"); })};
    for (const auto& notice : notices) {
        social.channelRechecked = false;
        notice();
        EXPECT_TRUE(social.channelRechecked);
    }
}

} // namespace guildcallbacks
