/*
 * Reads the scenario's two invitation texts and turns them into the lobby replies a player gets
 * after logging in. The room and the team reader each split their text into four parts, check the
 * numbers and fill the same ScenarioInvitation; on false the caller's object stays as it was. The
 * texts are parsed afresh on every call, so the inviter check and the login step accept exactly
 * the same invitations.
 */
#include "ScenarioInvitations.h"

#include "LobbyRecord.h"
#include "RoomAnswers.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

namespace localserver {

namespace {

using authoring::LobbyBody;

constexpr uint16_t kTeamInvitation = 0x1431;
constexpr uint32_t kModeAttr = 2;
constexpr uint8_t kIntegerAttr = 1;

// The four ':'-separated parts of a key's text; the last one keeps any further ':'.
bool SplitFour(const std::string& text, std::string parts[4])
{
    size_t start = 0;
    for (int i = 0; i < 3; ++i) {
        const size_t end = text.find(':', start);
        if (end == std::string::npos)
            return false;
        parts[i] = text.substr(start, end - start);
        start = end + 1;
    }
    parts[3] = text.substr(start);
    // Only the id must be non-empty here; the callers check the numbers. An empty text has no ':'
    // and has already failed above, so an empty key means no invitation.
    return !parts[0].empty();
}

// A decimal number in 1..INT32_MAX; 0 for anything else.
int32_t PositiveNumber(const std::string& text)
{
    char* end = nullptr;
    const long long v = std::strtoll(text.c_str(), &end, 10);
    // The first test refuses an empty text, the second a tail such as "12x". strtoll clamps on
    // overflow, so a huge value still fails the INT32_MAX test.
    return end != text.c_str() && *end == '\0' && v > 0 && v <= INT32_MAX ? int32_t(v) : 0;
}

// A match team's invitation as the lobby passes it on: the team (none yet), the inviter's member
// record, the invitee, and the game of the mode for that many players.
std::vector<uint8_t> TeamInvitationBody(const ScenarioInvitation& invitation, const std::string& inviteeId)
{
    LobbyBody b;
    b.U32(0);
    RecordMark member(b);
    b.UserId(invitation.userId).Str(invitation.name).U32(0).U8(0);
    member.End();
    b.UserId(inviteeId);
    RecordMark game(b);
    b.U32(0).U32(1).U32(kModeAttr).U8(kIntegerAttr).I32(invitation.mode);
    b.U32(0).Str("").U8(0).U8(uint8_t(invitation.players)).U8(0).U8(0).U32(0);
    game.End();
    return b.bytes();
}

} // namespace

bool ScenarioRoomInvitation(const Scenario& s, ScenarioInvitation& invitation)
{
    std::string parts[4];
    if (!SplitFour(s.Text("invite.room"), parts))
        return false;
    const int32_t room = PositiveNumber(parts[2]);
    if (room == 0)
        return false;
    // "1001:Ann:7:2,4" gives id 1001, name Ann, room 7 and message "2,4"; mode and players stay 0.
    invitation = {parts[0], parts[1], uint32_t(room), parts[3], 0, 0};
    return true;
}

bool ScenarioTeamInvitation(const Scenario& s, ScenarioInvitation& invitation)
{
    std::string parts[4];
    if (!SplitFour(s.Text("invite.team"), parts))
        return false;
    const int32_t mode = PositiveNumber(parts[2]), players = PositiveNumber(parts[3]);
    // TeamInvitationBody writes the players as one byte, where 256 would become 0, so larger
    // counts are refused here.
    if (mode == 0 || players == 0 || players > UINT8_MAX)
        return false;
    invitation = {parts[0], parts[1], 0, "", mode, players};
    return true;
}

bool IsScenarioInviter(const Scenario& s, const std::string& userId)
{
    ScenarioInvitation room, team;
    return (ScenarioRoomInvitation(s, room) && room.userId == userId) ||
           (ScenarioTeamInvitation(s, team) && team.userId == userId);
}

void AppendInvitationsAfterLogin(const Scenario& s, const LobbyUser& caller, std::vector<LobbyReply>& out)
{
    ScenarioInvitation invitation;
    if (ScenarioRoomInvitation(s, invitation) && invitation.userId != caller.userId) {
        RoomInvitationParts parts;
        parts.ggi = caller.ggi;
        parts.inviteeId = caller.userId;
        parts.inviteeName = caller.name;
        parts.inviterId = invitation.userId;
        parts.inviterName = invitation.name;
        parts.message = invitation.message;
        parts.roomId = invitation.room;
        out.push_back({0x2122, RoomInvitationBody(s, parts)});
    }
    // The object is reused: a successful read overwrites every field, and a failed one ends the
    // test before the room's leftovers are looked at.
    if (ScenarioTeamInvitation(s, invitation) && invitation.userId != caller.userId)
        out.push_back({kTeamInvitation, TeamInvitationBody(invitation, caller.userId)});
}

} // namespace localserver
