/*
 * Answers one decoded lobby request at a time: its code picks a row of a table, and that row's
 * function reads the body and appends the replies. The functions here that take fields read them
 * first and return false before changing anything if the body does not read. The two login steps
 * work together through the connection's LobbyUser: the first leaves the account there, the second
 * turns it into a user id and name, which the record answers then use. Their values come mostly
 * from the scenario, and messages for other users gather in a relay list handed over with the
 * outcome.
 */
#include "LobbyAnswers.h"

#include "IapAnswers.h"
#include "LeaderboardAnswers.h"
#include "LobbyRecord.h"
#include "MatchingAnswers.h"
#include "RequestFields.h"
#include "RoomAnswers.h"
#include "ScenarioInvitations.h"
#include "SocialAnswers.h"
#include "ModeCountAnswers.h"
#include "GuildAnswers.h"
#include "TeamAnswers.h"
#include "UserAnswers.h"

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace localserver {

namespace {

// The scripted users in the list's order; an entry without an id and a name is passed over.
std::vector<ScenarioUser> ScenarioUsers(const Scenario& scenario)
{
    // The list is parsed afresh on each call and returned by value, so the finders below may move
    // entries out of it.
    std::vector<ScenarioUser> users;
    const std::string& list = scenario.Text("lobby.users");
    for (size_t start = 0; start < list.size();) {
        size_t end = list.find(',', start);
        // The last entry has no comma after it; its end is the list's size, which puts the next
        // start past the end and stops the loop.
        if (end == std::string::npos)
            end = list.size();
        const std::string entry = list.substr(start, end - start);
        // Two colons split an entry and later ones stay in the name: "ann:10001:Ann:B" gives
        // account "ann", id "10001" and name "Ann:B". With fewer than two colons b stays npos and
        // the entry is skipped, while empty parts are kept as they are.
        const size_t a = entry.find(':'), b = a == std::string::npos ? a : entry.find(':', a + 1);
        if (b != std::string::npos)
            users.push_back({entry.substr(0, a), entry.substr(a + 1, b - a - 1), entry.substr(b + 1)});
        start = end + 1;
    }
    return users;
}

using authoring::LobbyBody;
using authoring::LobbyBodyReader;

// The part of a user record that holds the currencies (the client's flower part).
constexpr uint32_t kUserCurrencyPart = 4;

// Most replies are built on a temporary LobbyBody; returning the bytes by value lets them outlive
// it.
std::vector<uint8_t> Bytes(const LobbyBody& b)
{
    return b.bytes();
}

// Registration: a new user id and its secret.
bool Register(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    const Scenario& s = c.scenario;
    // The order of these calls is the order of the fields in the body, so moving one misreads what
    // follows.
    f.Str("serial").Str("language").U32("ggi").Str("empty1").Str("empty2").I64("time").U8("type").Str("channel").Str(
        "mac");
    if (!f.Ok())
        return false;
    // The id and the secret go out whatever number the scenario gives as the result. The caller is
    // left as it was: registering does not log the connection in.
    out.push_back({0x2111, Bytes(LobbyBody()
                                     .I32(int32_t(s.Number("lobby.register_result")))
                                     .UserId(s.Text("lobby.user_id"))
                                     .Str(s.Text("lobby.secret"))
                                     .Str(s.Text("lobby.device_sn")))});
    return true;
}

// Login, first step: the challenge; the account says which user the second step lets in.
bool Login0(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    const Scenario& s = c.scenario;
    f.Str("account");
    // LastText gives the field read last, so the account is copied before the user id is read; ggi
    // is taken from LastNumber in the same way.
    const std::string account = f.LastText();
    f.UserId("user").U32("ggi");
    const uint32_t ggi = uint32_t(f.LastNumber());
    f.Str("version").U8("type");
    if (!f.Ok())
        return false;
    // Stored only after the whole body has read, so a malformed request leaves an earlier account
    // in place. Login1 looks the user up by this account.
    c.caller.account = account;
    c.caller.ggi = ggi;
    out.push_back({0x2112, Bytes(LobbyBody()
                                     .I32(int32_t(s.Number("lobby.login_result")))
                                     .Str(s.Text("lobby.challenge"))
                                     .UserId(""))});
    return true;
}

// Login, second step: the proof is logged (not checked) and the account is let in, as the
// scripted user of its account or else as the scenario's own user.
bool Login1(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    const Scenario& s = c.scenario;
    f.Str("proof").Str("token").Str("language").Str("serial").Str("machine").Str("mac").Str("channel").Str("idfa").Str(
        "openudid").I32("one");
    if (!f.Ok())
        return false;
    ScenarioUser user;
    // With "ann:10001:Ann" as the list, account "ann" becomes user 10001, while "bob" matches no
    // entry and gets the scenario's own account, id and name.
    if (!FindScenarioUser(s, c.caller.account, user))
        user = {s.Text("lobby.account"), s.Text("lobby.user_id"), s.Text("lobby.nickname")};
    // Set before the pushes below, which are given the caller. The id is also what relays and
    // directory lookups on other connections search for.
    c.caller.userId = user.userId;
    c.caller.name = user.name;
    out.push_back({0x2113, Bytes(LobbyBody()
                                     .I32(int32_t(s.Number("lobby.login_result")))
                                     .Str("")
                                     .Str("")
                                     .Str(user.account)
                                     .UserId(user.userId)
                                     .Str(s.Text("lobby.portrait"))
                                     .Str(user.name)
                                     .Str(s.Text("lobby.device_sn"))
                                     .U32(uint32_t(s.Number("lobby.login_value"))))});
    // A user with an honour learns it with his record's attributes.
    uint32_t rank = 0, level = 0;
    // The rank and level only serve the lookup here. The push goes after the login reply, since
    // replies are sent in the order they are appended.
    if (FindUserHonour(s, user.userId, rank, level))
        out.push_back(UserHonourPush(s, c.caller));
    AppendChatAfterLogin(s, c.caller, out);
    AppendInvitationsAfterLogin(s, c.caller, out);
    return true;
}

// The caller's own record: with the currency part asked for, its reefgems (the purchases
// credited included) and gold.
bool RefreshUserInfo(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.U32("mask");
    if (!f.Ok())
        return false;
    const Scenario& s = c.scenario;
    // Only the currency bit is echoed: a mask of 7 gives 4 and a mask of 3 gives 0. Both totals
    // are written in either case, so the layout of the reply does not depend on the mask.
    const uint32_t mask = uint32_t(f.LastNumber()) & kUserCurrencyPart;
    out.push_back({0x2115, Bytes(LobbyBody()
                                     .I32(0)
                                     .UserId(c.caller.userId)
                                     .U32(mask)
                                     .U32(uint32_t(ReefgemTotal(s, c.ledger, c.caller.userId)))
                                     .U32(uint32_t(GoldTotal(s, c.ledger, c.caller.userId)))
                                     .U32(0)
                                     .Str(c.caller.name)
                                     .Str(s.Text("lobby.portrait"))
                                     .U32(0)
                                     .U8(0)
                                     .U8(0)
                                     .U32(0))});
    return true;
}

// The scenario's users by id: the caller, the scripted users and the matching opponents.
bool FindUserName(const LobbyCall& c, const std::string& userId, std::string& name)
{
    // Before login the caller's own id is empty, so an empty id would otherwise match the caller
    // below.
    if (userId.empty())
        return false;
    // The caller is compared first, so he is found under the name he logged in with even if the
    // scenario lists his id elsewhere too.
    if (userId == c.caller.userId) {
        name = c.caller.name;
        return true;
    }
    if (userId == c.scenario.Text("lobby.user_id")) {
        name = c.scenario.Text("lobby.nickname");
        return true;
    }
    if (ScenarioUser user; FindScenarioUserById(c.scenario, userId, user)) {
        name = user.name;
        return true;
    }
    return FindMatchingOpponent(c.scenario, userId, name);
}

// Another user's record: his name, online, and his guild when he is in one. A user the scenario
// does not know is not answered.
bool GetUserInfo(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.UserId("user");
    const std::string userId = f.LastText();
    if (!f.Ok())
        return false;
    std::string name;
    // Returning true without a reply keeps the request from being logged as malformed, because its
    // body did read.
    if (!FindUserName(c, userId, name))
        return true;
    LobbyBody b;
    b.I32(0).U32(0).U32(0);
    WriteUserRecord(b, c.scenario, userId, name, kUserStateOnline);
    out.push_back({0x2181, Bytes(b)});
    return true;
}

// Clears the id alone: relays no longer find this connection, but the account stays, so a second
// login step can still look it up.
bool Logout(LobbyCall& c, FieldLog&, std::vector<LobbyReply>& out)
{
    out.push_back({0x2114, Bytes(LobbyBody().I32(int32_t(c.scenario.Number("lobby.logout_result"))))});
    c.caller.userId.clear();
    return true;
}

// The names of the games the scenario lists, whatever the language asked for.
bool GameNames(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.Str("language");
    if (!f.Ok())
        return false;
    // The count is written before the records, so the usable entries are gathered first; one
    // without exactly two parts is left out of both. An id that is not a number becomes 0.
    std::vector<std::pair<uint32_t, std::string>> games;
    for (const std::vector<std::string>& e : ScenarioTextList(c.scenario, "lobby.game_names", ':'))
        if (e.size() == 2)
            games.emplace_back(uint32_t(std::strtoul(e[0].c_str(), nullptr, 10)), e[1]);
    LobbyBody b;
    b.I32(0).U32(uint32_t(games.size()));
    for (const auto& [id, name] : games) {
        // Puts a zero in the body where the record's end offset belongs. End must come after the
        // last field, as it patches in the size of the body at that moment; without it the zero
        // would be sent.
        RecordMark record(b);
        b.U32(id).Str("").Str(name);
        record.End();
    }
    out.push_back({0x2162, Bytes(b)});
    return true;
}

// The client's keep-alive needs no answer.
bool KeepAlive(LobbyCall&, FieldLog&, std::vector<LobbyReply>&)
{
    // True marks the body as read. The idle time starts again when the server receives the bytes,
    // not here.
    return true;
}

// A row ties a request code to the name shown in the log and to the function that answers it.
struct LobbyRequest {
    uint16_t opcode;
    const char* name;
    LobbyAnswer answer;
};

// The rows do not follow the order of the codes, so a lookup cannot count on a sorted table. A new
// request needs a row here and a function of the LobbyAnswer type.
const LobbyRequest kLobbyRequests[] = {
    {0x1203, "CL_KEEPALIVE", &KeepAlive}, {0x1211, "CL_REGISTER", &Register}, {0x1212, "CL_LOGIN_0", &Login0},
    {0x1213, "CL_LOGIN_1", &Login1},      {0x1214, "CL_LOGOUT", &Logout},
    {0x1215, "CL_REFRESH_USER_INFO", &RefreshUserInfo},
    {0x1221, "CL_CHAT", &AnswerChat},
    {0x1222, "CL_INVITE", &AnswerInvite},      {0x1223, "CL_INVITE_REPLY", &AnswerInviteReply},
    {0x1241, "CL_ADD_FRIEND", &AnswerAddFriend}, {0x1242, "CL_DEL_FRIEND", &AnswerDelFriend},
    {0x1243, "CL_GET_FRIEND_LIST", &AnswerGetFriendList},
    {0x1244, "CL_ADD_FRIEND_BY_NAME", &AnswerAddFriendByName},
    {0x1411, "TC_GET_RECOMMENDED_FRIEND", &AnswerRecommendedFriends},
    {0x1252, "CL_GET_GAME_NAME", &GameNames},
    {0x1232, "CL_JOIN_ROOM", &AnswerJoinRoom}, {0x1234, "CL_LEAVE_ROOM", &AnswerLeaveRoom},
    {0x1235, "CL_SEARCH_ROOM", &AnswerSearchRoom}, {0x1236, "CL_SEARCH_ROOM_BY_FRIEND", &AnswerSearchRoomByFriend},
    {0x1237, "CL_SEARCH_ROOM_BY_FRIEND_NAME", &AnswerSearchRoomByName},
    {0x1261, "CL_GET_USER_LB_SCORE", &AnswerUserLeaderboardScores},
    {0x1281, "CL_GET_USER_INFO", &GetUserInfo}, {0x1282, "CL_GET_GUILD_INFO", &AnswerGetGuildInfo},
    {0x1441, "CT_GET_LEADERBOARD_LIST", &AnswerLeaderboardList},
    {0x1442, "CT_GET_LEADERBOARD_RANK", &AnswerLeaderboardRank},
    {0x1262, "CL_GET_FRIEND_LB_SCORE", &AnswerFriendLeaderboardScores},
    {0x1420, "CT_ENTER_GAME_MODE", &AnswerEnterGameMode}, {0x1421, "CT_LEAVE_GAME_MODE", &AnswerLeaveGameMode},
    {0x1422, "CT_QUERY_GAME_MODE_USER_COUNT", &AnswerModeUserCounts},
    {0x143D, "CT_START_MATCHING", &AnswerStartMatching}, {0x143E, "CT_MATCHING_KEEPALIVE", &AnswerMatchingKeepAlive},
    {0x1431, "CT_TEAM_INVITE", &AnswerTeamInvite}, {0x1432, "CT_TEAM_INVITE_REPLY", &AnswerTeamInviteReply},
    {0x1401, "TC_GUILD_GET_LIST", &AnswerGuildList}, {0x1402, "TC_GUILD_GET_APPLICATIONS", &AnswerGuildApplications},
    {0x1403, "TC_GUILD_GET_APPLICATION_COUNT", &AnswerGuildApplicationCount},
    {0x1404, "CT_GET_GUILD_INFO", &AnswerGuildDetail}, {0x1271, "CL_GUILD_OPERATE", &AnswerGuildOperate},
};

} // namespace

LobbyOutcome AnswerLobby(const Scenario& scenario, LobbyUser& caller, const LobbyDirectory& directory,
                         uint16_t opcode, const std::vector<uint8_t>& body, const ServerAddress& address,
                         const PurchaseLedger* ledger)
{
    std::vector<LobbyRelay> relays;
    // Filled by position, so it depends on the member order of LobbyCall. It holds references to
    // the caller, the directory and the local relay list, and must not outlive this function.
    LobbyCall call{scenario, address, caller, directory, relays, ledger};
    LobbyOutcome outcome = AnswerFromTable<LobbyOutcome>(
        kLobbyRequests, opcode, body,
        [&](const LobbyRequest& r, FieldLog& f, std::vector<LobbyReply>& out) { return r.answer(call, f, out); });
    // An answer may have added relays before it found the body unreadable; those are dropped with
    // the request.
    if (!outcome.malformed)
        outcome.relays = std::move(relays);
    return outcome;
}

LobbyOutcome AnswerLobby(const Scenario& scenario, uint16_t opcode, const std::vector<uint8_t>& body,
                         const ServerAddress& address)
{
    // A fresh caller for each request, so nothing carries over: a second login step sent this way
    // finds an empty account instead of the one a first step left.
    LobbyUser alone;
    // The return type is spelled out because a bare nullptr would not give the lambda a LobbyUser
    // pointer. No ledger is passed, so the answers get a null one.
    const LobbyDirectory nobody = [](const std::string&) -> const LobbyUser* { return nullptr; };
    return AnswerLobby(scenario, alone, nobody, opcode, body, address);
}

bool FindScenarioUser(const Scenario& scenario, const std::string& account, ScenarioUser& user)
{
    // The temporary list lives until the loop ends. Of two entries with the same account the first
    // wins, and without a match the output is left untouched.
    for (ScenarioUser& listed : ScenarioUsers(scenario))
        if (listed.account == account) {
            user = std::move(listed);
            return true;
        }
    return false;
}

bool FindScenarioUserById(const Scenario& scenario, const std::string& userId, ScenarioUser& user)
{
    // The same search by id; here too the first of several equal entries is taken.
    for (ScenarioUser& listed : ScenarioUsers(scenario))
        if (listed.userId == userId) {
            user = std::move(listed);
            return true;
        }
    return false;
}

} // namespace localserver
