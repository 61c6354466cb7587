#include "UserAnswers.h"

#include "LobbyRecord.h"
#include "RequestFields.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace localserver {

namespace {

using authoring::LobbyBody;

// The user attribute that holds a user's guild id, and its type tag (uint32).
constexpr uint32_t kUserGuildAttr = 21;
constexpr uint8_t kUserAttrUInt32 = 6;
// The user attributes of a user's rank and honour level.
constexpr uint32_t kUserRankAttr = 33;
constexpr uint32_t kUserHonourAttr = 34;
// The user attribute of the wedding ring a user's aquarium shows (its proposal type + 1).
constexpr uint32_t kUserRingAttr = 38;
// A guild's five titles, each a name, a rights mask and a value.
constexpr int kGuildTitles = 5;

// The comma-separated entries of a scenario list, each split into its first `parts` - 1
// colon-separated fields and the rest (so that a last field may hold colons).
std::vector<std::vector<std::string>> UserAnswersEntries(const std::string& list, size_t parts)
{
    std::vector<std::vector<std::string>> entries;
    size_t start = 0;
    while (start < list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos)
            end = list.size();
        const std::string entry = list.substr(start, end - start);
        std::vector<std::string> fields;
        size_t at = 0;
        while (fields.size() + 1 < parts) {
            const size_t colon = entry.find(':', at);
            if (colon == std::string::npos)
                break;
            fields.push_back(entry.substr(at, colon - at));
            at = colon + 1;
        }
        fields.push_back(entry.substr(at));
        if (fields.size() == parts)
            entries.push_back(std::move(fields));
        start = end + 1;
    }
    return entries;
}

} // namespace

ScenarioGuild FindUserGuild(const Scenario& scenario, const std::string& userId)
{
    for (const std::vector<std::string>& entry : UserAnswersEntries(scenario.Text("lobby.guilds"), 3))
        if (entry[0] == userId)
            return {uint32_t(std::strtoul(entry[1].c_str(), nullptr, 10)), entry[2]};
    return {};
}

bool FindUserHonour(const Scenario& scenario, const std::string& userId, uint32_t& rank, uint32_t& level)
{
    for (const std::vector<std::string>& entry : UserAnswersEntries(scenario.Text("lobby.honours"), 3))
        if (entry[0] == userId) {
            rank = uint32_t(std::strtoul(entry[1].c_str(), nullptr, 10));
            level = uint32_t(std::strtoul(entry[2].c_str(), nullptr, 10));
            return true;
        }
    return false;
}

// The ring kind of a user of the scenario's "lobby.rings"; 0 for a user it does not list.
uint32_t FindUserRing(const Scenario& scenario, const std::string& userId)
{
    for (const std::vector<std::string>& entry : UserAnswersEntries(scenario.Text("lobby.rings"), 2))
        if (entry[0] == userId)
            return uint32_t(std::strtoul(entry[1].c_str(), nullptr, 10));
    return 0;
}

void WriteUserAttributes(LobbyBody& b, const Scenario& scenario, const std::string& userId)
{
    const ScenarioGuild guild = FindUserGuild(scenario, userId);
    uint32_t rank = 0, level = 0;
    const bool honour = FindUserHonour(scenario, userId, rank, level);
    const uint32_t ring = FindUserRing(scenario, userId);
    b.U32(uint32_t(guild.id != 0) + (honour ? 2u : 0u) + uint32_t(ring != 0));
    if (guild.id != 0)
        b.U32(kUserGuildAttr).U8(kUserAttrUInt32).U32(guild.id);
    if (honour)
        b.U32(kUserRankAttr).U8(kUserAttrUInt32).U32(rank).U32(kUserHonourAttr).U8(kUserAttrUInt32).U32(level);
    if (ring != 0)
        b.U32(kUserRingAttr).U8(kUserAttrUInt32).U32(ring);
}

void WriteUserRecord(LobbyBody& b, const Scenario& scenario, const std::string& userId, const std::string& name,
                     uint8_t state)
{
    RecordMark record(b);
    b.UserId(userId).Str(name).Str("").Str("").U8(0).U8(state).U32(0).Str("");
    WriteUserAttributes(b, scenario, userId);
    record.End();
}

LobbyReply UserHonourPush(const Scenario& scenario, const LobbyUser& user)
{
    constexpr uint32_t kUserAttributesPart = 0x00100000;
    LobbyBody b;
    WriteUserRecord(b, scenario, user.userId, user.name, kUserStateOnline);
    b.U32(kUserAttributesPart);
    return {0x4121, b.bytes()};
}

LobbyReply UserStatePush(const Scenario& scenario, const LobbyUser& user, uint8_t state)
{
    constexpr uint32_t kUserStatePart = 0x08;
    LobbyBody b;
    WriteUserRecord(b, scenario, user.userId, user.name, state);
    b.U32(kUserStatePart);
    return {0x4121, b.bytes()};
}

// A guild of the scenario's list: its brief record (id, name, the stamp, eight values, member
// limit and count, logo, founder, rank fields, label, trophy fields), then the whole guild's
// fields (game, second founder, the five titles, two texts). A guild nobody is in is not
// answered.
bool AnswerGetGuildInfo(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.U32("guild");
    if (!f.Ok())
        return false;
    const auto id = uint32_t(f.LastNumber());
    std::string name;
    for (const std::vector<std::string>& entry : UserAnswersEntries(c.scenario.Text("lobby.guilds"), 3))
        if (id != 0 && std::strtoul(entry[1].c_str(), nullptr, 10) == id)
            name = entry[2];
    if (name.empty())
        return true;
    LobbyBody b;
    b.I32(0);
    RecordMark whole(b);
    RecordMark brief(b);
    b.U32(id).Str(name).I64(0);
    for (int v = 0; v < 8; ++v)
        b.I32(0);
    b.I32(50).I32(1).Str("").UserId("");
    b.I64(0).I32(0).I32(0).I32(0);
    b.Str("").I64(0);
    b.I32(0).I32(0).I32(0).I32(0);
    brief.End();
    b.U32(0).UserId("");
    for (int t = 0; t < kGuildTitles; ++t)
        b.Str("").I32(0).I32(0);
    b.Str("").Str("");
    whole.End();
    out.push_back({0x2184, b.bytes()});
    return true;
}

} // namespace localserver
