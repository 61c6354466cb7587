// Hostile account mode synchronisations handed to the session, with a game and a level manager
// for them to fill.
#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "authoring/ModeSyncWriter.h"
#include "base/network/NetPacket.h"
#include "driver/Seeds.h"
#include "driver/SessionHandlers.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Hands each input to a game session as the body of one packet and lets the session dispatch it.
// The session and the level manager are static, so what one input leaves in them is still there
// for the next, while the Game is built and destroyed around each call. The seed function writes
// well-formed bodies from one ModeSync value that it fills step by step.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FreeSessionHandlersAtExit();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static CGameSession* session = CGameSession::newInstance();
    static GameLevelMgr* levels = new GameLevelMgr();
    Game game(nullptr, nullptr);
    // The level manager outlives this Game, so it is attached for the call and detached again
    // before the Game is destroyed at the end of the function.
    game.m_pGameLevelMgr = levels;
    CNetPacket<256> p(137);
    p.Append(data, size);
    session->HandlePacket(&p);
    game.m_pGameLevelMgr = nullptr;
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    auto add = [&](const authoring::ModeSync& sync) {
        const std::vector<uint8_t> body = authoring::WriteModeSync(sync);
        seeds.push_back(std::string(body.begin(), body.end()));
    };
    authoring::ModeSync sync;
    add(sync);
    sync.modes.resize(3);
    sync.modes[1] = {1, 5, 1, 0, 300, 1, {316, 462}};
    sync.skills = {0, 4};
    sync.replacements = {"a", "b", "c"};
    sync.freeGifts = {1, 2};
    authoring::ModeSyncRecord record;
    record.modeId = 3;
    record.nameKey = "mode";
    sync.records = {record, record};
    sync.gateModes = {3};
    sync.honourLevels = {{7, 300}, {5, 100}};
    sync.honourGroups = {1};
    sync.limitStores = {{0, {1, 2}}};
    sync.storeUsage = {{0, 1}};
    sync.levelLimits = {{3, 1, 2, 1, 0, {{4, {1, 6}}}}};
    sync.rankIds = {9};
    sync.medals = {1, 2, 3, 4, 5, 6};
    add(sync);
    // Same contents as the seed before; only the flag differs.
    sync.full = false;
    add(sync);
}
