#include "LobbyAnswers.h"

#include "authoring/LobbyBody.h"

#include <cstdio>

namespace localserver {

namespace {

using authoring::LobbyBody;
using authoring::LobbyBodyReader;

// Reads the named fields of a request in order and writes them for the log.
class FieldLog {
public:
    explicit FieldLog(const std::vector<uint8_t>& body) : m_reader(body) {}

    FieldLog& Str(const char* name) { return Text(name, m_reader.Str(m_text)); }
    FieldLog& UserId(const char* name) { return Text(name, m_reader.UserId(m_text)); }
    FieldLog& U8(const char* name) { return Read<uint8_t>(name, &LobbyBodyReader::U8); }
    FieldLog& U32(const char* name) { return Read<uint32_t>(name, &LobbyBodyReader::U32); }
    FieldLog& I32(const char* name) { return Read<int32_t>(name, &LobbyBodyReader::I32); }
    FieldLog& I64(const char* name) { return Read<int64_t>(name, &LobbyBodyReader::I64); }
    bool Ok() const { return m_ok; }
    const std::string& Fields() const { return m_fields; }
    // The last text read.
    const std::string& LastText() const { return m_text; }

private:
    FieldLog& Text(const char* name, bool ok)
    {
        if (!Step(ok))
            return *this;
        Append(name, "\"" + Printable(m_text) + "\"");
        return *this;
    }
    template <class T>
    FieldLog& Read(const char* name, bool (LobbyBodyReader::*read)(T&))
    {
        T v = 0;
        if (Step((m_reader.*read)(v)))
            Append(name, std::to_string(v));
        return *this;
    }
    bool Step(bool ok)
    {
        m_ok = m_ok && ok;
        return m_ok;
    }
    void Append(const char* name, const std::string& value)
    {
        if (!m_fields.empty())
            m_fields += ' ';
        m_fields += name;
        m_fields += '=';
        m_fields += value;
    }
    static std::string Printable(const std::string& s)
    {
        std::string out;
        for (unsigned char c : s) {
            if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
                out += char(c);
            } else {
                char hex[8];
                std::snprintf(hex, sizeof hex, "\\x%02X", c);
                out += hex;
            }
        }
        return out;
    }

    LobbyBodyReader m_reader;
    std::string m_fields;
    std::string m_text;
    bool m_ok = true;
};

std::vector<uint8_t> Bytes(const LobbyBody& b)
{
    return b.bytes();
}

// Registration: a new user id and its secret.
bool Register(const Scenario& s, FieldLog& f, std::vector<LobbyReply>& out)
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
bool Login0(const Scenario& s, FieldLog& f, std::vector<LobbyReply>& out)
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
bool Login1(const Scenario& s, FieldLog& f, std::vector<LobbyReply>& out)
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

bool Logout(const Scenario& s, FieldLog&, std::vector<LobbyReply>& out)
{
    out.push_back({0x2114, Bytes(LobbyBody().I32(int32_t(s.Number("lobby.logout_result"))))});
    return true;
}

// The client's keep-alive needs no answer.
bool KeepAlive(const Scenario&, FieldLog&, std::vector<LobbyReply>&)
{
    return true;
}

struct LobbyRequest {
    uint16_t opcode;
    const char* name;
    bool (*answer)(const Scenario&, FieldLog&, std::vector<LobbyReply>&);
};

const LobbyRequest kLobbyRequests[] = {
    {0x1203, "CL_KEEPALIVE", &KeepAlive}, {0x1211, "CL_REGISTER", &Register}, {0x1212, "CL_LOGIN_0", &Login0},
    {0x1213, "CL_LOGIN_1", &Login1},      {0x1214, "CL_LOGOUT", &Logout},
};

} // namespace

LobbyOutcome AnswerLobby(const Scenario& scenario, uint16_t opcode, const std::vector<uint8_t>& body)
{
    LobbyOutcome outcome;
    outcome.name = "unknown";
    for (const LobbyRequest& r : kLobbyRequests) {
        if (r.opcode != opcode)
            continue;
        outcome.name = r.name;
        FieldLog fields(body);
        outcome.malformed = !r.answer(scenario, fields, outcome.replies);
        outcome.fields = fields.Fields();
        if (outcome.malformed)
            outcome.replies.clear();
        break;
    }
    return outcome;
}

} // namespace localserver
