#pragma once
// Shared set-up of the platform client tests: the client environment of the test kit and a
// bounded pump of the client.
#include "base/thread/OS.h"
#include "support/VkrnClientEnv.h"
#include "vkrn_client/vkrn_client.h"

namespace vkrntest {

using testkit::ClientEnv;

// Pumps the client once per 2 ms until pred holds or timeoutMs passed.
inline bool PumpUntil(vkrn::vkrn_client& client, const std::function<bool()>& pred, int timeoutMs = 4000)
{
    return testkit::PumpUntil([&client] { client.Update(); }, pred, timeoutMs);
}

} // namespace vkrntest
