#include "AchievementAnswers.h"

#include "AccountAnswers.h"
#include "GameRequestTable.h"
#include "GameServerAnswers.h"
#include "RequestFields.h"

#include <string>
#include <vector>

namespace localserver {

namespace {

using authoring::LobbyBody;

// 133: the special achievements of the mode asked for ("account.mode_achievements":
// "mode:id:done:taken or progress"); a done one says whether its reward was taken, another one
// carries its one progress value.
bool GetModeSpecificAchievements(const Scenario& s, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.I32("mode");
    if (!f.Ok())
        return false;
    const int64_t mode = f.LastNumber();
    std::vector<std::vector<int64_t>> entries;
    for (const std::vector<int64_t>& a : ScenarioList(s, "account.mode_achievements", ':'))
        if (a.size() == 4 && a[0] == mode)
            entries.push_back(a);
    LobbyBody b;
    b.U32(uint32_t(mode)).U32(uint32_t(entries.size()));
    for (const std::vector<int64_t>& a : entries) {
        b.U32(uint32_t(a[1]));
        WriteRewardBlock(s, 0, b);
        if (a[2] != 0)
            WriteAchievementState(true, a[3] != 0, b);
        else
            b.U8(1).U8(0).U32(1).U32(uint32_t(a[3]));
    }
    out.push_back({133, b.bytes()});
    return true;
}

// 192: the achievements of the chapter's levels, in the levels' order ("account.level_achievements":
// "chapter:id:done:taken:stars:state"), each with the level's four values (stars, two unused,
// the state that lets the next level start).
bool GetGameLevelAchievements(const Scenario& s, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.I32("chapter");
    if (!f.Ok())
        return false;
    const int64_t chapter = f.LastNumber();
    std::vector<std::vector<int64_t>> levels;
    for (const std::vector<int64_t>& l : ScenarioList(s, "account.level_achievements", ':'))
        if (l.size() == 6 && l[0] == chapter)
            levels.push_back(l);
    LobbyBody b;
    b.U32(uint32_t(chapter)).U32(uint32_t(levels.size()));
    for (const std::vector<int64_t>& l : levels) {
        b.U8(1).U32(uint32_t(l[1])).U8(1);
        WriteAchievementState(l[2] != 0, l[3] != 0, b);
        b.U32(uint32_t(l[4])).U32(0).U32(0).U32(uint32_t(l[5]));
    }
    out.push_back({192, b.bytes()});
    return true;
}

bool BuyGameModePassport(const Scenario&, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.U32("mode");
    if (!f.Ok())
        return false;
    out.push_back({140, LobbyBody().I32(int32_t(f.LastNumber())).U8(1).bytes()});
    return true;
}

// Attempts bought: the mode's new total, then the attempts left ("account.challenge_total",
// "account.challenge_left").
bool BuyGameModeChallengeTimes(const Scenario& s, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.U32("mode");
    if (!f.Ok())
        return false;
    const int32_t mode = int32_t(f.LastNumber());
    out.push_back({244, LobbyBody().I32(mode).U8(1).I32(int32_t(s.Number("account.challenge_total"))).bytes()});
    out.push_back({245, LobbyBody().I32(mode).I32(int32_t(s.Number("account.challenge_left"))).bytes()});
    return true;
}

// A newcomer quest the client saw fulfilled: a task of "account.tasks" not yet done is granted
// once (2372: the achiever, his fish, the task and an empty reward block); others get no answer.
bool CompleteNewbieQuest(const Scenario& s, GameClient& client, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.U32("quest");
    if (!f.Ok())
        return false;
    const int64_t quest = f.LastNumber();
    if (client.claims && client.claims->Completed(client.userId, uint32_t(quest)))
        return true;
    for (const std::vector<int64_t>& t : ScenarioList(s, "account.tasks", '/')) {
        if (t.size() < 4 || t[1] != quest || t[2] != 0)
            continue;
        if (client.claims)
            client.claims->Complete(client.userId, uint32_t(quest));
        LobbyBody b;
        b.UserId(client.userId).I64(s.Number("game.character_guid")).U32(uint32_t(quest));
        WriteRewardBlock(s, 0, b);
        out.push_back({2372, b.bytes()});
        break;
    }
    return true;
}

// A task's reward (a normal task or a daily challenge): the reward taken, and kept as taken for
// the task lists sent later.
bool GetTaskReward(const Scenario&, GameClient& client, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.U32("task");
    if (!f.Ok())
        return false;
    if (client.claims)
        client.claims->Claim(client.userId, uint32_t(f.LastNumber()));
    out.push_back({111, LobbyBody().U32(uint32_t(f.LastNumber())).U8(0).bytes()});
    return true;
}

const GameRequestRow kProgressRequests[] = {
    {103, "COMPLETE_NEWBIE_QUEST", &CompleteNewbieQuest},
    {107, "GET_NORMAL_QUEST_REWARD", &GetTaskReward},
    {129, "GET_DAILY_CHALLENGE_REWARD", &GetTaskReward},
    {132, "GET_MODE_SPECIFIC_ACHIEVEMENTS", &GetModeSpecificAchievements},
    {139, "BUY_GAME_MODE_PASSPORT", &BuyGameModePassport},
    {191, "GET_GAME_LEVEL_ACHIEVEMENTS", &GetGameLevelAchievements},
    {243, "BUY_CHALLENGE_TIMES", &BuyGameModeChallengeTimes},
};

} // namespace

LobbyOutcome AnswerAchievements(const Scenario& s, GameClient& client, uint16_t opcode, const std::vector<uint8_t>& body)
{
    return AnswerFromGameTable(kProgressRequests, s, client, opcode, body);
}

void AchievementsUnlocked(const Scenario& s, const std::string& userId, uint64_t unit, std::vector<LobbyReply>& out)
{
    // "match.achievements": "id:goods", the goods a store of the shop's goods (0: none).
    const std::vector<std::vector<int64_t>> unlocked = ScenarioList(s, "match.achievements", ':');
    // The list form: a value and the ids, which the client passes over.
    LobbyBody ids;
    ids.U32(0).U32(uint32_t(unlocked.size()));
    for (const std::vector<int64_t>& a : unlocked)
        ids.U32(uint32_t(a[0]));
    out.push_back({2371, ids.bytes()});
    for (const std::vector<int64_t>& a : unlocked) {
        LobbyBody b;
        b.UserId(userId).I64(int64_t(unit)).U32(uint32_t(a[0]));
        WriteRewardBlock(s, a.size() > 1 ? uint32_t(a[1]) : 0, b);
        out.push_back({2372, b.bytes()});
    }
    // The fish's list: each achievement done, its first condition counted once.
    LobbyBody list;
    list.I64(int64_t(unit)).U32(uint32_t(unlocked.size()));
    for (const std::vector<int64_t>& a : unlocked) {
        list.U32(uint32_t(a[0])).U8(1).U32(1);
        for (int i = 1; i < 10; ++i)
            list.U32(0);
    }
    list.U32(0).U32(0);
    out.push_back({2374, list.bytes()});
}

void LevelEnd(const Scenario& s, const std::string& userId, std::vector<LobbyReply>& out)
{
    // "match.level_data": "slot:target:value 1:value 2".
    const std::vector<std::vector<int64_t>> data = ScenarioList(s, "match.level_data", ':');
    LobbyBody values;
    values.I32(int32_t(data.size()));
    for (const std::vector<int64_t>& d : data)
        for (size_t i = 0; i < 4; ++i)
            values.I32(i < d.size() ? int32_t(d[i]) : 0);
    out.push_back({2439, values.bytes()});
    out.push_back({2438, LobbyBody().U8(uint8_t(s.Number("match.level_result"))).bytes()});
    // "match.level_rewards": "value A:value B:goods" of the user, then of the second member;
    // entries past those two stand for nobody.
    const std::vector<std::vector<int64_t>> rewards = ScenarioList(s, "match.level_rewards", ':');
    LobbyBody b;
    b.I32(int32_t(rewards.size()));
    for (size_t i = 0; i < rewards.size(); ++i) {
        const std::vector<int64_t>& r = rewards[i];
        if (i > 1 || r.size() != 3) {
            b.U8(0);
            continue;
        }
        b.U8(1).UserId(i == 0 ? userId : s.Text("match.other_user"));
        b.I32(int32_t(r[0])).U32(0).I32(int32_t(r[1]));
        LobbyBody store;
        if (r[2] != 0 && WriteStoreRecord(s, uint32_t(r[2]), store))
            b.U8(1).Raw(store.bytes().data(), store.bytes().size());
        else
            b.U8(0);
    }
    out.push_back({2443, b.bytes()});
}

} // namespace localserver
