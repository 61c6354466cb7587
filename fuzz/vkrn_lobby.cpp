// Hostile lobby packets and keychain item files: the first byte picks the
// keychain decoder or one of the lobby session's reply codes; the rest is the
// item file or the packet body, dispatched through the session's handler table.
#include "base/http/HttpUtils.h"
#include "base/network/NetPacket.h"
#include "driver/Seeds.h"
#include "vkrn_client/KeychainStore.h"
#include "vkrn_client/LobbyDiscovery.h"
#include "vkrn_client/LobbySession.h"

#include <json/json.h>

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <cstdint>
#include <string>
#include <vector>

namespace {

class FuzzSession : public vkrn::LobbySession {
public:
    FuzzSession() : vkrn::LobbySession(nullptr) {}
    void ForceState(int s) { m_state = s; }
};

} // namespace

// The handler table is made once for the process, as the client does, before any input runs.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    vkrn::LobbySession::RegisterHandlers();
    // Freed at exit, before the table itself goes, so the leak check sees only what inputs leaked.
    std::atexit([] {
        for (auto& entry : vkrn::LobbySession::_handlers)
            delete entry.second;
        vkrn::LobbySession::_handlers.clear();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const uint8_t pick = data[0];
    const uint8_t* body = data + 2;
    const size_t n = size - 2;
    if (pick == 0) {
        vkrn::KeychainStore::Item item;
        vkrn::KeychainStore::Decode(std::string(reinterpret_cast<const char*>(body), n), item);
        return 0;
    }
    if (pick == 1) {
        // A discovery or region-list reply decoded as the client decodes it, then taken in by the
        // session (driving its state, from the second byte's start state) and read as a region list.
        Json::Value v;
        if (HttpUtils::decodeString(std::string(reinterpret_cast<const char*>(body), n), v)) {
            FuzzSession s;
            s.ForceState(data[1] % 3);
            s.TakeDiscoveryReply(v, (data[1] & 4) == 0, "fuzz");
            std::vector<vkrn::RegionConfigure> regions;
            vkrn::ReadRegionReply(v, regions);
        }
        return 0;
    }
    size_t count = 0;
    const uint16_t* codes = vkrn::LobbySession::HandlerOpcodes(count);
    FuzzSession s;
    // Discovery and connecting (states 1 and 3) would go to the network.
    int state = data[1] % 14;
    s.ForceState(state == 1 || state == 3 ? 0 : state);
    s.SetState(net::Session::STATE_CONNECTED);
    INetPacket* p = NEW_NETPACKET(static_cast<unsigned>(n), codes[pick % count]);
    if (n)
        p->Append(body, n);
    s.PushRecvPacket(p);
    s.Update(1000);
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    auto add = [&](uint8_t pick, uint8_t second, const std::string& body) {
        seeds.push_back(std::string{static_cast<char>(pick), static_cast<char>(second)} + body);
    };
    vkrn::KeychainStore::Item item;
    item[vkrn::KeychainStore::kAccount] = "player";
    item[vkrn::KeychainStore::kService] = "reef";
    item[vkrn::KeychainStore::kValue] = "secret";
    add(0, 0, vkrn::KeychainStore::Encode(item));
    add(1, 0, R"({"result":1,"param":"p","dbserver":"db1","reefgemplus":"http://plus.example",)"
              R"("portrait_url":"http://p.example","new_version":"","lobby_servers":[{"address":"127.0.0.1","port":7000}]})");
    add(1, 4, R"({"result":0,"message":"closed"})");
    add(1, 0, R"([{"region":"cn","default_language":"zh","db":"d","status":1,"url_1":"u1","url_2":"u2","name":"China"}])");
    // Packet bodies for a few reply codes, from each state: short ones reach the length checks.
    for (uint8_t code = 2; code < 12; ++code)
        add(code, code, std::string("\x01\x00\x00\x00\x05\x00hello", 10));
}
