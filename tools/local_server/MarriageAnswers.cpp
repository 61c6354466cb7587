#include "MarriageAnswers.h"

#include "GameRequestTable.h"
#include "GameServerAnswers.h"
#include "RequestFields.h"
#include "Scenario.h"

#include <string>
#include <vector>

namespace localserver {

namespace {

using authoring::LobbyBody;

constexpr uint16_t kMarriageInfo = 201;
constexpr uint16_t kMarriageRequests = 202;
constexpr uint16_t kMarriageRequestRemoved = 203;
constexpr uint16_t kMarriageCreated = 204;
constexpr uint16_t kMarriageFlirted = 214;
constexpr uint16_t kMarriageConfig = 217;
constexpr uint32_t kMarriageProposalKind = 0;
// The wedding's marriage id, and the goodwill a fresh marriage starts with.
constexpr uint32_t kMarriageId = 301;
constexpr uint32_t kMarriageStartGoodwill = 100;

// A request record: id, requester, target, kind, message, two 64-bit values (the second the time)
// and six 32-bit values, of which the second is the offered ring.
void WriteMarriageProposal(LobbyBody& b, const Scenario& s, const std::string& target)
{
    b.U32(uint32_t(s.Number("marriage.proposal_id")))
        .UserId(s.Text("marriage.proposer"))
        .UserId(target)
        .U32(kMarriageProposalKind)
        .Str(s.Text("marriage.proposal_text"))
        .I64(0)
        .I64(0);
    b.U32(0).U32(uint32_t(s.Number("marriage.ring"))).U32(0).U32(0).U32(0).U32(0);
}

// The scenario's marriage levels, each "goodwill threshold:skill".
std::vector<std::vector<int64_t>> MarriageLevels(const Scenario& s)
{
    std::vector<std::vector<int64_t>> levels;
    for (const std::vector<int64_t>& e : ScenarioList(s, "marriage.levels", ':'))
        if (e.size() == 2)
            levels.push_back(e);
    return levels;
}

struct MarriageLevel {
    uint32_t level = 0;
    uint32_t skill = 0;
};

// The last level whose threshold the goodwill reaches, with its skill; level 0 without a skill
// when the scenario names no levels.
MarriageLevel LevelOfGoodwill(const Scenario& s, int64_t goodwill)
{
    MarriageLevel out;
    const std::vector<std::vector<int64_t>> levels = MarriageLevels(s);
    for (size_t i = 0; i < levels.size(); ++i)
        if (goodwill >= levels[i][0])
            out = {uint32_t(i), uint32_t(levels[i][1])};
    return out;
}

// The marriage record: id, both spouses, goodwill, their flirt records and a further value, three
// 64-bit values (the last the wedding time), level, skill and both proposal types.
void WriteMarriageRecord(LobbyBody& b, const Scenario& s, const std::string& spouse, int32_t ring)
{
    b.U32(kMarriageId).UserId(s.Text("marriage.proposer")).UserId(spouse);
    b.U32(kMarriageStartGoodwill).U32(0).U32(0).U32(0);
    b.I64(0).I64(0).I64(s.Number("marriage.wedding_time"));
    const MarriageLevel level = LevelOfGoodwill(s, kMarriageStartGoodwill);
    b.U32(level.level).U32(level.skill).U32(uint32_t(s.Number("marriage.ring"))).U32(uint32_t(ring));
}

// 200: married to the scenario's proposer, who gave the first ring kind, when the scenario says
// so; else not married, and the scenario's proposal to the player, when it has one, as the whole
// list.
bool MarriageInfoAnswer(const Scenario& s, GameClient& client, FieldLog& f, std::vector<LobbyReply>& out)
{
    if (!f.Ok())
        return false;
    if (s.Number("marriage.married") != 0) {
        LobbyBody info;
        info.U8(1);
        WriteMarriageRecord(info, s, client.userId, int32_t(s.Number("marriage.own_ring")));
        out.push_back({kMarriageInfo, info.bytes()});
        return true;
    }
    out.push_back({kMarriageInfo, LobbyBody().U8(0).bytes()});
    if (s.Number("marriage.proposal_id") == 0)
        return true;
    LobbyBody requests;
    requests.U8(1).U32(1);
    WriteMarriageProposal(requests, s, client.userId);
    out.push_back({kMarriageRequests, requests.bytes()});
    return true;
}

// 216: the marriage rules, when the scenario names rings: no flirting kinds, no punishment or
// request durations, the scenario's proposal types and levels, its flirts a day, no divorce fee.
bool MarriageConfigAnswer(const Scenario& s, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    if (!f.Ok())
        return false;
    std::vector<std::vector<int64_t>> rings;
    for (const std::vector<int64_t>& e : ScenarioList(s, "marriage.rings", ':'))
        if (e.size() == 3)
            rings.push_back(e);
    if (rings.empty())
        return true;
    LobbyBody b;
    b.I32(0).I32(0).I32(0).I32(0).I32(0);
    b.I32(int32_t(rings.size()));
    for (const std::vector<int64_t>& ring : rings)
        b.I32(int32_t(ring[0])).I32(int32_t(ring[1])).I32(int32_t(ring[2]));
    const std::vector<std::vector<int64_t>> levels = MarriageLevels(s);
    b.I32(int32_t(levels.size()));
    for (const std::vector<int64_t>& level : levels)
        b.I32(int32_t(level[0])).I32(int32_t(level[1]));
    b.I32(int32_t(s.Number("marriage.flirts_per_day"))).I32(0);
    out.push_back({kMarriageConfig, b.bytes()});
    return true;
}

// 210: an accepted proposal weds the two; a refused one is taken off the list. An id the server did
// not send gets no answer.
bool MarriageRequestReturn(const Scenario& s, GameClient& client, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.U32("request");
    const int64_t request = f.LastNumber();
    f.U8("accept");
    const bool accept = f.LastNumber() != 0;
    f.I32("ring");
    const int32_t ring = int32_t(f.LastNumber());
    f.Str("name");
    if (!f.Ok())
        return false;
    if (request == 0 || request != s.Number("marriage.proposal_id"))
        return true;
    if (!accept) {
        out.push_back({kMarriageRequestRemoved, LobbyBody().U32(uint32_t(request)).bytes()});
        return true;
    }
    LobbyBody record;
    WriteMarriageRecord(record, s, client.userId, ring);
    out.push_back({kMarriageCreated, record.bytes()});
    return true;
}

// 213: a flirt of a known kind is made by the player; a kind below 0 is refused.
bool MarriageFlirt(const Scenario&, GameClient& client, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.I32("kind");
    const int32_t kind = int32_t(f.LastNumber());
    if (!f.Ok())
        return false;
    if (kind < 0) {
        out.push_back({kMarriageFlirted, LobbyBody().U8(0).I32(kind).bytes()});
        return true;
    }
    out.push_back({kMarriageFlirted, LobbyBody().U8(1).I32(kind).UserId(client.userId).bytes()});
    return true;
}

const GameRequestRow kMarriageRequestRows[] = {
    {200, "GET_MARRIAGE_INFO", &MarriageInfoAnswer},
    {210, "MARRIAGE_REQUEST_RETURN", &MarriageRequestReturn},
    {213, "MARRIAGE_FLIRT", &MarriageFlirt},
    {216, "GET_MARRIAGE_CONFIG", &MarriageConfigAnswer},
};

} // namespace

LobbyOutcome AnswerMarriage(const Scenario& s, GameClient& client, uint16_t opcode, const std::vector<uint8_t>& body)
{
    return AnswerFromGameTable(kMarriageRequestRows, s, client, opcode, body);
}

} // namespace localserver
