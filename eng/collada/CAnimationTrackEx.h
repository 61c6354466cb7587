#pragma once
// The time-based entry points of every track, on top of its key-based operations.
#include "eng/collada/IAnimationTrackEx.h"

namespace eng {
namespace collada {

class CAnimationTrackEx : public IAnimationTrackEx {
public:
    using IAnimationTrackEx::applyValue;
    using IAnimationTrackEx::getValue;

    void getValue(const Acc& acc, int time, void* out, bool interpolate) const override;
    void applyValue(const Acc& acc, int time, void* target, CApplicatorInfo* info, bool interpolate) const override;
    void getValue(const Acc& acc, int time, void* out, int& keyHint, bool interpolate) const override;
    void applyValue(const Acc& acc, int time, void* target, CApplicatorInfo* info, int& keyHint,
                    bool interpolate) const override;
    void getValue(const Acc& acc, int baseTime, int time, void* out, int& keyHint, bool interpolate) const override;
    void getValue(const Acc& acc, int time, void* out, float x, bool interpolate) const override;
    void getValue(const Acc& acc, int time, void* out, int& keyHint, float x, bool interpolate) const override;
    void applyValue(const Acc& acc, int baseTime, int time, void* target, CApplicatorInfo* info, int& keyHint,
                    bool interpolate) const override;
    void applyValue(const Acc& acc, int time, void* target, CApplicatorInfo* info, float x,
                    bool interpolate) const override;
    void applyValue(const Acc& acc, int time, void* target, CApplicatorInfo* info, int& keyHint, float x,
                    bool interpolate) const override;
    void retrieveValue(void* target, void* out) const override;

private:
    // The key search of channel 0; false when the channel has no keys (nothing is evaluated).
    struct SKeyAt {
        int Key = 0;
        float Fraction = 0;
        bool Between = false;
    };
    static bool search(const Acc& acc, int time, const int* hint, SKeyAt& at);
    // Searches, then calls between(at) or atKey(at); a hint receives the key found.
    template <class Between, class AtKey>
    static void evaluate(const Acc& acc, int time, int* hint, bool interpolate, Between between, AtKey atKey)
    {
        SKeyAt at;
        if (!search(acc, time, hint, at))
            return;
        if (at.Between && interpolate)
            between(at);
        else
            atKey(at);
        if (hint)
            *hint = at.Key;
    }
};

} // namespace collada
} // namespace eng
