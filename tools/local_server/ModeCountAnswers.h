#pragma once
// The lobby's user counts per game mode: one count for each mode the scenario names, under the
// same description of the mode that the client builds to look it up.
#include "LobbyAnswers.h"

namespace localserver {

bool AnswerModeUserCounts(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out);

} // namespace localserver
