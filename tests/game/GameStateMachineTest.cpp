/*
 * Checks CStateMachine through states that write each lifecycle call into a log, so a test can
 * compare the exact order of calls and not only the end result. The machines live inside the test
 * bodies and the log in the fixture, which keeps the log alive while a machine's destructor still
 * deinits and deletes its states. Tests clear the log once their setup is done, so the expected
 * list holds just the calls under test.
 */
#include "Game/game/GameStates/CStateMachine.h"
#include "Game/game/GameStates/GameState.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A state that logs its life to a shared list as "<name> <call>".
class LoggingState : public GameState {
public:
    LoggingState(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    ~LoggingState() override { Log("delete"); }
    void UpdateState(int) override { Log("update"); }
    void RenderState() override { Log("render"); }
    void PauseState() override { Log("pause"); }
    void ResumeState() override { Log("resume"); }
    void InitState() override { Log("init"); }
    void DeInitState() override { Log("deinit"); }

private:
    void Log(const char* call) { m_log.push_back(m_name + " " + call); }
    std::vector<std::string>& m_log;
    std::string m_name;
};

class StateMachineTest : public ::testing::Test {
protected:
    GameState* Make(const std::string& name) { return new LoggingState(log, name); }
    std::vector<std::string> log;
};

TEST_F(StateMachineTest, APushedStatePausesTheCurrentOneAndAPopResumesIt)
{
    {
        // The inner block ends the machine's life before the last check, which reads what its
        // destructor did.
        CStateMachine machine;
        machine.SetState(Make("menu"));
        machine.SetState(Make("match"));
        EXPECT_EQ(machine.GetTop(), 1);
        EXPECT_EQ(log, (std::vector<std::string>{"menu init", "menu pause", "match init"}));
        log.clear();

        // A deferred pop returns null even when it succeeds; the popped state is then found
        // through GetPending.
        EXPECT_EQ(machine.PopState(true), nullptr);
        EXPECT_EQ(machine.GetTop(), 0);
        // The popped state waits for the next update before it goes.
        EXPECT_EQ(log, (std::vector<std::string>{"menu resume"}));
        ASSERT_NE(machine.GetPending(), nullptr);
        machine.UpdateCurrentState(33);
        EXPECT_EQ(log, (std::vector<std::string>{"menu resume", "menu update", "match deinit", "match delete"}));
        EXPECT_EQ(machine.GetPending(), nullptr);
        log.clear();
    }
    EXPECT_EQ(log, (std::vector<std::string>{"menu deinit", "menu delete"}));
}

TEST_F(StateMachineTest, TheEleventhStateEvictsSlotZero)
{
    CStateMachine machine;
    // Pushes kSlots + 1 states, s0 to s10: s0 to s9 are paused and s10 is current, so s0 is still
    // held.
    for (int i = 0; i <= CStateMachine::kSlots; ++i)
        machine.SetState(Make("s" + std::to_string(i)));
    log.clear();
    // Ten paused states fill the ring; the next one lands in slot 0, whose state goes.
    machine.SetState(Make("s11"));
    EXPECT_EQ(log, (std::vector<std::string>{"s0 deinit", "s0 delete", "s10 pause", "s11 init"}));
    EXPECT_EQ(machine.GetTop(), 1);
}

TEST_F(StateMachineTest, APopWithNothingPausedOrWithAPendingStateDoesNothing)
{
    CStateMachine machine;
    EXPECT_EQ(machine.PopState(true), nullptr);
    machine.SetState(Make("menu"));
    // The menu is current but nothing is paused beneath it, so it must stay. Null alone would not
    // prove that, as a deferred pop returns it too.
    EXPECT_EQ(machine.PopState(true), nullptr);
    EXPECT_EQ(machine.GetTop(), 0);
    machine.SetState(Make("match"));
    machine.SetState(Make("second"));
    log.clear();
    machine.PopState(true);
    // A second pop in the same frame must not take the menu state down.
    machine.PopState(true);
    EXPECT_EQ(log, (std::vector<std::string>{"match resume"}));
    EXPECT_EQ(machine.GetTop(), 1);
    // Releases the pending state without an update, so no update call shows in the log.
    machine.DestroyUselessState();
    EXPECT_EQ(log, (std::vector<std::string>{"match resume", "second deinit", "second delete"}));
}

TEST_F(StateMachineTest, AnUndeferredPopHandsThePausedStateToTheCaller)
{
    CStateMachine machine;
    machine.SetState(Make("menu"));
    machine.SetState(Make("match"));
    log.clear();
    // With false the popped state is paused, not deinited, and belongs to the caller, who deletes
    // it below.
    GameState* popped = machine.PopState(false);
    ASSERT_NE(popped, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"match pause", "menu resume"}));
    EXPECT_EQ(machine.GetPending(), nullptr);
    delete popped;
}

TEST_F(StateMachineTest, UpdateAndRenderReachOnlyTheCurrentState)
{
    CStateMachine machine;
    // No state has been set yet, so both calls must cope with having none to forward to.
    machine.UpdateCurrentState(10);
    machine.RenderCurrentState();
    machine.SetState(Make("menu"));
    machine.SetState(Make("match"));
    log.clear();
    machine.UpdateCurrentState(10);
    machine.RenderCurrentState();
    EXPECT_EQ(log, (std::vector<std::string>{"match update", "match render"}));
}

} // namespace
