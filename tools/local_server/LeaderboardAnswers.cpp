/*
 * Answers the client's leaderboard requests with boards, ranks and scores made from the scenario's
 * lists. Each handler reads its request from the log in field order, returns false without a reply
 * when the fields do not read or a limit is passed, and otherwise pushes one reply. The replies
 * write a count before their records, so the entries are filtered or counted first, and the loop
 * after a count must write exactly that many. The handlers keep no state between calls; a board's
 * number ties together its kind, scores, entries and card.
 */
#include "LeaderboardAnswers.h"

#include "LobbyRecord.h"
#include "RequestFields.h"
#include "Scenario.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace localserver {

namespace {

using authoring::LobbyBody;

// The user scores and the friends' scores both go out under this first code.
constexpr uint16_t kUserScoresReply = 0x2171;
constexpr uint16_t kLeaderboardListReply = 0x4151;
constexpr uint16_t kLeaderboardRankReply = 0x4152;
// More users than one request of the client names.
constexpr uint32_t kMaxUsers = 100;
// More ranks than one page of the client asks for.
constexpr int64_t kMaxPage = 100;

// The board's place of the caller on it: its "lobby.leaderboard_scores" rank, 0 when none.
int64_t CallerRank(const Scenario& s, int64_t board)
{
    // Only entries of exactly three numbers count, and the first one for the board wins. Real
    // ranks start at 1, so the 0 for none matches no row of a page.
    for (const std::vector<int64_t>& e : ScenarioList(s, "lobby.leaderboard_scores", ':'))
        if (e.size() == 3 && e[0] == board)
            return e[2];
    return 0;
}

// The kind of a board of the list (1 players, 2 guilds); 1 for another.
int64_t BoardKind(const Scenario& s, int64_t board)
{
    for (const std::vector<int64_t>& e : ScenarioList(s, "lobby.leaderboard_boards", ':'))
        if (e.size() >= 2 && e[0] == board)
            return e[1];
    return 1;
}

// One ranked entry of a scenario's board: the caller at his own rank, else a made-up player
// (or guild) whose score falls with the rank.
void RankedEntry(LobbyBody& b, const LobbyCall& c, int64_t board, int64_t rank)
{
    // For rank 3 of a player board the made-up row is id 30003, "Diver 3", with the score 100000 -
    // 3 * 37 = 99889. On a guild board the id is 503 and the name "Guild 3", and the caller's own
    // rank gets such a row too, because his user id is no guild.
    const bool caller = rank == CallerRank(c.scenario, board);
    const bool guild = BoardKind(c.scenario, board) == 2;
    const std::string id = caller && !guild ? c.caller.userId : std::to_string((guild ? 500 : 30000) + rank);
    const std::string name = caller && !guild ? c.caller.name : (guild ? "Guild " : "Diver ") + std::to_string(rank);
    // The mark opens before the record's first field and must be ended after its last one.
    RecordMark record(b);
    b.UserId(id).I32(int32_t(100000 - rank * 37)).I32(int32_t(rank));
    b.U32(1).UserId(id).Str(name).Str(guild ? "" : c.scenario.Text("lobby.portrait")).U8(guild ? 0 : uint8_t(1 + rank % 2));
    record.End();
}

} // namespace

// A page of a board's ranks: as many of the asked ranks as the board's entry count holds.
bool AnswerLeaderboardRank(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.UserId("user");
    f.I32("board");
    // Taken right after its own field, since the next read replaces the last number.
    const int64_t board = f.LastNumber();
    f.I32("type");
    const int64_t type = f.LastNumber();
    f.I32("first");
    const int64_t first = f.LastNumber();
    f.I32("count");
    const int64_t count = f.LastNumber();
    // One Ok covers all five reads. The bounds on count and first keep the page arithmetic below
    // small and the ranks positive.
    if (!f.Ok() || count < 0 || count > kMaxPage || first < 1)
        return false;
    // A board without an entry count has 0 entries and gets an empty page.
    int64_t entries = 0;
    for (const std::vector<int64_t>& e : ScenarioList(c.scenario, "lobby.leaderboard_entries", ':'))
        if (e.size() == 2 && e[0] == board)
            entries = e[1];
    // Asking for 20 ranks from 91 on a board of 100 entries gives min(110, 100) = 100, so 11 rows
    // are written. A count of 0, or a first rank beyond the entries, leaves last below first: the
    // count written is 0 and the loop does not run.
    const int64_t last = std::min(first + count - 1, entries);
    LobbyBody b;
    // The reply repeats the asked first rank and count, even when fewer rows follow.
    b.I32(0).I32(int32_t(board)).I32(int32_t(type)).I32(int32_t(first)).I32(int32_t(count));
    b.U32(last >= first ? uint32_t(last - first + 1) : 0);
    for (int64_t rank = first; rank <= last; ++rank)
        RankedEntry(b, c, board, rank);
    out.push_back({kLeaderboardRankReply, b.bytes()});
    return true;
}

// The friends' scores of a board ("lobby.leaderboard_friends": "board:user:score:rank").
bool AnswerFriendLeaderboardScores(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.I32("board");
    const int64_t board = f.LastNumber();
    if (!f.Ok())
        return false;
    // Collected before writing, because the number of friends goes out ahead of their records.
    std::vector<std::vector<int64_t>> friends;
    for (const std::vector<int64_t>& e : ScenarioList(c.scenario, "lobby.leaderboard_friends", ':'))
        if (e.size() == 4 && e[0] == board)
            friends.push_back(e);
    LobbyBody b;
    b.I32(0).I32(int32_t(board)).U32(uint32_t(friends.size()));
    for (const std::vector<int64_t>& e : friends) {
        const std::string id = std::to_string(e[1]);
        RecordMark record(b);
        b.UserId(id).I32(int32_t(e[2])).I32(int32_t(e[3]));
        b.U32(1).UserId(id).Str("Friend " + id).Str(c.scenario.Text("lobby.portrait")).U8(1);
        record.End();
    }
    // The closing fields have the same layout as in the user scores, but with fixed values in
    // place of the asked type.
    b.Str("").U8(0).U8(1);
    out.push_back({kUserScoresReply, b.bytes()});
    return true;
}

// Gives each asked user the same score and rank, the ones the scenario sets for the board. A board
// without such an entry is answered with no users at all. The reply keeps the order of the
// request, and a user named twice appears twice.
bool AnswerUserLeaderboardScores(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.I32("board");
    const int64_t board = f.LastNumber();
    f.U32("users");
    const int64_t count = f.LastNumber();
    // The count is checked before the loop relies on it, so a bad one cannot make the loop read on
    // and on.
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
    // The same condition as for the count above, so that the two agree.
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

// Writes the boards in scenario order, each with its tabs, and then the ranking classes that the
// boards refer to by number. Boards have two numbers, or three when weekly; entries of another
// length are left out.
bool AnswerLeaderboardList(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.UserId("user");
    if (!f.Ok())
        return false;
    std::vector<std::vector<int64_t>> boards;
    for (const std::vector<int64_t>& e : ScenarioList(c.scenario, "lobby.leaderboard_boards", ':'))
        if (e.size() == 2 || e.size() == 3)
            boards.push_back(e);
    // A board's ranking class and card icon ("board:class:icon").
    std::map<int64_t, std::pair<int32_t, std::string>> cards;
    // Read as text because the icon is not a number. A later card for the same board replaces the
    // earlier one.
    for (const std::vector<std::string>& e : ScenarioTextList(c.scenario, "lobby.leaderboard_cards", ':'))
        if (e.size() == 3)
            cards[std::atoll(e[0].c_str())] = {int32_t(std::atoi(e[1].c_str())), e[2]};
    LobbyBody b;
    b.I32(0).U32(uint32_t(boards.size()));
    int32_t order = 0;
    for (const std::vector<int64_t>& board : boards) {
        // The third number alone makes a board weekly; it says how many weeks have a tab.
        const bool weekly = board.size() == 3;
        const std::string name = (weekly ? "Weekly board " : "Board ") + std::to_string(board[0]);
        const auto card = cards.find(board[0]);
        const int32_t classId = card == cards.end() ? 0 : card->second.first;
        const std::string icon = card == cards.end() ? "" : card->second.second;
        RecordMark view(b);
        b.Str(name).Str(weekly ? "The week's trophy ranking" : "").I32(classId).I32(int32_t(board[1])).I32(order++);
        if (board.size() == 3) {
            // A weekly board: this week's tab and last week's.
            const int64_t periods = std::max<int64_t>(1, std::min<int64_t>(board[2], 2));
            // The count is held to 1 or 2: a third number of 0 gives one tab, and 5 gives two.
            b.U32(uint32_t(periods));
            for (int64_t period = 0; period < periods; ++period) {
                RecordMark sub(b);
                b.Str(period == 0 ? "This week" : "Last week").Str("Trophies").Str("").I32(int32_t(board[0]));
                b.I32(int32_t(period));
                sub.End();
            }
        } else {
            // A plain board still has one tab, itself, so both kinds share one layout.
            b.U32(1);
            RecordMark sub(b);
            b.Str(name).Str("").Str("").I32(int32_t(board[0])).I32(0);
            sub.End();
        }
        b.Str(icon).Str("").I32(0).I32(0).I32(0).I32(0);
        view.End();
    }
    const std::vector<std::vector<std::string>> classes =
        ScenarioTextList(c.scenario, "lobby.leaderboard_classes", ':');
    b.Str("").U32(uint32_t(classes.size()));
    // Classes are numbered from 1 by their place in the list, so inserting one shifts the numbers
    // that the cards use. The class 0 of a board without a card is none of them.
    for (size_t i = 0; i < classes.size(); ++i) {
        RecordMark record(b);
        b.I32(int32_t(i + 1)).Str(classes[i][0]).Str("").Str("").I32(0);
        record.End();
    }
    out.push_back({kLeaderboardListReply, b.bytes()});
    return true;
}

} // namespace localserver
