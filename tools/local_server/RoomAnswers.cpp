#include "RoomAnswers.h"

#include "RequestFields.h"
#include "ScenarioInvitations.h"
#include "UserAnswers.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace localserver {

namespace {

using authoring::LobbyBody;

// Conditions of one search at most; a longer list is not a request this server answers.
constexpr uint32_t kMaxSearchConditions = 32;
// The tag of the hall's list searches.
constexpr uint32_t kHallSearchTag = 100;
// The join result for a room that is not there.
constexpr int32_t kRoomNotThere = 10;
// Friends of one location search at most, and names of one search by name.
constexpr uint32_t kMaxLocatedFriends = 200;
constexpr uint32_t kMaxSearchedNames = 200;
constexpr uint16_t kFriendRoomsRet = 0x2136;

// One of the hall's listed rooms, as the scenario gives it.
struct HallRoom {
    uint32_t id = 0;
    int32_t kind = 0, mode = 0, capacity = 0, players = 0;
    uint32_t flags = 0;
    // The watch state (attribute 18, written when not 0): 2 refuses watchers.
    int32_t watch = 0;
};

// The scenario's hall rooms; a malformed entry is left out.
std::vector<HallRoom> ScenarioHallRooms(const Scenario& s)
{
    std::vector<HallRoom> rooms;
    const std::string& list = s.Text("rooms.hall");
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        HallRoom r;
        long long v[7] = {};
        const int read = std::sscanf(list.substr(start, end - start).c_str(), "%lld/%lld/%lld/%lld/%lld/%lld/%lld",
                                     &v[0], &v[1], &v[2], &v[3], &v[4], &v[5], &v[6]);
        if (read >= 6 && v[0] > 0 && v[0] <= INT32_MAX) {
            r = {uint32_t(v[0]), int32_t(v[1]), int32_t(v[2]), int32_t(v[3]), int32_t(v[4]), uint32_t(v[5]),
                 int32_t(v[6])};
            rooms.push_back(r);
        }
        start = end + 1;
    }
    return rooms;
}

void WriteHallRoom(LobbyBody& b, const HallRoom& r)
{
    b.U32(r.id).I32(r.capacity).Str("").U16(0).UserId("").I32(r.players).I32(0).I32(0);
    b.U32(r.watch != 0 ? 3 : 2).U32(1).U8(1).I32(r.kind).U32(2).U8(1).I32(r.mode);
    if (r.watch != 0)
        b.U32(18).U8(1).I32(r.watch);
    b.U32(r.flags).I32(0);
}

// The scenario's listed hall room of that id (not the aquarium nor the game room); null when none.
const HallRoom* FindHallRoom(const std::vector<HallRoom>& hall, const Scenario& s, uint32_t roomId)
{
    if (roomId == uint64_t(s.Number("rooms.aquarium_id")) || roomId == uint64_t(s.Number("rooms.game_id")))
        return nullptr;
    auto it = std::find_if(hall.begin(), hall.end(), [roomId](const HallRoom& r) { return r.id == roomId; });
    return it == hall.end() ? nullptr : &*it;
}


// A friend the scenario puts in a room: "user/room/name" entries of "rooms.friends".
struct FriendRoom {
    std::string userId, name;
    uint32_t roomId = 0;
};

std::vector<FriendRoom> ScenarioFriendRooms(const Scenario& s)
{
    std::vector<FriendRoom> friends;
    const std::string& list = s.Text("rooms.friends");
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string entry = list.substr(start, end - start);
        const size_t a = entry.find('/'), b = a == std::string::npos ? a : entry.find('/', a + 1);
        long long room = 0;
        if (b != std::string::npos && a > 0 && std::sscanf(entry.c_str() + a + 1, "%lld", &room) == 1 && room > 0 &&
            room <= INT32_MAX)
            friends.push_back({entry.substr(0, a), entry.substr(b + 1), uint32_t(room)});
        start = end + 1;
    }
    return friends;
}

// What a room search asks for: the kind (attribute 1) and a story level's chapter and place
// (attributes 15 and 16), each 0 when not asked.
struct SearchConditions {
    int32_t kind = 0;
    int32_t chapter = 0;
    int32_t place = 0;
};

bool ReadSearchConditions(FieldLog& f, SearchConditions& asked)
{
    f.U32("conditions");
    if (!f.Ok() || f.LastNumber() > kMaxSearchConditions)
        return false;
    const int64_t count = f.LastNumber();
    asked = {};
    for (int64_t i = 0; i < count && f.Ok(); ++i) {
        f.U32("key");
        const int64_t key = f.LastNumber();
        f.U8("compare").U8("type");
        if (!f.Ok())
            return false;
        if (f.LastNumber() == 0) {
            f.Str("text");
            continue;
        }
        f.I32("value");
        const auto value = int32_t(f.LastNumber());
        if (key == 1)
            asked.kind = value;
        else if (key == 15)
            asked.chapter = value;
        else if (key == 16)
            asked.place = value;
    }
    return f.Ok();
}

} // namespace

// A room as the lobby describes it: id, capacity, lobby address and port, owner, member count,
// two numbers, the integer attributes (kind; for a game room the game mode, and its difficulty and
// a contest's kind and id when it has them), flags, number. A listed hall room is written as the
// scenario lists it.
void WriteRoomRecord(authoring::LobbyBody& b, const Scenario& s, uint32_t roomId)
{
    const std::vector<HallRoom> hall = ScenarioHallRooms(s);
    if (const HallRoom* listed = FindHallRoom(hall, s, roomId)) {
        WriteHallRoom(b, *listed);
        return;
    }
    const int32_t kind = ScenarioRoomKind(s, roomId);
    std::vector<std::pair<uint32_t, int32_t>> attrs = {{1, kind}};
    if (kind == ROOM_KIND_GAME) {
        attrs.emplace_back(2, int32_t(s.Number("rooms.game_mode")));
        for (const auto& [key, name] : {std::pair<uint32_t, const char*>{7, "rooms.difficulty"},
                                        {12, "rooms.contest_kind"}, {13, "rooms.contest"}})
            if (const auto value = int32_t(s.Number(name)); value != 0)
                attrs.emplace_back(key, value);
    }
    b.U32(roomId).I32(int32_t(s.Number("rooms.capacity"))).Str("").U16(0).UserId("").I32(1).I32(0).I32(0);
    b.U32(uint32_t(attrs.size()));
    for (const auto& [key, value] : attrs)
        b.U32(key).U8(1).I32(value);
    b.U32(0).I32(0);
}

int32_t ScenarioRoomKind(const Scenario& s, uint32_t roomId)
{
    if (roomId != 0 && roomId == uint64_t(s.Number("rooms.aquarium_id")))
        return ROOM_KIND_AQUARIUM;
    if (roomId != 0 && roomId == uint64_t(s.Number("rooms.game_id")))
        return ROOM_KIND_GAME;
    const std::vector<HallRoom> hall = ScenarioHallRooms(s);
    const HallRoom* listed = FindHallRoom(hall, s, roomId);
    return listed ? listed->kind : 0;
}

bool AnswerSearchRoom(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    const Scenario& s = c.scenario;
    SearchConditions asked;
    f.U32("start");
    if (!f.Ok() || !ReadSearchConditions(f, asked))
        return false;
    const int32_t kind = asked.kind;
    // A game room searched for is the match the user plays next: a story level's, or none.
    if (kind == ROOM_KIND_GAME) {
        c.caller.storyChapter = asked.chapter;
        c.caller.storyPlace = asked.place;
    }
    f.Str("search").U32("count").U32("tag");
    if (!f.Ok())
        return false;
    const uint32_t tag = uint32_t(f.LastNumber());
    std::vector<uint32_t> rooms;
    if (kind == ROOM_KIND_AQUARIUM)
        rooms.push_back(uint32_t(s.Number("rooms.aquarium_id")));
    else if (kind == ROOM_KIND_GAME)
        rooms.push_back(uint32_t(s.Number("rooms.game_id")));
    std::vector<HallRoom> hall;
    if (tag == kHallSearchTag)
        for (const HallRoom& r : ScenarioHallRooms(s))
            if (r.kind == kind)
                hall.push_back(r);
    LobbyBody b;
    b.I32(int32_t(s.Number("rooms.search_result"))).U32(uint32_t(rooms.size() + hall.size()));
    for (uint32_t room : rooms)
        WriteRoomRecord(b, s, room);
    for (const HallRoom& r : hall)
        WriteHallRoom(b, r);
    b.U32(tag);
    out.push_back({0x2135, b.bytes()});
    return true;
}

namespace {

// What a room search asks by: its count (at most `most`), its keys (user ids or names), a tag
// the answer echoes and a closing byte.
struct RoomSearchFields {
    const char* count;
    const char* key;
    int64_t most;
    bool userIds;
};

bool ReadRoomSearch(FieldLog& f, const RoomSearchFields& fields, std::vector<std::string>& keys, uint32_t& tag)
{
    f.U32(fields.count);
    if (!f.Ok() || f.LastNumber() > fields.most)
        return false;
    const int64_t count = f.LastNumber();
    for (int64_t i = 0; i < count && f.Ok(); ++i) {
        if (fields.userIds)
            f.UserId(fields.key);
        else
            f.Str(fields.key);
        keys.push_back(f.LastText());
    }
    f.U32("tag");
    tag = uint32_t(f.LastNumber());
    f.U8("one");
    return f.Ok();
}

// Both searches' answer: the rooms found, each with its player, and the search's tag.
void PushLocatedRooms(const Scenario& s, const std::vector<FriendRoom>& located, uint32_t tag,
                      std::vector<LobbyReply>& out)
{
    LobbyBody b;
    b.I32(0).U32(uint32_t(located.size()));
    for (const FriendRoom& fr : located) {
        b.UserId(fr.userId).Str(fr.name);
        WriteRoomRecord(b, s, fr.roomId);
        b.I32(0);
    }
    b.U32(tag);
    out.push_back({kFriendRoomsRet, b.bytes()});
}

} // namespace

bool AnswerSearchRoomByFriend(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    const Scenario& s = c.scenario;
    std::vector<std::string> asked;
    uint32_t tag = 0;
    if (!ReadRoomSearch(f, {"friends", "friend", kMaxLocatedFriends, true}, asked, tag))
        return false;
    std::vector<FriendRoom> located;
    for (const FriendRoom& fr : ScenarioFriendRooms(s))
        if (std::find(asked.begin(), asked.end(), fr.userId) != asked.end() && ScenarioRoomKind(s, fr.roomId) != 0)
            located.push_back(fr);
    PushLocatedRooms(s, located, tag, out);
    return true;
}

bool AnswerJoinRoom(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    const Scenario& s = c.scenario;
    const ServerAddress& a = c.address;
    f.U32("room");
    const uint32_t roomId = uint32_t(f.LastNumber());
    f.U8("role");
    const bool watch = f.LastNumber() == kRoleWatcher;
    f.U8("flag").U32("key");
    if (!f.Ok())
        return false;
    LobbyBody b;
    const int32_t kind = ScenarioRoomKind(s, roomId);
    const int32_t result = kind == 0 ? kRoomNotThere : int32_t(s.Number("rooms.join_result"));
    if (kind == 0) {
        b.I32(result).Str("").U16(0).Str("");
    } else {
        // The game service learns from the key that the client comes to watch (any room but the
        // aquarium is watched).
        const std::string key = s.Text("rooms.join_key") + (watch && kind != ROOM_KIND_AQUARIUM ? kWatchKeySuffix : "");
        b.I32(result).Str(a.host).U16(a.joinGamePort ? a.joinGamePort : a.gamePort).Str(key);
    }
    WriteRoomRecord(b, s, roomId);
    out.push_back({0x2132, b.bytes()});
    // The caller's watching state follows the room it is in; the lobby pushes each change.
    const bool watching = result == 0 && watch && kind != 0 && kind != ROOM_KIND_AQUARIUM;
    if (result == 0 && watching != c.caller.watching) {
        c.caller.watching = watching;
        out.push_back(UserStatePush(s, c.caller, watching ? kUserStateOnline | kUserStateWatching : kUserStateOnline));
    }
    return true;
}

bool AnswerLeaveRoom(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.U32("room");
    if (!f.Ok())
        return false;
    out.push_back({0x2134, LobbyBody().I32(0).bytes()});
    if (c.caller.watching) {
        c.caller.watching = false;
        out.push_back(UserStatePush(c.scenario, c.caller, kUserStateOnline));
    }
    return true;
}

bool AnswerInvite(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.U32("room");
    const uint32_t roomId = uint32_t(f.LastNumber());
    f.UserId("invitee");
    const std::string inviteeId = f.LastText();
    f.Str("message");
    const std::string message = f.LastText();
    if (!f.Ok())
        return false;
    const LobbyUser* invitee = c.directory ? c.directory(inviteeId) : nullptr;
    RoomInvitationParts parts;
    parts.result = invitee ? 0 : int32_t(c.scenario.Number("rooms.invite_absent_result"));
    parts.ggi = c.caller.ggi;
    parts.inviteeId = inviteeId;
    parts.inviteeName = invitee ? invitee->name : "";
    parts.inviterId = c.caller.userId;
    parts.inviterName = c.caller.name;
    parts.message = message;
    parts.roomId = roomId;
    const std::vector<uint8_t> body = RoomInvitationBody(c.scenario, parts);
    // The inviter hears how it went; the invitee, when there, gets the invitation itself.
    out.push_back({0x2122, body});
    if (invitee)
        c.relays.push_back({inviteeId, {0x2122, body}});
    return true;
}

std::vector<uint8_t> RoomInvitationBody(const Scenario& s, const RoomInvitationParts& parts)
{
    LobbyBody b;
    b.I32(parts.result).U32(parts.ggi).U32(0).UserId(parts.inviteeId).Str(parts.inviteeName);
    b.UserId(parts.inviterId).Str(parts.inviterName).Str(parts.message).U8(kRoomInvitation);
    b.U32(uint32_t(s.Number("rooms.invite_join_key")));
    WriteRoomRecord(b, s, parts.roomId);
    return b.bytes();
}

bool AnswerSearchRoomByName(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    const Scenario& s = c.scenario;
    std::vector<std::string> asked;
    uint32_t tag = 0;
    if (!ReadRoomSearch(f, {"names", "name", kMaxSearchedNames, false}, asked, tag))
        return false;
    std::vector<FriendRoom> placed = ScenarioFriendRooms(s);
    if (ScenarioInvitation invitation; ScenarioRoomInvitation(s, invitation))
        placed.insert(placed.begin(), {invitation.userId, invitation.name, invitation.room});
    std::vector<FriendRoom> located;
    for (const std::string& name : asked) {
        auto it = std::find_if(placed.begin(), placed.end(), [&](const FriendRoom& fr) { return fr.name == name; });
        if (it != placed.end() && ScenarioRoomKind(s, it->roomId) != 0)
            located.push_back(*it);
    }
    PushLocatedRooms(s, located, tag, out);
    return true;
}

bool AnswerInviteReply(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.UserId("inviter");
    const std::string inviterId = f.LastText();
    f.U8("accept");
    const uint8_t accept = uint8_t(f.LastNumber());
    if (!f.Ok())
        return false;
    const LobbyUser* inviter = c.directory ? c.directory(inviterId) : nullptr;
    // The scenario's own inviters are always there to hear the answer.
    ScenarioInvitation scripted;
    const bool scriptedInviter = ScenarioRoomInvitation(c.scenario, scripted) && scripted.userId == inviterId;
    LobbyBody b;
    b.I32(inviter || scriptedInviter ? 0 : int32_t(c.scenario.Number("rooms.invite_absent_result")));
    b.U32(c.caller.ggi).UserId(inviterId).Str(inviter ? inviter->name : scriptedInviter ? scripted.name : "");
    b.UserId(c.caller.userId).Str(c.caller.name).U8(accept);
    out.push_back({0x2123, b.bytes()});
    if (inviter)
        c.relays.push_back({inviterId, {0x2123, b.bytes()}});
    return true;
}

} // namespace localserver
