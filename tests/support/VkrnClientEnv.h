#pragma once
// The platform client's environment in tests: a scratch keychain, the lobby configuration
// pointed straight at a fake lobby, and a bounded pump.
#include "support/TempDir.h"
#include "vkrn_client/DeviceIdentity.h"
#include "vkrn_client/KeychainStore.h"
#include "vkrn_client/LobbySession.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <thread>

namespace testkit {

// Runs step once per 2 ms until pred holds or timeoutMs passed.
inline bool PumpUntil(const std::function<void()>& step, const std::function<bool()>& pred, int timeoutMs = 4000)
{
    auto start = std::chrono::steady_clock::now();
    while (!pred()) {
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(timeoutMs))
            return false;
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// A scratch keychain and a lobby configuration that connects straight to host:port.
struct ClientEnv {
    TempDir dir;
    ClientEnv(uint16_t port, const char* host = "127.0.0.1")
    {
        vkrn::KeychainStore::SetDirectory(dir.path());
        vkrn::ResetDeviceIdentityCache();
        vkrn::LobbySession::SetServerConfig(1001, "1.2.3", "EN", "", "", host, port, "reefdb");
    }
    ~ClientEnv() { vkrn::KeychainStore::SetDirectory(""); }
};

} // namespace testkit
