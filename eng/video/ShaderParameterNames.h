#pragma once
// Classification of shader uniform and attribute names, and the display names
// of the shader parameter enumerations.
#include "eng/core/SharedString.h"
#include "eng/video/EVertexAttributes.h"
#include "eng/video/SShaderParameterDef.h"

namespace eng {
namespace video {

const char* const* getStringsInternal(E_SHADER_PARAMETER_TYPE*);
const char* const* getStringsInternal(E_SHADER_PARAMETER_VALUE_TYPE*);

// The type a uniform name stands for (digits and bracketed indices ignored), 255 when unknown.
E_SHADER_PARAMETER_TYPE guessShaderParameterType(const char* name);
// The vertex attribute an attribute name stands for (the part after the first '.'), 255 when unknown.
E_VERTEX_ATTRIBUTE guessShaderVertexAttribute(const char* name);
// "light" followed by the first run of digits after it; empty without "light".
core::SSharedString getLightParameterName(const char* name);
// The decimal number after the first occurrence of stem (modulo 256); 255 when none.
u8 guessSubIdFromName(const char* name, const char* stem);
// The sub-index of a parameter of that type; 255 when the type has none.
u8 guessSubIdFromName(const char* name, E_SHADER_PARAMETER_TYPE type);
// Stable reorder: automatic parameters (types 38-67) first; returns their number.
u16 sortParameters(SShaderParameterDef* defs, u16 count);

inline bool isAutomaticShaderParameterType(u32 type) { return type >= ESPT_POINT_SIZE && type <= ESPT_TIME; }

} // namespace video
} // namespace eng
