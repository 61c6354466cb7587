/*
 * Answers the lobby's matchmaking requests: each handler reads its fields through the FieldLog,
 * returns false without a reply when they do not read, and otherwise adds its packets to `out` in
 * sending order. The other players come from the played match's computer seats or, when there are
 * none, from the scenario's opponent list, which is parsed afresh at each use. Packets are built
 * as nested records, each opened by a RecordMark and ended once its fields are written. The only
 * state changed is the caller's story place, cleared on entering a mode and on starting to match.
 */
#include "MatchingAnswers.h"

#include "GameServerAnswers.h"
#include "LobbyRecord.h"
#include "MatchPlayAnswers.h"
#include "RequestFields.h"
#include "RoomAnswers.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace localserver {

namespace {

using authoring::LobbyBody;

constexpr uint16_t kEnterModeReply = 0x4130;
constexpr uint16_t kLeaveModeReply = 0x4131;
constexpr uint16_t kStartMatchingReply = 0x21A4;
constexpr uint16_t kTeamStatus = 0x219F;
// The first byte of a kTeamStatus packet tells its kind; a start of matching sends these three in
// this order, the last only when the scenario has a room.
constexpr uint8_t kMatchingNotice = 3;
constexpr uint8_t kMatchResult = 5;
constexpr uint8_t kTeamRoomResult = 7;
constexpr uint32_t kRatingAttr = 1000;
constexpr uint8_t kInt32Tag = 2;
constexpr uint32_t kCallersTeam = 1;
constexpr uint32_t kOpposingTeam = 2;
constexpr uint16_t kCharacterData = 0x21A0;
// The member attribute that names the fish the member plays with, and its value's type.
constexpr uint32_t kFishAttr = 64;
constexpr uint8_t kUInt64Tag = 7;
constexpr uint8_t kTextTag = 12;

struct Opponent {
    std::string id;
    std::string name;
    int32_t rating = 0;
};

// "id:name:rating" entries, comma-separated; an entry without its three fields is passed over.
std::vector<Opponent> Opponents(const Scenario& s)
{
    std::vector<Opponent> found;
    const std::string& list = s.Text("matching.opponents");
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string entry = list.substr(start, end - start);
        // For "7:Ann:1200" a is 1 and b is 5, giving id "7", name "Ann" and rating 1200. Without a
        // first colon b is npos too, so the entry fails the test below, as does one with an empty
        // id.
        const size_t a = entry.find(':'), b = a == std::string::npos ? a : entry.find(':', a + 1);
        if (a != 0 && b != std::string::npos)
            found.push_back({entry.substr(0, a), entry.substr(a + 1, b - a - 1),
                             int32_t(std::strtol(entry.c_str() + b + 1, nullptr, 10))});
        start = end + 1;
    }
    return found;
}

// Writes the attribute count (1) as well, so a member with more attributes must write its own
// list, as WriteSeatMember does.
LobbyBody& RatingAttrs(LobbyBody& b, int32_t rating)
{
    return b.U32(1).U32(kRatingAttr).U8(kInt32Tag).I32(rating);
}

void WriteRecord(LobbyBody& b, const std::vector<uint8_t>& fields)
{
    RecordMark record(b);
    b.Raw(fields.data(), fields.size());
    record.End();
}

// The field order is the one MemberFish reads back: id, name, attribute count, attributes. The
// closing byte is the ready mark, 0 here and 1 for a computer fish.
void WriteMember(LobbyBody& b, const std::string& id, const std::string& name, int32_t rating)
{
    RecordMark member(b);
    b.UserId(id).Str(name);
    RatingAttrs(b, rating).U8(0);
    member.End();
}

// An attribute value's bytes by its type tag (text aside).
size_t AttrValueSize(uint8_t tag)
{
    // Indexed by tag: kInt32Tag (2) gives 4 bytes and kUInt64Tag (7) gives 8. No entry may exceed
    // 8, the size of MemberFish's value buffer.
    static constexpr uint8_t kSizes[] = {1, 2, 4, 8, 1, 2, 4, 8, 1, 1, 4, 8};
    return tag < sizeof kSizes ? kSizes[tag] : 0;
}

// The fish a member record names (its attribute 64); 0 when it names none or does not read.
uint64_t MemberFish(const std::vector<uint8_t>& member)
{
    authoring::LobbyBodyReader r(member);
    std::string id, name;
    uint32_t count = 0;
    if (!r.UserId(id) || !r.Str(name) || !r.U32(count))
        return 0;
    // Attributes carry no length of their own, so each one before the fish has to be read at its
    // full width to reach the next key.
    for (uint32_t i = 0; i < count; ++i) {
        uint32_t key = 0;
        uint8_t tag = 0;
        if (!r.U32(key) || !r.U8(tag))
            return 0;
        if (tag == kTextTag) {
            std::string text;
            if (!r.Str(text))
                return 0;
            continue;
        }
        uint8_t value[8] = {};
        if (!r.Raw(value, AttrValueSize(tag)))
            return 0;
        // A fish attribute of another type is passed over and the search goes on.
        if (key == kFishAttr && tag == kUInt64Tag) {
            uint64_t fish = 0;
            std::memcpy(&fish, value, sizeof fish);
            return fish;
        }
    }
    return 0;
}

// The character data of the member's fish, which the team's seat shows; nothing when the fish is
// none the server serves.
void PushMemberFish(const LobbyCall& c, uint64_t fish, std::vector<LobbyReply>& out)
{
    // Fish 0 is MemberFish's answer for no fish. The look is built in a body of its own because
    // its size has to be written ahead of its bytes.
    LobbyBody data;
    if (!fish || !WriteServedFishLook(c.scenario, uint32_t(fish), data))
        return;
    LobbyBody b;
    b.UserId(c.caller.userId).U32(1).U32(kFishAttr).U8(kUInt64Tag).I64(int64_t(fish));
    b.U32(uint32_t(data.bytes().size())).Raw(data.bytes().data(), data.bytes().size());
    out.push_back({kCharacterData, b.bytes()});
}

// A computer fish as a team's member: its name, its rating and fish, ready.
void WriteSeatMember(LobbyBody& b, const PlayedSeat& seat, int32_t rating)
{
    // The seat's guid stands as its fish value, the same value PushSeatFish sends with the look,
    // so the two must stay equal.
    RecordMark member(b);
    b.UserId(seat.user).Str(seat.name);
    b.U32(2).U32(kRatingAttr).U8(kInt32Tag).I32(rating).U32(kFishAttr).U8(kUInt64Tag).I64(int64_t(seat.guid));
    b.U8(1);
    member.End();
}

// The computer fish's looks, which their seats show.
void PushSeatFish(const Scenario& s, const std::vector<PlayedSeat>& seats, std::vector<LobbyReply>& out)
{
    for (const PlayedSeat& seat : seats) {
        LobbyBody data;
        WriteSeatFishLook(s, seat.guid, data);
        LobbyBody b;
        b.UserId(seat.user).U32(1).U32(kFishAttr).U8(kUInt64Tag).I64(int64_t(seat.guid));
        b.U32(uint32_t(data.bytes().size())).Raw(data.bytes().data(), data.bytes().size());
        out.push_back({kCharacterData, b.bytes()});
    }
}

// A played match's teams: the player with the computer fish of its side, against the others.
void WritePlayedTeams(LobbyBody& b, const LobbyCall& c, const std::vector<PlayedSeat>& seats)
{
    const Scenario& s = c.scenario;
    const int32_t rating = int32_t(s.Number("matching.rating"));
    // Both teams are written even when the opposing one has no seats, because AnswerStartMatching
    // has already announced two.
    for (uint32_t side : {kCallersTeam, kOpposingTeam}) {
        std::vector<PlayedSeat> members;
        // Seat team 0 is the caller's side and any other number the opposing one: seats of teams
        // 0, 1 and 2 give the caller one companion and two opponents.
        for (const PlayedSeat& seat : seats)
            if ((seat.team == 0) == (side == kCallersTeam))
                members.push_back(seat);
        RecordMark team(b);
        // The caller leads its own team and is counted on top of its seats; the other side is led
        // by its first seat, or by an empty id when it has none.
        const std::string leader = side == kCallersTeam ? c.caller.userId : members.empty() ? "" : members[0].user;
        b.U32(side).UserId(leader).U32(uint32_t(members.size() + (side == kCallersTeam)));
        if (side == kCallersTeam)
            WriteMember(b, c.caller.userId, c.caller.name, rating);
        for (const PlayedSeat& seat : members)
            WriteSeatMember(b, seat, rating);
        team.End();
    }
}

} // namespace

bool AnswerEnterGameMode(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    // The game record is kept to be sent back in the reply, the member record only to find which
    // fish to show.
    std::vector<uint8_t> member, game;
    f.KeepRecord("member", member).KeepRecord("game", game);
    if (!f.Ok())
        return false;
    LobbyBody b;
    b.I32(0);
    WriteRecord(b, game);
    RatingAttrs(b, int32_t(c.scenario.Number("matching.rating")));
    out.push_back({kEnterModeReply, b.bytes()});
    PushMemberFish(c, MemberFish(member), out);
    // A matched mode is no story level.
    c.caller.storyChapter = c.caller.storyPlace = 0;
    return true;
}

bool AnswerLeaveGameMode(LobbyCall&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.UserId("user").SkipRecord("game");
    if (!f.Ok())
        return false;
    out.push_back({kLeaveModeReply, LobbyBody().I32(0).bytes()});
    return true;
}

bool AnswerStartMatching(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.SkipRecord("member").SkipRecord("game").U8("flag");
    if (!f.Ok())
        return false;
    const Scenario& s = c.scenario;
    // Cleared before the result is known, so a refused start also takes the caller out of its
    // story level.
    c.caller.storyChapter = c.caller.storyPlace = 0;
    const int32_t result = int32_t(s.Number("matching.result"));
    out.push_back({kStartMatchingReply, LobbyBody().I32(result).bytes()});
    if (result != 0)
        return true;
    out.push_back({kTeamStatus, LobbyBody().U8(kMatchingNotice).U32(uint32_t(s.Number("matching.value"))).bytes()});
    const std::vector<Opponent> opponents = Opponents(s);
    const std::vector<PlayedSeat> seats = PlayedComputerSeats(s);
    LobbyBody b;
    // The team count goes out ahead of the teams, so it must agree with the branches below: 1 when
    // the caller is alone, 2 with computer seats or listed opponents.
    b.U8(kMatchResult).I32(0).U32(opponents.empty() && seats.empty() ? 1 : 2);
    if (!seats.empty()) {
        // A played match fills the teams with its computer fish.
        PushSeatFish(s, seats, out);
        // This only fills `b`, which is sent further down, so the looks pushed just before reach
        // the client ahead of the teams.
        WritePlayedTeams(b, c, seats);
    } else {
        RecordMark team(b);
        b.U32(kCallersTeam).UserId(c.caller.userId).U32(1);
        WriteMember(b, c.caller.userId, c.caller.name, int32_t(s.Number("matching.rating")));
        team.End();
    }
    // The listed opponents count only when no computer seats are played; the first of them leads
    // the team.
    if (seats.empty() && !opponents.empty()) {
        RecordMark team(b);
        b.U32(kOpposingTeam).UserId(opponents.front().id).U32(uint32_t(opponents.size()));
        for (const Opponent& o : opponents)
            WriteMember(b, o.id, o.name, o.rating);
        team.End();
    }
    out.push_back({kTeamStatus, b.bytes()});
    // The room made for the matched teams, which the client then joins: the scenario's game room.
    if (const int64_t room = s.Number("matching.room"); room > 0 && room <= INT32_MAX) {
        // Reached only for a room number from 1 to INT32_MAX, so narrowing it to 32 bits loses
        // nothing. Otherwise the match is sent without a room.
        LobbyBody made;
        made.U8(kTeamRoomResult).I32(0);
        WriteRoomRecord(made, s, uint32_t(room));
        out.push_back({kTeamStatus, made.bytes()});
    }
    return true;
}

// Nothing is sent back; the request only has to read properly.
bool AnswerMatchingKeepAlive(LobbyCall&, FieldLog& f, std::vector<LobbyReply>&)
{
    f.UserId("user");
    return f.Ok();
}

// Searches the scenario's list alone, not the computer seats. The first entry with the id wins,
// and `name` is left untouched when none has it.
bool FindMatchingOpponent(const Scenario& scenario, const std::string& userId, std::string& name)
{
    for (const Opponent& o : Opponents(scenario))
        if (o.id == userId) {
            name = o.name;
            return true;
        }
    return false;
}

} // namespace localserver
