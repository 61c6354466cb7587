/*
 * Declares the emitter, one playing instance of a sound, and the banks that list emitters by
 * priority. An emitter pairs the state last read from its driver source with the state requested
 * by callers, and Update works to bring the two together. Its fades, 3D values and dirty flags are
 * changed by the setters between frames and consumed by that update. The members are public
 * because the engine and the bank manager read and write them directly.
 */
#pragma once
#include "vur/src/VurEngine.h"
#include "vur/src/VurGroup.h"

#include <cstdint>
#include <vector>

namespace vur {

class DriverSourceInterface;
class DecoderCursorInterface;

// The first seven fields each have a kDirty flag and a driver id, and a new one would need both.
struct Vur3DEmitterParameters {
    int32_t relative = 0;
    float maxDistance = 3.4028235e38f;
    float referenceDistance = 1.0f;
    float rolloffFactor = 1.0f;
    float innerConeAngle = 360.0f;
    float outerConeAngle = 360.0f;
    float outerConeGain = 0.0f;
    float reserved = 0.0f; // kept, never sent to the driver
};

class EmitterObj : public Handlable {
public:
    // The values must equal those returned by DriverSourceInterface::GetState, which are stored in
    // m_state unconverted.
    enum { kStateError = -1, kStateReset = 0, kStatePlaying = 1, kStatePaused = 2, kStateStopped = 3 };
    // The order indexes m_dirty as well as the value and id tables in EmitterObj::Update, so all
    // of them must change together.
    enum { kDirtyRelative, kDirtyMaxDistance, kDirtyReference, kDirtyRolloff, kDirtyInnerCone,
           kDirtyOuterCone, kDirtyOuterGain, kDirtyPosition, kDirtyVelocity, kDirtyDirection, kDirtyCount };

    EmitterObj(int64_t id, int priority, int bank);
    ~EmitterObj() override = default;

    void Play(float fade);
    void Stop(float fade);
    void Pause(float fade);
    void Resume(float fade);
    void SetGain(float gain, float fade);
    void SetPitch(float pitch, float fade);
    // Groups run from 0 to 31. Anything outside falls back to group 0, so 32 and -1 both give 0.
    void SetGroup(int group) { m_group = (group < 0 || group > 31) ? 0 : group; }
    bool ShouldDie() const;
    bool IsDone() const;
    // The gain the mixer gets: group gain x play fade x gain fade, after advancing both fades.
    float AdvanceGain(float dt);
    float AdvancePitch(float dt);
    void SetPosition(float x, float y, float z);
    void Set3DParameters(const Vur3DEmitterParameters& params);
    void Set3DParameteri(int id, int value);
    // One frame: restart, loop, 3D push, gains, state read, one buffer fed, state transition.
    void Update(float dt);

    int32_t m_group = 0;
    int32_t m_priority = 0;
    int32_t m_bank = 0;
    bool m_inBank = false;
    float m_sentGain = 1.0f;
    float m_finalGain = 1.0f;
    // The target set by the caller; m_finalGain is the product after fades and m_sentGain the last
    // value Update sent.
    float m_gain = 1.0f;
    // Overwritten from the emitter's group by the engine before each update.
    float m_gainModifier = 1.0f;
    VurFade m_gainFade;
    VurFade m_playFade;
    float m_sentPitch = 1.0f;
    float m_pitch = 1.0f;
    VurFade m_pitchFade;
    bool m_loop = false;
    // Callers change this one; Update passes a difference on to the cursor and copies it to
    // m_loop.
    bool m_requestedLoop = false;
    int32_t m_state = kStateReset;
    int32_t m_requestedState = kStateReset;
    bool m_restart = false;
    float m_position[3] = {};
    float m_direction[3] = {};
    float m_velocity[3] = {};
    Vur3DEmitterParameters m_params;
    // Has no initialiser here, so the constructor must fill it.
    bool m_dirty[kDirtyCount];
    // Raw pointers, as are the source and cursor below. The defaulted destructor frees none of
    // them.
    std::vector<void*> m_buffers;
    int m_bufferCount = 0;
    int m_bufferSize = 0;
    // Next slot to fill, kept within 0 to m_bufferCount - 1.
    int m_fillIndex = 0;
    DriverSourceInterface* m_driverSource = nullptr;
    DecoderCursorInterface* m_cursor = nullptr;
    DataObj* m_data = nullptr;
    bool m_error = false;
    bool m_autoKill = false;
    int32_t m_decoderType = 0;
};

struct PriorityBankElement {
    EmitterObj* emitter = nullptr;
    int32_t priority = 0;
};

struct PriorityBank {
    int32_t minPriority = -2147483647;
    int32_t capacity = 2147483647;
    std::vector<PriorityBankElement> entries;
};

// Every playing emitter holds an entry in one bank.
class PriorityBankManager {
public:
    PriorityBankManager();
    bool AddEmitter(int bank, EmitterObj* emitter);
    void RemoveEmitter(int bank, EmitterObj* emitter);
    // Drops entries of emitters that neither play nor are asked to.
    void Update();
    size_t GetEntryCount(int bank) const;

    std::vector<PriorityBank> m_banks;
};

} // namespace vur
