#pragma once
// The lobby's user and guild records, as the client asks for them when it meets a player it
// does not know (a room member, a match opponent) and then that player's guild. The users the
// scenario knows are answered; another id is logged and left unanswered.
#include "LobbyAnswers.h"

namespace localserver {

bool AnswerGetUserInfo(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out);
bool AnswerGetGuildInfo(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out);

// The guild of a user in the scenario's list "lobby.guilds" ("user:guild id:guild name",
// comma-separated); 0 and an empty name for a user in none.
struct ScenarioGuild {
    uint32_t id = 0;
    std::string name;
};
ScenarioGuild FindUserGuild(const Scenario& scenario, const std::string& userId);

} // namespace localserver
