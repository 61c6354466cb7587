#include "eng/core/InitStep.h"

#include "eng/core/ProcessBuffer.h"
#include "eng/core/SharedString.h"

#include <vector>

namespace eng {

int InitializationCount = 0;

namespace {

// Made on first use, so registrations from any static initialiser find it.
std::vector<InitStepFunc>& Steps()
{
    static std::vector<InitStepFunc>* steps = new std::vector<InitStepFunc>();
    return *steps;
}

} // namespace

int registerInitStep(InitStepFunc step)
{
    std::vector<InitStepFunc>& steps = Steps();
    steps.push_back(step);
    return (int)steps.size();
}

bool init()
{
    bool ran = false;
    if (InitializationCount == 0) {
        std::vector<InitStepFunc>& steps = Steps();
        const size_t n = steps.size();
        for (size_t i = 0; i < n; ++i)
            if (steps[i])
                steps[i](true);
        ran = true;
    }
    ++InitializationCount;
    return ran;
}

bool exit()
{
    --InitializationCount;
    if (InitializationCount != 0) {
        // An unmatched exit() must not drive the count below zero.
        if (InitializationCount < 0)
            InitializationCount = 0;
        return false;
    }
    std::vector<InitStepFunc>& steps = Steps();
    for (size_t i = steps.size(); i-- > 0;)
        if (steps[i])
            steps[i](false);
    return true;
}

namespace core {
namespace detail {

void registerCoreInitSteps()
{
    static bool registered = false;
    if (registered)
        return;
    registered = true;
    registerInitStep(&sharedStringHeapStep);
    registerInitStep(&processBufferHeapStep);
}

void registerSharedStringHeapInit()
{
    registerCoreInitSteps();
}

namespace {
// Every program that links the init steps gets the core steps first.
struct SRegisterCoreSteps {
    SRegisterCoreSteps() { registerCoreInitSteps(); }
} s_registerCoreSteps;
} // namespace

} // namespace detail
} // namespace core
} // namespace eng
