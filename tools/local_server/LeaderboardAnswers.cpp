#include "LeaderboardAnswers.h"

#include "LobbyRecord.h"
#include "RequestFields.h"
#include "Scenario.h"

#include <cstdint>
#include <string>
#include <vector>

namespace localserver {

namespace {

using authoring::LobbyBody;

constexpr uint16_t kUserScoresReply = 0x2171;
constexpr uint16_t kLeaderboardListReply = 0x4151;
// More users than one request of the client names.
constexpr uint32_t kMaxUsers = 100;

} // namespace

bool AnswerUserLeaderboardScores(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.I32("board");
    const int64_t board = f.LastNumber();
    f.U32("users");
    const int64_t count = f.LastNumber();
    if (!f.Ok() || count > kMaxUsers)
        return false;
    std::vector<std::string> users;
    for (int64_t i = 0; i < count; ++i) {
        f.UserId("user");
        users.push_back(f.LastText());
    }
    f.U8("type");
    if (!f.Ok())
        return false;
    const uint8_t type = uint8_t(f.LastNumber());
    std::vector<int64_t> scored;
    for (const std::vector<int64_t>& e : ScenarioList(c.scenario, "lobby.leaderboard_scores", ':'))
        if (e.size() == 3 && e[0] == board)
            scored = e;
    LobbyBody b;
    b.I32(0).I32(int32_t(board)).U32(scored.empty() ? 0 : uint32_t(users.size()));
    for (const std::string& user : scored.empty() ? std::vector<std::string>() : users) {
        RecordMark record(b);
        b.UserId(user).I32(int32_t(scored[1])).I32(int32_t(scored[2]));
        // The one member: the user, with the name and portrait the caller logged in with.
        const bool caller = user == c.caller.userId;
        b.U32(1).UserId(user).Str(caller ? c.caller.name : user).Str(c.scenario.Text("lobby.portrait")).U8(1);
        record.End();
    }
    b.Str("").U8(type).U8(0);
    out.push_back({kUserScoresReply, b.bytes()});
    return true;
}

bool AnswerLeaderboardList(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.UserId("user");
    if (!f.Ok())
        return false;
    std::vector<std::vector<int64_t>> boards;
    for (const std::vector<int64_t>& e : ScenarioList(c.scenario, "lobby.leaderboard_boards", ':'))
        if (e.size() == 2)
            boards.push_back(e);
    LobbyBody b;
    b.I32(0).U32(uint32_t(boards.size()));
    int32_t order = 0;
    for (const std::vector<int64_t>& board : boards) {
        const std::string name = "Board " + std::to_string(board[0]);
        RecordMark view(b);
        b.Str(name).Str("").I32(0).I32(int32_t(board[1])).I32(order++);
        b.U32(1);
        RecordMark sub(b);
        b.Str(name).Str("").Str("").I32(int32_t(board[0])).I32(0);
        sub.End();
        b.Str("").Str("").I32(0).I32(0).I32(0).I32(0);
        view.End();
    }
    const std::vector<std::vector<std::string>> classes =
        ScenarioTextList(c.scenario, "lobby.leaderboard_classes", ':');
    b.Str("").U32(uint32_t(classes.size()));
    for (size_t i = 0; i < classes.size(); ++i) {
        RecordMark record(b);
        b.I32(int32_t(i + 1)).Str(classes[i][0]).Str("").Str("").I32(0);
        record.End();
    }
    out.push_back({kLeaderboardListReply, b.bytes()});
    return true;
}

} // namespace localserver
