/*
 * Turns time-based requests into key-based ones for every kind of track. Each entry point passes
 * evaluate two callbacks, one for a time between two keys and one for a single key, and evaluate
 * runs the search on channel 0 and calls one of them. The get variants write to a caller's buffer,
 * while the apply variants write to the target. When there are no keys neither callback runs, so
 * the output, the target and the hint keep their old contents.
 */
#include "eng/collada/CAnimationTrackEx.h"

#include <cstring>

namespace eng {
namespace collada {

bool CAnimationTrackEx::search(const Acc& acc, int time, const int* hint, SKeyAt& at)
{
    at = SKeyAt();
    // An animation without keys has nothing to evaluate: no key index would be valid.
    if (acc.getChannelsCount() == 0 || !acc.getOutput(0) || acc.getOutputCount(0) == 0 || acc.getKeyCount(0) == 0)
        return false;
    // The hint only tells the search where to start; evaluate stores the found key back after the
    // callback has run.
    at.Between = hint ? acc.findKeyFrameNo(0, time, at.Key, at.Fraction, *hint)
                      : acc.findKeyFrameNo(0, time, at.Key, at.Fraction);
    return true;
}

void CAnimationTrackEx::getValue(const Acc& acc, int time, void* out, bool interpolate) const
{
    // For a time a quarter of the way from key 5 to key 6, the first callback gets keys 5 and 6
    // with fraction 0.25. With interpolate false the second one gets key 5 alone, so the value
    // steps from key to key.
    evaluate(
        acc, time, nullptr, interpolate,
        [&](const SKeyAt& at) { getKeyBasedValue(acc, at.Key, at.Key + 1, at.Fraction, out); },
        [&](const SKeyAt& at) { getKeyBasedValue(acc, at.Key, out); });
}

void CAnimationTrackEx::getValue(const Acc& acc, int time, void* out, int& keyHint, bool interpolate) const
{
    // Passing the same keyHint on successive calls lets each search start from the key found last.
    evaluate(
        acc, time, &keyHint, interpolate,
        [&](const SKeyAt& at) { getKeyBasedValue(acc, at.Key, at.Key + 1, at.Fraction, out); },
        [&](const SKeyAt& at) { getKeyBasedValue(acc, at.Key, out); });
}

void CAnimationTrackEx::applyValue(const Acc& acc, int time, void* target, CApplicatorInfo* info,
                                   bool interpolate) const
{
    evaluate(
        acc, time, nullptr, interpolate,
        [&](const SKeyAt& at) { applyKeyBasedValue(acc, at.Key, at.Key + 1, at.Fraction, target, info); },
        [&](const SKeyAt& at) { applyKeyBasedValue(acc, at.Key, target, info); });
}

void CAnimationTrackEx::applyValue(const Acc& acc, int time, void* target, CApplicatorInfo* info, int& keyHint,
                                   bool interpolate) const
{
    evaluate(
        acc, time, &keyHint, interpolate,
        [&](const SKeyAt& at) { applyKeyBasedValue(acc, at.Key, at.Key + 1, at.Fraction, target, info); },
        [&](const SKeyAt& at) { applyKeyBasedValue(acc, at.Key, target, info); });
}

void CAnimationTrackEx::getValue(const Acc& acc, int baseTime, int time, void* out, int& keyHint,
                                 bool interpolate) const
{
    // The base key is looked up inside the callbacks, so only once search has proved that keys
    // exist. Its fraction is not asked for: the base is a whole key even when baseTime falls
    // between two.
    int baseKey = 0;
    evaluate(
        acc, time, &keyHint, interpolate,
        [&](const SKeyAt& at) {
            acc.findKeyFrameNo(0, baseTime, baseKey);
            getKeyBasedValue(acc, baseKey, at.Key, at.Key + 1, at.Fraction, out);
        },
        [&](const SKeyAt& at) {
            acc.findKeyFrameNo(0, baseTime, baseKey);
            getKeyBasedValue(acc, baseKey, at.Key, out);
        });
}

void CAnimationTrackEx::applyValue(const Acc& acc, int baseTime, int time, void* target, CApplicatorInfo*,
                                   int& keyHint, bool interpolate) const
{
    // Works as the getValue with a base time does, but the applicator info is not passed on, as
    // the base-key operations called here take none.
    int baseKey = 0;
    evaluate(
        acc, time, &keyHint, interpolate,
        [&](const SKeyAt& at) {
            acc.findKeyFrameNo(0, baseTime, baseKey);
            applyKeyBasedValue(acc, baseKey, at.Key, at.Key + 1, at.Fraction, target);
        },
        [&](const SKeyAt& at) {
            acc.findKeyFrameNo(0, baseTime, baseKey);
            applyKeyBasedValue(acc, baseKey, at.Key, target);
        });
}

void CAnimationTrackEx::getValue(const Acc& acc, int time, void* out, float x, bool interpolate) const
{
    // A throwaway hint: the search starts from key 0 and the key found is not reported to the
    // caller.
    int hint = 0;
    getValue(acc, time, out, hint, x, interpolate);
}

void CAnimationTrackEx::getValue(const Acc& acc, int time, void* out, int& keyHint, float x, bool interpolate) const
{
    // x plays no part in the search and goes unchanged to the key-based operation.
    evaluate(
        acc, time, &keyHint, interpolate,
        [&](const SKeyAt& at) { getKeyBasedValue(acc, at.Key, at.Key + 1, at.Fraction, out, x); },
        [&](const SKeyAt& at) { getKeyBasedValue(acc, at.Key, out, x); });
}

void CAnimationTrackEx::applyValue(const Acc& acc, int time, void* target, CApplicatorInfo* info, float x,
                                   bool interpolate) const
{
    int hint = 0;
    applyValue(acc, time, target, info, hint, x, interpolate);
}

void CAnimationTrackEx::applyValue(const Acc& acc, int time, void* target, CApplicatorInfo* info, int& keyHint,
                                   float x, bool interpolate) const
{
    evaluate(
        acc, time, &keyHint, interpolate,
        [&](const SKeyAt& at) { applyKeyBasedValue(acc, at.Key, at.Key + 1, at.Fraction, target, info, x); },
        [&](const SKeyAt& at) { applyKeyBasedValue(acc, at.Key, target, info, x); });
}

void CAnimationTrackEx::retrieveValue(void* target, void* out) const
{
    // Copies the raw bytes, so it suits only targets that store the value exactly as the track
    // does; a track with another target layout has to override it.
    std::memcpy(out, target, size_t(getValueSize()));
}

} // namespace collada
} // namespace eng
