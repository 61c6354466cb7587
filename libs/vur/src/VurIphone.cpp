/*
 * Fits the engine core to the platform: it reacts to audio-session interruptions, application
 * activity and the device's music player. An interruption takes m_gate, and UpdateEmitters on the
 * game thread must get that gate before it touches emitters, so they stand still until the
 * interruption ends. Suspend and Resume are counted separately from interruptions and ramp the
 * output. The listeners mostly set atomic state, which the game thread picks up in its next
 * UpdateEmitters.
 */
#include "vur/src/VurIphone.h"
#include "vur/src/VoxiPodController.h"
#include "vur/src/VurAudioSession.h"
#include "vur/src/VurDriver.h"
#include "vur/src/VurEmitter.h"
#include "vur/src/VurMemory.h"

namespace vur {

namespace {
constexpr float kGatePeriod = 0.5f;

VurIphoneInternal* IphoneCore()
{
    // Gives null when there is no core or it is of another type, which the music callback relies
    // on, as it receives no user pointer.
    return dynamic_cast<VurIphoneInternal*>(VurEngineInternal::s_vurEngineInternal);
}

void MusicSongChanged() {}
void MusicLibraryChanged() {}
} // namespace

VurIphoneInternal::VurIphoneInternal()
{
    for (float& g : m_rememberedGains)
        g = 1.0f;
}

VurIphoneInternal::~VurIphoneInternal()
{
    // Detaching comes first, so that the session is told to let go of this object before its parts
    // are taken down.
    AudioSession::Get().Detach(this);
    if (m_musicController)
        VoxiPodController::DestroyiPodController();
    m_musicController = nullptr;
    // The output closes (waiting for its render call) before the voices and the core go.
    if (m_driver)
        m_driver->Shutdown();
    KillAllEmitters();
    ReleaseGate();
}

VurEngineInternal* VurIphoneInternal::GetVurEngineInternal()
{
    if (!s_vurEngineInternal)
        s_vurEngineInternal = VurNew<VurIphoneInternal>();
    return s_vurEngineInternal;
}

void VurIphoneInternal::Initialize()
{
    m_musicController = VoxiPodController::GetiPodController();
    if (m_musicController)
        m_musicController->Init(&MusicPlayerStateChanged, &MusicSongChanged, &MusicLibraryChanged);
    AudioSession& session = AudioSession::Get();
    // The listener gets this object as user data, which is why the destructor has to detach it.
    session.Initialize(&InterruptionListener, this);
    session.SetCategory(m_category);
    session.SetActive(true);
    VurEngineInternal::Initialize();
}

// Calls nest, and only the first ramps the output down. Driver and music player have separate
// counts because either may be absent; after two calls the first Resume only lowers the count to 1
// and the second ramps in.
int VurIphoneInternal::Suspend()
{
    if (m_driver) {
        if (m_driverSuspendCount == 0)
            m_driver->RampOut();
        ++m_driverSuspendCount;
    }
    if (m_musicController) {
        if (m_musicSuspendCount == 0)
            m_musicController->Suspend();
        ++m_musicSuspendCount;
    }
    return m_driverSuspendCount;
}

void VurIphoneInternal::Resume()
{
    if (m_driver) {
        if (m_driverSuspendCount >= 2) {
            --m_driverSuspendCount;
        } else if (m_driverSuspendCount == 1) {
            m_driver->RampIn();
            m_driverSuspendCount = 0;
        }
    }
    if (m_musicController) {
        if (m_musicSuspendCount >= 2) {
            --m_musicSuspendCount;
        } else if (m_musicSuspendCount == 1) {
            m_musicController->Resume();
            m_musicSuspendCount = 0;
        }
    }
    // Cleared even when nothing was suspended: from here on an interruption may end normally, and
    // UpdateEmitters may count waiting periods.
    m_awaitingActivation = false;
}

bool VurIphoneInternal::IsSuspended() { return m_driverSuspendCount > 0; }

void VurIphoneInternal::UpdateSources()
{
    // Like the emitters, the sources stand still while the application is in the background.
    if (m_interruptionDepth == 0 && m_driverSuspendCount == 0)
        VurEngineInternal::UpdateSources();
}

float VurIphoneInternal::GetRememberedGain(int group) const
{
    return (group >= 0 && group < VurGroupGains::kGroupCount) ? m_rememberedGains[group] : 0.0f;
}

void VurIphoneInternal::SetGroupGain(unsigned groupMask, float gain, float fade)
{
    // While device music plays, the remembered gains follow each change, so that FollowDeviceMusic
    // later restores the newest value and not an outdated one.
    if (m_gainsRemembered) {
        for (int g = 0; g < VurGroupGains::kGroupCount; ++g)
            if (groupMask & (1u << g))
                m_rememberedGains[g] = gain;
    }
    VurEngineInternal::SetGroupGain(groupMask, gain, fade);
}

void VurIphoneInternal::FollowDeviceMusic()
{
    // Read once, as the music callback may change the flag between the two tests.
    const bool playing = m_deviceMusicPlaying;
    if (playing && !m_gainsRemembered) {
        m_gainsRemembered = true;
        for (int g = 0; g < VurGroupGains::kGroupCount; ++g)
            m_rememberedGains[g] = GetGroupGain(g);
    } else if (!playing && m_gainsRemembered) {
        m_gainsRemembered = false;
        for (int g = 0; g < VurGroupGains::kGroupCount; ++g)
            SetGroupGain(1u << g, m_rememberedGains[g], 0.5f);
    }
}

void VurIphoneInternal::UpdateEmitters(float dt)
{
    if (m_driverSuspendCount > 0)
        return;
    dt = ClampEmitterStep(dt);
    // The try never blocks the game thread. A failure means an interruption holds the gate, and
    // the time waited is added up instead.
    if (!m_gate.try_acquire()) {
        const float waited = m_waitTime.load() + dt;
        m_waitTime = waited;
        if (m_awaitingActivation || waited <= kGatePeriod)
            return;
        m_waitTime = 0.0f;
        // Recovers when no end notice releases the gate. The count passes 0 and 1 and triggers at
        // 2, so the third period of more than 0.5 seconds forces the end, after roughly 1.5
        // seconds of clamped steps.
        if (m_waitCount++ >= 2 && m_driverSuspendCount == 0) {
            m_waitCount = 0;
            ForceEndAudioInterruption();
        }
        return;
    }
    // The exchange clears the request as it reads it, so each request runs once, and under the
    // gate.
    if (m_forcedUpdatePending.exchange(false))
        ForceUpdateEmittersWithStop();
    FollowDeviceMusic();
    VurEngineInternal::UpdateEmitters(dt);
    m_gate.release();
}

void VurIphoneInternal::InterruptionListener(void* userData, uint32_t state)
{
    auto* core = static_cast<VurIphoneInternal*>(userData);
    if (!core)
        return;
    if (state == 1)
        core->BeginInterruption();
    else if (state == 0)
        core->EndInterruption();
}

void VurIphoneInternal::BeginInterruption()
{
    // An end that came before the application was active again left the gate taken
    // (depth -1); a new begin takes over that interruption instead of losing the gate.
    if (m_interruptionDepth < 0)
        m_interruptionDepth = 0;
    if (m_interruptionDepth == 0) {
        m_awaitingActivation = true;
        m_waitTime = 0.0f;
        // After an early end the gate is still taken; acquiring it again would block this thread
        // on its own hold.
        if (!m_gateHeld) {
            // Waits for a running emitter update to finish, so the session and driver are not
            // stopped in the middle of one.
            m_gate.acquire();
            m_gateHeld = true;
        }
        AudioSession::Get().SetActive(false);
        if (m_driver)
            m_driver->Suspend();
    }
    ++m_interruptionDepth;
    m_waitCount = 0;
}

void VurIphoneInternal::EndInterruption()
{
    // The end arrived before Resume was called. Depth -1 marks this, and the gate stays taken
    // until a new interruption takes it over or the wait in UpdateEmitters forces the end.
    if (m_awaitingActivation) {
        m_awaitingActivation = false;
        m_interruptionDepth = -1;
        return;
    }
    const int depth = --m_interruptionDepth;
    if (depth > 0)
        return;
    if (depth < 0) {
        m_interruptionDepth = 0;
        return;
    }
    ReactivateSession();
    // Must be set before the gate is released, so that the next update to get the gate sees it.
    m_forcedUpdatePending = true;
    ReleaseGate();
}

void VurIphoneInternal::ReactivateSession()
{
    AudioSession& session = AudioSession::Get();
    session.SetCategory(m_category);
    session.SetActive(true);
    if (m_driver)
        m_driver->Resume();
}

void VurIphoneInternal::ReleaseGate()
{
    // The exchange lets one caller alone release, even if the interruption and game threads arrive
    // together. The hold of a running UpdateEmitters is not recorded in m_gateHeld and so is not
    // released here.
    if (m_gateHeld.exchange(false))
        m_gate.release();
}

// Brings the sound back softly after an interruption: the master gain rises from 0 to 1 in half a
// second, looping emitters go on and the others are stopped at once. The caller must hold the
// gate.
void VurIphoneInternal::ForceUpdateEmittersWithStop()
{
    GroupGains().SetMasterFade(0.0f, 1.0f, 0.5f);
    for (auto& entry : LiveEmitters().objects) {
        EmitterObj* e = entry.second;
        e->m_gainModifier = 0.0f;
        if (!e->m_loop)
            e->Stop(0.0f);
        // The step of 100 is passed without ClampEmitterStep, which would cut it to 0.1.
        e->Update(100.0f);
    }
}

void VurIphoneInternal::ForceEndAudioInterruption()
{
    // Nothing to end: no depth is counted and the gate is free.
    if (m_interruptionDepth == 0 && !m_gateHeld)
        return;
    m_awaitingActivation = false;
    m_interruptionDepth = 0;
    ReactivateSession();
    ReleaseGate();
}

void VurIphoneInternal::MusicPlayerStateChanged(int state)
{
    VurIphoneInternal* core = IphoneCore();
    if (!core)
        return;
    // Only the flag changes here; FollowDeviceMusic acts on it under the gate. Other states leave
    // it as it is.
    if (state == 1 || state == 4 || state == 5)
        core->m_deviceMusicPlaying = true;
    else if (state == 0 || state == 2 || state == 3)
        core->m_deviceMusicPlaying = false;
}

// ---------------------------------------------------------------------------------------------

VurIphone::VurIphone() : VurEngine(VurIphoneInternal::GetVurEngineInternal()) {}

VurEngine* VurIphone::GetVurEngine()
{
    if (!s_vurEngine)
        s_vurEngine = VurNew<VurIphone>();
    return s_vurEngine;
}

void VurIphone::DestroyVurEngine() { VurEngine::DestroyVurEngine(); }

// Pairs with ApplicationWillResignActive; since the core counts the calls, one missed here would
// leave the output suspended.
void VurIphone::ApplicationDidBecomeActive()
{
    if (m_internal)
        m_internal->Resume();
}

void VurIphone::ApplicationWillResignActive()
{
    if (m_internal)
        m_internal->Suspend();
}

} // namespace vur
