/*
 * Computes the gain of each sound group as a master fade times a group fade. Setters only restart
 * fades; Update advances them and stores the products that GetCombinedGain returns, so a new gain
 * is not heard in them before the next Update.
 */
#include "vur/src/VurGroup.h"

namespace vur {

float VurFade::Value() const
{
    if (elapsed < duration)
        return duration > 0.0f ? start + (target - start) * elapsed / duration : start;
    return target;
}

void VurFade::Advance(float dt)
{
    // The step that reaches the duration does not set finished; the following call does.
    if (elapsed < duration)
        elapsed += dt;
    else
        finished = true;
}

void VurFade::Restart(float newTarget, float seconds)
{
    // Starting from the present value avoids a jump: a 0 to 1 fade over 2 seconds, redirected
    // after 0.5, goes on from 0.25.
    Set(Value(), newTarget, seconds, false);
}

void VurFade::Set(float s, float t, float d, bool done)
{
    start = s;
    target = t;
    elapsed = 0.0f;
    duration = d;
    finished = done;
}

float ClampEmitterStep(float dt)
{
    // NaN fails both comparisons; treat it as no time passing.
    if (!(dt > 0.0f))
        return 0.0f;
    return dt > 0.1f ? 0.1f : dt;
}

static float Clamp01(float v)
{
    if (!(v > 0.0f))
        return 0.0f;
    return v > 1.0f ? 1.0f : v;
}

VurGroupGains::VurGroupGains()
{
    m_master.Set(0.0f, 1.0f, 0.0f, false);
    for (int g = 0; g < kGroupCount; ++g) {
        m_groups[g].Set(0.0f, 1.0f, 0.0f, false);
        m_combined[g] = 1.0f;
    }
}

void VurGroupGains::SetGroupGain(unsigned groupMask, float gain, float fade)
{
    gain = Clamp01(gain);
    for (int g = 0; g < kGroupCount; ++g) {
        // The extra millisecond keeps the duration above zero even for a fade of 0.
        if (groupMask & (1u << g))
            m_groups[g].Restart(gain, fade + 0.001f);
    }
}

void VurGroupGains::SetMasterGain(float gain, float fade) { m_master.Restart(Clamp01(gain), fade + 0.001f); }

float VurGroupGains::GetGroupGain(int group) const
{
    if (group < 0 || group >= kGroupCount)
        return 0.0f;
    // Returns the value being faded to, not the momentary one.
    return m_groups[group].target;
}

float VurGroupGains::GetCombinedGain(int group) const
{
    if (group < 0 || group >= kGroupCount)
        return 0.0f;
    return m_combined[group];
}

void VurGroupGains::Update(float dt)
{
    m_master.Advance(dt);
    const float m = m_master.Value();
    for (int g = 0; g < kGroupCount; ++g) {
        m_groups[g].Advance(dt);
        m_combined[g] = m * m_groups[g].Value();
    }
}

} // namespace vur
