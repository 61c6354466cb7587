#pragma once
#include "eng/core/engTypes.h"

namespace eng {
namespace video {

// Vertex attributes: a u16 in stream records, bit (1 << value) in masks.
enum E_VERTEX_ATTRIBUTE {
    EVA_POSITION = 0,
    EVA_TEXCOORD0 = 1,
    EVA_TEXCOORD1,
    EVA_TEXCOORD2,
    EVA_TEXCOORD3,
    EVA_TEXCOORD4,
    EVA_TEXCOORD5,
    EVA_TEXCOORD6,
    EVA_TEXCOORD7,
    EVA_TEXCOORD8,
    EVA_TEXCOORD9,
    EVA_TEXCOORD10,
    EVA_TEXCOORD11,
    EVA_TEXCOORD12,
    EVA_TEXCOORD13,
    EVA_TEXCOORD14,
    EVA_TEXCOORD15 = 16,
    EVA_NORMAL = 17,
    EVA_COLOR0 = 18,
    EVA_COLOR1 = 19,
    EVA_TANGENT0 = 20,
    EVA_TANGENT1,
    EVA_TANGENT2,
    EVA_TANGENT3,
    EVA_BINORMAL0 = 24,
    EVA_BINORMAL1,
    EVA_BINORMAL2,
    EVA_BINORMAL3,
    EVA_SKIN_WEIGHTS = 28,
    EVA_SKIN_INDICES = 29,
    EVA_COUNT = 30,
    EVA_UNKNOWN = 255
};

enum E_VERTEX_ATTRIBUTE_VALUE_TYPE {
    EVAVT_BYTE = 0,
    EVAVT_UBYTE = 1,
    EVAVT_SHORT = 2,
    EVAVT_USHORT = 3,
    EVAVT_INT = 4,
    EVAVT_UINT = 5,
    EVAVT_FLOAT = 6,
    EVAVT_COUNT = 7,
    EVAVT_UNUSED = 255
};

const char* const* getStringsInternal(E_VERTEX_ATTRIBUTE*);
const char* const* getStringsInternal(E_VERTEX_ATTRIBUTE_VALUE_TYPE*);

// Default value type and component count per attribute, and byte sizes per value type.
struct SVertexAttributeTypeInspection {
    struct SDefault {
        u8 Type;
        u8 Count;
    };
    static const SDefault Defaults[EVA_COUNT];
    static const u8 ValueTypeSize[EVAVT_COUNT];

    // 0 for a value type outside the table.
    static u32 getValueTypeSize(u32 type) { return type < EVAVT_COUNT ? ValueTypeSize[type] : 0; }
};

} // namespace video
} // namespace eng
