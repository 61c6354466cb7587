/*
 * Checks how the events manager turns a step of animation time into callbacks and finds a key's
 * time from an event name. An SEvents pairs key times with lists of names; onUpdate takes the
 * previous and the current time, and record appends what it is called with to the vector passed as
 * user data. The time it receives is how long ago the key was passed, not the key's own time.
 */
#include "eng/collada/CEventsManager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
namespace test_ColladaEventsTest {

using namespace eng::collada;

namespace {

struct Fired {
    int Time;
    std::string Name;
    bool operator==(const Fired& o) const { return Time == o.Time && Name == o.Name; }
};

void record(const STriggeredEvent& event, void* userData)
{
    static_cast<std::vector<Fired>*>(userData)->push_back({event.Time, event.Name});
}

TEST(ColladaEventsTest, LoopWrapDispatchesTheTailThenTheHead)
{
    SEvents events{4, {20, 980}, {{"early"}, {"late"}}};
    std::vector<Fired> fired;
    CEventsManager manager(&events, &record, &fired);
    // The step runs from 950 to 1000 and on from 0 to 50, so late is 50 + 1000 - 980 = 70 old and
    // early 50 - 20 = 30.
    manager.onUpdate(950, 50, 0, 1000);
    EXPECT_EQ(fired, (std::vector<Fired>{{70, "late"}, {30, "early"}}));
    EXPECT_EQ(manager.getLastDispatched(), 0);
}

TEST(ColladaEventsTest, ForwardUpdatesDispatchEachKeyOnce)
{
    SEvents events{4, {100, 200}, {{"a", "b"}, {"c"}}};
    std::vector<Fired> fired;
    CEventsManager manager(&events, &record, &fired);
    manager.onUpdate(100, 100, 0, 1000);
    EXPECT_TRUE(fired.empty());
    // With a range given, a key at the very start of the step fires, yet the empty step above
    // fired nothing.
    manager.onUpdate(100, 150, 0, 1000);
    EXPECT_EQ(fired, (std::vector<Fired>{{50, "a"}, {50, "b"}}));
    fired.clear();
    manager.onUpdate(150, 210, 0, 1000);
    EXPECT_EQ(fired, (std::vector<Fired>{{10, "c"}}));
    fired.clear();
    manager.onUpdate(100, 200); // strictly after 100
    EXPECT_EQ(fired, (std::vector<Fired>{{0, "c"}}));
}

TEST(ColladaEventsTest, EventTimeByName)
{
    SEvents frames{1, {2, 3}, {{"step"}, {"hit", "step2"}}};
    CEventsManager manager(&frames, nullptr, nullptr);
    // These keys count thirtieths of a second: 2 * 1000 / 30 is cut to 66, and 3 gives 100.
    EXPECT_EQ(manager.getEventTimeFromEventName("step"), 66);
    EXPECT_EQ(manager.getEventTimeFromEventName("hit"), 100);
    EXPECT_EQ(manager.getEventTimeFromEventName("none"), -1);
    SEvents twice{4, {10, 40}, {{"x"}, {"x"}}};
    // When a name occurs under two keys, the later key's time is returned.
    EXPECT_EQ(CEventsManager(&twice, nullptr, nullptr).getEventTimeFromEventName("x"), 40);
    SEvents unknown{2, {10}, {{"x"}}};
    EXPECT_EQ(CEventsManager(&unknown, nullptr, nullptr).getEventTimeFromEventName("x"), 0);
}

TEST(ColladaEventsTest, KeysWithoutListsAreNeverRead)
{
    SEvents short_{4, {10, 20, 30}, {{"only"}}};
    std::vector<Fired> fired;
    CEventsManager manager(&short_, &record, &fired);
    // Keys 20 and 30 have no name list, which leaves one call, 100 - 10 = 90.
    manager.onUpdate(0, 100, 0, 1000);
    EXPECT_EQ(fired, (std::vector<Fired>{{90, "only"}}));
}

} // namespace

}  // namespace test_ColladaEventsTest
}  // namespace
