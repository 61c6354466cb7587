/*
 * Evaluates single floats, morph weights, node visibility and texture transforms, and writes the
 * results to a caller's buffer or onto the animated target. Key-based calls read stored keys
 * through an accessor; blended and added calls take values already evaluated, packed one after
 * another, with one weight each. The first three kinds read channel 0 by key index. The texture
 * transform searches its channels by time instead, because each of its fields has keys of its own.
 * Values move through memcpy, so buffers need no particular alignment.
 */
#include "eng/collada/ScalarTracks.h"
#include "eng/collada/TrackKeys.h"
#include "eng/scene/ISceneNode.h"
#include "eng/video/CMaterial.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace eng {
namespace collada {
namespace animation_track {

// One object of each class serves all animations of its kind; the classes add no data members, so
// nothing about a particular animation may be stored in them.
CFloatEx CFloatEx::s_Instance;
CWeightEx CWeightEx::s_Instance;
CVisibilityEx CVisibilityEx::s_Instance;
CTextureTransformEx CTextureTransformEx::s_Instance;

namespace {

// The index counts four-byte items, not bytes: i = 3 reads bytes 12 to 15. Copying avoids both an
// alignment demand and a type-punned pointer.
f32 loadFloat(const void* p, int i = 0)
{
    f32 v;
    std::memcpy(&v, static_cast<const u8*>(p) + size_t(i) * 4, 4);
    return v;
}

void storeFloat(void* p, f32 v)
{
    std::memcpy(p, &v, 4);
}

// Visibility values travel as whole words holding 0 or 1, so they are compared as integers and not
// as floats.
u32 loadWord(const void* p, int i = 0)
{
    u32 v;
    std::memcpy(&v, static_cast<const u8*>(p) + size_t(i) * 4, 4);
    return v;
}

void storeWord(void* p, u32 v)
{
    std::memcpy(p, &v, 4);
}

// A negative k becomes a huge unsigned item number and fails the range check in readKeyItem, so it
// reads as 0 like a key past the end.
f32 key(const SAnimationAccessor& acc, int k)
{
    return readKeyItem<f32>(acc, u32(k), 0);
}

// f = 0 returns a exactly. With a = 2, b = 6 and f = 0.25 the result is 2 + 0.25 * 4 = 3.
f32 lerp(f32 a, f32 b, f32 f)
{
    return a + f * (b - a);
}

} // namespace

// One float.

void CFloatEx::getIdentityValue(void* out) const { storeFloat(out, 0); }

// The weights are used as given and not normalised: values 2 and 4 with weights 0.25 and 0.75 give
// 3.5, and with weights 1 and 1 give 6. A count of 0 gives 0, the identity value.
f32 CFloatEx::weightedSum(const void* values, const float* weights, int count)
{
    f32 sum = 0;
    for (int i = 0; i < count; ++i)
        sum += weights[i] * loadFloat(values, i);
    return sum;
}

void CFloatEx::getBlendedValue(const void* values, const float* weights, int count, void* out) const
{
    storeFloat(out, weightedSum(values, weights, count));
}

// For a scalar, adding and blending are the same sum; what differs is the weights and values the
// caller passes.
void CFloatEx::getAddedValue(const void* values, const float* weights, int count, void* out) const
{
    storeFloat(out, weightedSum(values, weights, count));
}

void CFloatEx::getKeyBasedValue(const Acc& acc, int key0, int key1, float f, void* out) const
{
    storeFloat(out, lerp(key(acc, key0), key(acc, key1), f));
}

// Interpolates first and subtracts the base key afterwards: keys 10 and 14 at f = 0.5 with a base
// key of 4 give 12 - 4 = 8.
void CFloatEx::getKeyBasedValue(const Acc& acc, int baseKey, int key0, int key1, float f, void* out) const
{
    storeFloat(out, lerp(key(acc, key0), key(acc, key1), f) - key(acc, baseKey));
}

void CFloatEx::getKeyBasedValue(const Acc& acc, int k, void* out) const { storeFloat(out, key(acc, k)); }

void CFloatEx::getKeyBasedValue(const Acc& acc, int baseKey, int k, void* out) const
{
    storeFloat(out, key(acc, k) - key(acc, baseKey));
}

// The target is plain memory of at least four bytes, overwritten as a whole; the applicator info
// plays no part.
void CFloatEx::applyValue(const void* value, void* target, CApplicatorInfo*) const { std::memcpy(target, value, 4); }

// Morph weights.

void CWeightEx::applyBlendedValue(const void* values, const float* weights, int count, void* target,
                                  CApplicatorInfo*) const
{
    storeFloat(target, weightedSum(values, weights, count));
}

// The unnamed second parameter is the base key. Dropping it makes the relative form return the
// same weight as the absolute one.
void CWeightEx::getKeyBasedValue(const Acc& acc, int, int key0, int key1, float f, void* out) const
{
    CFloatEx::getKeyBasedValue(acc, key0, key1, f, out);
}

void CWeightEx::getKeyBasedValue(const Acc& acc, int, int k, void* out) const
{
    CFloatEx::getKeyBasedValue(acc, k, out);
}

void CWeightEx::applyAddedValue(const void* values, const float* weights, int count, void* target) const
{
    storeFloat(target, weightedSum(values, weights, count));
}

void CWeightEx::applyKeyBasedValue(const Acc& acc, int baseKey, int k, void* target, CApplicatorInfo*) const
{
    storeFloat(target, key(acc, k) - key(acc, baseKey));
}

// Visibility.

bool CVisibilityEx::visibleKey(const Acc& acc, int k) { return key(acc, k) >= 1.0f; }

// Tests for a non-zero weight, so a negative weight counts as well, and the size of a weight makes
// no difference. The comparison is exact, which relies on values being stored as the words 0 and
// 1.
bool CVisibilityEx::anyWeighted(const void* values, const float* weights, int count, u32 value)
{
    for (int i = 0; i < count; ++i)
        if (weights[i] != 0 && loadWord(values, i) == value)
            return true;
    return false;
}

void CVisibilityEx::getIdentityValue(void* out) const { storeWord(out, 1); }

// Hidden wins a blend: values 1 and 0 with weights 0.9 and 0.1 give 0. With no weighted input the
// result is 1, the same as the identity.
void CVisibilityEx::getBlendedValue(const void* values, const float* weights, int count, void* out) const
{
    storeWord(out, anyWeighted(values, weights, count, 0) ? 0 : 1);
}

// Visible wins an addition, the reverse of a blend: values 1 and 0 with weights 0.1 and 0.9 give
// 1. With no weighted input the result is 0.
void CVisibilityEx::getAddedValue(const void* values, const float* weights, int count, void* out) const
{
    storeWord(out, anyWeighted(values, weights, count, 1) ? 1 : 0);
}

void CVisibilityEx::applyBlendedValue(const void* values, const float* weights, int count, void* target,
                                      CApplicatorInfo*) const
{
    scene::ISceneNode* node = static_cast<scene::ISceneNode*>(target);
    // The default is set first and overturned only by a weighted 0, so a node with no contributing
    // values ends up visible.
    node->setVisible(true);
    if (anyWeighted(values, weights, count, 0))
        node->setVisible(false);
}

void CVisibilityEx::applyAddedValue(const void* values, const float* weights, int count, void* target,
                                    CApplicatorInfo*) const
{
    scene::ISceneNode* node = static_cast<scene::ISceneNode*>(target);
    // Starts from hidden, so the node ends up visible only if some weighted value is 1.
    node->setVisible(false);
    if (anyWeighted(values, weights, count, 1))
        node->setVisible(true);
}

// Visibility steps and is never interpolated: key0 holds for the whole interval, so f and the
// second key are ignored.
void CVisibilityEx::getKeyBasedValue(const Acc& acc, int key0, int, float, void* out) const
{
    storeWord(out, visibleKey(acc, key0) ? 1 : 0);
}

void CVisibilityEx::getKeyBasedValue(const Acc& acc, int, int key0, int, float, void* out) const
{
    storeWord(out, visibleKey(acc, key0) ? 1 : 0);
}

void CVisibilityEx::getKeyBasedValue(const Acc& acc, int k, void* out) const
{
    storeWord(out, visibleKey(acc, k) ? 1 : 0);
}

void CVisibilityEx::getKeyBasedValue(const Acc& acc, int, int k, void* out) const
{
    storeWord(out, visibleKey(acc, k) ? 1 : 0);
}

// The target is a scene node and not a float in memory, so the state has to go through setVisible.
void CVisibilityEx::applyKeyBasedValue(const Acc& acc, int key0, int, float, void* target, CApplicatorInfo*) const
{
    static_cast<scene::ISceneNode*>(target)->setVisible(visibleKey(acc, key0));
}

void CVisibilityEx::applyKeyBasedValue(const Acc& acc, int k, void* target, CApplicatorInfo*) const
{
    static_cast<scene::ISceneNode*>(target)->setVisible(visibleKey(acc, k));
}

void CVisibilityEx::applyKeyBasedValue(const Acc& acc, int, int key0, int, float, void* target,
                                       CApplicatorInfo*) const
{
    static_cast<scene::ISceneNode*>(target)->setVisible(visibleKey(acc, key0));
}

void CVisibilityEx::applyKeyBasedValue(const Acc& acc, int, int k, void* target, CApplicatorInfo*) const
{
    static_cast<scene::ISceneNode*>(target)->setVisible(visibleKey(acc, k));
}

void CVisibilityEx::applyValue(const void* value, void* target, CApplicatorInfo*) const
{
    static_cast<scene::ISceneNode*>(target)->setVisible(*static_cast<const u8*>(value) != 0);
}

void CVisibilityEx::retrieveValue(void* target, void* out) const
{
    const bool visible = static_cast<scene::ISceneNode*>(target)->getFlags() & scene::ISceneNode::NODE_VISIBLE;
    *static_cast<u8*>(out) = visible ? 1 : 0;
}

// Texture transforms.

void CTextureTransformEx::getIdentityValue(void* out) const
{
    // Offsets and rotation rest at 0 but both scales at 1; an all-zero transform would collapse
    // the texture coordinates.
    const STextureTransform identity = {{0, 0, 0, 1, 1}};
    std::memcpy(out, &identity, sizeof identity);
}

// Each value is five packed floats, so field 3 of value 2 is float 13. Summing into a local keeps
// the inputs intact even if out points into them. The sum starts from 0, so weights should total 1
// to keep scales: two scales of 1 weighted 0.5 each give 1.
void CTextureTransformEx::getBlendedValue(const void* values, const float* weights, int count, void* out) const
{
    STextureTransform sum = {{0, 0, 0, 0, 0}};
    for (int i = 0; i < count; ++i)
        for (int field = 0; field < 5; ++field)
            sum.Field[field] += weights[i] * loadFloat(values, i * 5 + field);
    std::memcpy(out, &sum, sizeof sum);
}

void CTextureTransformEx::getAddedValue(const void* values, const float* weights, int count, void* out) const
{
    getBlendedValue(values, weights, count, out);
}

void CTextureTransformEx::applyBlendedValue(const void* values, const float* weights, int count, void* target,
                                            CApplicatorInfo* info) const
{
    STextureTransform value;
    getBlendedValue(values, weights, count, &value);
    setMatrix(value, target, info);
}

void CTextureTransformEx::applyAddedValue(const void* values, const float* weights, int count, void* target,
                                          CApplicatorInfo* info) const
{
    applyBlendedValue(values, weights, count, target, info);
}

void CTextureTransformEx::evaluate(const Acc& acc, const int* baseTime, int time, bool interpolate,
                                   STextureTransform& out)
{
    // Every field gets its default first, so a field without a usable channel still has a defined
    // value.
    for (int field = 0; field < 5; ++field)
        out.Field[field] = defaultComponent(acc, field);
    const SAnimation& animation = *acc.getAnimation();
    for (const SAnimationKeys& keys : animation.Channels) {
        const int channel = int(&keys - animation.Channels.data());
        // Limits the key count by both the declared number of outputs and the bytes present, so a
        // short buffer is not read past its end.
        const u32 count = std::min(acc.getOutputCount(channel), acc.getOutputBytes(channel) / 4);
        // Types 105 to 109 stand for fields 0 to 4. Other channels, and those without keys or
        // data, leave the default in place.
        if (keys.Type < 105 || keys.Type > 109 || acc.getKeyCount(channel) == 0 || count == 0)
            continue;
        int k = 0;
        float f = 0;
        const bool between = acc.findKeyFrameNo(channel, time, k, f);
        const void* values = acc.getOutput(channel);
        // Guards k + 1 as well as k, since interpolation reads one key further. A negative index
        // turns into a large unsigned one and also gives 0.
        auto at = [&](int index) {
            if (u32(index) >= count)
                return 0.0f;
            return loadFloat(values, index);
        };
        f32 value = between && interpolate ? lerp(at(k), at(k + 1), f) : at(k);
        // The base is the key found for the base time, taken without interpolation. Keys 1 and 3
        // at f = 0.25 give 1.5, and a base key of 1 leaves 0.5. Fields left at their default are
        // not made relative.
        if (baseTime) {
            int base = 0;
            acc.findKeyFrameNo(channel, *baseTime, base);
            value -= at(base);
        }
        out.Field[keys.Type - 105] = value;
    }
}

// The key hint is neither read nor updated, as a single hint cannot serve several channels with
// different key times.
void CTextureTransformEx::getValue(const Acc& acc, int time, void* out, int&, bool interpolate) const
{
    STextureTransform value;
    evaluate(acc, nullptr, time, interpolate, value);
    std::memcpy(out, &value, sizeof value);
}

void CTextureTransformEx::getValue(const Acc& acc, int baseTime, int time, void* out, int&, bool interpolate) const
{
    STextureTransform value;
    evaluate(acc, &baseTime, time, interpolate, value);
    std::memcpy(out, &value, sizeof value);
}

void CTextureTransformEx::applyValue(const Acc& acc, int time, void* target, CApplicatorInfo* info, int&,
                                     bool interpolate) const
{
    STextureTransform value;
    evaluate(acc, nullptr, time, interpolate, value);
    setMatrix(value, target, info);
}

void CTextureTransformEx::applyValue(const void* value, void* target, CApplicatorInfo* info) const
{
    STextureTransform transform;
    std::memcpy(&transform, value, sizeof transform);
    setMatrix(transform, target, info);
}

// Taking u' = m[0]u + m[4]v + m[8], and v' likewise from m[1], m[5] and m[9], this rotates about
// the centre (0.5, 0.5), scales about the origin, then adds the offset. At 90 degrees with scale 1
// and no offset, m[8] is about 1 and m[9] about 0: (0, 0) goes to (1, 0) and the centre stays put.
core::CMatrix4<f32> CTextureTransformEx::getMatrix(const STextureTransform& v)
{
    const f32 tu = v.Field[0], tv = v.Field[1], su = v.Field[3], sv = v.Field[4];
    const f32 theta = v.Field[2] / 180.0f * 3.141596f;
    const f32 c = std::cos(theta), s = std::sin(theta);
    core::CMatrix4<f32> m;
    m[0] = su * c;
    m[1] = sv * s;
    m[4] = -(su * s);
    m[5] = sv * c;
    m[8] = tu + su * (0.5f * s + (0.5f - 0.5f * c));
    m[9] = tv + sv * (0.5f - 0.5f * s - 0.5f * c);
    m[10] = 1;
    m[15] = 1;
    // The elements were set one by one, so the identity mark is cleared explicitly; a matrix still
    // marked as identity could have its contents skipped.
    m.setDefinitelyIdentityMatrix(false);
    return m;
}

void CTextureTransformEx::setMatrix(const STextureTransform& value, void* target, CApplicatorInfo* info)
{
    // A null info or one of another type both yield null here, and the call then does nothing. The
    // negative test must precede the cast to u16, which would turn -1 into 65535.
    const CMaterialApplicatorInfo* material = dynamic_cast<const CMaterialApplicatorInfo*>(info);
    if (!material || !target || material->Id < 0)
        return;
    static_cast<video::CMaterial*>(target)->setParameter(u16(material->Id), 0, getMatrix(value));
}

} // namespace animation_track
} // namespace collada
} // namespace eng
