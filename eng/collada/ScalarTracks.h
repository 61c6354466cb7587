/*
 * Declares stateless track objects that turn animation keys into values and put them on a target.
 * The get forms fill a caller's buffer of getValueSize bytes; the apply forms change the target
 * directly. What the untyped target pointer must be depends on the class: four bytes of memory for
 * floats and weights, a scene node for visibility, a material for texture transforms. Passing the
 * wrong kind is not detected, so track and target have to be chosen together.
 */
#pragma once
// The hand-written tracks: one float, a morph weight, a node's visibility and a
// material's texture transform.
#include "eng/collada/CAnimationTrackEx.h"
#include "eng/core/matrix4.h"

namespace eng {
namespace collada {
namespace animation_track {

// Also the base of the morph weight track, which reuses its key reading and weighted sum.
class CFloatEx : public CAnimationTrackEx {
public:
    static CFloatEx s_Instance;
    using CAnimationTrackEx::applyKeyBasedValue;
    using CAnimationTrackEx::applyValue;

    int getValueSize() const override { return 4; }
    void getIdentityValue(void* out) const override;
    void getBlendedValue(const void* values, const float* weights, int count, void* out) const override;
    void getAddedValue(const void* values, const float* weights, int count, void* out) const override;
    void getKeyBasedValue(const Acc& acc, int key0, int key1, float f, void* out) const override;
    // The result is relative: the base key's value is subtracted after interpolation.
    void getKeyBasedValue(const Acc& acc, int baseKey, int key0, int key1, float f, void* out) const override;
    void getKeyBasedValue(const Acc& acc, int key, void* out) const override;
    void getKeyBasedValue(const Acc& acc, int baseKey, int key, void* out) const override;
    void applyValue(const void* value, void* target, CApplicatorInfo* info) const override;

protected:
    // Sums value times weight without normalising; values are packed four-byte floats.
    static f32 weightedSum(const void* values, const float* weights, int count);
};

// Differs from a plain float in how base keys are treated and in writing blends directly to the
// target. The using-declarations keep the inherited overloads callable, since declaring a function
// of the same name would hide them.
class CWeightEx : public CFloatEx {
public:
    static CWeightEx s_Instance;
    using CFloatEx::applyAddedValue;
    using CFloatEx::applyKeyBasedValue;
    using CFloatEx::getKeyBasedValue;

    void applyBlendedValue(const void* values, const float* weights, int count, void* target,
                           CApplicatorInfo* info) const override;
    // Relative weights are absolute weights.
    void getKeyBasedValue(const Acc& acc, int baseKey, int key0, int key1, float f, void* out) const override;
    void getKeyBasedValue(const Acc& acc, int baseKey, int key, void* out) const override;
    // Takes no applicator info, so a call that passes one resolves to the inherited overload.
    virtual void applyAddedValue(const void* values, const float* weights, int count, void* target) const;
    // Unlike the relative get forms of this class, this one subtracts the base key.
    virtual void applyKeyBasedValue(const Acc& acc, int baseKey, int key, void* target, CApplicatorInfo* info) const;
};

// Treats visibility as a switch: a key of at least 1 means visible, keys are never interpolated,
// and weights only decide which values take part.
class CVisibilityEx : public CAnimationTrackEx {
public:
    static CVisibilityEx s_Instance;
    using CAnimationTrackEx::applyKeyBasedValue;
    using CAnimationTrackEx::applyValue;

    int getValueSize() const override { return 4; }
    void getIdentityValue(void* out) const override;
    // Any weighted 0 hides the result.
    void getBlendedValue(const void* values, const float* weights, int count, void* out) const override;
    // Any weighted 1 shows the result, the opposite preference to a blend.
    void getAddedValue(const void* values, const float* weights, int count, void* out) const override;
    void applyBlendedValue(const void* values, const float* weights, int count, void* target,
                           CApplicatorInfo* info) const override;
    void applyAddedValue(const void* values, const float* weights, int count, void* target,
                         CApplicatorInfo* info) const override;
    void getKeyBasedValue(const Acc& acc, int key0, int key1, float f, void* out) const override;
    // The base key is ignored, as a difference between two on/off states has no use here.
    void getKeyBasedValue(const Acc& acc, int baseKey, int key0, int key1, float f, void* out) const override;
    void getKeyBasedValue(const Acc& acc, int key, void* out) const override;
    void getKeyBasedValue(const Acc& acc, int baseKey, int key, void* out) const override;
    void applyKeyBasedValue(const Acc& acc, int key0, int key1, float f, void* target,
                            CApplicatorInfo* info) const override;
    void applyKeyBasedValue(const Acc& acc, int key, void* target, CApplicatorInfo* info) const override;
    void applyValue(const void* value, void* target, CApplicatorInfo* info) const override;
    void retrieveValue(void* target, void* out) const override;
    // Node-safe relative forms: the base key is ignored.
    virtual void applyKeyBasedValue(const Acc& acc, int baseKey, int key0, int key1, float f, void* target,
                                    CApplicatorInfo* info) const;
    virtual void applyKeyBasedValue(const Acc& acc, int baseKey, int key, void* target, CApplicatorInfo* info) const;

private:
    // The threshold is 1, so 0.99 counts as hidden, and so does a key outside the data, which
    // reads as 0.
    static bool visibleKey(const Acc& acc, int key);
    // Whether some value with a non-zero weight equals `value`.
    static bool anyWeighted(const void* values, const float* weights, int count, u32 value);
};

// Offset U, offset V, rotation in degrees, scale U, scale V.
struct STextureTransform {
    // Order matters: channel type 105 + i fills Field[i], and values are copied as raw memory, 20
    // bytes each.
    f32 Field[5];
};

// Handles all five fields in one call, whichever of them are animated, because the target takes a
// single matrix and not separate fields.
class CTextureTransformEx : public CAnimationTrackEx {
public:
    static CTextureTransformEx s_Instance;
    using CAnimationTrackEx::applyValue;
    using CAnimationTrackEx::getValue;

    int getValueSize() const override { return int(sizeof(STextureTransform)); }
    void getIdentityValue(void* out) const override;
    // The weighted sum of every field, from 0; the inputs are left alone.
    void getBlendedValue(const void* values, const float* weights, int count, void* out) const override;
    // Identical to the blend, so scales add up too: two scales of 1 with weights of 1 give 2.
    void getAddedValue(const void* values, const float* weights, int count, void* out) const override;
    // The blend turned into a matrix on the parameter that info names.
    void applyBlendedValue(const void* values, const float* weights, int count, void* target,
                           CApplicatorInfo* info) const override;
    void applyAddedValue(const void* values, const float* weights, int count, void* target,
                         CApplicatorInfo* info) const override;
    // Key-index forms leave the output untouched. Each field has its own channel and key times, so
    // one index cannot select a whole transform; the time-based getValue does that.
    void getKeyBasedValue(const Acc&, int, int, float, void*) const override {}
    void getKeyBasedValue(const Acc&, int, int, int, float, void*) const override {}
    void getKeyBasedValue(const Acc&, int, void*) const override {}
    void getKeyBasedValue(const Acc&, int, int, void*) const override {}
    void getValue(const Acc& acc, int time, void* out, int& keyHint, bool interpolate) const override;
    // Only fields with keys become relative to the base time; the others keep their default
    // values.
    void getValue(const Acc& acc, int baseTime, int time, void* out, int& keyHint, bool interpolate) const override;
    void applyValue(const Acc& acc, int time, void* target, CApplicatorInfo* info, int& keyHint,
                    bool interpolate) const override;
    // Expects a complete five-float transform at value, not a matrix.
    void applyValue(const void* value, void* target, CApplicatorInfo* info) const override;
    void retrieveValue(void*, void*) const override {}

    // Rotation turns around the texture centre, while scale works from the origin.
    static core::CMatrix4<f32> getMatrix(const STextureTransform& value);

private:
    // A null baseTime asks for absolute values; otherwise the key at that time is subtracted from
    // each animated field.
    static void evaluate(const Acc& acc, const int* baseTime, int time, bool interpolate, STextureTransform& out);
    // Does nothing unless info is a material applicator with a non-negative Id and the target is
    // not null.
    static void setMatrix(const STextureTransform& value, void* target, CApplicatorInfo* info);
};

} // namespace animation_track
} // namespace collada
} // namespace eng
