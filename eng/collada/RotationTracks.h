/*
 * Turns stored rotation keys into quaternions, which are either returned as four floats or set on
 * a scene node. The track class decodes one key, interpolates between two, or combines several
 * weighted values through the blender; its mixin argument fixes the stored key type, the key
 * layout and how a target is read and written. The blending and key-based apply methods compute
 * exactly what their get counterparts do and differ only in where the result goes. Values passed
 * as untyped memory are packed floats in the order X, Y, Z, W, and nothing is remembered between
 * calls.
 */
#pragma once
// Rotation tracks: quaternion keys, or one angle about the axis held by the
// default value; spherical interpolation, weighted blends and added products.
#include "eng/collada/CApplyValueEx.h"
#include "eng/core/quaternion.h"
#include "eng/scene/ISceneNode.h"

namespace eng {
namespace collada {
namespace animation_track {

// The target must have been an ISceneNode pointer when it became void*: the casts back cannot
// adjust a pointer to some derived class. Angle selects the key layout at compile time, one item
// per key or four.
template <class K, bool AngleKeys>
struct SNodeRotationMixin {
    typedef f32 Component;
    typedef K KeyType;
    static const bool Angle = AngleKeys;
    static void write(void* target, const core::quaternion& q)
    {
        static_cast<scene::ISceneNode*>(target)->setRotation(q);
    }
    static core::quaternion read(void* target) { return static_cast<scene::ISceneNode*>(target)->getRotation(); }
};
template <class K>
struct CSceneNodeQuaternionMixin : SNodeRotationMixin<K, false> {};
template <class K>
struct CSceneNodeQuaternionAngleMixin : SNodeRotationMixin<K, true> {};

// Equals the inverse rotation only for a quaternion of unit length, which the base-key differences
// and negative weights below rely on.
inline core::quaternion conjugate(const core::quaternion& q) { return core::quaternion(-q.X, -q.Y, -q.Z, q.W); }

inline core::quaternion slerped(const core::quaternion& a, const core::quaternion& b, f32 t)
{
    core::quaternion r;
    r.slerp(a, b, t);
    return r;
}

// Weighted blend: from the first non-zero weight, slerp each later value in by its share.
class CBlender {
public:
    // at(i) gives value i.
    template <class At>
    static core::quaternion blend(At at, const float* weights, int count)
    {
        int i = 0;
        while (i < count && weights[i] == 0)
            ++i;
        // With no weight to use, at() is never called and the result is the same value that
        // getIdentityValue() stores.
        if (i == count)
            return core::quaternion();
        core::quaternion result = at(i);
        // A first weight of exactly 1 returns its value unchanged and ignores the weights after
        // it.
        if (weights[i] == 1.0f)
            return result;
        f32 total = weights[i];
        for (int j = i + 1; j < count; ++j) {
            if (weights[j] == 0)
                continue;
            // Dividing by the running total gives each value its final share. For weights 0.5,
            // 0.25, 0.25 the second value enters at 0.25 / 0.75 = 1/3 and the third at 0.25 / 1,
            // leaving shares of 0.5, 0.25 and 0.25.
            total += weights[j];
            result = slerped(result, at(j), weights[j] / total);
        }
        return result;
    }
    // Each rotation scaled by its weight (negative: its conjugate), applied in order.
    template <class At>
    static core::quaternion getAddedValueEx(At at, const float* weights, int count)
    {
        core::quaternion total;
        for (int i = 0; i < count; ++i) {
            const f32 w = weights[i];
            if (w == 0)
                continue;
            // Slerping from the identity scales the turn: weight 0.5 makes 45 degrees of a 90
            // degree rotation, and -0.5 makes 45 degrees the other way.
            const core::quaternion p = slerped(core::quaternion(), w > 0 ? at(i) : conjugate(at(i)), w > 0 ? w : -w);
            // The new rotation goes on the left. Quaternion products do not commute, so swapping
            // the operands changes the result.
            total = p * total;
        }
        return total;
    }
};

template <class Mixin>
class CApplyValueEx<core::quaternion, Mixin> : public CAnimationTrackEx {
public:
    typedef core::quaternion Q;
    typedef typename Mixin::KeyType K;

    int getValueSize() const override { return int(sizeof(f32) * 4); }
    void getIdentityValue(void* out) const override { store(out, Q()); }
    void getBlendedValue(const void* values, const float* weights, int count, void* out) const override
    {
        store(out, CBlender::blend(raw(values), weights, count));
    }
    void getAddedValue(const void* values, const float* weights, int count, void* out) const override
    {
        store(out, CBlender::getAddedValueEx(raw(values), weights, count));
    }
    void applyBlendedValue(const void* values, const float* weights, int count, void* target,
                           CApplicatorInfo*) const override
    {
        Mixin::write(target, CBlender::blend(raw(values), weights, count));
    }
    void applyAddedValue(const void* values, const float* weights, int count, void* target,
                         CApplicatorInfo*) const override
    {
        Mixin::write(target, CBlender::getAddedValueEx(raw(values), weights, count));
    }
    void getKeyBasedValue(const Acc& acc, int key0, int key1, float f, void* out) const override
    {
        store(out, interpolated(acc, key0, key1, f));
    }
    void getKeyBasedValue(const Acc& acc, int baseKey, int key0, int key1, float f, void* out) const override
    {
        // Multiplying by the base key's conjugate on the right leaves the turn from the base pose
        // to the current one; that turn times the base rotation gives the pose back.
        store(out, slerped(decode(acc, key0), decode(acc, key1), f) * conjugate(decode(acc, baseKey)));
    }
    void getKeyBasedValue(const Acc& acc, int key, void* out) const override { store(out, decode(acc, key)); }
    void getKeyBasedValue(const Acc& acc, int baseKey, int key, void* out) const override
    {
        store(out, decode(acc, key) * conjugate(decode(acc, baseKey)));
    }
    void applyKeyBasedValue(const Acc& acc, int key0, int key1, float f, void* target,
                            CApplicatorInfo*) const override
    {
        Mixin::write(target, interpolated(acc, key0, key1, f));
    }
    void applyKeyBasedValue(const Acc& acc, int key, void* target, CApplicatorInfo*) const override
    {
        Mixin::write(target, decode(acc, key));
    }
    using CAnimationTrackEx::applyKeyBasedValue;
    void applyValue(const void* value, void* target, CApplicatorInfo*) const override
    {
        Mixin::write(target, load(value));
    }
    using CAnimationTrackEx::applyValue;
    void retrieveValue(void* target, void* out) const override { store(out, Mixin::read(target)); }

private:
    static Q load(const void* p)
    {
        // Copying the bytes spares callers any float alignment of their buffers. The component
        // order must stay the same as in store().
        f32 v[4];
        std::memcpy(v, p, sizeof v);
        return Q(v[0], v[1], v[2], v[3]);
    }
    static void store(void* p, const Q& q)
    {
        const f32 v[4] = {q.X, q.Y, q.Z, q.W};
        std::memcpy(p, v, sizeof v);
    }
    static auto raw(const void* values)
    {
        // The lambda holds only the pointer, so the values must outlive the blend. Value 2 starts
        // at byte 32.
        return [values](int i) { return load(static_cast<const u8*>(values) + size_t(i) * 4 * sizeof(f32)); };
    }
    static Q rotation(const Acc& acc, f32 angle)
    {
        // The angle is in radians, and the axis must have unit length for the result to have it
        // too. At an angle of pi, s is 1 and W is about 0, so the quaternion is the axis itself.
        const f32 s = std::sin(angle / 2);
        return Q(defaultComponent(acc, 0) * s, defaultComponent(acc, 1) * s, defaultComponent(acc, 2) * s,
                 std::cos(angle / 2));
    }
    static f32 angleOf(const Acc& acc, int key) { return readKeyItem<K>(acc, u32(key), 0); }
    static Q decode(const Acc& acc, int key)
    {
        if constexpr (Mixin::Angle) {
            return rotation(acc, angleOf(acc, key));
        } else {
            // Four consecutive items form a key: key 3 reads items 12 to 15.
            f32 c[4];
            for (int i = 0; i < 4; ++i)
                c[i] = readKeyItem<K>(acc, u32(key) * 4 + u32(i), i);
            return Q(c[0], c[1], c[2], c[3]);
        }
    }
    static Q interpolated(const Acc& acc, int key0, int key1, f32 f)
    {
        if constexpr (Mixin::Angle) {
            const f32 a0 = angleOf(acc, key0);
            // Interpolating the plain number keeps sweeps of more than half a turn: from 0 to 6
            // radians, f = 0.25 gives 1.5.
            return rotation(acc, a0 + f * (angleOf(acc, key1) - a0));
        } else {
            const Q pair[2] = {decode(acc, key0), decode(acc, key1)};
            // At f = 0 the first weight is 1 and key0 comes back exactly; at f = 1 it is 0, so the
            // blend starts at key1 and returns that.
            const float weights[2] = {1 - f, f};
            return CBlender::blend([&pair](int i) { return pair[i]; }, weights, 2);
        }
    }
};

} // namespace animation_track
} // namespace collada
} // namespace eng
