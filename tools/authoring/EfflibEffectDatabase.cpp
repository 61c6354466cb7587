/*
 * Builds a database of effects that are given nothing but their ids, in table order.
 */
#include "authoring/EfflibEffectDatabase.h"

#include "authoring/SceneDatabaseBuilder.h"

namespace authoring {

const char* const EfflibEffectIds[4] = {"efflib_textured", "efflib_textured_blend", "efflib_textured_tint",
                                        "efflib_vertex_colour"};

std::string efflibEffectDatabase(int effectCount)
{
    SceneDatabaseBuilder builder;
    // A count above 4 stops at the table's end; zero or less adds no effect.
    for (int i = 0; i < effectCount && i < 4; ++i) {
        eng::collada::SEffect effect;
        effect.Id = EfflibEffectIds[i];
        builder.image().Effects.push_back(effect);
    }
    return builder.bytes();
}

} // namespace authoring
