// What the server says after a level (its result, per-slot values, every player's reward) and
// the account's contest list.
#include "Game/Network/CGameSession.h"
#include "Game/Network/HeldCount.h"
#include "Game/Network/GameSessionSend.h"
#include "Game/strings/StringManager.h"
#include "Game/data/GameMatch.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/ui/IMatchScreens.h"
#include "Game/ui/Screens.h"
#include "base/network/NetPacket.h"
#include "base/thread/Logger.h"

#include <algorithm>
#include <ctime>

namespace {

// More rewards or contests than any level or list has.
constexpr uint32_t kMaxRewardEntries = 64;
// This caps what is stored, not what is read: HandleAccountGetMatchInfo reads the contests past it
// too, because the time blocks start only after the last record.
constexpr uint32_t kMaxContests = 256;

// Gives null when the game, its level manager or the current level is absent; both level handlers
// then drop the packet.
GameLevelRecord* PlayedLevel()
{
    Game* game = Game::getInstance();
    GameLevelMgr* levels = game ? game->GetGameLevelMgr() : nullptr;
    return levels ? levels->GetCurGameLevel() : nullptr;
}

} // namespace

void CGameSession::HandleGameLevelResult(INetPacket& p)
{
    GameLevelRecord* level = PlayedLevel();
    // An empty body leaves the earlier result and the won flag as they were.
    if (!level || p.Remaining() < 1)
        return;
    p >> level->result;
    // The level manager's won flag is what the level's result screens read.
    if (Game* game = Game::getInstance(); game && game->GetGameLevelMgr())
        game->GetGameLevelMgr()->m_bLastLevelWon = level->result != 0;
}

void CGameSession::HandleGameLevelData(INetPacket& p)
{
    GameLevelRecord* level = PlayedLevel();
    if (!level)
        return;
    int32_t count = 0;
    p >> count;
    // One entry is four 32-bit words, hence the 16 bytes.
    const uint32_t n = HeldCount(p, count, 256, 16, "level values");
    for (uint32_t i = 0; i < n; ++i) {
        int32_t slot = -1, target = 0, v1 = 0, v2 = 0;
        p >> slot >> target >> v1 >> v2;
        // The slot comes from the wire and indexes both value arrays. The entry's four words are
        // already read, so skipping it keeps the next one aligned.
        if (slot < 0 || slot >= GameLevelRecord::kResultSlots)
            continue;
        level->slotValue1[slot] = v1;
        level->slotValue2[slot] = v2;
        // Only the first entry's target reaches the screen, and only when its slot is in range.
        if (i == 0)
            ui::Match().LevelTargetChanged(target, slot);
    }
}

void CGameSession::HandlePlayerGetGameReward(INetPacket& p)
{
    Game* game = Game::getInstance();
    if (!game)
        return;
    // Cleared before reading, so a reply without entries empties the list.
    game->m_vecBossResult.clear();
    int32_t count = 0;
    p >> count;
    const uint32_t n = HeldCount(p, count, kMaxRewardEntries, 1, "rewards");
    // An entry whose flag is 0 is that single byte and repeats the two values before it: after an
    // entry with 5 and 7, an absent one is also stored with 5 and 7. An absent first entry gets 0
    // and 0.
    int32_t lastA = 0, lastB = 0;
    for (uint32_t i = 0; i < n && p.Remaining() > 0; ++i) {
        uint8_t present = 0;
        p >> present;
        Game::_st_boss_result entry;
        if (present) {
            uint32_t skipped = 0;
            uint8_t hasGoods = 0;
            p >> entry.player >> entry.valueA >> skipped >> entry.valueB >> hasGoods;
            if (hasGoods)
                entry.goods.Load(p);
        } else {
            entry.valueA = lastA;
            entry.valueB = lastB;
        }
        lastA = entry.valueA;
        lastB = entry.valueB;
        game->m_vecBossResult.push_back(std::move(entry));
    }
}

void CGameSession::HandleAccountGetMatchInfo(INetPacket& p)
{
    g_vecGameMatch.clear();
    int32_t count = 0;
    p >> count;
    // A contest reads nothing past the bytes left; a short one still takes four of them.
    const uint32_t announced = count > 0 ? uint32_t(count) : 0;
    const uint32_t n = HeldCount(p, count, UINT32_MAX, 4, "contests");
    for (uint32_t i = 0; i < n; ++i) {
        GameMatch match;
        match.Load(p);
        if (i < kMaxContests)
            g_vecGameMatch.push_back(std::move(match));
    }
    if (n > kMaxContests)
        LOG_W("CGameSession::HandleAccountGetMatchInfo: %u contests, the ones past %u are skipped", n, kMaxContests);
    const int64_t now = int64_t(Game::SecondsNow());
    // Two blocks of offsets follow the contests, the first filling time1 and the second time2,
    // both counted from the same now.
    int64_t GameMatch::*const times[2] = {&GameMatch::time1, &GameMatch::time2};
    for (int64_t GameMatch::*time : times) {
        if (announced == 0 || p.Remaining() < 4)
            break;
        uint32_t offset = 0;
        // The walk covers the announced count, not the stored one. With 300 contests, offsets 256
        // to 299 are read and dropped, so the second block starts where it should. If three
        // contests get only the offsets 10 and 20, the third takes 20 as well.
        for (uint32_t i = 0; i < announced; ++i) {
            if (p.Remaining() >= 4)
                p >> offset;  // an absent offset repeats the one before
            else if (i >= g_vecGameMatch.size())
                break;
            if (i < g_vecGameMatch.size())
                g_vecGameMatch[i].*time = now + int64_t(offset);
        }
    }
    ui::Match().ContestsChanged();
}

void CGameSession::SendAccountGetMatchInfo()
{
    Send(161, int32_t(CStringManager::m_nLanguage));
}
