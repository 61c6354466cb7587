#pragma once
// The guilds of the scenario's users: the attributes of a user record (the guild id of a user in
// a guild) and the guild records the client asks for once it knows a player's guild. A guild
// nobody is in is logged and left unanswered.
#include "LobbyAnswers.h"

#include "authoring/LobbyBody.h"

namespace localserver {

bool AnswerGetGuildInfo(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out);
// A user record's attributes: the guild id of a user in a guild, the rank and honour level of a
// user with an honour.
void WriteUserAttributes(authoring::LobbyBody& b, const Scenario& scenario, const std::string& userId);
// A whole user record (versioned): id, name, no portrait, gender 0, the state flags, no flowers,
// and its attributes.
void WriteUserRecord(authoring::LobbyBody& b, const Scenario& scenario, const std::string& userId,
                     const std::string& name, uint8_t state);

// User state flags as the record carries them.
constexpr uint8_t kUserStateOnline = 0x01;
constexpr uint8_t kUserStateWatching = 0x20;
// The lobby's push of the caller's state flags alone (its record, then the state part's mask).
LobbyReply UserStatePush(const Scenario& scenario, const LobbyUser& user, uint8_t state);

// The guild of a user in the scenario's list "lobby.guilds" ("user:guild id:guild name",
// comma-separated); 0 and an empty name for a user in none.
struct ScenarioGuild {
    uint32_t id = 0;
    std::string name;
};
ScenarioGuild FindUserGuild(const Scenario& scenario, const std::string& userId);
// The honour of a user in the scenario's list "lobby.honours" ("user:rank:level",
// comma-separated); false for a user without one.
bool FindUserHonour(const Scenario& scenario, const std::string& userId, uint32_t& rank, uint32_t& level);
// The lobby's push of a user's attributes (the record, then the attributes part's mask).
LobbyReply UserHonourPush(const Scenario& scenario, const LobbyUser& user);

} // namespace localserver
