#pragma once
// The view of one animation through which tracks read keys, times in milliseconds.
#include "eng/collada/SCollada.h"

namespace eng {
namespace collada {

namespace animation_track {
class CApplicatorInfo;
}

struct SAnimationAccessor {
    explicit SAnimationAccessor(const SAnimation* animation) : Animation(animation) {}

    // Key at or before time (0 before the second key); true when the time lies
    // strictly between it and the next key and the channel interpolates.
    bool findKeyFrameNo(int channel, int time, int& key, float& fraction) const;
    bool findKeyFrameNo(int channel, int time, int& key, float& fraction, int hint) const;
    void findKeyFrameNo(int channel, int time, int& key) const;

    const void* getOutput(int channel) const;
    u32 getOutputCount(int channel) const;
    const f32* getOffsets() const { return Animation->Offsets.data(); }
    const f32* getScales() const { return Animation->Scales.data(); }
    bool hasDefaultValue() const { return !Animation->DefaultValue.empty(); }
    const f32* getDefaultValue() const { return hasDefaultValue() ? Animation->DefaultValue.data() : nullptr; }
    int getType(int channel) const;
    int getChannelsCount() const { return int(Animation->Channels.size()); }
    const SAnimation* getAnimation() const { return Animation; }

    // Forward to the animation's track; nothing happens without one.
    void getValue(int time, void* out, int& hint, bool interpolate) const;
    void applyValue(int time, void* target, animation_track::CApplicatorInfo* info, int& hint, bool interpolate) const;

private:
    const SAnimationKeys* channelKeys(int channel) const;
    bool fractionAt(const SAnimationKeys& keys, int time, int key, float& fraction) const;

    const SAnimation* Animation;
};

} // namespace collada
} // namespace eng
