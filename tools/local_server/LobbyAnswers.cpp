#include "LobbyAnswers.h"

#include "RequestFields.h"
#include "RoomAnswers.h"

namespace localserver {

namespace {

using authoring::LobbyBody;
using authoring::LobbyBodyReader;

std::vector<uint8_t> Bytes(const LobbyBody& b)
{
    return b.bytes();
}

// Registration: a new user id and its secret.
bool Register(const Scenario& s, const ServerAddress&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.Str("serial").Str("language").U32("ggi").Str("empty1").Str("empty2").I64("time").U8("type").Str("channel").Str(
        "mac");
    if (!f.Ok())
        return false;
    out.push_back({0x2111, Bytes(LobbyBody()
                                     .I32(int32_t(s.Number("lobby.register_result")))
                                     .UserId(s.Text("lobby.user_id"))
                                     .Str(s.Text("lobby.secret"))
                                     .Str(s.Text("lobby.device_sn")))});
    return true;
}

// Login, first step: the challenge.
bool Login0(const Scenario& s, const ServerAddress&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.Str("account").UserId("user").U32("ggi").Str("version").U8("type");
    if (!f.Ok())
        return false;
    out.push_back({0x2112, Bytes(LobbyBody()
                                     .I32(int32_t(s.Number("lobby.login_result")))
                                     .Str(s.Text("lobby.challenge"))
                                     .UserId(""))});
    return true;
}

// Login, second step: the proof is logged (not checked) and the account is let in.
bool Login1(const Scenario& s, const ServerAddress&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.Str("proof").Str("token").Str("language").Str("serial").Str("machine").Str("mac").Str("channel").Str("idfa").Str(
        "openudid").I32("one");
    if (!f.Ok())
        return false;
    out.push_back({0x2113, Bytes(LobbyBody()
                                     .I32(int32_t(s.Number("lobby.login_result")))
                                     .Str("")
                                     .Str("")
                                     .Str(s.Text("lobby.account"))
                                     .UserId(s.Text("lobby.user_id"))
                                     .Str(s.Text("lobby.portrait"))
                                     .Str(s.Text("lobby.nickname"))
                                     .Str(s.Text("lobby.device_sn"))
                                     .U32(uint32_t(s.Number("lobby.login_value"))))});
    return true;
}

bool Logout(const Scenario& s, const ServerAddress&, FieldLog&, std::vector<LobbyReply>& out)
{
    out.push_back({0x2114, Bytes(LobbyBody().I32(int32_t(s.Number("lobby.logout_result"))))});
    return true;
}

// The client's keep-alive needs no answer.
bool KeepAlive(const Scenario&, const ServerAddress&, FieldLog&, std::vector<LobbyReply>&)
{
    return true;
}

struct LobbyRequest {
    uint16_t opcode;
    const char* name;
    LobbyAnswer answer;
};

const LobbyRequest kLobbyRequests[] = {
    {0x1203, "CL_KEEPALIVE", &KeepAlive}, {0x1211, "CL_REGISTER", &Register}, {0x1212, "CL_LOGIN_0", &Login0},
    {0x1213, "CL_LOGIN_1", &Login1},      {0x1214, "CL_LOGOUT", &Logout},
    {0x1232, "CL_JOIN_ROOM", &AnswerJoinRoom}, {0x1234, "CL_LEAVE_ROOM", &AnswerLeaveRoom},
    {0x1235, "CL_SEARCH_ROOM", &AnswerSearchRoom},
};

} // namespace

LobbyOutcome AnswerLobby(const Scenario& scenario, uint16_t opcode, const std::vector<uint8_t>& body,
                         const ServerAddress& address)
{
    return AnswerFromTable<LobbyOutcome>(kLobbyRequests, opcode, body,
                                         [&](const LobbyRequest& r, FieldLog& f, std::vector<LobbyReply>& out) {
                                             return r.answer(scenario, address, f, out);
                                         });
}

} // namespace localserver
