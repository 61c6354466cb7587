#pragma once
// A creature's look is a chain of table rows: its prototype names an appearance, the
// appearance a display row, the display a model row and, for avatar bodies, an extra row.
#include "Game/data/CreatureRows.h"

#include <cstdint>
#include <string>

struct CreatureLook {
    const NPCPrototype* prototype = nullptr;
    const NPCAppearance* appearance = nullptr;
    const CreatureDisplayInfo* display = nullptr;
    const CreatureModelData* model = nullptr;
    // Null when the display names none (0) or names a missing row.
    const CreatureDisplayInfoExtra* extra = nullptr;
};

// Follows the chain from a prototype id as far as its rows exist; true when the prototype,
// appearance, display and model rows all exist.
bool FindCreatureLook(uint32_t prototypeId, CreatureLook& look);

// The creature's name in the loaded language (empty without a prototype or name row).
std::string CreatureName(uint32_t prototypeId);
