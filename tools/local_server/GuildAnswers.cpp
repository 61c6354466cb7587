/*
 * Answers guild requests from fixed tables: a list of guild names and one shared set of member
 * names. A handler reads its fields through the FieldLog and returns false, with no reply queued,
 * when they don't read well; otherwise it appends one reply to out. For the list and the detail, a
 * row index becomes a GuildAnswerFields, which the writers turn into nested records. No state is
 * kept between calls, so the same request gets the same answer. The push for a newly founded guild
 * goes through the same writers, so its records have the layout of the listed ones.
 */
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

constexpr uint16_t kGuildAnswerUserGuildInfo = 0x4101;
constexpr uint16_t kGuildAnswerNotify = 0x4102;
constexpr uint16_t kGuildAnswerListRet = 0x4105;
constexpr uint16_t kGuildAnswerApplicationsRet = 0x4106;
constexpr uint16_t kGuildAnswerCountRet = 0x4108;
constexpr uint16_t kGuildAnswerDetailRet = 0x4109;
constexpr int kGuildAnswerTitles = 5;
// Ids run on from here by row: row 0 is 101, row 34 is 135. GuildAnswerRow and GuildAnswerRowOf
// both depend on it.
constexpr uint32_t kGuildAnswerFirstId = 101;
// A page asks for at most this many rows.
constexpr uint32_t kGuildAnswerPageLimit = 50;
// The rights of the five titles: the master has them all, the newest members none.
constexpr int32_t kGuildAnswerTitleRights[kGuildAnswerTitles] = {0x7FF, 0x422, 0x2, 0, 0};

// A name's position sets its id, rank, level, activity and member count, so inserting or moving
// one changes those of the guilds after it.
const char* const kGuildAnswerNames[] = {"Coral Knights", "Deep Blue",    "Reef Raiders", "Kelp Keepers", "Tide Turners",
                                   "Pearl Divers",  "Shark Bay",    "Lagoon Lords", "Sea Breeze",   "Manta Crew",
                                   "Coral Crown",   "Wave Runners", "Abyss Walkers", "Sand Dollars", "Blue Fins",
                                   "Gill Guild",    "Salt Spray",   "Urchin Hill",  "Drift Wood",   "Anemone",
                                   "Star Fish",     "Current",      "Trench",       "Shoal",        "Lantern Fish",
                                   "Barracudas",    "Sea Horses",   "Clown Fish",   "Moray Den",    "Ray Reef",
                                   "Octopus Ink",   "Coral Garden", "Tuna Town",    "Whale Song",   "Atoll"};
constexpr uint32_t kGuildAnswerCount = sizeof kGuildAnswerNames / sizeof kGuildAnswerNames[0];

const char* const kGuildAnswerMemberNames[] = {"Marlin", "Coralie", "Finn", "Shelly", "Gil", "Pearl", "Reed", "Nemo", "Wade"};
constexpr int kGuildAnswerMemberCount = sizeof kGuildAnswerMemberNames / sizeof kGuildAnswerMemberNames[0];

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char holding a non-ASCII byte can have.
std::string GuildAnswerLower(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char ch) { return char(std::tolower(ch)); });
    return s;
}

// The guilds whose name holds the filter (any case), as row indexes of the whole list.
std::vector<uint32_t> GuildAnswerRows(const std::string& filter)
{
    // Rows keep their index in the whole list, so a filtered guild shows its true rank: "coral"
    // gives rows 0, 10 and 31, ranked 1, 11 and 32.
    std::vector<uint32_t> rows;
    for (uint32_t i = 0; i < kGuildAnswerCount; ++i)
        if (filter.empty() || GuildAnswerLower(kGuildAnswerNames[i]).find(GuildAnswerLower(filter)) != std::string::npos)
            rows.push_back(i);
    return rows;
}

// What a guild record carries besides its fixed fields.
struct GuildAnswerFields {
    // The defaults describe a new guild: FoundedGuildPush sets just id, name and founder and sends
    // the rest as they stand here.
    uint32_t id = 0;
    std::string name;
    int32_t level = 1;
    int32_t activity = 0;
    int32_t members = 1;
    int32_t previousRank = 0;
    int32_t rank = 0;
    std::string founder;
    std::string announcement;
};

// A guild's summary: id, name, the stamp, eight values (level and activity first), member limit
// and count, logo, founder, rank fields, label, trophy fields.
void WriteGuildAnswerBrief(LobbyBody& b, const GuildAnswerFields& g)
{
    RecordMark brief(b);
    b.U32(g.id).Str(g.name).I64(0);
    b.I32(g.level).I32(g.activity);
    // Starts at 2 because level and activity already filled the first two of the eight values.
    for (int v = 2; v < 8; ++v)
        b.I32(0);
    b.I32(50).I32(g.members).Str("").UserId(g.founder);
    b.I64(0).I32(g.previousRank).I32(g.rank).I32(g.activity);
    b.Str("").I64(0);
    b.I32(0).I32(0).I32(0).I32(0);
    brief.End();
}

// The list's guilds rank by their place, the level falls and the activity too.
GuildAnswerFields GuildAnswerRow(uint32_t row)
{
    GuildAnswerFields g;
    g.id = kGuildAnswerFirstId + row;
    g.name = kGuildAnswerNames[row];
    // Integer division drops the level by one each four rows: rows 0 to 3 are level 10, row 34 is
    // level 2. With row 34 at activity 920 and 6 members, the numbers stay positive; a list grown
    // past 40 names would bring level and members to zero.
    g.level = int32_t(10 - row / 4);
    g.activity = int32_t(5000 - row * 120);
    // The first guild's count is the size of the member table, so it agrees with the members its
    // detail lists.
    g.members = int32_t(row == 0 ? kGuildAnswerMemberCount : 40 - row);
    g.rank = int32_t(row + 1);
    // The previous rank: one guild rose, one fell, the others held their place.
    g.previousRank = row == 1 ? 5 : row == 4 ? 3 : g.rank;
    g.announcement = std::string("Welcome to ") + kGuildAnswerNames[row] + ". We dive every evening.";
    return g;
}

// The summary comes first, then one entry for each title, its rights taken by title index, then
// the announcement. The list sends the summary alone.
void WriteGuildAnswer(LobbyBody& b, const GuildAnswerFields& g)
{
    RecordMark whole(b);
    WriteGuildAnswerBrief(b, g);
    b.U32(0).UserId("");
    for (int t = 0; t < kGuildAnswerTitles; ++t)
        b.Str("").I32(kGuildAnswerTitleRights[t]).I32(0);
    b.Str(g.announcement).Str("");
    whole.End();
}

void WriteGuildAnswerMember(LobbyBody& b, const std::string& id, int32_t title, int32_t activity,
                            const std::string& name, uint8_t gender, bool online)
{
    RecordMark info(b);
    RecordMark member(b);
    b.UserId(id).U32(uint32_t(title)).I64(0);
    b.I32(activity).I32(0).I32(0).I32(0);
    b.Str("").Str("").I64(0);
    member.End();
    b.Str(name).Str("").U8(gender);
    b.U8(online ? 1 : 0);
    info.End();
}

// The n-th of a listed guild's members: the master, an officer, two elders and new members.
void WriteGuildAnswerMember(LobbyBody& b, int n)
{
    // Titles index kGuildAnswerTitleRights: n = 0 gets 0, 1 gets 1, 2 and 3 get 2, the others 4.
    // Title 3 goes to nobody.
    const int32_t title = n == 0 ? 0 : n == 1 ? 1 : n < 4 ? 2 : 4;
    WriteGuildAnswerMember(b, std::to_string(30001 + n), title, int32_t(40 - n * 4), kGuildAnswerMemberNames[n],
                           uint8_t(n % 2 == 0 ? 1 : 2), n < 6);
}

// The reverse of the id given in GuildAnswerRow; -1 for an id outside 101 to 135. The range is
// checked before the subtraction, which would wrap for a smaller unsigned id.
int64_t GuildAnswerRowOf(uint32_t guildId)
{
    return guildId >= kGuildAnswerFirstId && guildId < kGuildAnswerFirstId + kGuildAnswerCount ? int64_t(guildId - kGuildAnswerFirstId) : -1;
}

} // namespace

bool AnswerGuildList(LobbyCall&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.UserId("user").U32("first");
    // LastNumber gives the field read last, so it must be taken before the next field is read.
    const auto first = uint32_t(f.LastNumber());
    f.U32("count");
    const auto count = std::min(uint32_t(f.LastNumber()), kGuildAnswerPageLimit);
    f.Str("name");
    const std::string filter = f.LastText();
    if (!f.Ok())
        return false;
    const std::vector<uint32_t> rows = GuildAnswerRows(filter);
    const auto total = uint32_t(rows.size());
    // first counts within the filtered rows. With 35 rows, first 30 and count 50, end is 35 and
    // five guilds go out. A first at or past the total makes end equal first, so the page is empty
    // and rows is never indexed out of range; it also keeps first + count from overflowing.
    const uint32_t end = first >= total ? first : std::min(total, first + count);
    LobbyBody b;
    b.U32(first).U32(total).U32(end - std::min(first, end));
    for (uint32_t i = first; i < end; ++i)
        WriteGuildAnswerBrief(b, GuildAnswerRow(rows[i]));
    b.Str(filter);
    out.push_back({kGuildAnswerListRet, b.bytes()});
    return true;
}

bool AnswerGuildDetail(LobbyCall&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.UserId("user").U32("guild");
    if (!f.Ok())
        return false;
    const int64_t row = GuildAnswerRowOf(uint32_t(f.LastNumber()));
    LobbyBody b;
    // An unknown guild still gets an answer: result 1 and nothing after it. False is kept for a
    // request that doesn't read.
    b.I32(row < 0 ? 1 : 0);
    if (row >= 0) {
        WriteGuildAnswer(b, GuildAnswerRow(uint32_t(row)));
        b.U32(kGuildAnswerMemberCount);
        for (int n = 0; n < kGuildAnswerMemberCount; ++n)
            WriteGuildAnswerMember(b, n);
    }
    out.push_back({kGuildAnswerDetailRet, b.bytes()});
    return true;
}

bool AnswerGuildApplications(LobbyCall&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.UserId("user");
    if (!f.Ok())
        return false;
    LobbyBody b;
    // The same two zeros go to each caller; the user id is read but doesn't affect the answer.
    b.I32(0).U32(0);
    out.push_back({kGuildAnswerApplicationsRet, b.bytes()});
    return true;
}

bool AnswerGuildApplicationCount(LobbyCall&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.UserId("user");
    if (!f.Ok())
        return false;
    out.push_back({kGuildAnswerCountRet, LobbyBody().I32(0).U32(0).bytes()});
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
    // The notice echoes the request and changes nothing in the guild tables, so a later list or
    // detail looks the same.
    out.push_back({kGuildAnswerNotify, LobbyBody()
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

// Returns the reply instead of queuing it, so sending it is up to the caller.
LobbyReply FoundedGuildPush(uint32_t guildId, const std::string& name, const std::string& founderId,
                            const std::string& founderName)
{
    GuildAnswerFields g;
    g.id = guildId;
    g.name = name;
    g.founder = founderId;
    LobbyBody b;
    WriteGuildAnswer(b, g);
    // The member count, which must match the single record written next: the founder, with title
    // 0, the master's, and online.
    b.U32(1);
    WriteGuildAnswerMember(b, founderId, 0, 0, founderName, 1, true);
    return {kGuildAnswerUserGuildInfo, b.bytes()};
}

} // namespace localserver
