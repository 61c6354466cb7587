#include "GuildAnswers.h"

#include "LobbyRecord.h"
#include "RequestFields.h"
#include "Scenario.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <string>
#include <vector>

namespace localserver {

namespace {

using authoring::LobbyBody;

constexpr uint16_t kGuildNotify = 0x4102;
constexpr uint16_t kGuildListRet = 0x4105;
constexpr uint16_t kGuildApplicationsRet = 0x4106;
constexpr uint16_t kGuildApplicationCountRet = 0x4108;
constexpr uint16_t kGuildDetailRet = 0x4109;
constexpr int kGuildTitles = 5;
constexpr uint32_t kGuildFirstId = 101;
// A page asks for at most this many rows.
constexpr uint32_t kGuildPageLimit = 50;
// The rights of the five titles: the master has them all, the newest members none.
constexpr int32_t kGuildTitleRights[kGuildTitles] = {0x7FF, 0x422, 0x2, 0, 0};

const char* const kGuildNames[] = {"Coral Knights", "Deep Blue",    "Reef Raiders", "Kelp Keepers", "Tide Turners",
                                   "Pearl Divers",  "Shark Bay",    "Lagoon Lords", "Sea Breeze",   "Manta Crew",
                                   "Coral Crown",   "Wave Runners", "Abyss Walkers", "Sand Dollars", "Blue Fins",
                                   "Gill Guild",    "Salt Spray",   "Urchin Hill",  "Drift Wood",   "Anemone",
                                   "Star Fish",     "Current",      "Trench",       "Shoal",        "Lantern Fish",
                                   "Barracudas",    "Sea Horses",   "Clown Fish",   "Moray Den",    "Ray Reef",
                                   "Octopus Ink",   "Coral Garden", "Tuna Town",    "Whale Song",   "Atoll"};
constexpr uint32_t kGuildCount = sizeof kGuildNames / sizeof kGuildNames[0];

const char* const kMemberNames[] = {"Marlin", "Coralie", "Finn", "Shelly", "Gil", "Pearl", "Reed", "Nemo", "Wade"};
constexpr int kMemberCount = sizeof kMemberNames / sizeof kMemberNames[0];

std::string Lower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    return s;
}

// The guilds whose name holds the filter (any case), as row indexes of the whole list.
std::vector<uint32_t> GuildsNamed(const std::string& filter)
{
    std::vector<uint32_t> rows;
    for (uint32_t i = 0; i < kGuildCount; ++i)
        if (filter.empty() || Lower(kGuildNames[i]).find(Lower(filter)) != std::string::npos)
            rows.push_back(i);
    return rows;
}

// A guild's summary: the list ranks them by their place, the level falls and the activity too.
void WriteGuildBrief(LobbyBody& b, uint32_t row)
{
    RecordMark brief(b);
    const int32_t rank = int32_t(row + 1);
    b.U32(kGuildFirstId + row).Str(kGuildNames[row]).I64(0);
    b.I32(int32_t(10 - row / 4)).I32(int32_t(5000 - row * 120));
    for (int v = 2; v < 8; ++v)
        b.I32(0);
    b.I32(50).I32(int32_t(row == 0 ? kMemberCount : 40 - row)).Str("").UserId("");
    // The previous rank: one guild rose, one fell, the others held their place.
    const int32_t previous = row == 1 ? 5 : row == 4 ? 3 : rank;
    b.I64(0).I32(previous).I32(rank).I32(int32_t(5000 - row * 120));
    b.Str("").I64(0);
    b.I32(0).I32(0).I32(0).I32(0);
    brief.End();
}

void WriteGuild(LobbyBody& b, uint32_t row)
{
    RecordMark whole(b);
    WriteGuildBrief(b, row);
    b.U32(0).UserId("");
    for (int t = 0; t < kGuildTitles; ++t)
        b.Str("").I32(kGuildTitleRights[t]).I32(0);
    b.Str(std::string("Welcome to ") + kGuildNames[row] + ". We dive every evening.").Str("");
    whole.End();
}

void WriteMember(LobbyBody& b, int n)
{
    RecordMark info(b);
    RecordMark member(b);
    const std::string id = std::to_string(30001 + n);
    const int32_t title = n == 0 ? 0 : n == 1 ? 1 : n < 4 ? 2 : 4;
    b.UserId(id).U32(uint32_t(title)).I64(0);
    b.I32(int32_t(40 - n * 4)).I32(0).I32(0).I32(0);
    b.Str("").Str("").I64(0);
    member.End();
    b.Str(kMemberNames[n]).Str("").U8(uint8_t(n % 2 == 0 ? 1 : 2));
    b.U8(n < 6 ? 1 : 0);
    info.End();
}

int64_t RowOf(uint32_t guildId)
{
    return guildId >= kGuildFirstId && guildId < kGuildFirstId + kGuildCount ? int64_t(guildId - kGuildFirstId) : -1;
}

} // namespace

bool AnswerGuildList(LobbyCall&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.UserId("user").U32("first");
    const auto first = uint32_t(f.LastNumber());
    f.U32("count");
    const auto count = std::min(uint32_t(f.LastNumber()), kGuildPageLimit);
    f.Str("name");
    const std::string filter = f.LastText();
    if (!f.Ok())
        return false;
    const std::vector<uint32_t> rows = GuildsNamed(filter);
    const auto total = uint32_t(rows.size());
    const uint32_t end = first >= total ? first : std::min(total, first + count);
    LobbyBody b;
    b.U32(first).U32(total).U32(end - std::min(first, end));
    for (uint32_t i = first; i < end; ++i)
        WriteGuildBrief(b, rows[i]);
    b.Str(filter);
    out.push_back({kGuildListRet, b.bytes()});
    return true;
}

bool AnswerGuildDetail(LobbyCall&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.UserId("user").U32("guild");
    if (!f.Ok())
        return false;
    const int64_t row = RowOf(uint32_t(f.LastNumber()));
    LobbyBody b;
    b.I32(row < 0 ? 1 : 0);
    if (row >= 0) {
        WriteGuild(b, uint32_t(row));
        b.U32(kMemberCount);
        for (int n = 0; n < kMemberCount; ++n)
            WriteMember(b, n);
    }
    out.push_back({kGuildDetailRet, b.bytes()});
    return true;
}

bool AnswerGuildApplications(LobbyCall&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.UserId("user");
    if (!f.Ok())
        return false;
    LobbyBody b;
    b.I32(0).U32(0);
    out.push_back({kGuildApplicationsRet, b.bytes()});
    return true;
}

bool AnswerGuildApplicationCount(LobbyCall&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.UserId("user");
    if (!f.Ok())
        return false;
    out.push_back({kGuildApplicationCountRet, LobbyBody().I32(0).U32(0).bytes()});
    return true;
}

// Every operation is taken: its notice names the caller, the operation, its target and values.
bool AnswerGuildOperate(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.U32("operation");
    const auto operation = uint32_t(f.LastNumber());
    f.UserId("target");
    const std::string target = f.LastText();
    f.U32("p1");
    const auto p1 = int32_t(f.LastNumber());
    f.U32("p2");
    const auto p2 = int32_t(f.LastNumber());
    f.Str("text");
    const std::string text = f.LastText();
    if (!f.Ok())
        return false;
    out.push_back({kGuildNotify, LobbyBody()
                                     .UserId(c.caller.userId)
                                     .U32(operation)
                                     .UserId(target)
                                     .I32(p1)
                                     .I32(p2)
                                     .I32(0)
                                     .Str(text)
                                     .bytes()});
    return true;
}

} // namespace localserver
