// The account's tasks: the one reply that fills and updates the four task groups, and the
// requests that ask for it or collect a task's reward.
#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionSend.h"
#include "Game/data/AchievementRecord.h"
#include "Game/data/ShopRows.h"
#include "Game/game/Game.h"
#include "Game/ui/IProgressScreens.h"
#include "Game/ui/Screens.h"
#include "base/thread/Logger.h"

#include <algorithm>

namespace {

AchievementRecord* TaskOfGroup(Game* game, int group, uint32_t id)
{
    std::vector<AchievementRecord>* tasks = game ? game->GetVecTask(group) : nullptr;
    if (!tasks)
        return nullptr;
    const auto it = std::find_if(tasks->begin(), tasks->end(), [id](const AchievementRecord& t) { return t.id == id; });
    return it == tasks->end() ? nullptr : &*it;
}

// A count held to the entries of at least `minBytes` the bytes left can hold.
uint32_t ReadTaskCount(INetPacket& p, uint32_t minBytes)
{
    uint32_t count = 0;
    p >> count;
    return std::min(count, p.Remaining() / minBytes);
}

// Completion, reward and progress of tasks already listed.
void ReadProgressList(INetPacket& p, Game* game, int group)
{
    const uint32_t n = ReadTaskCount(p, 4);
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t id = 0;
        uint8_t done = 0;
        p >> id >> done;
        if (done) {
            if (game)
                game->SetTaskCompleted(group, id);
            uint8_t taken = 0;
            p >> taken;
            if (taken && game)
                game->SetTaskTakenReward(group, id);
            continue;
        }
        uint32_t values = 0;
        p >> values;
        const uint32_t held = std::min(values, p.Remaining() / 4);
        // More values than a task keeps conditions: the task's progress is refused whole.
        const bool refused = values > uint32_t(AchievementRecord::kMaxConditions);
        if (refused)
            LOG_E("CGameSession::HandleAccountDailyQuest: task %u has %u progress values, more than %d: refused",
                  id, values, AchievementRecord::kMaxConditions);
        if (game && !refused)
            game->SetTaskTypeNum(group, id, int(values));
        for (uint32_t j = 0; j < held; ++j) {
            uint32_t v = 0;
            p >> v;
            if (game && !refused)
                game->SetTaskCurValue(group, id, int(j), int(v));
        }
    }
}

// Reward blocks of listed tasks; a task the group lacks has its block read and dropped.
void ReadRewardList(INetPacket& p, Game* game, int group, bool zeroIdIsWholeEntry)
{
    const uint32_t n = ReadTaskCount(p, 4);
    for (uint32_t i = 0; i < n; ++i) {
        uint32_t id = 0;
        p >> id;
        if (id == 0 && zeroIdIsWholeEntry)
            continue;
        AchievementRecord dropped;
        AchievementRecord* task = TaskOfGroup(game, group, id);
        std::vector<Store> rewards;
        UnpackAchievementRewardInfo(task ? *task : dropped, rewards, p);
    }
}

// Tasks of the table named by id, each with its reward block. The random daily tasks keep
// their blocks and are marked by the day's count; the challenges keep the table's rewards.
void ReadRowList(INetPacket& p, Game* game, int group, int doneCount, bool currentDone)
{
    uint32_t announced = 0;
    p >> announced;
    const uint32_t n = std::min(announced, p.Remaining() / 4);
    std::vector<AchievementRecord>* tasks = game ? game->GetVecTask(group) : nullptr;
    for (uint32_t k = 0; k < n; ++k) {
        uint32_t id = 0;
        p >> id;
        if (id == 0)
            continue;
        AchievementRecord record = AchievementRecord::FromTable(id);
        AchievementRecord readPast = record;
        std::vector<Store> rewards;
        UnpackAchievementRewardInfo(group == 2 ? record : readPast, rewards, p);
        if (tasks && tasks->size() != announced)
            tasks->push_back(record);
        if (group != 2 || !game)
            continue;
        if (int(k) < doneCount) {
            game->SetTaskCompleted(2, id);
            game->SetTaskTakenReward(2, id);
        } else if (int(k) == doneCount && currentDone) {
            game->SetTaskCompleted(2, id);
        }
    }
}

} // namespace

void CGameSession::HandleAccountDailyQuest(INetPacket& p)
{
    uint8_t fullList = 0, currentDone = 0;
    uint32_t doneCount = 0;
    p >> fullList >> doneCount >> currentDone;
    const int done = int(std::min<uint32_t>(doneCount, INT32_MAX));
    Game* game = Game::getInstance();
    if (game) {
        game->SetRandomTaskStatus(done, currentDone != 0);
        game->RefreshRandomTaskStatus(done, currentDone != 0);
    }
    if (!fullList) {
        ReadProgressList(p, game, 4);
        ReadProgressList(p, game, 3);
        if (game)
            game->RefreshCurTaskShow();
        ReadProgressList(p, game, 101);
        if (game)
            game->RemoveFinishedNormalTask();
        ui::Progress().TasksChanged();
        return;
    }
    if (game)
        game->InitTaskInfo();
    ReadRowList(p, game, 2, done, currentDone != 0);
    ReadProgressList(p, game, 4);
    ReadProgressList(p, game, 3);
    if (game)
        game->RefreshCurTaskShow();
    ReadRewardList(p, game, 3, false);
    ReadRewardList(p, game, 4, false);
    ReadRowList(p, game, 101, done, false);
    ReadProgressList(p, game, 101);
    ReadRewardList(p, game, 3, true);
    // The rebuilt lists give the newcomer chain and its groups anew.
    if (game) {
        game->AdjustNormalTaskSequence();
        game->RemoveFinishedNormalTask();
    }
    ui::Progress().TasksChanged();
}

void CGameSession::SendCompleteDailyQuest()
{
    Send(104, uint8_t(0), uint8_t(1));
}

void CGameSession::SendGetNormalQuestReward(unsigned id)
{
    Send(107, uint32_t(id));
}

void CGameSession::SendGetDailyChallengeReward(unsigned id)
{
    Send(129, uint32_t(id));
}

void CGameSession::SendAccountForceAcceptRequest(unsigned requestId)
{
    Send(221, uint32_t(requestId));
}
