/*
 * Checks how the controller turns player notifications into queued commands and then into
 * callbacks, with a fake player in place of the real one. Notifications only fill the queue;
 * ProcessQueue, given the time by the caller, does the work and calls back. After a library change
 * the controller drops its notifications and polls the player instead. The callbacks record into
 * globals that the fixture clears before each test.
 */
#include "vur/src/VoxiPodController.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {
namespace test_MusicPlayerTest {

using namespace vur;

namespace {

// Player whose state and item a test sets by hand. It keeps the handlers it is given, so a test
// can raise notifications through them, and a null handler shows that notifications were ended.
class FakePlayer : public MusicPlayerSource {
public:
    int GetPlaybackState() override { return state; }
    bool GetNowPlayingItem(uint64_t& id) override
    {
        id = item;
        // Item 0 stands for nothing playing and is reported by returning false.
        return item != 0;
    }
    void BeginPlaybackNotifications(VoxiPodNotificationHandler* h) override { playback = h; }
    void EndPlaybackNotifications(VoxiPodNotificationHandler*) override { playback = nullptr; }
    void BeginLibraryNotifications(VoxiPodNotificationHandler* h) override { library = h; }
    void EndLibraryNotifications(VoxiPodNotificationHandler*) override { library = nullptr; }

    int state = 0;
    uint64_t item = 0;
    VoxiPodNotificationHandler* playback = nullptr;
    VoxiPodNotificationHandler* library = nullptr;
};

// The callbacks are plain functions with no context argument, so their results have to go into
// globals.
std::vector<int> g_states;
int g_songs = 0;
int g_libraries = 0;

void OnState(int s) { g_states.push_back(s); }
void OnSong() { ++g_songs; }
void OnLibrary() { ++g_libraries; }

class MusicPlayerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_states.clear();
        g_songs = g_libraries = 0;
        controller.Init(&OnState, &OnSong, &OnLibrary);
    }
    // Runs worker passes until the queue is empty.
    void Drain(double now)
    {
        // The limit of 16 passes keeps a queue that refills itself from hanging the test.
        for (int i = 0; i < 16 && !controller.GetQueue().empty(); ++i)
            controller.ProcessQueue(now);
    }

    // Declared before the controller, which holds a pointer to it, so it is built first and
    // destroyed last.
    FakePlayer player;
    VoxiPodController controller{&player, false};
};

TEST_F(MusicPlayerTest, RepeatedNotificationsLeaveOneCommand)
{
    ASSERT_NE(player.playback, nullptr);
    player.state = 1;
    player.playback->handle_stateChanged();
    player.playback->handle_stateChanged();
    player.playback->handle_songChanged();
    const auto queue = controller.GetQueue();
    // Two state changes and one song change leave three distinct pairs in the queue, so the repeat
    // added nothing and each callback fires once.
    EXPECT_EQ(queue, (std::deque<std::pair<int, int>>{{18, 0}, {19, 0}, {0, 0}}));
    Drain(0.0);
    EXPECT_EQ(g_states, std::vector<int>{1});
    EXPECT_EQ(g_songs, 1);
}

TEST_F(MusicPlayerTest, SuspendDropsCommandsAndResumeAsksAgain)
{
    player.playback->handle_stateChanged();
    controller.Suspend();
    EXPECT_TRUE(controller.GetQueue().empty());
    player.playback->handle_songChanged();
    EXPECT_TRUE(controller.GetQueue().empty()) << "ignored while suspended";
    player.state = 2;
    controller.Resume();
    // Resume must ask for both state and song, since whatever was queued or raised in the meantime
    // is lost. That is why the song callback fires here although its notification was ignored.
    Drain(0.0);
    EXPECT_EQ(g_states, std::vector<int>{2});
    EXPECT_EQ(g_songs, 1);
}

TEST_F(MusicPlayerTest, AfterALibraryChangeThePlayerIsPolledOnceASecond)
{
    player.library->handle_libraryChanged();
    controller.ProcessQueue(10.0);
    EXPECT_EQ(g_libraries, 1);
    EXPECT_TRUE(controller.IsPolling());
    EXPECT_EQ(player.playback, nullptr) << "notifications are off";
    EXPECT_EQ(player.library, nullptr);

    player.state = 1;
    player.item = 77;
    controller.ProcessQueue(10.1); // first poll
    EXPECT_EQ(g_states, std::vector<int>{1});
    EXPECT_EQ(g_songs, 1);
    player.state = 2;
    controller.ProcessQueue(10.5);
    EXPECT_EQ(g_states, std::vector<int>{1}) << "not before a second has passed";
    // The second is counted from the last poll, at 10.1: 10.5 is too early and 11.2 is late
    // enough. Each poll compares with the remembered state and item, and calls back just for a
    // difference.
    controller.ProcessQueue(11.2);
    EXPECT_EQ(g_states, (std::vector<int>{1, 2}));
    EXPECT_EQ(g_songs, 1) << "the same item is no change";
    controller.ProcessQueue(12.3);
    EXPECT_EQ(g_states.size(), 2u) << "an unchanged state is reported once";
    player.item = 0;
    controller.ProcessQueue(13.4);
    EXPECT_EQ(g_songs, 2) << "the item went away";
}

TEST(MusicPlayer, WithoutAPlayerNothingIsObserved)
{
    VoxiPodController controller(nullptr, true);
    controller.Init(&OnState, &OnSong, &OnLibrary);
    EXPECT_EQ(controller.GetHandler(), nullptr);
    controller.Resume();
    // This test has no fixture, so the globals may still hold results from an earlier one.
    g_states.clear();
    controller.ProcessQueue(0.0);
    EXPECT_TRUE(g_states.empty()) << "no callbacks were taken";
}

} // namespace

}  // namespace test_MusicPlayerTest
}  // namespace
