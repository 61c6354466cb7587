// The aura buffs that circle a player: spell 7201 carries the yellow buff (attribute 26, amount 1)
// and a red one of amount 0, which does not show; each buff's effect file emits in its colour.
// The fish's swim and sprint trails and its one-shot bursts are here too.
#include "KitFiles.h"
#include "KitTables.h"

#include "authoring/BeffWriter.h"

#include <string>
#include <vector>

namespace kit {

namespace {

struct KitBuff {
    const char* file;
    int red, green, blue;
};
// The three buffs' files by attribute 26, 27 and 28.
constexpr KitBuff kKitBuffs[] = {
    {"effects/didiver/player/yellow_buff.beff", 255, 230, 40},
    {"effects/didiver/player/blue_buff.beff", 60, 120, 255},
    {"effects/didiver/player/red_buff.beff", 255, 50, 40},
};

// The swim and sprint trails every fish hangs on itself. They carry no emitter: a trail would show
// in every frame with a fish in it.
constexpr const char* kKitTrails[] = {
    "effects/didiver/player/swim.beff",
    "effects/didiver/player/swim_new.beff",
    "effects/didiver/item/speed_up.beff",
    "effects/didiver/item/speed_up01.beff",
};

// The one-shot bursts a fish shows: an achievement's level-up, its growth to a level in a match,
// the change into a fish at a match's start and a rescue; each glows in its colour for a moment.
constexpr KitBuff kKitBursts[] = {
    {"Effects/didiver/player/levelup_new.beff", 255, 220, 90},
    {"Effects/didiver/player/fish_big.beff", 255, 250, 200},
    {"Effects/didiver/player/transformation_01.beff", 150, 230, 255},
    {"Effects/didiver/player/resurrection.beff", 140, 255, 160},
};
constexpr int kBurstMs = 600;

std::string BuffBytes(const KitBuff& buff)
{
    return GlowEffectBytes(buff.red, buff.green, buff.blue, -1);
}

} // namespace

const std::vector<KitTable>& AuraTables()
{
    // Columns 32 to 37 of a spell name its effects; an effect's column 9 is its amount and
    // column 11 the attribute it changes.
    static const std::vector<KitTable> tables = {
        // 5101 and 5102 are the guild's skills: their icons (column 3), names (column 5) and
        // descriptions (column 7).
        {"spell_new",
         kKitSpellFormat,
         {KitSparseRow(kKitSpellFormat, {{0, std::to_string(kKitAuraSpell)}, {32, "7301"}, {33, "7302"}}),
          KitSparseRow(kKitSpellFormat, {{0, "5101"}, {3, "guildskill01.png"}, {5, "5101"}, {7, "5102"}}),
          KitSparseRow(kKitSpellFormat, {{0, "5102"}, {3, "guildskill02.png"}, {5, "5103"}, {7, "5104"}})}},
        {"String_Spell_en",
         "us",
         {{"5101", "Deep breath"},
          {"5102", "Members dive longer."},
          {"5103", "Shoal bonus"},
          {"5104", "Members earn more gold."}}},
        {"spell_effect",
         kKitSpellEffectFormat,
         {KitSparseRow(kKitSpellEffectFormat, {{0, "7301"}, {9, "1"}, {11, "26"}}),
          KitSparseRow(kKitSpellEffectFormat, {{0, "7302"}, {9, "0"}, {11, "28"}})}},
    };
    return tables;
}

void AddAuraResources(DataFiles& out)
{
    for (const KitBuff& buff : kKitBuffs)
        out.push_back({buff.file, BuffBytes(buff)});
    for (const KitBuff& burst : kKitBursts)
        out.push_back({burst.file, GlowEffectBytes(burst.red, burst.green, burst.blue, kBurstMs)});
    for (const char* trail : kKitTrails)
        out.push_back({trail, authoring::BeffWriter().Bytes()});
}

} // namespace kit
