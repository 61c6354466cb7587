#include "GalleryAnswers.h"

#include <cstdint>
#include <vector>

namespace localserver {

namespace {

using authoring::LobbyBody;

// The series: two fish to collect, the first collected; its reward 50 reefgems.
constexpr uint32_t kServedGallery = 9001;
constexpr uint32_t kServedGalleryItems[] = {9101, 9102};
constexpr int32_t kServedGalleryRaces[] = {1, 2};
// The stand-alone entries: fish of the kit's three families (races 1, 6, 7, 8 and 9, the shark
// 6 collected) and an item card.
struct LooseEntry {
    uint32_t id;
    int32_t kind;
    int32_t target;
};
constexpr LooseEntry kLooseEntries[] = {{9201, 29, 1}, {9206, 29, 6}, {9207, 29, 7},
                                        {9208, 29, 8}, {9209, 29, 9}, {9301, 30, 801}};
constexpr uint64_t kServedCollectedAt = 1765000000;
// Condition kinds: a fish race, an item, and a nested record (the series' items).
constexpr int32_t kFishCondition = 29;
constexpr int32_t kNestedCondition = 13;

void WriteEmptyRewards(LobbyBody& b)
{
    for (int slot = 0; slot < 3; ++slot)
        b.I32(0).I32(0).I32(0).I32(0);
}

// A whole record's head: present, id, five columns and the condition count.
void WriteRecordHead(LobbyBody& b, uint32_t id, uint32_t conditions)
{
    b.U8(1).U32(id);
    for (int column = 1; column <= 5; ++column)
        b.I32(-1);
    b.U32(conditions);
}

// The four columns after the conditions: the name (a "String_Achievement" row, the record's own
// id), then the defaults.
void WriteRecordTail(LobbyBody& b, uint32_t id) { b.I32(int32_t(id)).I32(10).I32(0).I32(0); }

// An entry: one condition of its kind on its target, nothing nested.
void WriteEntry(LobbyBody& b, uint32_t id, int32_t kind, int32_t target)
{
    WriteRecordHead(b, id, 1);
    b.I32(kind).I32(target).I32(1).I32(0);
    WriteRecordTail(b, id);
    b.U32(0);
    WriteEmptyRewards(b);
}

void WriteServedGallery(LobbyBody& b)
{
    WriteRecordHead(b, kServedGallery, 2);
    for (uint32_t item : kServedGalleryItems)
        b.I32(kNestedCondition).I32(int32_t(item)).I32(1).I32(0);
    WriteRecordTail(b, kServedGallery);
    for (size_t k = 0; k < 2; ++k) {
        b.U32(1);
        WriteEntry(b, kServedGalleryItems[k], kFishCondition, kServedGalleryRaces[k]);
    }
    // Reward slot 1: 50 of currency kind 3; the others empty.
    b.I32(0).I32(2).I32(3).I32(50);
    b.I32(0).I32(0).I32(0).I32(0);
    b.I32(0).I32(0).I32(0).I32(0);
}

} // namespace

bool GetGallery(const Scenario&, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.U8("full");
    const bool full = f.LastNumber() != 0;
    if (!f.Ok())
        return false;
    LobbyBody b;
    b.U8(full ? 1 : 0);
    if (full) {
        b.U32(1);
        WriteServedGallery(b);
        b.U32(uint32_t(sizeof kLooseEntries / sizeof kLooseEntries[0]));
        for (const LooseEntry& e : kLooseEntries)
            WriteEntry(b, e.id, e.kind, e.target);
    }
    // Collected: the series' first fish and the stand-alone shark.
    b.U32(2).U32(kServedGalleryItems[0]).I64(int64_t(kServedCollectedAt));
    b.U32(9206).I64(int64_t(kServedCollectedAt));
    // Where the series' first fish is obtained: the lottery only.
    if (full)
        b.U32(1).U32(kServedGalleryItems[0]).U32(0).U32(5).U32(0).U32(0);
    out.push_back({117, b.bytes()});
    return true;
}

} // namespace localserver
