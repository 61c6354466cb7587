/*
 * Checks the two callback wrappers through their shared base: a member wrapper runs a method on a
 * given object and reports that object as its owner, while a global one runs a plain function and
 * reports null.
 */
#include "Game/ui/CallbackFunc.h"

#include <gtest/gtest.h>

namespace {

struct Target {
    int calls = 0;
    void* last = nullptr;
    void Answer(void* arg)
    {
        ++calls;
        last = arg;
    }
};

int g_globalCalls = 0;
void GlobalAnswer(void* arg)
{
    ++g_globalCalls;
    *static_cast<int*>(arg) = 104;
}

} // namespace

TEST(MenuCallback, RunnersCallThroughTheBaseAndTellTheOwner)
{
    Target t;
    CallbackFuncBase* member = new CallbackFuncMember<Target>(&Target::Answer, &t);
    int result = 0;
    member->Execute(&result);
    EXPECT_EQ(1, t.calls);
    EXPECT_EQ(&result, t.last);
    EXPECT_EQ(&t, member->GetCallbackClass());
    // Deleting through the base pointer relies on CallbackFuncBase having a virtual destructor.
    delete member;

    // The counter outlives a test, so it is zeroed for the count of 1 to hold on a repeated run.
    g_globalCalls = 0;
    CallbackFuncBase* global = new CallbackFuncGlobal(&GlobalAnswer);
    global->Execute(&result);
    EXPECT_EQ(1, g_globalCalls);
    EXPECT_EQ(104, result);
    EXPECT_EQ(nullptr, global->GetCallbackClass());
    delete global;
}

TEST(MenuCallback, UnsetPartsMakeExecuteDoNothing)
{
    Target t;
    CallbackFuncMember<Target> noObject(&Target::Answer, nullptr);
    noObject.Execute(nullptr);
    CallbackFuncMember<Target> noFunction(nullptr, &t);
    noFunction.Execute(nullptr);
    CallbackFuncGlobal noGlobal;
    noGlobal.Execute(nullptr);
    EXPECT_EQ(0, t.calls);
    EXPECT_EQ(nullptr, noObject.GetCallbackClass());
}
