#pragma once

namespace vur {

// A value moving linearly from start to target over a duration.
struct VurFade {
    float start = 0.0f;
    float target = 1.0f;
    float elapsed = 0.0f;
    float duration = 0.0f;
    bool finished = true;

    float Value() const;
    void Advance(float dt);
    void Restart(float newTarget, float seconds);
    void Set(float s, float t, float d, bool done);
    float Remaining() const { return duration - elapsed; }
};

// Master gain and the 32 sound groups; combined[g] = master x group g.
class VurGroupGains {
public:
    static const int kGroupCount = 32;
    VurGroupGains();
    void SetGroupGain(unsigned groupMask, float gain, float fade);
    void SetMasterGain(float gain, float fade);
    // Restarts the master fade from start to target over seconds.
    void SetMasterFade(float start, float target, float seconds) { m_master.Set(start, target, seconds, false); }
    float GetGroupGain(int group) const;
    float GetCombinedGain(int group) const;
    void Update(float dt);

private:
    VurFade m_master;
    VurFade m_groups[kGroupCount];
    float m_combined[kGroupCount];
};

// Clamps a frame step to what one update may advance.
float ClampEmitterStep(float dt);

} // namespace vur
