/*
 * Supplies the target side of the three-component tracks: how to write three values to a node, an
 * emitter parameter or a light, and how to read them back. Each mixin also states its key type,
 * component count and which component the keys drive, and the generic track built around it uses
 * these static members without any virtual call in the mixin. The target pointer is cast
 * unchecked, so it must match the mixin.
 */
#pragma once
// Targets of the three-component tracks: node position and scale (whole or one
// component), emitter vector parameters and light colours.
#include "eng/collada/CApplyValueEx.h"
#include "eng/scene/ISceneNode.h"
#include "eng/video/CLight.h"

namespace eng {
namespace collada {
namespace animation_track {

// KeyedIndex is -1 when keys hold the whole vector, or 0, 1 or 2 when they drive X, Y or Z alone.
// K is the stored key type; components are handled as floats whatever K is.
template <class K, int KeyedIndex>
struct SFloat3Mixin {
    typedef f32 Component;
    typedef K KeyType;
    static const int Count = 3;
    static const int KeyedComponent = KeyedIndex;
};

// Scene-node vectors, reached through the setter and getter the base names.
template <class K, int KeyedIndex, void (scene::ISceneNode::*Set)(const core::vector3d<f32>&),
          const core::vector3d<f32>& (scene::ISceneNode::*Get)() const>
struct SNodeVectorMixin : SFloat3Mixin<K, KeyedIndex> {
    // Always sets all three components through the setter, so v must be complete even when the
    // keys drive only one of them.
    static void write(void* target, const f32* v, CApplicatorInfo*)
    {
        (static_cast<scene::ISceneNode*>(target)->*Set)(core::vector3d<f32>(v[0], v[1], v[2]));
    }
    // Reads the node's current vector, which is where the components that are not keyed can be
    // taken from.
    static void read(void* target, f32* out)
    {
        const core::vector3d<f32>& v = (static_cast<scene::ISceneNode*>(target)->*Get)();
        out[0] = v.X;
        out[1] = v.Y;
        out[2] = v.Z;
    }
};

// The -1 marks whole-vector keys. Setter and getter are template arguments, so position and scale
// share one implementation.
template <class K>
struct CSceneNodePositionMixin
    : SNodeVectorMixin<K, -1, &scene::ISceneNode::setPosition, &scene::ISceneNode::getPosition> {};
template <class K>
struct CSceneNodeScaleMixin : SNodeVectorMixin<K, -1, &scene::ISceneNode::setScale, &scene::ISceneNode::getScale> {};

// Names of the one-component forms; the index is the mixin's second argument.
template <class K> struct CSceneNodePositionXEx {};
template <class K> struct CSceneNodePositionYEx {};
template <class K> struct CSceneNodePositionZEx {};
template <class K> struct CSceneNodeScaleXEx {};
template <class K> struct CSceneNodeScaleYEx {};
template <class K> struct CSceneNodeScaleZEx {};
template <class K> struct CEmitter3dParamXEx {};
template <class K> struct CEmitter3dParamYEx {};
template <class K> struct CEmitter3dParamZEx {};

// Name is not used in the body; it only makes the type distinct. Index alone decides the keyed
// component, so the two must be kept in agreement.
template <class Name, int Index, class K>
struct CSceneNodePositionComponentMixin
    : SNodeVectorMixin<K, Index, &scene::ISceneNode::setPosition, &scene::ISceneNode::getPosition> {};
template <class Name, int Index, class K>
struct CSceneNodeScaleComponentMixin
    : SNodeVectorMixin<K, Index, &scene::ISceneNode::setScale, &scene::ISceneNode::getScale> {};

// Three floats of an emitter parameter, in plain memory.
template <class K, int KeyedIndex>
struct SEmitterMixin : SFloat3Mixin<K, KeyedIndex> {
    // The parameter must be three consecutive floats, 12 bytes, because nothing but its address is
    // known here.
    static void write(void* target, const f32* v, CApplicatorInfo*) { std::memcpy(target, v, 3 * sizeof(f32)); }
    static void read(void* target, f32* out) { std::memcpy(out, target, 3 * sizeof(f32)); }
};
template <class K>
struct CEmitter3dParamMixin : SEmitterMixin<K, -1> {};
// Still reads and writes all three floats; Index only tells the track which one the keys drive.
template <class Name, int Index, class K>
struct CEmitter3dParamComponentMixin : SEmitterMixin<K, Index> {};

// A light's diffuse colour from three bytes.
template <class K>
struct CLightColorMixin {
    // Components stay bytes here, unlike in the float mixins, and become floats only when written
    // to the light.
    typedef u8 Component;
    typedef K KeyType;
    static const int Count = 3;
    static const int KeyedComponent = -1;
    // Maps 0..255 to 0..1, so 51 becomes 0.2. Alpha is not animated and is set to 1 on each write.
    static void write(void* target, const u8* v, CApplicatorInfo*)
    {
        static_cast<video::CLight*>(target)->DiffuseColor =
            video::SColorf(f32(v[0]) / 255.0f, f32(v[1]) / 255.0f, f32(v[2]) / 255.0f, 1.0f);
    }
    // The conversion truncates, so 0.5 * 255 = 127.5 reads back as 127. Alpha is left out,
    // matching the count of 3.
    static void read(void* target, u8* out)
    {
        const video::SColorf& c = static_cast<video::CLight*>(target)->DiffuseColor;
        out[0] = u8(int(c.r * 255));
        out[1] = u8(int(c.g * 255));
        out[2] = u8(int(c.b * 255));
    }
};

} // namespace animation_track
} // namespace collada
} // namespace eng
