#pragma once
// The effect library's material database "EfflibEffects.bdae": four effects (0 textured,
// 1 textured and blended, 2 textured and tinted by its colour parameter, 3 vertex-coloured).
#include <string>

namespace authoring {

extern const char* const EfflibEffectIds[4];

// The database holding the first effectCount effects.
std::string efflibEffectDatabase(int effectCount = 4);

} // namespace authoring
