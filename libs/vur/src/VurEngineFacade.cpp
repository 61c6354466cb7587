/*
 * Passes emitter, group and 3D requests on to the core object held in m_internal, which does all
 * the work. The methods here keep no state and test nothing but that pointer, so bad handles,
 * ranges and fades are left to the core. Without a core, setters drop the request silently and
 * queries give a neutral answer, so a caller can run its usual code with sound missing.
 */
#include "vur/src/VurEngine.h"

// The facade's emitter, group and 3D rows: each forwards to the core, or answers its
// default when there is no engine.
namespace vur {

EmitterHandle VurEngine::CreateEmitter(DataHandle& data, int priority, void* driverParam)
{
    // Without a core the caller gets a default-constructed handle, which can still be passed to
    // the other methods here, as they do not touch it either.
    return m_internal ? m_internal->CreateEmitter(data, priority, driverParam) : EmitterHandle();
}

void VurEngine::KillEmitter(EmitterHandle& handle)
{
    if (m_internal)
        m_internal->KillEmitter(handle);
}

DataHandle VurEngine::GetData(EmitterHandle& handle) { return m_internal ? m_internal->GetData(handle) : DataHandle(); }

void VurEngine::SetAutoKillAfterDone(EmitterHandle& handle, bool autoKill)
{
    if (m_internal)
        m_internal->SetAutoKillAfterDone(handle, autoKill);
}

void VurEngine::SetGain(EmitterHandle& handle, float gain, float fade)
{
    if (m_internal)
        m_internal->SetGain(handle, gain, fade);
}

void VurEngine::SetPitch(EmitterHandle& handle, float pitch, float fade)
{
    if (m_internal)
        m_internal->SetPitch(handle, pitch, fade);
}

// The fallback is 0.0f, not a neutral pitch of 1, so do not feed it back into a calculation
// without checking for an engine.
float VurEngine::GetPitch(EmitterHandle& handle) { return m_internal ? m_internal->GetPitch(handle) : 0.0f; }

void VurEngine::Play(EmitterHandle& handle, bool loop, float fade)
{
    if (m_internal)
        m_internal->Play(handle, loop, fade);
}

void VurEngine::Stop(EmitterHandle& handle, float fade)
{
    if (m_internal)
        m_internal->Stop(handle, fade);
}

void VurEngine::Pause(EmitterHandle& handle, float fade)
{
    if (m_internal)
        m_internal->Pause(handle, fade);
}

void VurEngine::Resume(EmitterHandle& handle, float fade)
{
    if (m_internal)
        m_internal->Resume(handle, fade);
}

void VurEngine::StopAllEmitters(unsigned groupMask, float fade)
{
    if (m_internal)
        m_internal->StopAllEmitters(groupMask, fade);
}

void VurEngine::PauseAllEmitters(unsigned groupMask, float fade)
{
    if (m_internal)
        m_internal->PauseAllEmitters(groupMask, fade);
}

void VurEngine::ResumeAllEmitters(unsigned groupMask, float fade)
{
    if (m_internal)
        m_internal->ResumeAllEmitters(groupMask, fade);
}

void VurEngine::SetGroup(EmitterHandle& handle, int group)
{
    if (m_internal)
        m_internal->SetGroup(handle, group);
}

bool VurEngine::IsAlive(EmitterHandle& handle) { return m_internal && m_internal->IsAlive(handle); }
// The fallback is the reverse of IsAlive: without a core an emitter is not alive but done, so a
// loop waiting for a sound to finish ends instead of spinning forever.
bool VurEngine::IsDone(EmitterHandle& handle) { return !m_internal || m_internal->IsDone(handle); }

// The mask holds one bit per group, while GetGroupGain takes a plain index: group 3 is 1u << 3 = 8
// here and 3 there.
void VurEngine::SetGroupGain(unsigned groupMask, float gain, float fade)
{
    if (m_internal)
        m_internal->SetGroupGain(groupMask, gain, fade);
}

float VurEngine::GetGroupGain(int group) { return m_internal ? m_internal->GetGroupGain(group) : 0.0f; }

void VurEngine::Set3DEmitterPosition(EmitterHandle& handle, float x, float y, float z)
{
    if (m_internal)
        m_internal->Set3DEmitterPosition(handle, x, y, z);
}

void VurEngine::Set3DEmitterParameters(EmitterHandle& handle, const Vur3DEmitterParameters& params)
{
    if (m_internal)
        m_internal->Set3DEmitterParameters(handle, params);
}

void VurEngine::Set3DEmitterParameteri(EmitterHandle& handle, int id, int value)
{
    if (m_internal)
        m_internal->Set3DEmitterParameteri(handle, id, value);
}

void VurEngine::Set3DGeneralParameteri(int id, int value)
{
    if (m_internal)
        m_internal->Set3DGeneralParameteri(id, value);
}

// Without a core the three references are left untouched, so the caller must set them before the
// call.
void VurEngine::Get3DListenerPosition(float& x, float& y, float& z)
{
    if (m_internal)
        m_internal->Get3DListenerPosition(x, y, z);
}

} // namespace vur
