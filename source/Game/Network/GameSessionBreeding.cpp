// Breeding and the gallery's exchange recipes: the breeding replies end their screens' waits and
// refill the breeding store; the exchange list refills the recipe store from the creation rows.
#include "Game/Network/CGameSession.h"
#include "Game/Network/HeldCount.h"
#include "Game/Network/GameSessionUi.h"
#include "Game/game/AccountRecords.h"
#include "Game/game/Game.h"
#include "Game/ui/IAccountScreens.h"
#include "Game/ui/Screens.h"
#include "base/network/Buffer.h"
#include "base/thread/Logger.h"

#include <algorithm>
#include <array>
#include <map>
#include <utility>
#include <vector>

namespace {

// More breeding entries, accelerator pairs or recipes than the screens list: the reply is refused,
// since reading only the first ones would misread everything after them.
constexpr uint32_t kBreedListCap = 1024;

// A count within the cap, held to what the rest of the body can carry; false above the cap.
// `whole` tells whether the body carries every entry announced: after a cut list nothing is read,
// since its last entry's bytes would be read as the fields after it.
bool ReadListCount(IStreamBuffer& p, uint32_t minBytes, const char* what, uint32_t& held, bool& whole)
{
    uint32_t count = 0;
    p >> count;
    if (count > kBreedListCap) {
        LOG_E("CGameSession: %u %s announced, more than %u: reply refused", count, what, kBreedListCap);
        return false;
    }
    held = HeldCount(p, count, kBreedListCap, minBytes, what);
    whole = held == count;
    return true;
}

bool ReadBreedTree(INetPacket& p, ui::BreedStates& infos, ui::BreedAccelerators& accs)
{
    uint32_t count = 0;
    bool whole = true;
    if (!ReadListCount(p, 20, "breeding entries", count, whole))
        return false;
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t id = 0;
        std::array<int32_t, 4> values{};
        p >> id >> values[0] >> values[1] >> values[2] >> values[3];
        infos[id] = values;
    }
    if (!whole || p.Remaining() < 4)
        return true;
    if (!ReadListCount(p, 4, "breeding accelerators", count, whole))
        return false;
    for (uint32_t k = 0; k < count; ++k) {
        std::vector<std::pair<uint32_t, uint32_t>> acc;
        uint32_t pairs = 0;
        if (!ReadListCount(p, 8, "accelerator pairs", pairs, whole))
            return false;
        for (uint32_t j = 0; j < pairs; ++j) {
            std::pair<uint32_t, uint32_t> pair;
            p >> pair.first >> pair.second;
            acc.push_back(pair);
        }
        if (!whole)
            return true;
        accs.push_back(std::move(acc));
    }
    return true;
}

} // namespace

void CGameSession::HandleAccountBreedFish(INetPacket& p)
{
    sessionui::EndWait(170);
    uint32_t kind = 0;
    p >> kind;
    // The result's values are read past: the breeding tree that follows carries the state.
    const uint32_t bytes = kind == 0 ? 8 : kind == 1 ? 21 : 16;
    if (!p.Skip(bytes))
        LOG_W("CGameSession: breeding result of kind %u cut short", kind);
}

void CGameSession::HandleAccountGetBreedFishTree(INetPacket& p)
{
    sessionui::EndWait(176);
    IAccountScreens& screens = ui::Account();
    screens.BreedTreeCleared();
    ui::BreedStates infos;
    ui::BreedAccelerators accs;
    if (!ReadBreedTree(p, infos, accs))
        return;
    screens.BreedTreeArrived(std::move(infos), std::move(accs));
}

void CGameSession::HandleAccountUseBreedAccelerator(INetPacket& p)
{
    sessionui::EndWait(248);
    uint8_t ok = 0;
    p >> ok;
    if (ok && !p.Skip(8))
        LOG_W("CGameSession: accelerator result cut short");
}

void CGameSession::HandleAccountGetExchangeList(INetPacket& p)
{
    sessionui::EndWait(241);
    uint32_t count = 0;
    bool whole = true;
    std::vector<std::pair<uint32_t, uint32_t>> entries;
    if (!ReadListCount(p, 8, "exchange recipes", count, whole)) {
        ui::Account().ExchangeListArrived(entries);
        return;
    }
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t recipe = 0, group = 0;
        p >> recipe >> group;
        entries.push_back({recipe, group});
        if (Game::getInstance() && !GetSpell(recipe))
            LOG_W("CGameSession: exchange recipe %u has no creation row", recipe);
    }
    ui::Account().ExchangeListArrived(entries);
    if (p.Remaining() >= 4)
        p.Skip(4);
}
