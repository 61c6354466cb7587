// The network check's answers from the platform's reachability flags: the result slot, the
// answer the callback gets, and the cellular flag it keeps.
#include "Game/app/ShellServices.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/UINetCheck.h"

#include <gtest/gtest.h>

namespace {

// Runs UINetCheck's CheckNetWork against a fake platform and reads its answer from both outlets,
// the int slot and a callback that counts its calls. The fixture's reachability hook reads m_flags
// at the time of the call, so a test picks the network state by setting that member before it
// checks. The hook captures the fixture, and the checker is a singleton, so tear-down resets the
// shell services and deletes the instance before the next test.
struct AnswerRecorder {
    int answers = 0;
    int last = -1;
    void Take(void* arg)
    {
        ++answers;
        last = *static_cast<int*>(arg);
    }
};

class NetworkCheckTest : public testing::Test {
protected:
    void SetUp() override
    {
        ShellViewHooks hooks;
        hooks.reachabilityFlags = [this] { return m_flags; };
        SetShellViewHooks(hooks);
    }
    void TearDown() override
    {
        ResetShellServices();
        delete UINetCheck::s_instance.get();
        UINetCheck::s_instance = nullptr;
    }
    unsigned m_flags = 0;
};

TEST_F(NetworkCheckTest, AnswersFromTheReachabilityFlags)
{
    struct Case {
        const char* name;
        unsigned flags;
        int result;
        int answer;
        bool cellular;
    };
    const unsigned reachable = UINetCheck::kReachable, cellular = UINetCheck::kCellular;
    // Slot and callback differ once the cellular flag is set: the slot gets 5 with or without a
    // route, while the callback still tells reachable (3) from unreachable (4). Without that flag
    // both outlets carry the same number.
    const Case cases[] = {
        {"no network", 0, 4, 4, false},
        {"wifi", reachable, 3, 3, false},
        {"cellular only", reachable | cellular, 5, 3, true},
        {"cellular flag without a route", cellular, 5, 4, true},
    };
    for (const Case& c : cases) {
        UINetCheck& check = *UINetCheck::instance();
        m_flags = c.flags;
        AnswerRecorder recorder;
        int result = -1;
        check.CheckNetWork(&result, new CallbackFuncMember<AnswerRecorder>(&AnswerRecorder::Take, &recorder), true,
                           false);
        EXPECT_EQ(result, c.result) << c.name;
        EXPECT_EQ(recorder.answers, 1) << c.name;
        EXPECT_EQ(recorder.last, c.answer) << c.name;
        EXPECT_EQ(UINetCheck::s_has3GNetWork, c.cellular) << c.name;
        EXPECT_EQ(check.m_pCallback, nullptr) << c.name;
    }
}

TEST_F(NetworkCheckTest, WithoutACallbackOnlyTheResultSlotIsFilled)
{
    UINetCheck& check = *UINetCheck::instance();
    m_flags = UINetCheck::kReachable;
    int result = -1;
    check.CheckNetWork(&result, nullptr, false, false);
    EXPECT_EQ(result, 3);
    // Neither slot nor callback: nothing to do, nothing breaks.
    check.CheckNetWork(nullptr, nullptr, false, false);
}

TEST_F(NetworkCheckTest, WithoutAPlatformThereIsNoNetwork)
{
    // Drops the hook that SetUp installed; the check must then answer 4, as it does for flags of
    // 0.
    ResetShellServices();
    UINetCheck& check = *UINetCheck::instance();
    int result = -1;
    check.CheckNetWork(&result, nullptr, false, false);
    EXPECT_EQ(result, 4);
}

} // namespace
