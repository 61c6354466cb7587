/*
 * Reads each hero report field by field into a log and accepts it only when its body fits exactly.
 * AnswerHeroReport gives AnswerFromTable the table and a callback; the callback runs the row's
 * reader, then requires that no bytes remain. The readers share nothing but the log passed to
 * them, and the order of their calls is the order of the fields in the body, so a moved call
 * shifts what the later names hold.
 */
#include "HeroReports.h"

#include "MatchScript.h"
#include "RequestFields.h"

namespace localserver {

namespace {

// Hands the log back, so that a caller can go on chaining after the three floats.
FieldLog& HeroVec(FieldLog& f, const char* x, const char* y, const char* z)
{
    return f.F32(x).F32(y).F32(z);
}

bool Landing(FieldLog& f)
{
    return ReadMove(f);
}

bool UnitMove(FieldLog& f)
{
    f.U8("moving");
    HeroVec(f, "x", "y", "z");
    HeroVec(f, "dir_x", "dir_y", "dir_z");
    return f.F32("speed").U8("state").Ok();
}

bool UnitMoveWithTarget(FieldLog& f)
{
    f.I64("unit");
    HeroVec(f, "x", "y", "z");
    HeroVec(f, "target_x", "target_y", "target_z");
    return f.F32("speed").Ok();
}

bool Reborn(FieldLog& f)
{
    return f.U8("now").Ok();
}

// Reads no field; with the check for leftover bytes, just an empty body passes.
bool ExitLocalTeleport(FieldLog& f)
{
    return f.Ok();
}

bool UseItem(FieldLog& f)
{
    f.I64("unit").I32("item");
    HeroVec(f, "x", "y", "z");
    HeroVec(f, "scale_x", "scale_y", "scale_z");
    HeroVec(f, "to_x", "to_y", "to_z");
    return f.I32("use").Ok();
}

bool Expression(FieldLog& f)
{
    return f.I64("unit").I32("expression").Ok();
}

bool HitUnbeatable(FieldLog& f)
{
    return f.I64("unit").Ok();
}

bool Rescue(FieldLog& f)
{
    return f.I64("rescuer").I64("teammate").Ok();
}

struct HeroReportRow {
    uint16_t opcode;
    const char* name;
    bool (*read)(FieldLog&);
};

// A new report needs its code in HeroReport and a row here with its reader.
const HeroReportRow kHeroReports[] = {
    {HERO_LANDING, "PLAYER_LANDING", &Landing},
    {HERO_UNIT_MOVE, "UNIT_MOVE", &UnitMove},
    {HERO_UNIT_MOVE_WITH_TARGET, "UNIT_MOVE_WITH_TARGET", &UnitMoveWithTarget},
    {HERO_REBORN, "CAN_REBORN", &Reborn},
    {HERO_EXIT_LOCAL_TELEPORT, "EXIT_LOCAL_TELEPORT", &ExitLocalTeleport},
    {HERO_USE_ITEM, "USE_GAME_ITEM", &UseItem},
    {HERO_EXPRESSION, "EXPRESSION", &Expression},
    {HERO_HIT_UNBEATABLE, "HIT_UNBEATABLE_UNIT", &HitUnbeatable},
    {HERO_RESCUE, "RESCUE_PLAYER", &Rescue},
};

} // namespace

LobbyOutcome AnswerHeroReport(uint16_t opcode, const std::vector<uint8_t>& body)
{
    return AnswerFromTable<LobbyOutcome>(kHeroReports, opcode, body,
                                         [](const HeroReportRow& r, FieldLog& f, std::vector<LobbyReply>&) {
                                             // Nothing is left over in a report that read whole.
                                             return r.read(f) && f.Remaining() == 0;
                                         });
}

} // namespace localserver
