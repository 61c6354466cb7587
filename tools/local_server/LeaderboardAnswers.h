#pragma once
// The lobby's leaderboard scores of named users: each user's score and place on a board the
// scenario scores ("lobby.leaderboard_scores": "board:score:rank", comma-separated), nothing on
// another board.
#include "LobbyAnswers.h"

namespace localserver {

bool AnswerUserLeaderboardScores(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out);
// The leaderboard list: one view per board of "lobby.leaderboard_boards" (its one board scored
// by type 0), then the classes of "lobby.leaderboard_classes" (ids from 1).
// A board of "board:kind:periods" has a tab per period (this week's, last week's).
bool AnswerLeaderboardList(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out);
// A page of ranks of a board with "lobby.leaderboard_entries" ("board:count") entries: the caller
// at his own rank of "lobby.leaderboard_scores", made-up divers (or guilds) elsewhere.
bool AnswerLeaderboardRank(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out);
// The friends' scores of a board ("lobby.leaderboard_friends": "board:user:score:rank").
bool AnswerFriendLeaderboardScores(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out);

} // namespace localserver
