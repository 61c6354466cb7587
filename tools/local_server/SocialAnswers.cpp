/*
 * Answers the social requests of the local server and adds the chat events that follow a login.
 * Each request handler reads its fields through FieldLog in their order in the request, takes a
 * value before reading the next, and returns false without a reply if the log is not Ok; true
 * means the request was handled, even where no reply was added. What the request does not supply
 * comes from the scenario or from constants. No friendship is stored between calls, so adding or
 * removing a friend does not change a later friend list.
 */
#include "SocialAnswers.h"

#include "LobbyRecord.h"
#include "RequestFields.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>
#include <string>

namespace localserver {

namespace {

using authoring::LobbyBody;

constexpr uint16_t kSocialAddFriendRet = 0x2151;
constexpr uint16_t kSocialDelFriendRet = 0x2152;
constexpr uint16_t kSocialFriendList = 0x2153;
constexpr uint16_t kSocialUpdateFriend = 0x2154;
constexpr uint16_t kSocialRecommended = 0x4111;
// The count comes from the request, so this limit bounds how many records one reply can hold.
constexpr uint32_t kSocialRecommendedCap = 50;
constexpr uint16_t kSocialChat = 0x2121;
constexpr uint16_t kSocialFlowers = 0x2182;
constexpr uint16_t kSocialGuildNotify = 0x4102;
constexpr uint32_t kSocialGuildRefusal = 3;
constexpr uint32_t kSocialStatePart = 8;
constexpr uint8_t kSocialOnline = 1;
// A flag combined with kSocialOnline, not a state used alone: a playing friend has state 1 | 2 =
// 3.
constexpr uint8_t kSocialPlaying = 2;
constexpr int32_t kSocialSystemChannel = 8;
constexpr int32_t kSocialExpressionType = 204;

// A user record: id, name, portrait, gender and state, no attributes.
void WriteSocialUser(LobbyBody& b, const std::string& id, const std::string& name, uint8_t gender, uint8_t state)
{
    RecordMark user(b);
    b.UserId(id).Str(name).Str("").Str("").U8(gender).U8(state).U32(0).Str("").U32(0);
    user.End();
}

// A friend record: the user (id, name, online state), then the friendship's own fields.
void WriteSocialFriend(LobbyBody& b, const std::string& id, const std::string& name, uint8_t state,
                       int32_t intimacy = 0, bool mutual = true)
{
    RecordMark friendRecord(b);
    WriteSocialUser(b, id, name, 0, state);
    b.U8(mutual ? 1 : 0).I32(0).Str("").I32(intimacy);
    friendRecord.End();
}

// An empty sender or receiver is written as an empty field, so one layout serves a player's line,
// a world line without a receiver and a system line without a sender.
LobbyReply SocialChatLine(int32_t type, uint32_t channel, const std::string& sender, const std::string& senderName,
                          const std::string& receiver, const std::string& receiverName, const std::string& text)
{
    return {kSocialChat, LobbyBody()
                             .I32(0)
                             .I32(type)
                             .U32(channel)
                             .U32(0)
                             .UserId(sender)
                             .Str(senderName)
                             .UserId(receiver)
                             .Str(receiverName)
                             .Str(text)
                             .bytes()};
}

// The scenario's friends: "id:name:intimacy[:state[:oneway]]" entries (state "online", the
// default, "offline" or "playing"; "oneway" for a friend who has not added the player); an entry
// without an id is skipped.
struct SocialListedFriend {
    std::string id, name;
    int32_t intimacy = 0;
    uint8_t state = kSocialOnline;
    bool mutual = true;
};

// Fields left out get defaults: once an entry is used up getline yields nothing, and the empty
// texts read as intimacy 0, online and mutual. For example "41:Ann:120:playing:oneway,42:Bob"
// gives Ann with intimacy 120, state 3 and not mutual, then Bob with intimacy 0, state 1 and
// mutual. Blanks are not trimmed, so a space after a comma becomes part of the next id.
std::vector<SocialListedFriend> SocialFriends(const Scenario& s)
{
    std::vector<SocialListedFriend> friends;
    std::stringstream list(s.Text("social.friends"));
    std::string entry;
    while (std::getline(list, entry, ',')) {
        std::stringstream parts(entry);
        SocialListedFriend f;
        std::string intimacy;
        std::getline(parts, f.id, ':');
        std::getline(parts, f.name, ':');
        std::getline(parts, intimacy, ':');
        f.intimacy = int32_t(std::strtol(intimacy.c_str(), nullptr, 10));
        std::string state, relation;
        std::getline(parts, state, ':');
        std::getline(parts, relation, ':');
        // Any other word, a misspelt one included, counts as online.
        f.state = state == "offline" ? 0 : state == "playing" ? kSocialOnline | kSocialPlaying : kSocialOnline;
        f.mutual = relation != "oneway";
        if (!f.id.empty())
            friends.push_back(f);
    }
    return friends;
}

constexpr int32_t kSocialHornChannel = 7;
// The world horn's channel, and the type of a horn shown only outside matches.
constexpr uint32_t kSocialWorldHornChannel = 13;
constexpr int32_t kSocialWorldHornType = 208;

} // namespace

bool AnswerChat(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    // The type is read to reach the fields behind it but is not echoed: the reply goes out with
    // type 0.
    f.I32("type").UserId("receiver");
    const std::string receiver = f.LastText();
    f.I32("channel");
    const uint32_t channel = uint32_t(f.LastNumber());
    f.Str("text");
    const std::string text = f.LastText();
    // One check covers all four reads, so it has to stay before the reply that uses them.
    if (!f.Ok())
        return false;
    // The line comes back to its sender on its channel, as the lobby relays it to everyone there.
    out.push_back(SocialChatLine(0, channel, c.caller.userId, c.caller.name, receiver, "", text));
    return true;
}

// Each key works on its own: an empty text, or a flower count of 0 or less, leaves out just its
// own reply. The others keep the order of the blocks below.
void AppendChatAfterLogin(const Scenario& s, const LobbyUser& caller, std::vector<LobbyReply>& out)
{
    const std::string& senderId = s.Text("chat.world_sender_id");
    const std::string& sender = s.Text("chat.world_sender");
    if (const std::string& line = s.Text("chat.world_line"); !line.empty())
        out.push_back(SocialChatLine(0, 3, senderId, sender, "", "", line));
    if (const std::string& horn = s.Text("chat.horn_line"); !horn.empty())
        out.push_back(SocialChatLine(0, kSocialHornChannel, senderId, sender, "", "", horn));
    // A line of the system channel: the lobby's own, without a sender, its markup kept.
    if (const std::string& line = s.Text("chat.system_line"); !line.empty())
        out.push_back(SocialChatLine(0, kSocialSystemChannel, "", "", "", "", line));
    // Differs from the plain horn above in both numbers: that one is type 0 on channel 7, this one
    // type 208 on channel 13.
    if (const std::string& horn = s.Text("chat.world_horn"); !horn.empty())
        out.push_back(SocialChatLine(kSocialWorldHornType, kSocialWorldHornChannel, senderId, sender, "", "", horn));
    // The world sender's flowers for the caller, with their effect.
    if (const int64_t flowers = s.Number("chat.flowers"); flowers > 0)
        out.push_back({kSocialFlowers, LobbyBody()
                                           .UserId(senderId)
                                           .UserId(caller.userId)
                                           .U32(uint32_t(flowers))
                                           .U32(1)
                                           .Str(sender)
                                           .Str(caller.name)
                                           .U32(uint32_t(flowers))
                                           .Str("")
                                           .bytes()});
}

bool AnswerGetFriendList(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    if (!f.Ok())
        return false;
    const std::vector<SocialListedFriend> friends = SocialFriends(c.scenario);
    // Without friends there is no reply at all, not an empty list; true still marks the request as
    // handled.
    if (friends.empty())
        return true;
    LobbyBody b;
    // The count must match the records written below. SocialFriends has already dropped entries
    // without an id, so the vector's size is the right number.
    b.I32(0).U32(uint32_t(friends.size()));
    for (const SocialListedFriend& listed : friends)
        WriteSocialFriend(b, listed.id, listed.name, listed.state, listed.intimacy, listed.mutual);
    b.U32(0);
    out.push_back({kSocialFriendList, b.bytes()});
    return true;
}

bool AnswerAddFriendByName(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.Str("name");
    const std::string name = f.LastText();
    f.U8("black");
    if (!f.Ok())
        return false;
    const Scenario& s = c.scenario;
    LobbyBody answer;
    answer.I32(int32_t(s.Number("social.add_friend_result"))).U8(0);
    // The request has no id, so the scenario supplies it, while the name goes back as it was asked
    // for. The record is written whatever the result is, and no further events follow as they do
    // in AnswerAddFriend.
    WriteSocialFriend(answer, s.Text("social.named_friend_id"), name, kSocialOnline);
    out.push_back({kSocialAddFriendRet, answer.bytes()});
    return true;
}

bool AnswerRecommendedFriends(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.UserId("user");
    f.U32("count");
    // Computed before the Ok check but used only after it. A request for 200 players is cut to 50.
    const uint32_t count = std::min<uint32_t>(uint32_t(f.LastNumber()), kSocialRecommendedCap);
    if (!f.Ok())
        return false;
    // Players 30001 on: named by the scenario's list in turn, women and men taking turns.
    std::vector<std::string> names;
    std::stringstream list(c.scenario.Text("social.recommended_names"));
    // A comma at the end adds no name, but two commas in a row add an empty one.
    for (std::string name; std::getline(list, name, ',');)
        names.push_back(name);
    LobbyBody b;
    b.U32(count);
    for (uint32_t i = 0; i < count; ++i) {
        // The empty test also keeps the remainder from dividing by zero when the scenario lists no
        // names.
        const std::string name = names.empty() ? "" : names[i % names.size()];
        // With the names "Ann,Bob" and a count of 3 this writes 30001 Ann with gender 1, 30002 Bob
        // with gender 2 and 30003 Ann with gender 1.
        WriteSocialUser(b, std::to_string(30001 + i), name, uint8_t(1 + i % 2), kSocialOnline);
    }
    out.push_back({kSocialRecommended, b.bytes()});
    return true;
}

bool AnswerDelFriend(LobbyCall&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.UserId("user");
    const std::string id = f.LastText();
    f.U8("black");
    // Any non-zero flag goes back as exactly 1.
    const uint8_t black = f.LastNumber() != 0 ? 1 : 0;
    if (!f.Ok())
        return false;
    out.push_back({kSocialDelFriendRet, LobbyBody().I32(0).UserId(id).U8(black).bytes()});
    return true;
}

bool AnswerAddFriend(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.UserId("user");
    const std::string id = f.LastText();
    f.U8("black");
    const bool black = f.LastNumber() != 0;
    if (!f.Ok())
        return false;
    const Scenario& s = c.scenario;
    // The request gives only an id, so whichever id is added appears under this one scenario name.
    const std::string& name = s.Text("social.friend_name");
    const int32_t result = int32_t(s.Number("social.add_friend_result"));
    LobbyBody answer;
    answer.I32(result).U8(black ? 1 : 0);
    // The friend is written with state 0 first; the update below then brings the same friend
    // online.
    WriteSocialFriend(answer, id, name, 0);
    out.push_back({kSocialAddFriendRet, answer.bytes()});
    // A refused add or a black-list entry ends with the answer alone. The events below belong to
    // an accepted friend, so they must stay behind this test.
    if (result != 0 || black)
        return true;
    LobbyBody online;
    online.U32(kSocialStatePart);
    WriteSocialFriend(online, id, name, kSocialOnline);
    out.push_back({kSocialUpdateFriend, online.bytes()});
    // The greeting is sent in the new friend's name, after the update that shows the friend
    // online.
    out.push_back(SocialChatLine(0, uint32_t(s.Number("social.chat_channel")), id, name, c.caller.userId,
                                 c.caller.name, s.Text("social.chat_text")));
    // Four fields joined by '|': friend 42 called Ann, expression text "hi" and caller 7 give
    // "42|Ann|hi|7". Nothing is escaped, so a '|' inside a name or the expression would shift the
    // fields after it.
    const std::string announcement = id + "|" + name + "|" + s.Text("social.expression") + "|" + c.caller.userId;
    out.push_back(SocialChatLine(kSocialExpressionType, kSocialSystemChannel, "", "", c.caller.userId, c.caller.name,
                                 announcement));
    // The friend sends flowers (with their effect) and, as a guild's master, refuses the player's
    // application to it.
    if (const int64_t flowers = s.Number("social.flowers"); flowers > 0)
        out.push_back({kSocialFlowers, LobbyBody()
                                           .UserId(id)
                                           .UserId(c.caller.userId)
                                           .U32(uint32_t(flowers))
                                           .U32(1)
                                           .Str(name)
                                           .Str(c.caller.name)
                                           .U32(uint32_t(flowers))
                                           .Str("")
                                           .bytes()});
    // Sent only for a guild number above 0, and independent of the flowers: either event can go
    // out without the other.
    if (const int64_t guild = s.Number("social.refused_guild"); guild > 0)
        out.push_back({kSocialGuildNotify, LobbyBody()
                                               .UserId(id)
                                               .U32(kSocialGuildRefusal)
                                               .UserId(c.caller.userId)
                                               .I32(int32_t(guild))
                                               .I32(0)
                                               .I32(0)
                                               .Str(s.Text("social.refusal_text"))
                                               .bytes()});
    return true;
}

} // namespace localserver
