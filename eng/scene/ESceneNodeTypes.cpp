/*
 * Translates culling types to names and back through two parallel arrays. Each direction searches
 * one array and returns the entry at the same index of the other, so a new type needs an entry at
 * the same place in both.
 */
#include "eng/scene/ESceneNodeTypes.h"

#include <cstring>

namespace eng {
namespace scene {

const char* const AutomaticCullingNames[] = {"false", "box", "frustum_box", "frustum_sphere", "frustum_box_3",
                                             nullptr};

namespace {
// Position in the name list -> value; the list's positions are not the values.
const E_CULLING_TYPE CullingValues[] = {CULLING_OFF, CULLING_BOX, CULLING_FRUSTUM_BOX, CULLING_FRUSTUM_SPHERE,
                                        CULLING_FRUSTUM_BOX_3};
} // namespace

const char* cullingTypeName(E_CULLING_TYPE type)
{
    for (u32 i = 0; i < sizeof(CullingValues) / sizeof(CullingValues[0]); ++i)
        if (CullingValues[i] == type)
            return AutomaticCullingNames[i];
    return nullptr;
}

E_CULLING_TYPE cullingTypeFromName(const char* name)
{
    // A null name fails the condition at once, and an unknown one runs to the closing null; both
    // end at CULLING_OFF.
    for (u32 i = 0; name && AutomaticCullingNames[i]; ++i)
        if (std::strcmp(name, AutomaticCullingNames[i]) == 0)
            return CullingValues[i];
    return CULLING_OFF;
}

} // namespace scene
} // namespace eng
