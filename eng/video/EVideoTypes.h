/*
 * Numbers the choices of the render state, such as blending, depth and stencil tests, fog and
 * texturing, with small values of its own. Most enumerations end in a COUNT value, one past the
 * last usable one, which serves as an array size or range limit. getStringInternal turns a value
 * into its name by picking the table through the enumeration's type, so the order of enumerators
 * and the order of names must change together.
 */
#pragma once
// The small enumerations of the video layer and their display-name tables.
// Each getStringsInternal overload returns a static, null-terminated array
// indexed by the enumeration's value.
#include "eng/core/engTypes.h"

namespace eng {
namespace video {

// The values have gaps, so they cannot index a dense table, and no name overload below takes this
// type.
enum E_DRIVER_TYPE {
    EDT_NULL = 0,
    EDT_OGLES1 = 2,
    EDT_FIXED_PIPELINE = 7,
    EDT_OGLES2 = 8,
    EDT_PROGRAMMABLE_PIPELINE = 120
};

enum E_TRANSFORMATION_STATE { ETS_VIEW = 0, ETS_WORLD = 1, ETS_PROJECTION = 2, ETS_COUNT = 3 };

// Quarter turns of the logical screen against the device.
enum E_ORIENTATION : u32 { EOO_0 = 0, EOO_90 = 1, EOO_180 = 2, EOO_270 = 3 };

enum E_LIGHT_TYPE { ELT_POINT = 0, ELT_SPOT, ELT_DIRECTIONAL, ELT_AMBIENT, ELT_COUNT };

// The first fifteen are OpenGL's blend factors. EBF_SEPARATE is counted too, which makes EBF_COUNT
// 16.
enum E_BLEND_FACTOR {
    EBF_ZERO = 0,
    EBF_ONE,
    EBF_SRC_COLOR,
    EBF_ONE_MINUS_SRC_COLOR,
    EBF_SRC_ALPHA,
    EBF_ONE_MINUS_SRC_ALPHA,
    EBF_DST_COLOR,
    EBF_ONE_MINUS_DST_COLOR,
    EBF_DST_ALPHA,
    EBF_ONE_MINUS_DST_ALPHA,
    EBF_CONSTANT_COLOR,
    EBF_ONE_MINUS_CONSTANT_COLOR,
    EBF_CONSTANT_ALPHA,
    EBF_ONE_MINUS_CONSTANT_ALPHA,
    EBF_SRC_ALPHA_SATURATE,
    EBF_SEPARATE,
    EBF_COUNT
};

enum E_BLEND_EQUATION { EBE_ADD = 0, EBE_SUBTRACT, EBE_REVERSE_SUBTRACT, EBE_MIN, EBE_MAX, EBE_SEPARATE, EBE_COUNT };

// The first eight follow OpenGL's order, where the constants are consecutive from GL_NEVER, so
// GL_NEVER plus the value gives the matching one. ECF_SEPARATE has no such counterpart.
enum E_COMPARE_FUNC {
    ECF_NEVER = 0,
    ECF_LESS,
    ECF_EQUAL,
    ECF_LEQUAL,
    ECF_GREATER,
    ECF_NOTEQUAL,
    ECF_GEQUAL,
    ECF_ALWAYS,
    ECF_SEPARATE,
    ECF_COUNT
};

// In OpenGL's terms the plain increment and decrement clamp and the WRAP forms go round: in an
// 8-bit stencil buffer 255 stays 255 with INCR and becomes 0 with INCR_WRAP.
enum E_STENCIL_OP {
    ESO_KEEP = 0,
    ESO_ZERO,
    ESO_REPLACE,
    ESO_INCR,
    ESO_INCR_WRAP,
    ESO_DECR,
    ESO_DECR_WRAP,
    ESO_INVERT,
    ESO_SEPARATE,
    ESO_COUNT
};

// These are plain numbers, not flags: EFS_BACK | EFS_FRONT is 1, which is EFS_FRONT and not
// EFS_FRONT_AND_BACK.
enum E_FACE_SIDE { EFS_BACK = 0, EFS_FRONT, EFS_FRONT_AND_BACK, EFS_COUNT };
enum E_FACE_WINDING { EFW_CCW = 0, EFW_CW, EFW_COUNT };
enum E_POLYGON_MODE { EPM_FILL = 0, EPM_LINE, EPM_POINT, EPM_COUNT };

enum E_SHADE_MODEL { ESM_FLAT = 0, ESM_SMOOTH, ESM_COUNT };
enum E_FOG_MODE { EFM_NONE = 0, EFM_LINEAR, EFM_EXP, EFM_EXP2, EFM_COUNT };
enum E_RENDER_HINT { ERH_FASTEST = 0, ERH_NICEST, ERH_DONT_CARE, ERH_COUNT };
enum E_TEXTURE_ENV_MODE { ETEM_MODULATE = 0, ETEM_REPLACE, ETEM_DECAL, ETEM_BLEND, ETEM_ADD, ETEM_COMBINE, ETEM_COUNT };
enum E_TEXTURE_COMBINE_MODE {
    ETCM_MODULATE = 0,
    ETCM_REPLACE,
    ETCM_ADD,
    ETCM_ADD_SIGNED,
    ETCM_INTERPOLATE,
    ETCM_SUBSTRACT,
    ETCM_DOT3_RGB,
    ETCM_COUNT
};
enum E_TEXTURE_COMBINE_SOURCE { ETCS_TEXTURE = 0, ETCS_CONSTANT, ETCS_PREVIOUS, ETCS_PRIMARY_COLOR, ETCS_COUNT };
enum E_TEXTURE_COMBINE_OPERAND {
    ETCO_SRC_COLOR = 0,
    ETCO_ONE_MINUS_SRC_COLOR,
    ETCO_SRC_ALPHA,
    ETCO_ONE_MINUS_SRC_ALPHA,
    ETCO_COUNT
};
enum E_TEX_GEN_TYPE { ETGT_NONE = 0, ETGT_SIMPLE_SPHERE_MAP, ETGT_SPHERE_MAP, ETGT_COUNT };
enum E_COLOR_GEN {
    ECG_NONE = 0,
    ECG_SKINNED_OBJECTSPACE_DIRECTIONAL_LIGHT,
    ECG_SKINNED_OBJECTSPACE_POINT_LIGHT,
    ECG_OBJECTSPACE_DIRECTIONAL_LIGHT,
    ECG_OBJECTSPACE_POINT_LIGHT,
    ECG_TANGENTSPACE_DIRECTIONAL_LIGHT,
    ECG_TANGENTSPACE_POINT_LIGHT,
    ECG_COUNT
};

enum E_TEXTURE_TYPE { ETT_2D = 0, ETT_3D = 1, ETT_CUBE_MAP = 2, ETT_RECTANGLE = 3, ETT_COUNT = 4 };
enum E_TEXTURE_LAYOUT {
    ETL_LINEAR = 0,
    ETL_LINEAR_UNIFORM_PITCH = 1,
    ETL_TILED_32 = 2,
    ETL_SWIZZLED = 3,
    ETL_COUNT = 4
};
// Odd values filter linearly within a level. Values from 2 up use mipmaps, which OpenGL accepts
// for minification only.
enum E_TEXTURE_FILTER_TYPE {
    ETFT_NEAREST = 0,
    ETFT_LINEAR = 1,
    ETFT_NEAREST_MIPMAP_NEAREST = 2,
    ETFT_LINEAR_MIPMAP_NEAREST = 3,
    ETFT_NEAREST_MIPMAP_LINEAR = 4,
    ETFT_LINEAR_MIPMAP_LINEAR = 5,
    ETFT_COUNT = 6
};
// Faces of a cube map in the order OpenGL numbers them.
enum E_TEXTURE_CUBE_MAP_FACE {
    // OpenGL's face targets are consecutive, so the positive X target plus the value gives the
    // face's target.
    ETCMF_POSITIVE_X = 0,
    ETCMF_NEGATIVE_X,
    ETCMF_POSITIVE_Y,
    ETCMF_NEGATIVE_Y,
    ETCMF_POSITIVE_Z,
    ETCMF_NEGATIVE_Z,
    ETCMF_COUNT
};

// The pointer parameter only selects the overload. getStringInternal passes null, so no
// implementation may read through it.
const char* const* getStringsInternal(E_LIGHT_TYPE*);
const char* const* getStringsInternal(E_BLEND_FACTOR*);
const char* const* getStringsInternal(E_BLEND_EQUATION*);
const char* const* getStringsInternal(E_COMPARE_FUNC*);
const char* const* getStringsInternal(E_STENCIL_OP*);
const char* const* getStringsInternal(E_FACE_SIDE*);
const char* const* getStringsInternal(E_FACE_WINDING*);
const char* const* getStringsInternal(E_POLYGON_MODE*);
const char* const* getStringsInternal(E_SHADE_MODEL*);
const char* const* getStringsInternal(E_FOG_MODE*);
const char* const* getStringsInternal(E_RENDER_HINT*);
const char* const* getStringsInternal(E_TEXTURE_ENV_MODE*);
const char* const* getStringsInternal(E_TEXTURE_COMBINE_MODE*);
const char* const* getStringsInternal(E_TEXTURE_COMBINE_SOURCE*);
const char* const* getStringsInternal(E_TEXTURE_COMBINE_OPERAND*);
const char* const* getStringsInternal(E_TEX_GEN_TYPE*);
const char* const* getStringsInternal(E_COLOR_GEN*);
const char* const* getStringsInternal(E_TEXTURE_TYPE*);
const char* const* getStringsInternal(E_TEXTURE_LAYOUT*);
const char* const* getStringsInternal(E_TEXTURE_FILTER_TYPE*);

// The name of one value, or null for a value past the table (read through the
// table so that an out-of-range byte from a file never indexes past it).
template <class E>
const char* getStringInternal(E value)
{
    const char* const* names = getStringsInternal(static_cast<E*>(nullptr));
    // A negative value turns into a very large number and so ends up past the table.
    const u32 v = static_cast<u32>(value);
    // Walks to the terminator instead of indexing: with two names, value 7 stops at index 2 and
    // gives null. A null entry in the middle of a table would hide the names after it.
    for (u32 i = 0; names[i]; ++i)
        if (i == v)
            return names[i];
    return nullptr;
}

} // namespace video
} // namespace eng
