/*
 * Schedules callbacks on an EventableObject and steps the holder by hand, so the moment a callback
 * comes due is chosen by the test and not by a clock. The manager leads an object to the holder of
 * its id; owner and holder then share the event, and its callback is deleted when the last of them
 * lets go. Two counters in the fixture outlive the callbacks and tell how often they ran and were
 * destroyed. The manager has to exist before the holder and be deleted after it.
 */
#include "Game/game/EventableObject/EventableObject.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Counts its runs and its destruction.
class CountingCallback : public TimedEventCallback {
public:
    CountingCallback(int& runs, int& deleted) : m_runs(runs), m_deleted(deleted) {}
    ~CountingCallback() override { ++m_deleted; }
    void Run() override { ++m_runs; }

private:
    int& m_runs;
    int& m_deleted;
};

class TimedEventTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        EventableObjectMgr::newInstance();
        holder = std::make_unique<EventableObjectHolder>(0);
    }
    // The holder goes while its manager still exists. Clearing s_instance keeps a deleted pointer
    // from being found later.
    void TearDown() override
    {
        holder.reset();
        delete EventableObjectMgr::s_instance.get();
        EventableObjectMgr::s_instance = nullptr;
    }
    // The new callback belongs to event_AddEvent from the call on, even when scheduling is
    // refused.
    TimedEventCallback* Callback() { return new CountingCallback(runs, deleted); }

    std::unique_ptr<EventableObjectHolder> holder;
    int runs = 0;
    int deleted = 0;
};

TEST_F(TimedEventTest, AnEventRunsWhenTheStepEqualsItsTimeLeft)
{
    EventableObject owner;
    // The arguments are the key, the callback, the period, the number of runs (0 for endless) and
    // the flags.
    ASSERT_TRUE(owner.event_AddEvent(1, Callback(), 100, 0, 0));
    holder->Update(99);
    EXPECT_EQ(runs, 0);
    holder->Update(1);
    EXPECT_EQ(runs, 1);
    // A long step runs it once; what is left of the step is not carried into the next period.
    holder->Update(150);
    EXPECT_EQ(runs, 2);
    // The step of 150 started a full period of 100, so 60 leaves 40. Had the spare 50 been carried
    // over, this step would already run it.
    holder->Update(60);
    EXPECT_EQ(runs, 2);
    holder->Update(40);
    EXPECT_EQ(runs, 3);
}

TEST_F(TimedEventTest, CountedRunsEndTheEventAndTheLastHolderDeletesIt)
{
    {
        EventableObject owner;
        ASSERT_TRUE(owner.event_AddEvent(1, Callback(), 100, 3, 0));
        for (int i = 0; i < 5; ++i)
            holder->Update(100);
        EXPECT_EQ(runs, 3);
        EXPECT_EQ(holder->GetEventCount(), 0u);
        // The owner's map still holds it.
        EXPECT_EQ(deleted, 0);
    }
    EXPECT_EQ(deleted, 1);
}

TEST_F(TimedEventTest, AnEndlessEventRunsUntilItsOwnerGoes)
{
    auto owner = std::make_unique<EventableObject>();
    ASSERT_TRUE(owner->event_AddEvent(1, Callback(), 50, 0, 0));
    for (int i = 0; i < 10; ++i)
        holder->Update(50);
    EXPECT_EQ(runs, 10);
    owner.reset();
    EXPECT_EQ(deleted, 0);
    // The owner is gone: the event never runs again and the holder lets it go.
    holder->Update(50);
    EXPECT_EQ(runs, 10);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(holder->GetEventCount(), 0u);
}

TEST_F(TimedEventTest, ARunOnceEventRunsAtItsFirstDueTimeOnly)
{
    EventableObject owner;
    // The flag outweighs the count of 5: the first step of 40 passes the 30 and ends the event.
    ASSERT_TRUE(owner.event_AddEvent(1, Callback(), 30, 5, TimedEvent::FLAG_RUN_ONCE));
    holder->Update(40);
    holder->Update(40);
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(holder->GetEventCount(), 0u);
}

TEST_F(TimedEventTest, ADeadOwnersDueEventDoesNotRun)
{
    auto owner = std::make_unique<EventableObject>();
    ASSERT_TRUE(owner->event_AddEvent(1, Callback(), 10, 0, 0));
    owner.reset();
    holder->Update(1000);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(deleted, 1);
}

// Destroys another event's owner when it runs.
class OwnerKiller : public TimedEventCallback {
public:
    // Refers to the test's own pointer, so that pointer has to outlive this callback.
    explicit OwnerKiller(std::unique_ptr<EventableObject>& victim) : m_victim(victim) {}
    void Run() override { m_victim.reset(); }

private:
    std::unique_ptr<EventableObject>& m_victim;
};

TEST_F(TimedEventTest, AnOwnerDestroyedByAnEarlierCallbackOfTheSameUpdateDoesNotRunItsEvent)
{
    auto victim = std::make_unique<EventableObject>();
    EventableObject killer;
    // Both events are due at 10, and the killer's was added first. Its single run ends it too,
    // which leaves the holder empty.
    ASSERT_TRUE(killer.event_AddEvent(1, new OwnerKiller(victim), 10, 1, 0));
    ASSERT_TRUE(victim->event_AddEvent(1, Callback(), 10, 0, 0));
    holder->Update(10);
    EXPECT_EQ(victim, nullptr);
    EXPECT_EQ(runs, 0);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(holder->GetEventCount(), 0u);
}

TEST_F(TimedEventTest, ASecondHolderWithTheSameIdIsNotRegistered)
{
    auto second = std::make_unique<EventableObjectHolder>(0);
    EXPECT_EQ(EventableObjectMgr::s_instance->GetHolder(0), holder.get());
    // Events of objects of id 0 go to the first holder.
    EventableObject owner;
    ASSERT_TRUE(owner.event_AddEvent(1, Callback(), 10, 0, 0));
    EXPECT_EQ(holder->GetEventCount(), 1u);
    EXPECT_EQ(second->GetEventCount(), 0u);
    // The second holder does not move up when the registered one goes: id 0 is left without a
    // holder.
    holder.reset();
    EXPECT_EQ(EventableObjectMgr::s_instance->GetHolder(0), nullptr);
    second.reset();
}

TEST_F(TimedEventTest, SchedulingWithoutAHolderOrUnderAUsedKeyIsRefused)
{
    EventableObject owner;
    ASSERT_TRUE(owner.event_AddEvent(1, Callback(), 10, 0, 0));
    EXPECT_FALSE(owner.event_AddEvent(1, Callback(), 10, 0, 0));
    // The one deleted is the refused callback; the first stays scheduled.
    EXPECT_EQ(deleted, 1);
    holder.reset();
    EXPECT_FALSE(owner.event_AddEvent(2, Callback(), 10, 0, 0));
    EXPECT_EQ(deleted, 2);
}

TEST_F(TimedEventTest, AnEmptyHolderUpdateDoesNothing)
{
    holder->Update(100);
    EXPECT_EQ(holder->GetEventCount(), 0u);
}

} // namespace
