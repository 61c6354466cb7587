/*
 * Moves each emitter from the state it is in towards the state asked for, one frame at a time, and
 * keeps the per-bank lists of emitters. Play, Stop, Pause and Resume only store a requested state
 * and set up the play fade. Update then does all the talking to the driver source: it pushes
 * changed values, reads the real state back, feeds decoded data and carries out the transition,
 * waiting for the fade where a pause or stop needs it. Emitters need a driver source and a cursor
 * before their first Update, or they are marked as failed.
 */
#include "vur/src/VurEmitter.h"
#include "vur/src/VurDriverSource.h"

#include <algorithm>

namespace vur {

EmitterObj::EmitterObj(int64_t id, int priority, int bank) : m_priority(priority), m_bank(bank)
{
    m_id = id;
    // Everything starts dirty, so the first full update of a mono sound sends all ten 3D values.
    std::fill(std::begin(m_dirty), std::end(m_dirty), true);
}

void EmitterObj::Play(float fade)
{
    if (m_requestedState == kStatePaused)
        m_playFade.Restart(1.0f, fade);
    else
        m_playFade.Set(0.0f, 1.0f, fade, false);
    // Update calls the driver's Play only if the source is not playing by then. During a fade-out
    // it still is, so the new fade alone brings the sound back.
    m_requestedState = kStatePlaying;
}

void EmitterObj::Stop(float fade)
{
    // A source that is not playing has nothing to fade out, so the fade gets zero length.
    if (m_state != kStatePlaying) {
        m_requestedState = kStateStopped;
        m_playFade.Set(0.0f, 1.0f, 0.0f, true);
        return;
    }
    // A stop may only shorten a fade-out already running.
    if (m_requestedState == kStateStopped && m_playFade.Remaining() <= fade)
        return;
    // Example: with 2 seconds of fade-out left, Stop(0.5) gets here and cuts it to half a second,
    // while Stop(5) has already returned.
    m_requestedState = kStateStopped;
    m_playFade.Restart(0.0f, fade);
}

void EmitterObj::Pause(float fade)
{
    if (m_requestedState == kStatePlaying) {
        m_requestedState = kStatePaused;
        if (m_state != kStatePlaying)
            m_playFade.Set(0.0f, 1.0f, 0.0f, true);
        else
            m_playFade.Restart(0.0f, fade);
        return;
    }
    // A requested stop stays a stop: pausing may shorten its fade-out but does not turn it into a
    // pause.
    if (m_requestedState == kStatePaused || m_requestedState == kStateStopped) {
        if (m_playFade.Remaining() <= fade)
            return;
        m_playFade.Restart(0.0f, fade);
    }
}

void EmitterObj::Resume(float fade)
{
    // Either the request or the driver's last known state may be paused. A requested stop is not
    // undone by resuming.
    if (m_requestedState == kStatePaused || (m_state == kStatePaused && m_requestedState != kStateStopped)) {
        m_requestedState = kStatePlaying;
        m_playFade.Restart(1.0f, fade);
    }
}

void EmitterObj::SetGain(float gain, float fade)
{
    m_gain = gain;
    m_gainFade.Restart(gain, fade);
}

void EmitterObj::SetPitch(float pitch, float fade)
{
    // Holds the target only until the next AdvancePitch, which overwrites it with the faded value.
    // m_gain keeps its target.
    m_pitch = pitch;
    m_pitchFade.Restart(pitch, fade);
}

bool EmitterObj::IsDone() const
{
    // Both states must agree, so a stop that is still fading out, with m_state playing, is not
    // done.
    return (m_state == kStateReset && m_requestedState == kStateReset) ||
           (m_state == kStateStopped && m_requestedState == kStateStopped);
}

bool EmitterObj::ShouldDie() const
{
    if (IsDone() && m_refCount == 0)
        return true;
    // An error ends the emitter even while references to it remain.
    return m_error || m_state == kStateError;
}

float EmitterObj::AdvanceGain(float dt)
{
    m_gainFade.Advance(dt);
    m_playFade.Advance(dt);
    // Example: a group gain of 0.5, a play fade of 0.8 and a gain fade of 0.5 give 0.2.
    m_finalGain = m_gainModifier * m_playFade.Value() * m_gainFade.Value();
    return m_finalGain;
}

float EmitterObj::AdvancePitch(float dt)
{
    m_pitchFade.Advance(dt);
    m_pitch = m_pitchFade.Value();
    return m_pitch;
}

void EmitterObj::SetPosition(float x, float y, float z)
{
    m_position[0] = x;
    m_position[1] = y;
    m_position[2] = z;
    m_dirty[kDirtyPosition] = true;
}

void EmitterObj::Set3DParameters(const Vur3DEmitterParameters& params)
{
    m_params = params;
    // Relies on these seven flags being consecutive in the enum. Position, velocity and direction
    // keep their own flags.
    for (int i = kDirtyRelative; i <= kDirtyOuterGain; ++i)
        m_dirty[i] = true;
}

void EmitterObj::Set3DParameteri(int id, int value)
{
    if (id != 0)
        return;
    m_params.relative = value;
    m_dirty[kDirtyRelative] = true;
}

void EmitterObj::Update(float dt)
{
    // ShouldDie reports m_error, so the engine removes the emitter after this update.
    if (!m_driverSource || !m_cursor) {
        m_error = true;
        return;
    }
    DriverSourceInterface* src = m_driverSource;
    // Set when the sound ended or was stopped. The cursor rewinds so a later Play starts at the
    // beginning, and if the source has to be reset too, the rest of this frame is skipped.
    if (m_restart) {
        m_restart = false;
        m_cursor->Reset();
        if (src->GetState() != kStateReset) {
            src->Reset();
            return;
        }
    }
    if (m_requestedLoop != m_loop) {
        m_cursor->SetLoop(m_requestedLoop);
        m_loop = m_requestedLoop;
    }
    // Only mono sounds are placed in space.
    if (m_cursor->GetTrackParams().channels == 1) {
        // The entries follow the kDirty order, and ids gives the driver's number for each. That
        // numbering skips 7, so position, at index 7, is sent as 8.
        void* values[kDirtyCount] = {&m_params.relative,       &m_params.maxDistance,    &m_params.referenceDistance,
                                     &m_params.rolloffFactor,  &m_params.innerConeAngle, &m_params.outerConeAngle,
                                     &m_params.outerConeGain,  m_position,               m_velocity,
                                     m_direction};
        static const int ids[kDirtyCount] = {0, 1, 2, 3, 4, 5, 6, 8, 9, 10};
        for (int i = 0; i < kDirtyCount; ++i) {
            if (m_dirty[i]) {
                src->Set3DParameter(ids[i], values[i]);
                m_dirty[i] = false;
            }
        }
    }
    src->Update(dt);

    AdvanceGain(dt);
    // Compares with the source's own gain rather than m_sentGain, because the pause branch below
    // sets the source to 0 directly.
    if (m_finalGain != src->GetGain()) {
        src->SetGain(m_finalGain);
        m_sentGain = m_finalGain;
    }
    AdvancePitch(dt);
    if (m_pitch != src->GetPitch()) {
        src->SetPitch(m_pitch);
        m_sentPitch = m_pitch;
    }

    // Read before feeding and before the transition, so both work on what the driver really does.
    // After an underrun with playing still requested, the switch below calls Play again.
    m_state = src->GetState();
    if (m_state == kStateStopped && m_requestedState != kStateStopped) {
        // Still data left means an underrun, not the end.
        if (!m_cursor->HasData()) {
            m_requestedState = kStateStopped;
            m_restart = true;
        }
    } else if (m_state == kStateError) {
        return;
    }

    // At most one buffer is filled per update, and before the switch, so a source about to start
    // can already have data.
    if (src->NeedData() && m_cursor->HasData()) {
        if (m_buffers.empty() || m_bufferCount < 1 || m_fillIndex < 0 || m_fillIndex >= m_bufferCount ||
            m_fillIndex >= static_cast<int>(m_buffers.size())) {
            m_requestedState = kStateError;
        } else {
            void*& entry = m_buffers[m_fillIndex];
            // An empty slot is accepted only if the cursor allows buffer references, and not for
            // decoder type 4.
            if (!entry && (m_decoderType == 4 || !m_cursor->AllowBufferReference())) {
                m_requestedState = kStateError;
            } else {
                int n = m_cursor->DecodeRef(entry, m_bufferSize);
                src->UploadData(entry, n);
                // The buffers are used as a ring: with three of them the index runs 0, 1, 2, 0.
                m_fillIndex = (m_fillIndex + 1) % m_bufferCount;
            }
        }
    }

    if (m_requestedState == m_state)
        return;
    switch (m_requestedState) {
    case kStateReset:
        // Nothing was asked for, so the request adopts the actual state.
        m_requestedState = m_state;
        break;
    case kStatePlaying:
        src->Play();
        m_state = src->GetState();
        break;
    case kStatePaused:
        // Until the fade ends the source plays on with falling gain, and this case is reached
        // again each frame.
        if (m_playFade.finished) {
            src->SetGain(0.0f);
            src->Pause();
            m_state = src->GetState();
        }
        break;
    case kStateStopped:
        // The source was never started or has been reset, so there is nothing to stop.
        if (m_state == kStateReset) {
            m_requestedState = kStateReset;
        } else if (m_playFade.finished) {
            src->Stop();
            m_state = src->GetState();
            // A driver may report reset after Stop. Recording it as stopped makes both states
            // agree, which IsDone needs.
            if (m_state == kStateReset)
                m_state = kStateStopped;
            m_restart = true;
        }
        break;
    default:
        m_state = kStateError;
        m_requestedState = kStateError;
        break;
    }
}

PriorityBankManager::PriorityBankManager() { m_banks.emplace_back(); }

bool PriorityBankManager::AddEmitter(int bank, EmitterObj* emitter)
{
    if (!emitter || bank < 0 || bank >= static_cast<int>(m_banks.size()) || emitter->m_inBank)
        return false;
    PriorityBank& b = m_banks[bank];
    // With the default minimum, every priority except -2147483648 is admitted.
    if (emitter->m_priority < b.minPriority)
        return false;
    b.entries.push_back(PriorityBankElement{emitter, emitter->m_priority});
    return true;
}

void PriorityBankManager::RemoveEmitter(int bank, EmitterObj* emitter)
{
    if (bank < 0 || bank >= static_cast<int>(m_banks.size()))
        return;
    auto& entries = m_banks[bank].entries;
    auto it = std::find_if(entries.begin(), entries.end(),
                           [emitter](const PriorityBankElement& e) { return e.emitter == emitter; });
    if (it != entries.end())
        entries.erase(it);
}

void PriorityBankManager::Update()
{
    for (PriorityBank& b : m_banks) {
        auto& entries = b.entries;
        for (auto it = entries.begin(); it != entries.end();) {
            EmitterObj* e = it->emitter;
            // Either state being playing keeps the entry, so an emitter waiting to start or still
            // fading out is not dropped.
            if (!e || (e->m_state != EmitterObj::kStatePlaying && e->m_requestedState != EmitterObj::kStatePlaying)) {
                if (e)
                    e->m_inBank = false;
                it = entries.erase(it);
            } else {
                ++it;
            }
        }
    }
}

size_t PriorityBankManager::GetEntryCount(int bank) const
{
    if (bank < 0 || bank >= static_cast<int>(m_banks.size()))
        return 0;
    return m_banks[bank].entries.size();
}

} // namespace vur
