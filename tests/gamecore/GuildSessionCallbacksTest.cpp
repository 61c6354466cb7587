// The platform's guild callbacks as the session answers them: a refused operation is told to its
// operator alone and ends the operator's wait.
#include "Game/ui/ISocialScreens.h"
#include "Game/ui/Screens.h"
#include "support/GuildCallbacksFixture.h"
#include "support/RecordingCommonScreens.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace guildcallbacks {

// Whether every open wait was ended.
class RecordingWaits : public ISocialScreens {
public:
    void EndAllWaits() override { ended = true; }
    bool ended = false;
};

// The waits, the message box and the chat are the screens' recording.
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

    RecordingWaits social;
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

} // namespace guildcallbacks
