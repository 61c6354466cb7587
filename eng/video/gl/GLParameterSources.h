#pragma once
// Where a bound parameter's definition and value block come from: the material or
// the global parameters. Shared by both GL pipelines' parameter commits.
#include "eng/video/CGlobalMaterialParameterManager.h"
#include "eng/video/CMaterial.h"
#include "eng/video/CMaterialRenderer.h"

#include <cstring>

namespace eng {
namespace video {
namespace glparam {

inline const SShaderParameterDef* sourceDef(const CMaterial& m, u16 id)
{
    const CMaterialRenderer* r = m.getMaterialRenderer().get();
    return r && id < r->getParameterCount() ? &r->getParameterDefs()[id] : nullptr;
}
inline const SShaderParameterDef* sourceDef(const CGlobalMaterialParameterManager& g, u16 id)
{
    return g.getParameterDef(id);
}
inline const u8* sourceValues(const CMaterial& m) { return m.getValuesImpl(); }
inline const u8* sourceValues(const CGlobalMaterialParameterManager& g) { return g.getValues(); }

// A value of the block, which keeps no alignment.
template <class T>
T loadValue(const u8* p)
{
    T v;
    std::memcpy(&v, p, sizeof(T));
    return v;
}

} // namespace glparam
} // namespace video
} // namespace eng
