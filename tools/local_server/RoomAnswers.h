#pragma once
// The lobby's room requests: the search (by the room kind the client asks for), the join (it
// sends the client to this server's game service) and the leave. Two rooms exist: the home
// aquarium (kind 1) and one game room (kind 2) of the scenario's game mode; the hall's searches
// (tag 100) also list the scenario's other rooms of the kind asked for, which are joined like the
// game room (the game service serves them alike). Invitations to a room
// and their answers pass between the logged-in users; each side hears the outcome, and an
// invitation to or an answer for a user who is not connected comes back with the scenario's
// result for an absent user. A client that joins the game room to watch gets a join key that says
// so, and the lobby pushes its watching state flag (and takes it back when it leaves).
#include "LobbyAnswers.h"
#include "authoring/LobbyBody.h"

namespace localserver {

// Room kinds, as the client reads attribute 1 of a room.
enum RoomKind : int32_t { ROOM_KIND_AQUARIUM = 1, ROOM_KIND_GAME = 2 };

// The join role of a watcher, and what its join key ends with.
constexpr int64_t kRoleWatcher = 1;
inline constexpr const char* kWatchKeySuffix = "-watch";

// The invitation type of a room invitation ("mode,players" in its message).
constexpr uint8_t kRoomInvitation = 1;

bool AnswerSearchRoom(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out);
// The rooms of the friends asked for, as "rooms.friends" places them ("user/room/name"); a
// friend in a room the server does not have is not located.
bool AnswerSearchRoomByFriend(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out);
bool AnswerJoinRoom(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out);
bool AnswerLeaveRoom(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out);
bool AnswerInvite(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out);
// The rooms of the users named (by their names), as the room invitation's sender and
// "rooms.friends" place them; a name the scenario does not place is not located.
bool AnswerSearchRoomByName(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out);
bool AnswerInviteReply(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out);

// A room invitation's body as the lobby passes it on: result, game, invitee, inviter, message,
// the invitation type and join key, then the room's record.
struct RoomInvitationParts {
    int32_t result = 0;
    uint32_t ggi = 0;
    std::string inviteeId, inviteeName, inviterId, inviterName, message;
    uint32_t roomId = 0;
};
std::vector<uint8_t> RoomInvitationBody(const Scenario& s, const RoomInvitationParts& parts);

// A room's record (`RoomProperty`) as the lobby describes the scenario's room of that id.
void WriteRoomRecord(authoring::LobbyBody& b, const Scenario& s, uint32_t roomId);

// The kind of a scenario room id (a listed hall room's own); 0 for a room the scenario does not have.
int32_t ScenarioRoomKind(const Scenario& s, uint32_t roomId);

} // namespace localserver
