#pragma once
// The experience effects that fly from the player's fish to the target panel's experience bar:
// at most three at once (a fourth pushes out the oldest), each speeding up on its way and
// replaced by an end burst where it arrives. Points are screen pixels; the effects are drawn
// in a 3D pass of the menu scene whose camera looks at the origin.
#include "eng/core/vector2d.h"
#include "eng/core/vector3d.h"

#include <functional>
#include <vector>

class HudFlyEffects {
public:
    static constexpr int kMaxEffects = 3;
    static constexpr float kSpeed = 15.0f;
    static constexpr float kSpeedUp = 1.01f;

    struct Record {
        int handle = -1;
        float x = 0, y = 0;
        float dx = 0, dy = 0;
        bool arrived = false;
        bool ended = false;
        eng::core::vector3d<float> last;
    };
    // Where a screen point lies in the drawing scene; false when it lies nowhere ahead.
    using ToWorld = std::function<bool(eng::core::vector2d<float>, eng::core::vector3d<float>&)>;

    HudFlyEffects() = default;
    HudFlyEffects(const HudFlyEffects&) = delete;
    HudFlyEffects& operator=(const HudFlyEffects&) = delete;
    ~HudFlyEffects() { Clear(); }

    // Sends the effect of `file` from origin towards target; false when it could not be made.
    bool Launch(const char* file, eng::core::vector2d<float> origin, eng::core::vector2d<float> target);
    // One drawing step: forgets finished effects, moves the others towards target's x and
    // places them at their world points. False when none is left.
    bool Move(eng::core::vector2d<float> target, const ToWorld& toWorld);
    // Replaces each effect that arrived by `endFile` at its last point; true when any did.
    bool EndArrived(const char* endFile);
    // Draws the effects over the whole screen through the menu scene, camera at cameraPos.
    void Render(eng::core::vector2d<float> target, const eng::core::vector3d<float>& cameraPos);
    void Clear();

    bool IsActive() const { return m_active; }
    const std::vector<Record>& GetRecords() const { return m_records; }

private:
    std::vector<Record> m_records;
    bool m_active = false;
};
