#include "eng/collada/SAnimationAccessor.h"
#include "eng/collada/IAnimationTrackEx.h"

#include <algorithm>

namespace eng {
namespace collada {

const SAnimationKeys* SAnimationAccessor::channelKeys(int channel) const
{
    if (!Animation || channel < 0 || size_t(channel) >= Animation->Channels.size())
        return nullptr;
    const SAnimationKeys& keys = Animation->Channels[size_t(channel)];
    return keys.Times.empty() ? nullptr : &keys;
}

void SAnimationAccessor::findKeyFrameNo(int channel, int time, int& key) const
{
    key = 0;
    const SAnimationKeys* keys = channelKeys(channel);
    if (!keys)
        return;
    auto after = std::upper_bound(keys->Times.begin(), keys->Times.end(), time);
    key = after == keys->Times.begin() ? 0 : int(after - keys->Times.begin()) - 1;
}

bool SAnimationAccessor::fractionAt(const SAnimationKeys& keys, int time, int key, float& fraction) const
{
    fraction = 0;
    const int t0 = keys.Times[size_t(key)];
    if (!keys.Interpolate || time <= t0 || size_t(key) + 1 >= keys.Times.size())
        return false;
    const int t1 = keys.Times[size_t(key) + 1];
    if (t1 <= t0 || time >= t1)
        return false;
    fraction = float(time - t0) / float(t1 - t0);
    return fraction < 1.0f;
}

bool SAnimationAccessor::findKeyFrameNo(int channel, int time, int& key, float& fraction) const
{
    findKeyFrameNo(channel, time, key);
    const SAnimationKeys* keys = channelKeys(channel);
    fraction = 0;
    return keys && fractionAt(*keys, time, key, fraction);
}

bool SAnimationAccessor::findKeyFrameNo(int channel, int time, int& key, float& fraction, int hint) const
{
    const SAnimationKeys* keys = channelKeys(channel);
    fraction = 0;
    if (!keys) {
        key = 0;
        return false;
    }
    const int last = int(keys->Times.size()) - 1;
    // Frames usually advance by at most one key: try the hint and its successor first.
    for (int guess = std::max(hint, 0); guess <= std::min(hint + 1, last); ++guess) {
        const bool fromHere = keys->Times[size_t(guess)] <= time || guess == 0;
        const bool beforeNext = guess == last || time < keys->Times[size_t(guess) + 1];
        if (fromHere && beforeNext) {
            key = guess;
            return fractionAt(*keys, time, key, fraction);
        }
    }
    return findKeyFrameNo(channel, time, key, fraction);
}

const void* SAnimationAccessor::getOutput(int channel) const
{
    const SAnimationKeys* keys = channelKeys(channel);
    return keys ? keys->Values.data() : nullptr;
}

u32 SAnimationAccessor::getOutputCount(int channel) const
{
    const SAnimationKeys* keys = channelKeys(channel);
    return keys ? keys->ValueCount : 0;
}

int SAnimationAccessor::getType(int channel) const
{
    const SAnimationKeys* keys = channelKeys(channel);
    return keys ? keys->Type : 0;
}

void SAnimationAccessor::getValue(int time, void* out, int& hint, bool interpolate) const
{
    if (Animation && Animation->Track)
        Animation->Track->getValue(*this, time, out, hint, interpolate);
}

void SAnimationAccessor::applyValue(int time, void* target, animation_track::CApplicatorInfo* info, int& hint,
                                    bool interpolate) const
{
    if (Animation && Animation->Track)
        Animation->Track->applyValue(*this, time, target, info, hint, interpolate);
}

} // namespace collada
} // namespace eng
