// Achievements: one unlocked in a match or the lobby, a unit's list, a reward taken, and the
// lists the game keeps (keys locked behind achievements, a mode's own ones, the story levels').
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionSend.h"
#include "Game/data/AchievementRecord.h"
#include "Game/data/ShopRows.h"
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/ui/IProgressScreens.h"
#include "Game/ui/Screens.h"
#include "base/thread/Logger.h"

#include <algorithm>
#include <initializer_list>

namespace {

// Reads past a list of u32 words led by its count.
void SkipWordList(INetPacket& p)
{
    // The first word is dropped; the second is the count of words to pass over.
    uint32_t ignored = 0, count = 0;
    p >> ignored >> count;
    // The end is summed in 64 bits, so a huge count cannot wrap round to a small offset: at
    // position 8, a count of 0x40000000 adds 4294967296, which would add 0 in 32 bits. The result
    // is then held to the packet's size.
    p.SetPosRead(uint32_t(std::min<uint64_t>(uint64_t(p.PosRead()) + uint64_t(count) * 4, p.Size())));
}

} // namespace

void CGameSession::HandleAchievement(INetPacket& p)
{
    // This opcode shares the handler but carries only a word list, with no achiever or id to act
    // on.
    if (p.GetOpcode() == 2371) {
        SkipWordList(p);
        return;
    }
    _UserId achiever;
    uint64_t unitGuid = 0;
    uint32_t id = 0;
    p >> achiever >> unitGuid >> id;
    Game* game = Game::getInstance();
    // These two checks depend on the current user being in a game; the mode check below them runs
    // whenever a Game exists.
    if (game && IsCurUserInGame()) {
        game->CheckPveTargetAchievementComplete(int(id));
        game->CheckGameLevelAchievementComplete(int(id));
    }
    if (game)
        game->CheckModeAchieveCompleted(int(id));
    AchievementRecord row = AchievementRecord::FromTable(id);
    std::vector<Store> rewards;
    // The reward block follows the id in the packet. It is unpacked into the table's row, so the
    // row must be fetched first.
    UnpackAchievementRewardInfo(row, rewards, p);
    if (auto* unit = dynamic_cast<GameUnit*>(ObjectMgr::FindUnit(unitGuid)))
        unit->CreateAchievementEffect();
    // The achiever is sought in the game room, then in the aquarium room. A user in neither ends
    // the handler here, after the checks and the unit's effect but before any task or screen is
    // updated.
    GameRoomUser* member = m_gameRoom.GetGameRoomUser(achiever);
    if (!member)
        member = m_aquariumRoom.GetGameRoomUser(achiever);
    if (!member)
        return;
    if (row.id != 0 && game) {
        // Only kinds 3 and 4 mark a task completed, the kind itself serving as the group; kind 3
        // also refreshes the task on show.
        const int kind = row.Col(AchievementRecord::COL_KIND);
        if (kind == 4) {
            game->SetTaskCompleted(4, row.id);
        } else if (kind == 3) {
            game->SetTaskCompleted(3, row.id);
            game->RefreshCurTaskShow();
        }
    }
    if (game) {
        ui::Progress().AchievementShownInMatch(member->m_userId, row);
        // A member's unlock is passed to the match display whoever it is, but the screen with the
        // rewards opens only when the achiever is the current user.
        const GameRoomUser* self = game->GetCurUser();
        if (self && self->m_userId == achiever)
            ui::Progress().AchievementUnlocked(id, row, rewards);
        ui::Progress().OnlineRewardsUnlocked();
    }
    ui::Progress().AchievementReceived();
}

void CGameSession::HandleGetAchievement(INetPacket& p)
{
    uint64_t guid = 0;
    p >> guid;
    Unit* unit = ObjectMgr::FindUnit(guid);
    // The player's loader reads on from just after the guid, and the word list behind it is then
    // skipped from where the loader stopped.
    if (auto* player = dynamic_cast<Player*>(unit); player && player->IsKind(KIND_PLAYER))
        player->LoadAchievement(p);
    SkipWordList(p);
}

void CGameSession::HandleAccountGetAchievementReward(INetPacket& p)
{
    uint32_t id = 0;
    uint8_t ignored = 0;
    p >> id >> ignored;
    Game* game = Game::getInstance();
    if (!game)
        return;
    // The reply names the achievement but not its group, so the id is marked as taken in each of
    // these four, before the finished tasks are removed.
    for (int group : {3, 4, 2, 101})
        game->SetTaskTakenReward(group, id);
    game->RemoveFinishedNormalTask();
    ui::Progress().AchievementRewardTaken();
}

void CGameSession::HandleGetModeAchievementLockList(INetPacket& p)
{
    uint32_t count = 0;
    p >> count;
    Game* game = Game::getInstance();
    // An entry takes at least its key and id.
    const uint32_t n = std::min(count, p.Remaining() / 8);
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t key = 0, id = 0;
        p >> key >> id;
        // An entry with id 0 is only its key and id, with no state behind it, so the reader
        // already stands at the next entry.
        if (id == 0)
            continue;
        AchievementRecord record = AchievementRecord::FromTable(id);
        // The state is read even without a Game, to bring the reader to the next entry; only the
        // storing depends on it.
        record.ReadState(p);
        if (game)
            game->m_mapModeAchievement[key] = record;
    }
}

void CGameSession::HandleGetModeSpecificAchievements(INetPacket& p)
{
    uint32_t mode = 0, count = 0;
    p >> mode >> count;
    // An empty reply leaves the mode's earlier list as it was, since the clearing comes later.
    if (count < 1)
        return;
    Game* game = Game::getInstance();
    // With no Game, or an index below zero for the mode, the list stays null and the entries are
    // parsed but not kept.
    const int index = game ? game->GetStPveAchieveIdx(int(mode)) : -1;
    std::vector<AchievementRecord>* list = index >= 0 ? &game->m_pveTargets[index].achievements : nullptr;
    if (list)
        list->clear();
    // An entry takes at least its id and a state byte.
    const uint32_t n = std::min(count, p.Remaining() / 5);
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t id = 0;
        p >> id;
        // Here id 0 ends the whole reply, unlike in the lock list; records added before it stay.
        if (id == 0)
            return;
        AchievementRecord record = AchievementRecord::FromTable(id);
        // The list keeps the table's reward columns: the block is read into a copy.
        AchievementRecord readPast = record;
        std::vector<Store> rewards;
        UnpackAchievementRewardInfo(readPast, rewards, p);
        // The state grows with its flags: without the first byte set nothing follows, a completed
        // entry adds the taken byte, and an uncompleted one adds a progress count.
        uint8_t has = 0, completed = 0, taken = 0;
        p >> has;
        if (has) {
            p >> completed;
            if (completed) {
                p >> taken;
                record.CompletedWord() = 1;
                record.RewardTakenWord() = taken;
            } else {
                uint32_t progress = 0;
                p >> progress;
                // The count, when 1 to 9, is the number of words to pass over: 3 moves the reader
                // 12 bytes. Other values move it by nothing.
                if (progress >= 1 && progress <= 9)
                    p.SetPosRead(p.PosRead() + progress * 4);
            }
        }
        if (list)
            list->push_back(record);
    }
}

void CGameSession::HandleGetGameLevelAchievements(INetPacket& p)
{
    int32_t storyType = 0, count = 0;
    p >> storyType >> count;
    Game* game = Game::getInstance();
    GameLevelMgr* levels = game ? game->GetGameLevelMgr() : nullptr;
    if (count >= 1 && levels) {
        const GameLevelMgr::LevelList list = levels->GetVecGameLevel(storyType);
        // Each entry takes at least its flag byte, so the bytes left bound the rounds.
        const uint32_t n = std::min(uint32_t(count), p.Remaining());
        for (uint32_t i = 0; i < n && p.Remaining() > 0; ++i) {
            uint8_t has = 0;
            p >> has;
            // The index still advances, because entries match levels by position.
            if (!has)
                continue;
            // Entries beyond the level list are read in full to keep the reader in step, but
            // change no level.
            GameLevelRecord* level = i < list.size() ? list[i] : nullptr;
            uint32_t id = 0;
            uint8_t hasAchievement = 0;
            p >> id >> hasAchievement;
            if (hasAchievement) {
                // Ownership passes to the Game through release(). A record whose id is 0 is freed
                // here instead, and a null is pushed in its place.
                auto record = std::make_unique<AchievementRecord>(AchievementRecord::FromTable(id));
                record->ReadState(p);
                if (level)
                    game->PushBackGameLevel(record->id != 0 ? record.release() : nullptr);
            } else {
                uint32_t ignored = 0;
                p >> ignored;
            }
            // A value cut off by the end of the reply leaves the level's own.
            GameLevelRecord dropped;
            GameLevelRecord& target = level ? *level : dropped;
            for (int32_t* v : {&target.value1, &target.Col(15), &target.Col(17),
                               &target.Col(GameLevelRecord::COL_NEXT_ALLOWED)})
                if (p.Remaining() >= 4)
                    p >> *v;
        }
    }
    // The refresh also runs for a reply without entries.
    if (levels)
        levels->UpdateLevel();
}
