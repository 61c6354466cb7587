/*
 * Exercises the touch queue and the capture tables of BaseMenu without loading a movie. Press,
 * Move and Release feed SetCursorState, and RecordingMenu::Frame runs one update and keeps what it
 * replayed, so a test can read the number and order of events per frame. The capture tests pass
 * hand-made player events to ApplyCapture and read back static tables that belong to no menu
 * object.
 */
#include "Game/menu/BaseMenu.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

namespace {

// A manager that records the events it replays, as "state cursor x".
class RecordingMenu : public BaseMenu {
public:
    void DoSomeThingBeforeUpdateCursor(const ControllerEvent& e, int) override
    {
        replayed.push_back({e.state, e.cursorIndex, (int)e.x});
    }
    int Frame()
    {
        // Emptied first, so the returned size counts this frame's events alone.
        replayed.clear();
        DoUpdate(16);
        return (int)replayed.size();
    }
    EventQueue& Queue() { return m_controllerEvents; }

    struct Seen {
        int state, cursor, x;
        bool operator==(const Seen& o) const { return state == o.state && cursor == o.cursor && x == o.x; }
    };
    std::vector<Seen> replayed;
};

// In these three helpers the last argument gives the kind of event: 0 for a press, 1 for a move, 2
// for a release. The argument before it is the state that the replayed event carries.
void Press(BaseMenu& m, int cursor, float x)
{
    m.SetCursorState(cursor, x, 0, 0, 1, 0);
}
void Move(BaseMenu& m, int cursor, float x)
{
    m.SetCursorState(cursor, x, 0, 0, -1, 1);
}
void Release(BaseMenu& m, int cursor, float x)
{
    m.SetCursorState(cursor, x, 0, 0, 0, 2);
}

TEST(MenuEventQueue, ABurstIsReplayedOneBufferPerFrameInOrder)
{
    RecordingMenu m;
    for (int i = 0; i < 200; ++i)
        Press(m, 0, (float)i);
    // One frame replays at most one buffer of 128: x 0 to 127 now, then the other 72, x 128 to
    // 199, in the next frame.
    ASSERT_EQ(128, m.Frame());
    EXPECT_EQ(0, m.replayed.front().x);
    EXPECT_EQ(127, m.replayed.back().x);
    ASSERT_EQ(72, m.Frame());
    EXPECT_EQ(128, m.replayed.front().x);
    EXPECT_EQ(199, m.replayed.back().x);
    EXPECT_EQ(0, m.Frame());
}

TEST(MenuEventQueue, MovesAreCoalescedPerSlotAndFrameButReleasesNever)
{
    RecordingMenu m;
    Move(m, 1, 10);
    Move(m, 1, 20); // dropped: slot 1 already moved this frame
    Move(m, 2, 30); // another slot
    Release(m, 1, 40);
    Release(m, 1, 50);
    m.Frame();
    const std::vector<RecordingMenu::Seen> first = {{-1, 1, 10}, {-1, 2, 30}, {0, 1, 40}, {0, 1, 50}};
    EXPECT_EQ(first, m.replayed);
    Move(m, 1, 60); // a new frame takes a move again
    m.Frame();
    const std::vector<RecordingMenu::Seen> second = {{-1, 1, 60}};
    EXPECT_EQ(second, m.replayed);
}

TEST(MenuEventQueue, OutOfRangeSlotsAreRefused)
{
    RecordingMenu m;
    // Valid slots are 0 to 3, so -1, 4 and 99 each miss, once for every kind of event.
    Press(m, -1, 1);
    Move(m, 4, 2);
    Release(m, 99, 3);
    EXPECT_EQ(0, m.Frame());
}

TEST(MenuEventQueue, ClearCountsReadWriteAndParkedEvents)
{
    RecordingMenu m;
    for (int i = 0; i < 5; ++i)
        Press(m, 0, (float)i);
    // Swapping by hand makes the five events readable without replaying them, so Clear finds
    // events in all three places: 5 + 128 + 3 = 136.
    ASSERT_EQ(5, m.Queue().Swap()); // 5 readable
    for (int i = 0; i < 128 + 3; ++i)
        Press(m, 0, (float)i); // 128 parked, 3 waiting
    EXPECT_EQ(136, m.Queue().Clear());
    EXPECT_EQ(0, m.Frame());
    // A cleared queue must still take and deliver new events.
    Press(m, 0, 7);
    EXPECT_EQ(1, m.Frame());
}

TEST(MenuEventQueue, AProducerThreadLosesNothing)
{
    RecordingMenu m;
    const int kEvents = 1000;
    std::thread producer([&m] {
        for (int i = 0; i < kEvents; ++i)
            Press(m, i % 4, (float)i);
    });
    std::vector<int> seen;
    // The loop counts events, not frames, because how many arrive in one frame depends on thread
    // timing.
    while ((int)seen.size() < kEvents) {
        m.Frame();
        for (const RecordingMenu::Seen& s : m.replayed)
            seen.push_back(s.x);
        std::this_thread::yield();
    }
    producer.join();
    ASSERT_EQ((size_t)kEvents, seen.size());
    // The presses are spread over four slots, yet they must come out in the one order in which
    // they were queued.
    for (int i = 0; i < kEvents; ++i)
        ASSERT_EQ(i, seen[i]);
}

// Two characters for the capture tables; only their addresses matter.
fplayer::character* const A = reinterpret_cast<fplayer::character*>(0x1000);
fplayer::character* const B = reinterpret_cast<fplayer::character*>(0x2000);

bool Deliver(int type, fplayer::character* target, int controller = 0)
{
    RoradeVO::Event e;
    e.m_type = type;
    e.m_target = target;
    e.m_controller = controller;
    return BaseMenu::ApplyCapture(e);
}

class MenuCapture : public ::testing::Test {
protected:
    // The tables are static, so they are cleared on both sides of a test; otherwise the made-up
    // addresses of A and B would stay behind for later tests.
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }
    static void Reset()
    {
        BaseMenu::ResetCaptured();
        BaseMenu::ResetReleaseCaptured();
        BaseMenu::ResetEventedMenu();
    }
};

TEST_F(MenuCapture, AFingerOnlyReachesTheCharacterItPressed)
{
    RecordingMenu owner;
    EXPECT_TRUE(Deliver(RoradeVO::EVENT_PRESS, A));
    EXPECT_EQ(A, BaseMenu::GetCapture(0));
    // Set by hand so that the refused move below can be seen to clear it.
    BaseMenu::s_eventedBaseMenu = &owner;
    EXPECT_FALSE(Deliver(RoradeVO::EVENT_MOVE, B));
    EXPECT_EQ(nullptr, BaseMenu::s_eventedBaseMenu);
    // A release outside the character ends the hold like a plain release: A goes from the captured
    // table to the released one.
    EXPECT_TRUE(Deliver(RoradeVO::EVENT_RELEASE_OUTSIDE, A));
    EXPECT_EQ(nullptr, BaseMenu::GetCapture(0));
    EXPECT_EQ(A, BaseMenu::GetCaptureReleased(0));
}

TEST_F(MenuCapture, ASecondPressMovesTheHeldCharacterToReleased)
{
    Deliver(RoradeVO::EVENT_PRESS, A, 2);
    EXPECT_TRUE(Deliver(RoradeVO::EVENT_PRESS, B, 2));
    EXPECT_EQ(B, BaseMenu::GetCapture(2));
    EXPECT_EQ(A, BaseMenu::GetCaptureReleased(2));
    EXPECT_EQ(nullptr, BaseMenu::GetCapture(0));
}

TEST_F(MenuCapture, FirstFreeSlotSkipsHeldAndReleasedOnes)
{
    EXPECT_EQ(0, BaseMenu::GetFirstNotCapturedCursorID());
    Deliver(RoradeVO::EVENT_PRESS, A, 0);
    Deliver(RoradeVO::EVENT_PRESS, A, 1);
    Deliver(RoradeVO::EVENT_RELEASE, A, 1);
    // Slot 0 is held and slot 1 only released, yet both count as taken, which leaves 2.
    EXPECT_EQ(2, BaseMenu::GetFirstNotCapturedCursorID());
    Deliver(RoradeVO::EVENT_PRESS, B, 2);
    Deliver(RoradeVO::EVENT_PRESS, B, 3);
    EXPECT_EQ(-1, BaseMenu::GetFirstNotCapturedCursorID());
    BaseMenu::ResetReleaseCaptured();
    // Slots 0, 2 and 3 are still held; clearing the released table frees slot 1 alone.
    EXPECT_EQ(1, BaseMenu::GetFirstNotCapturedCursorID());
    // Outside slots 0 to 3 a read gives null and a press is refused.
    EXPECT_EQ(nullptr, BaseMenu::GetCapture(7));
    EXPECT_FALSE(Deliver(RoradeVO::EVENT_PRESS, A, 4));
}

} // namespace
