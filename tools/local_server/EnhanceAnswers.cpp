#include "EnhanceAnswers.h"

#include "GameRequestTable.h"
#include "GameServerAnswers.h"
#include "RequestFields.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace localserver {

namespace {

using authoring::LobbyBody;

// The fish's character id: the low word of its guid.
uint32_t FishId(const Scenario& s)
{
    return uint32_t(uint64_t(s.Number("game.character_guid")) & 0xFFFFFFFFu);
}

// The fish's one slot: with details and a gold cost; a new record's slot with its possible
// results. The list shows it at star level 1 (endurance +12, quality B); a roll reaches star
// level 2 with anger +25 of quality A, which the client shows without storing until it is kept.
void WriteAttribute(bool rolled, bool isNew, LobbyBody& b)
{
    b.U32(1).U8(0).U8(0).U8(1);
    if (rolled)
        b.U32(2).U32(2).U32(25).U32(1).U32(10).U32(1).U32(3);
    else
        b.U32(1).U32(1).U32(12).U32(3).U32(10).U32(0).U32(2);
    b.U32(1).U32(2).U32(30);
    if (isNew)
        b.U32(3).U32(1).U32(40).U32(2).U32(40).U32(0).U32(40);
}

// With a second slot beyond the fish's limit (flagged, no details): the screen lists the
// limit stone before it.
void WriteRecord(uint32_t fish, bool isNew, bool rolled, bool beyondLimit, LobbyBody& b)
{
    b.U32(fish).U8(isNew ? 1 : 0).U32(beyondLimit ? 2 : 1);
    WriteAttribute(rolled, isNew, b);
    if (beyondLimit) {
        b.U32(2).U8(1).U8(0).U8(0);
        if (isNew)
            b.U32(0);
    }
    b.U8(0).U32(0).U32(0).U32(0).U32(0).U8(0);
}

// All: the whole list of the fish, then the roll counter, the limit stone's item and store
// and one price step; one slot: its rolled update and the new roll counter.
bool EnhanceCharacterAttr(const Scenario& s, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.U8("all");
    const bool all = f.LastNumber() != 0;
    f.U32("character");
    const uint32_t character = uint32_t(f.LastNumber());
    f.U32("attr").U32("value1").U32("value2");
    if (!f.Ok())
        return false;
    LobbyBody b;
    b.U8(1).U8(all ? 1 : 0);
    if (all) {
        // The served fish and the scenario's extra fish, as the fish list gives their ids; the
        // extra fish have reached their limit.
        const uint32_t extra = uint32_t(s.Number("game.extra_fish"));
        b.U32(1 + extra);
        for (uint32_t i = 0; i <= extra; ++i)
            WriteRecord(FishId(s) + 0x100u * i, true, false, i > 0, b);
        b.U32(0).U32(0).U32(0).U32(1).U32(10).U32(1);
    } else {
        const uint32_t named = uint32_t(s.Number("game.roll_answer_fish"));
        WriteRecord(named ? named : character, false, true, false, b);
        b.U32(1);
    }
    out.push_back({197, b.bytes()});
    return true;
}

bool SaveEnhanceCharacterAttr(const Scenario&, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.U32("character");
    const uint32_t character = uint32_t(f.LastNumber());
    f.U32("attr");
    const uint32_t attr = uint32_t(f.LastNumber());
    if (!f.Ok())
        return false;
    out.push_back({224, LobbyBody().U32(character).U32(attr).U8(1).U32(0).U32(0).U32(25).U32(0).bytes()});
    return true;
}

bool BreakEnhanceCharacterAttrLimit(const Scenario&, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.U32("character");
    const uint32_t character = uint32_t(f.LastNumber());
    f.U32("attr");
    if (!f.Ok())
        return false;
    out.push_back({226, LobbyBody().U32(character).U32(0).U8(1).bytes()});
    return true;
}

// 1 asks for every served fish's lock; 0 locks or unlocks the listed fish, which the connection
// remembers.
bool CharacterState(const Scenario& s, GameClient& client, FieldLog& f, std::vector<LobbyReply>& out)
{
    f.U8("flag");
    const bool query = f.LastNumber() != 0;
    std::vector<uint32_t> ids;
    uint8_t lock = 0;
    if (query) {
        const uint32_t extra = uint32_t(s.Number("game.extra_fish"));
        for (uint32_t i = 0; i <= extra; ++i)
            ids.push_back(FishId(s) + 0x100u * i);
    } else {
        f.U8("lock");
        lock = uint8_t(f.LastNumber());
        f.U32("count");
        const int64_t count = f.LastNumber();
        for (int64_t k = 0; k < count && f.Ok(); ++k) {
            f.U32("id");
            ids.push_back(uint32_t(f.LastNumber()));
        }
    }
    if (!f.Ok())
        return false;
    LobbyBody b;
    b.U32(uint32_t(ids.size()));
    for (uint32_t id : ids) {
        if (!query && lock)
            client.lockedFish.insert(id);
        else if (!query)
            client.lockedFish.erase(id);
        b.U32(id).U8(client.lockedFish.count(id) ? 1 : 0);
    }
    out.push_back({240, b.bytes()});
    return true;
}

// Every listed fish resolves into 10 pearls, or 10 and the scenario's bonus when lucky (20
// unless a bonus is set), and 30.
bool GetCharacterResolveResult(const Scenario& s, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    const int64_t bonus = s.Number("account.pearl_bonus");
    f.U32("count");
    const int64_t count = f.LastNumber();
    LobbyBody b;
    b.U32(0);
    uint32_t listed = 0;
    for (int64_t k = 0; k < count && f.Ok(); ++k) {
        f.U32("id");
        if (f.Ok()) {
            b.U32(uint32_t(f.LastNumber())).U8(1).U32(10).U32(bonus > 0 ? uint32_t(10 + bonus) : 20).U32(30);
            ++listed;
        }
    }
    if (!f.Ok())
        return false;
    std::vector<uint8_t> bytes = b.bytes();
    const std::vector<uint8_t> head = LobbyBody().U32(listed).bytes();
    std::copy(head.begin(), head.end(), bytes.begin());
    out.push_back({228, bytes});
    return true;
}

// Every listed fish is resolved: its entry names the pearls asked for as the pearls given, with
// the scenario's bonus on top.
bool GetCharacterDoResolve(const Scenario& s, GameClient&, FieldLog& f, std::vector<LobbyReply>& out)
{
    const int64_t bonus = s.Number("account.pearl_bonus");
    f.U32("count");
    const int64_t count = f.LastNumber();
    std::vector<std::pair<uint32_t, uint32_t>> pairs;
    for (int64_t k = 0; k < count && f.Ok(); ++k) {
        f.U32("id");
        const uint32_t id = uint32_t(f.LastNumber());
        f.U32("value");
        pairs.push_back({id, uint32_t(f.LastNumber())});
    }
    if (!f.Ok())
        return false;
    LobbyBody b;
    b.U8(1).U32(uint32_t(pairs.size()));
    for (auto [id, value] : pairs)
        b.U32(id).U32(1).U32(bonus > 0 ? uint32_t(value + bonus) : value);
    out.push_back({230, b.bytes()});
    return true;
}

const GameRequestRow kEnhanceRequests[] = {
    {196, "ENHANCE_CHARACTER_ATTR", &EnhanceCharacterAttr},
    {223, "SAVE_ENHANCE_CHARACTER_ATTR", &SaveEnhanceCharacterAttr},
    {225, "BREAK_ENHANCE_CHARACTER_ATTR_LIMIT", &BreakEnhanceCharacterAttrLimit},
    {239, "QUERY_CHARACTER_STATE", &CharacterState},
    {227, "GET_CHARACTER_RESOLVE_RESULT", &GetCharacterResolveResult},
    {229, "GET_CHARACTER_DO_RESOLVE", &GetCharacterDoResolve},
};

} // namespace

LobbyOutcome AnswerEnhance(const Scenario& s, GameClient& client, uint16_t opcode, const std::vector<uint8_t>& body)
{
    return AnswerFromGameTable(kEnhanceRequests, s, client, opcode, body);
}

} // namespace localserver
