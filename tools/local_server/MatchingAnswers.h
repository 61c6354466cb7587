#pragma once
// The lobby's matched modes: entering and leaving a mode, and matching the caller's team. A
// start of matching is answered with the scenario's result; when it is 0 the matching notice
// follows and then the match of the caller's team (the caller alone, with the scenario's rating)
// against the scenario's opposing team.
#include "LobbyAnswers.h"

namespace localserver {

bool AnswerEnterGameMode(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out);
bool AnswerLeaveGameMode(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out);
bool AnswerStartMatching(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out);
bool AnswerMatchingKeepAlive(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out);
// The name of the scenario's opponent with that user id; false when no opponent has it.
bool FindMatchingOpponent(const Scenario& scenario, const std::string& userId, std::string& name);

} // namespace localserver
