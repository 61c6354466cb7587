/*
 * Defines the interface through which animators handle values of unknown kind: every value, target
 * and output is passed as an untyped pointer, and the concrete track knows the layout. The get
 * functions write a value to a caller's buffer, while the apply functions write to a bound target,
 * with optional applicator info for targets that need more than an address. Lookup works by time
 * or directly by key. As tracks hold no state, anything remembered between calls, such as a key
 * hint, belongs to the caller.
 */
#pragma once
// An animation track: reads the keys of one animation, interpolates and blends
// values of one kind and writes them to a target. Tracks are stateless and
// shared by every animation they serve.
#include "eng/collada/SAnimationAccessor.h"

namespace eng {
namespace collada {

namespace animation_track {

// Extra information about a target; animators keep their own clones.
class CApplicatorInfo {
public:
    // Virtual because owners delete infos through this base type, as ISceneNodeAnimator::forceBind
    // does.
    virtual ~CApplicatorInfo() = default;
    // Returns a new object that the caller must delete.
    virtual CApplicatorInfo* clone() const = 0;
};

// A material parameter addressed by name, resolved to an id by the renderer.
class CMaterialApplicatorInfo : public CApplicatorInfo {
public:
    // An id of -1 stands for no resolved parameter; lookupTarget's 0xFFFF becomes -1 when cast to
    // s16.
    CMaterialApplicatorInfo(const char* name = nullptr, s16 id = -1) : Name(name), Id(id) {}
    CApplicatorInfo* clone() const override { return new CMaterialApplicatorInfo(Name, Id); }

    // Borrowed, not copied: clones share the pointer, so the string must outlive the info and all
    // its clones.
    const char* Name;
    s16 Id;
};

} // namespace animation_track

using animation_track::CApplicatorInfo;

// A derived class that declares one overload of a name hides the others of that name for calls
// made through the derived type; calls through this base still reach them all.
class IAnimationTrackEx {
public:
    typedef SAnimationAccessor Acc;

    virtual ~IAnimationTrackEx() = default;
    // ISceneNodeAnimator::getTargetsSize adds these up over its targets.
    virtual int getValueSize() const = 0;
    virtual void getIdentityValue(void* out) const = 0;
    virtual void getBlendedValue(const void* values, const float* weights, int count, void* out) const = 0;
    virtual void getAddedValue(const void* values, const float* weights, int count, void* out) const = 0;
    virtual void applyBlendedValue(const void*, const float*, int, void*, CApplicatorInfo*) const {}
    virtual void applyAddedValue(const void*, const float*, int, void*, CApplicatorInfo*) const {}
    virtual void getKeyBasedValue(const Acc& acc, int key0, int key1, float f, void* out) const = 0;
    virtual void getKeyBasedValue(const Acc& acc, int baseKey, int key0, int key1, float f, void* out) const = 0;
    virtual void getKeyBasedValue(const Acc& acc, int key, void* out) const = 0;
    virtual void getKeyBasedValue(const Acc& acc, int baseKey, int key, void* out) const = 0;
    // The overloads with empty bodies leave the output or target unwritten unless a track
    // overrides them, so a caller cannot count on a result.
    virtual void getBlendedValue(const void*, const float*, int, void*, float) const {}
    virtual void getAddedValue(const void*, const float*, int, void*, float) const {}
    virtual void getKeyBasedValue(const Acc&, int, int, float, void*, float) const {}
    virtual void getKeyBasedValue(const Acc&, int, void*, float) const {}
    // By default the target itself serves as the output buffer and the info is ignored. A track
    // whose target is not laid out like its value must override this.
    virtual void applyKeyBasedValue(const Acc& acc, int key0, int key1, float f, void* target,
                                    CApplicatorInfo*) const
    {
        getKeyBasedValue(acc, key0, key1, f, target);
    }
    virtual void applyKeyBasedValue(const Acc& acc, int baseKey, int key0, int key1, float f, void* target) const
    {
        getKeyBasedValue(acc, baseKey, key0, key1, f, target);
    }
    virtual void applyKeyBasedValue(const Acc& acc, int key, void* target, CApplicatorInfo*) const
    {
        getKeyBasedValue(acc, key, target);
    }
    virtual void applyKeyBasedValue(const Acc& acc, int baseKey, int key, void* target) const
    {
        getKeyBasedValue(acc, baseKey, key, target);
    }
    virtual void applyBlendedValue(const void*, const float*, int, void*, CApplicatorInfo*, float) const {}
    virtual void applyAddedValue(const void*, const float*, int, void*, CApplicatorInfo*, float) const {}
    virtual void applyKeyBasedValue(const Acc&, int, int, float, void*, CApplicatorInfo*, float) const {}
    virtual void applyKeyBasedValue(const Acc&, int, void*, CApplicatorInfo*, float) const {}
    virtual void getValue(const Acc& acc, int time, void* out, bool interpolate) const = 0;
    virtual void applyValue(const Acc& acc, int time, void* target, CApplicatorInfo* info, bool interpolate) const = 0;
    // The hint must be a modifiable int variable. A literal cannot bind to int& and would convert
    // to float, silently choosing the overload that takes x.
    virtual void getValue(const Acc& acc, int time, void* out, int& keyHint, bool interpolate) const = 0;
    virtual void applyValue(const Acc& acc, int time, void* target, CApplicatorInfo* info, int& keyHint,
                            bool interpolate) const = 0;
    virtual void applyValue(const void* value, void* target, CApplicatorInfo* info) const = 0;
    virtual void getValue(const Acc& acc, int baseTime, int time, void* out, int& keyHint, bool interpolate) const = 0;
    virtual void getValue(const Acc& acc, int time, void* out, float x, bool interpolate) const = 0;
    virtual void getValue(const Acc& acc, int time, void* out, int& keyHint, float x, bool interpolate) const = 0;
    virtual void applyValue(const Acc& acc, int baseTime, int time, void* target, CApplicatorInfo* info,
                            int& keyHint, bool interpolate) const = 0;
    virtual void applyValue(const Acc& acc, int time, void* target, CApplicatorInfo* info, float x,
                            bool interpolate) const = 0;
    virtual void applyValue(const Acc& acc, int time, void* target, CApplicatorInfo* info, int& keyHint, float x,
                            bool interpolate) const = 0;
    // The target comes first here, whereas the applyValue that takes a ready value has the value
    // first; with untyped pointers the compiler cannot catch a swap.
    virtual void retrieveValue(void* target, void* out) const = 0;
};

} // namespace collada
} // namespace eng
