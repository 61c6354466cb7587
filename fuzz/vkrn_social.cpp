// Hostile social replies and pushes of the lobby (friends, guilds, chat,
// leaderboards, game names, flowers) and of the game server (chat, guild
// creation), dispatched through the sessions' handler tables into a client
// facade so that its caches are updated from them. The first byte picks the
// operation code, the rest is the packet body; mail records are fed from the
// same bytes.
#include "base/network/NetPacket.h"
#include "vkrn_client/GameServerSession.h"
#include "vkrn_client/LobbySession.h"
#include "vkrn_client/mail/MailList.h"
#include "vkrn_client/vkrn_client.h"
#include "driver/Documents.h"
#include "driver/Seeds.h"

#include <cstddef>
#include <cstdint>
#include <vector>
#include <cstring>
#include <string>

namespace {

const uint16_t kCodes[] = {0x2151, 0x2152, 0x2153, 0x2154, 0x2155, 0x4111, 0x4122, 0x4105, 0x4109, 0x4106,
                           0x4108, 0x4101, 0x4102, 0x4103, 0x4104, 0x4107, 0x2121, 0x2162, 0x2145, 0x2182,
                           0x2171, 0x2172, 0x4151, 0x4152, 0x310E, 0x310F};
constexpr size_t kCodeCount = sizeof(kCodes) / sizeof(kCodes[0]);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    // One client per input: the last one gone takes the handler tables with it.
    vkrn::vkrn_client owner(false);
    vkrn::vkrn_client* client = &owner;
    static CMailMgr* mails = Singleton<CMailMgr>::newInstance();

    const uint16_t op = kCodes[data[0] % kCodeCount];
    const uint8_t* body = data + 1;
    const size_t n = size - 1;
    INetPacket* p = NEW_NETPACKET(static_cast<unsigned>(n), op);
    if (n)
        p->Append(body, n);
    if (op >= 0x3000 && op < 0x4000) {
        vkrn::GameServerSession session(client);
        session.SetState(net::Session::STATE_CONNECTED);
        session.PushRecvPacket(p);
        session.Update(1000);
    } else {
        vkrn::LobbySession* lobby = client->GetLobbySession();
        lobby->SetState(net::Session::STATE_CONNECTED);
        lobby->PushRecvPacket(p);
        client->Update();
    }

    // A mail built from the same bytes, kept in order and previewed.
    uint32_t id = 0;
    int32_t time = 0;
    std::memcpy(&id, body, n < 4 ? n : 4);
    if (n > 4)
        std::memcpy(&time, body + 4, n - 4 < 4 ? n - 4 : 4);
    std::string content(reinterpret_cast<const char*>(body), n);
    CMail mail(1, id % 64, _UserId("1"), "", 0, "", "", content.c_str(), time, static_cast<int>(data[0]));
    mails->AddMail(mail);
    if (mails->m_mails.size() > 256)
        mails->m_mails.clear();
    kqv::string_t<64> preview;
    mail.GetShortContent(preview, data[0]);
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    for (size_t code = 0; code < kCodeCount; ++code)
        for (const std::string& body : SamplePacketBodies())
            seeds.push_back(std::string(1, static_cast<char>(code)) + body);
}
