#pragma once
// Invitations the scenario's other players send the player after its login: one into a room
// ("invite.room") and one into a match team ("invite.team"), both off by default. Their senders
// count as present: an answer to one of them is taken (result 0), and a search of the rooms by
// the room invitation's sender's name finds its room (RoomAnswers.h).
#include "LobbyAnswers.h"

#include <cstdint>
#include <string>
#include <vector>

namespace localserver {

// One scripted invitation's sender and what it invites to.
struct ScenarioInvitation {
    std::string userId, name;
    // A room invitation: the room and the message ("mode,players"); a team invitation: the mode
    // and the players.
    uint32_t room = 0;
    std::string message;
    int32_t mode = 0, players = 0;
};

// "id:name:room:message" of "invite.room"; false when the key is empty or malformed.
bool ScenarioRoomInvitation(const Scenario& s, ScenarioInvitation& invitation);
// "id:name:mode:players" of "invite.team"; false when the key is empty or malformed.
bool ScenarioTeamInvitation(const Scenario& s, ScenarioInvitation& invitation);
// Whether that user sends one of the scenario's invitations.
bool IsScenarioInviter(const Scenario& s, const std::string& userId);

// After a login: the scenario's room invitation, then its team invitation, to the caller (none
// to their own sender).
void AppendInvitationsAfterLogin(const Scenario& s, const LobbyUser& caller, std::vector<LobbyReply>& out);

} // namespace localserver
