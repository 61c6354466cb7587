/*
 * Maps an animation's channel type to the shared track object that can evaluate it, or to null if
 * none fits. Node transforms are chosen by type and by how their keys are stored, material
 * parameters by value type, value count and component mask, and everything else by type alone. The
 * choice fixes which kind of target pointer the track will cast to, so a wrong entry here leads to
 * a bad cast later and not to an error at selection.
 */
#include "eng/collada/CColladaDatabase.h"
#include "eng/collada/MaterialTracks.h"
#include "eng/collada/RotationTracks.h"
#include "eng/collada/ScalarTracks.h"
#include "eng/collada/VectorTrackMixins.h"

#include <array>

// Which shared track serves an animation.
namespace eng {
namespace collada {

using namespace animation_track;

namespace {

// Wraps a mixin, which knows the target and key format, in the generic vector track. Each distinct
// mixin type yields its own instantiation.
template <class Mixin>
IAnimationTrackEx* vectorTrack()
{
    return CVirtualEx<CApplyValueEx<core::vector3d<f32>, Mixin>>::getInstance();
}

// Same wrapping with a quaternion as the value type, for node rotations.
template <class Mixin>
IAnimationTrackEx* rotationTrack()
{
    return CVirtualEx<CApplyValueEx<core::quaternion, Mixin>>::getInstance();
}

// Node transform tracks for keys stored as K.
template <class K>
IAnimationTrackEx* nodeTrack(int type)
{
    // Types 1 and 10 carry whole vectors, and the three types after each carry X, Y and Z alone.
    // The index argument, not the name type, selects the component.
    switch (type) {
    case 1: return vectorTrack<CSceneNodePositionMixin<K>>();
    case 2: return vectorTrack<CSceneNodePositionComponentMixin<CSceneNodePositionXEx<K>, 0, K>>();
    case 3: return vectorTrack<CSceneNodePositionComponentMixin<CSceneNodePositionYEx<K>, 1, K>>();
    case 4: return vectorTrack<CSceneNodePositionComponentMixin<CSceneNodePositionZEx<K>, 2, K>>();
    case 5: return rotationTrack<CSceneNodeQuaternionMixin<K>>();
    // These four types share one track whose template arguments do not tell them apart.
    case 6:
    case 7:
    case 8:
    case 9: return rotationTrack<CSceneNodeQuaternionAngleMixin<K>>();
    case 10: return vectorTrack<CSceneNodeScaleMixin<K>>();
    case 11: return vectorTrack<CSceneNodeScaleComponentMixin<CSceneNodeScaleXEx<K>, 0, K>>();
    case 12: return vectorTrack<CSceneNodeScaleComponentMixin<CSceneNodeScaleYEx<K>, 1, K>>();
    case 13: return vectorTrack<CSceneNodeScaleComponentMixin<CSceneNodeScaleZEx<K>, 2, K>>();
    default: return nullptr;
    }
}

bool isOneOf(int type, std::initializer_list<int> types)
{
    for (int t : types)
        if (t == type)
            return true;
    return false;
}

// The order of tests matters: the last line turns every type not caught earlier into a plain
// float. A type with another layout or target needs its test above it.
IAnimationTrackEx* otherTrack(int type)
{
    if (type == 14)
        return &CWeightEx::s_Instance;
    if (type == 16)
        return vectorTrack<CLightColorMixin<u8>>();
    if (type == 20)
        return &CVisibilityEx::s_Instance;
    // Whole emitter vectors. Except for 33 and 39, each is followed by its X, Y and Z types, as in
    // 51 and then 52, 53 and 54; the three lists below must stay in step with this one.
    if (isOneOf(type, {33, 39, 51, 55, 59, 66, 70, 82}))
        return vectorTrack<CEmitter3dParamMixin<f32>>();
    if (isOneOf(type, {52, 56, 60, 67, 71, 83}))
        return vectorTrack<CEmitter3dParamComponentMixin<CEmitter3dParamXEx<f32>, 0, f32>>();
    if (isOneOf(type, {53, 57, 61, 68, 72, 84}))
        return vectorTrack<CEmitter3dParamComponentMixin<CEmitter3dParamYEx<f32>, 1, f32>>();
    if (isOneOf(type, {54, 58, 62, 69, 73, 85}))
        return vectorTrack<CEmitter3dParamComponentMixin<CEmitter3dParamZEx<f32>, 2, f32>>();
    // All five types get the same object, which reads every field's channel itself.
    if (type >= 105 && type <= 109)
        return &CTextureTransformEx::s_Instance;
    // Types without a track. They must be refused before the fallback, which would treat them as
    // floats.
    if (isOneOf(type, {15, 17, 18, 19}) || (type >= 21 && type <= 27) || (type >= 89 && type <= 103))
        return nullptr;
    return &CFloatEx::s_Instance;
}

// Tracks of N floats driving the whole parameter (-1) or component K.
template <int N, int K>
IAnimationTrackEx* floatTrack()
{
    // One float is stored as a plain scalar and more as an array, hence the separate branches;
    // only the chosen one is instantiated.
    if constexpr (N == 1)
        return CMaterialTrack<f32, f32, 1, f32, K>::getInstance();
    else if constexpr (N == 2)
        return CMaterialTrack<f32[2], f32, 2, core::vector2d<f32>, K>::getInstance();
    else if constexpr (N == 3)
        return CMaterialTrack<f32[3], f32, 3, core::vector3d<f32>, K>::getInstance();
    else
        return CMaterialTrack<f32[4], f32, 4, core::vector4d<f32>, K>::getInstance();
}

template <int K>
IAnimationTrackEx* colourTrack()
{
    return CMaterialTrack<u8[4], u8, 4, video::SColor, K>::getInstance();
}

// One float per key: rows by the target's component count, columns by the mask.
typedef std::array<std::array<IAnimationTrackEx*, 5>, 4> SFloatTable;

// Row is the component count minus 1; column 0 drives the whole parameter and columns 1 to 4 one
// component. A count of 3 with mask 4 gives row 2, column 3, which is floatTrack<3, 2>. Null marks
// a component the target lacks. The table is built on the first call.
const SFloatTable& oneFloatTable()
{
    static const SFloatTable table = {{
        {floatTrack<1, -1>(), floatTrack<1, -1>(), nullptr, nullptr, nullptr},
        {floatTrack<2, -1>(), floatTrack<2, 0>(), floatTrack<2, 1>(), nullptr, nullptr},
        {floatTrack<3, -1>(), floatTrack<3, 0>(), floatTrack<3, 1>(), floatTrack<3, 2>(), nullptr},
        {floatTrack<4, -1>(), floatTrack<4, 0>(), floatTrack<4, 1>(), floatTrack<4, 2>(), floatTrack<4, 3>()},
    }};
    return table;
}

// Only a single set bit picks a component; masks such as 0, 3 or 15 fall back to column 0, the
// whole parameter.
int maskColumn(u32 mask)
{
    switch (mask) {
    case 1: return 1;
    case 2: return 2;
    case 4: return 3;
    case 8: return 4;
    default: return 0;
    }
}

// Stricter than the float case: with one value per key, a mask that is neither a single bit nor 15
// gives null and not the whole colour.
IAnimationTrackEx* colourMaterialTrack(const SAnimation& animation)
{
    switch (animation.Value.ValueCount) {
    case 3: return CMaterialTrack<u8[3], u8, 3, video::SColor, -1>::getInstance();
    case 4: return colourTrack<-1>();
    case 1:
        if (animation.Components.TargetComponentCount < 2)
            return nullptr;
        switch (animation.Components.Mask) {
        case 1: return colourTrack<0>();
        case 2: return colourTrack<1>();
        case 4: return colourTrack<2>();
        case 8: return colourTrack<3>();
        case 15: return colourTrack<-1>();
        default: return nullptr;
        }
    default: return nullptr;
    }
}

IAnimationTrackEx* floatMaterialTrack(const SAnimation& animation)
{
    switch (animation.Value.ValueCount) {
    case 2: return floatTrack<2, -1>();
    case 3: return floatTrack<3, -1>();
    case 4: return floatTrack<4, -1>();
    case 1: {
        // The count indexes the table, and n - 1 with n = 0 would wrap to a huge row, so it is
        // checked first.
        const int n = animation.Components.TargetComponentCount;
        if (n < 1 || n > 4)
            return nullptr;
        return oneFloatTable()[size_t(n - 1)][size_t(maskColumn(animation.Components.Mask))];
    }
    default: return nullptr;
    }
}

IAnimationTrackEx* materialTrack(const SAnimation& animation)
{
    // Value type 1 selects byte colours and 6 selects floats; other value types have no material
    // track.
    if (animation.Value.ValueType == 1)
        return colourMaterialTrack(animation);
    if (animation.Value.ValueType == 6)
        return floatMaterialTrack(animation);
    return nullptr;
}

} // namespace

// Callers must expect null, for a missing animation as well as for an unsupported type or storage.
// The returned object is shared between animations, so it is not the caller's to delete.
IAnimationTrackEx* CColladaDatabase::getAnimationTrackEx(const SAnimation* animation)
{
    if (!animation)
        return nullptr;
    const int type = animation->Channel.ChannelType;
    if (type < 1 || type > 109)
        return nullptr;
    if (type <= 13) {
        // Without quantization the keys are plain floats, storage 2. Only node transforms look at
        // this setting; the other tracks have a fixed key format.
        const int storage = animation->Quantization ? animation->Quantization->StorageType : 2;
        switch (storage) {
        case 0: return nodeTrack<char>(type);
        case 1: return nodeTrack<short>(type);
        case 2: return nodeTrack<f32>(type);
        default: return nullptr;
        }
    }
    // Has to come before otherTrack, whose fallback would give type 104 a plain float track.
    if (type == 104)
        return materialTrack(*animation);
    return otherTrack(type);
}

} // namespace collada
} // namespace eng
