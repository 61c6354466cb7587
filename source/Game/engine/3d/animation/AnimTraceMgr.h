#pragma once
// Animations played without a scene as motion paths: a trace runs on the game clock and is
// sampled by its owner for a position, a rotation and a scale, optionally turned and moved.
// Traces are addressed by handles (slot << 16 | serial); a stale handle is refused.
#include "base/thread/Singleton.h"
#include "eng/core/quaternion.h"
#include "eng/core/vector3d.h"

#include <cstdint>

namespace eng {
namespace collada {
class CSceneNodeAnimator;
}
} // namespace eng

class AnimTraceMgr : public Singleton<AnimTraceMgr> {
public:
    static constexpr int k_slots = 16;
    static constexpr int k_maxSerial = 0x3FFF;

    AnimTraceMgr() = default;
    ~AnimTraceMgr() override;
    AnimTraceMgr(const AnimTraceMgr&) = delete;
    AnimTraceMgr& operator=(const AnimTraceMgr&) = delete;

    // The handle, or -1 when every slot is taken or the file has no animation.
    int StartAnimTrace(const char* file, int loops, bool reverse, const eng::core::vector3d<float>* offset,
                       const eng::core::quaternion* rotation);
    // Sets the handle to -1 in every case.
    void StopAnimTrace(int& handle);
    // False (and the handle set to -1) for an invalid handle.
    bool GetAnimValue(int& handle, eng::core::vector3d<float>* position, eng::core::quaternion* rotation,
                      eng::core::vector3d<float>* scale);
    // Milliseconds left in the current pass; 0 (and the handle set to -1) for an invalid handle.
    int GetLeftTime(int& handle);
    // Advances every playing trace (only while the scene is drawn).
    void Update(int dtMs);

private:
    enum : uint32_t {
        SERIAL_MASK = 0x3FFF,
        STATE_MASK = 0x1C000,
        STATE_PLAYING = 0x14000,
        TAKEN = 0x10000,
        REVERSED = 1u << 17,
        HAS_OFFSET = 1u << 18,
        HAS_ROTATION = 1u << 19,
    };
    struct Slot {
        eng::collada::CSceneNodeAnimator* animator = nullptr;
        int loops = 1;
        eng::core::vector3d<float> offset;
        eng::core::quaternion rotation;
        uint32_t flags = 0;
        int elapsed = 0;
    };

    // The slot of a valid handle, or null.
    Slot* Find(int handle);
    // Deletes the animator and frees the slot.
    static void Reset(Slot& slot);
    static int Length(const Slot& slot);
    static void Sample(Slot& slot, int t, eng::core::vector3d<float>* position, eng::core::quaternion* rotation,
                       eng::core::vector3d<float>* scale);

    int m_serial = 0;
    Slot m_slots[k_slots];
};
