#pragma once
#include "eng/core/engTypes.h"

namespace eng {
namespace scene {

// Four characters whose bytes in memory spell the code, first character lowest.
constexpr u32 MAKE_SCENE_NODE_TYPE(char a, char b, char c, char d)
{
    return (u32)(u8)a | ((u32)(u8)b << 8) | ((u32)(u8)c << 16) | ((u32)(u8)d << 24);
}

enum E_SCENE_NODE_TYPE : u32 {
    ESNT_UNKNOWN = MAKE_SCENE_NODE_TYPE('u', 'n', 'k', 'n'),
    ESNT_EMPTY = MAKE_SCENE_NODE_TYPE('e', 'm', 't', 'y'),
    ESNT_SCENE_MANAGER = MAKE_SCENE_NODE_TYPE('s', 'm', 'g', 'r'),
    ESNT_DUMMY_TRANSFORMATION = MAKE_SCENE_NODE_TYPE('d', 'm', 'm', 'y'),
    ESNT_LIGHT = MAKE_SCENE_NODE_TYPE('l', 'g', 'h', 't'),
    ESNT_CAMERA = MAKE_SCENE_NODE_TYPE('c', 'a', 'm', '_'),
    ESNT_MESH = MAKE_SCENE_NODE_TYPE('m', 'e', 's', 'h'),
    ESNT_ANIMATED_MESH = MAKE_SCENE_NODE_TYPE('a', 'm', 's', 'h'),
    ESNT_BILLBOARD = MAKE_SCENE_NODE_TYPE('b', 'i', 'l', 'l'),
    ESNT_SKY_BOX = MAKE_SCENE_NODE_TYPE('s', 'k', 'y', '_'),
    ESNT_TEXT = MAKE_SCENE_NODE_TYPE('t', 'e', 'x', 't'),
    ESNT_TERRAIN = MAKE_SCENE_NODE_TYPE('t', 'e', 'r', 'r'),
    ESNT_SHADOW_VOLUME = MAKE_SCENE_NODE_TYPE('s', 'h', 'd', 'w'),
    ESNT_PARTICLE_SYSTEM = MAKE_SCENE_NODE_TYPE('p', 't', 'c', 'l'),
    ESNT_BATCH = MAKE_SCENE_NODE_TYPE('b', 'a', 's', 'n'),
    ESNT_ANY = MAKE_SCENE_NODE_TYPE('a', 'n', 'y', '_')
};

enum E_SCENE_NODE_RENDER_PASS {
    RENDER_PASS_CAMERA = 0,
    RENDER_PASS_LIGHT,
    RENDER_PASS_SKY_BOX,
    RENDER_PASS_AUTOMATIC,
    RENDER_PASS_SOLID,
    RENDER_PASS_SHADOW_VOLUME,
    RENDER_PASS_SORTED_BY_DATA,
    RENDER_PASS_SHADOW_RECEIVER,
    RENDER_PASS_TRANSPARENT,
    RENDER_PASS_NONE
};

// A registration layer that stands for the node's own rendering layer.
constexpr s32 NODE_RENDERING_LAYER = 0x7FFFFFFF;

// The sphere test never culls (the batch node reads it as "all visible").
enum E_CULLING_TYPE : s32 {
    CULLING_OFF = 0,
    CULLING_BOX = 1,
    CULLING_FRUSTUM_BOX = 2,
    CULLING_FRUSTUM_SPHERE = 4,
    CULLING_FRUSTUM_BOX_3 = 8
};

// Names of the culling types in attribute sets, null-terminated; see cullingTypeFromName.
extern const char* const AutomaticCullingNames[];
// The name of a culling value ("false" for 0 ... "frustum_box_3" for 8), null for others.
const char* cullingTypeName(E_CULLING_TYPE type);
// The culling value of a name; CULLING_OFF for an unknown or empty name.
E_CULLING_TYPE cullingTypeFromName(const char* name);

enum E_SCENE_NODE_ANIMATOR_TYPE {
    ESNAT_FLY_CIRCLE = 0,
    ESNAT_FLY_STRAIGHT,
    ESNAT_FOLLOW_SPLINE,
    ESNAT_ROTATION,
    ESNAT_TEXTURE,
    ESNAT_DELETION,
    ESNAT_COLLISION_RESPONSE,
    ESNAT_CAMERA_FPS,
    ESNAT_CAMERA_MAYA,
    ESNAT_UNKNOWN = 10
};

} // namespace scene
} // namespace eng
