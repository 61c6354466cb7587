// Breeding and the gallery's exchange recipes: the breeding replies end their screens' waits and
// refill the breeding store; the exchange list refills the recipe store from the creation rows.
#include "Game/Network/CGameSession.h"
#include "Game/Network/HeldCount.h"
#include "Game/Network/GameSessionUi.h"
#include "Game/menu/gallery/CBreedMgr.h"
#include "Game/menu/gallery/CGalExchangeMgr.h"
#include "Game/game/AccountRecords.h"
#include "Game/game/Game.h"
#include "base/thread/Logger.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace {

// More breeding entries, accelerator pairs or recipes than the screens list; a longer list is cut.
constexpr uint32_t kBreedListCap = 1024;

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
    CBreedMgr* breed = CBreedMgr::s_instance.get();
    if (breed)
        breed->Clear();
    const uint32_t infos = ReadHeldCount(p, kBreedListCap, 20, "breeding entries");
    for (uint32_t k = 0; k < infos; ++k) {
        st_breed_info info;
        p >> info.id >> info.values[0] >> info.values[1] >> info.values[2] >> info.values[3];
        if (breed)
            breed->m_breedInfo[info.id] = info;
    }
    if (p.Remaining() < 4)
        return;
    const uint32_t accs = ReadHeldCount(p, kBreedListCap, 4, "breeding accelerators");
    for (uint32_t k = 0; k < accs; ++k) {
        st_breed_acc acc;
        const uint32_t pairs = ReadHeldCount(p, kBreedListCap, 8, "accelerator pairs");
        for (uint32_t j = 0; j < pairs; ++j) {
            std::pair<uint32_t, uint32_t> pair;
            p >> pair.first >> pair.second;
            acc.pairs.push_back(pair);
        }
        if (breed)
            breed->m_accs.push_back(std::move(acc));
    }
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
    const uint32_t count = ReadHeldCount(p, kBreedListCap, 8, "exchange recipes");
    std::vector<std::pair<uint32_t, uint32_t>> entries;
    for (uint32_t k = 0; k < count; ++k) {
        uint32_t recipe = 0, group = 0;
        p >> recipe >> group;
        entries.push_back({recipe, group});
        if (Game::getInstance() && !GetSpell(recipe))
            LOG_W("CGameSession: exchange recipe %u has no creation row", recipe);
    }
    if (CGalExchangeMgr* exchange = CGalExchangeMgr::s_instance.get())
        exchange->SetExchangeList(entries);
    if (p.Remaining() >= 4)
        p.Skip(4);
}
