/*
 * Answers a team invitation and the reply to it. Both handlers read the request fields in order,
 * look the other user up in the call's directory, push the caller a result and queue the request
 * body as a relay if that user was found.
 */
#include "TeamAnswers.h"

#include "RequestFields.h"
#include "ScenarioInvitations.h"

namespace localserver {

namespace {

using authoring::LobbyBody;

int32_t OutcomeFor(const LobbyCall& c, const LobbyUser* other)
{
    // The scenario's number is read only when the user was not found; a found user gives 0.
    return other ? 0 : int32_t(c.scenario.Number("rooms.invite_absent_result"));
}

const LobbyUser* Connected(const LobbyCall& c, const std::string& userId)
{
    // A call without a directory finds nobody, so every user then counts as absent.
    return c.directory ? c.directory(userId) : nullptr;
}

} // namespace

bool AnswerTeamInvite(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.U32("team").SkipRecord("inviter").UserId("invitee");
    const std::string inviteeId = f.LastText();
    f.SkipRecord("game");
    if (!f.Ok())
        return false;
    const LobbyUser* invitee = Connected(c, inviteeId);
    out.push_back({0x2191, LobbyBody().I32(OutcomeFor(c, invitee)).UserId(inviteeId).bytes()});
    if (invitee)
        c.relays.push_back({inviteeId, {0x1431, f.Body()}});
    return true;
}

bool AnswerTeamInviteReply(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.UserId("inviter");
    const std::string inviterId = f.LastText();
    f.SkipRecord("replier").U8("accept");
    const uint8_t accept = uint8_t(f.LastNumber());
    f.U8("ack").U8("reason");
    // Checked before anything is pushed, so a request that fails to parse leaves replies and
    // relays untouched.
    if (!f.Ok())
        return false;
    const LobbyUser* inviter = Connected(c, inviterId);
    // The scenario's own inviter is always there to hear the answer.
    const int32_t outcome = IsScenarioInviter(c.scenario, inviterId) ? 0 : OutcomeFor(c, inviter);
    out.push_back({0x2192, LobbyBody().I32(outcome).UserId(inviterId).U8(accept).bytes()});
    // The scenario's own inviter gets outcome 0 even when not found here, but a relay still needs
    // a connected user.
    if (inviter)
        c.relays.push_back({inviterId, {0x1432, f.Body()}});
    return true;
}

} // namespace localserver
