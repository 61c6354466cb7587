#pragma once
// The lobby's leaderboard scores of named users: each user's score and place on a board the
// scenario scores ("lobby.leaderboard_scores": "board:score:rank", comma-separated), nothing on
// another board.
#include "LobbyAnswers.h"

namespace localserver {

bool AnswerUserLeaderboardScores(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out);

} // namespace localserver
