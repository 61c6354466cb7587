#pragma once
// The lobby's team invitations: an invitation into the caller's match team goes on to the
// invitee as it came, and the invitee's answer goes back to the inviter as it came; the caller
// hears the outcome of each. A user who is not connected gets neither, and the caller hears the
// scenario's result for an absent user.
#include "LobbyAnswers.h"

namespace localserver {

bool AnswerTeamInvite(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out);
bool AnswerTeamInviteReply(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out);

} // namespace localserver
