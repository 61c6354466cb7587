#include "ModeCountAnswers.h"

#include "LobbyRecord.h"
#include "RequestFields.h"
#include "Scenario.h"

#include <cstdint>
#include <vector>

namespace localserver {

namespace {

using authoring::LobbyBody;

constexpr uint16_t kModeUserCountsReply = 0x4133;

LobbyBody& IntAttr(LobbyBody& b, uint32_t key, int32_t v)
{
    return b.U32(key).U8(1).I32(v);
}

// A mode as the client describes it to find its count: the game id, mode and kind attributes,
// the one search condition, the layout byte and the player counts, the object attributes.
void ModeDescription(LobbyBody& b, uint32_t ggi, int32_t mode, uint8_t layout, int32_t players)
{
    RecordMark record(b);
    b.U32(ggi).U32(2);
    IntAttr(b, 2, mode);
    IntAttr(b, 12, 0);
    b.U32(1).U32(1).U8(1).U8(1).I32(3).Str("");
    b.U8(layout).U8(uint8_t(players)).U8(0).U8(0);
    b.U32(2).U32(10).U8(2).I32(3).U32(17).U8(2).I32(0);
    record.End();
}

// A contest as the contest list describes it: mode, contest class, match and extra value, the
// contest search condition, the match-kind byte; entry kind and tie key do not take part.
void ContestDescription(LobbyBody& b, uint32_t ggi, const std::vector<int64_t>& e)
{
    RecordMark record(b);
    b.U32(ggi).U32(4);
    IntAttr(b, 2, int32_t(e[1]));
    IntAttr(b, 12, int32_t(e[3]));
    IntAttr(b, 13, int32_t(e[0]));
    IntAttr(b, 14, int32_t(e[4]));
    b.U32(1).U32(1).U8(1).U8(1).I32(4).Str("");
    b.U8(uint8_t(e[2])).U8(0).U8(0).U8(0);
    b.U32(0);
    record.End();
}

} // namespace

bool AnswerModeUserCounts(LobbyCall& c, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.UserId("user");
    if (!f.Ok())
        return false;
    // "mode:layout:players:count" entries.
    const auto counts = ScenarioList(c.scenario, "modes.user_counts", ':');
    // "match:mode:match kind:contest class:extra:count" entries of contests.
    const auto contests = ScenarioList(c.scenario, "modes.contest_counts", ':');
    LobbyBody b;
    b.I32(0);
    uint32_t n = 0;
    for (const auto& e : counts)
        n += e.size() == 4 ? 1 : 0;
    for (const auto& e : contests)
        n += e.size() == 6 ? 1 : 0;
    b.U32(n);
    for (const auto& e : contests) {
        if (e.size() != 6)
            continue;
        RecordMark record(b);
        ContestDescription(b, c.caller.ggi, e);
        b.I32(int32_t(e[5])).I32(int32_t(e[5]));
        record.End();
    }
    for (const auto& e : counts) {
        if (e.size() != 4)
            continue;
        RecordMark record(b);
        ModeDescription(b, c.caller.ggi, int32_t(e[0]), uint8_t(e[1]), int32_t(e[2]));
        b.I32(int32_t(e[3])).I32(int32_t(e[3]));
        record.End();
    }
    out.push_back({kModeUserCountsReply, b.bytes()});
    return true;
}

} // namespace localserver
