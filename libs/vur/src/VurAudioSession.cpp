#include "vur/src/VurAudioSession.h"

namespace vur {

AudioSession& AudioSession::Get()
{
    static AudioSession s_session;
    return s_session;
}

void AudioSession::Initialize(InterruptionListener listener, void* userData)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_listener = listener;
    m_userData = userData;
}

void AudioSession::Detach(void* userData)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_userData == userData) {
        m_listener = nullptr;
        m_userData = nullptr;
    }
    m_active = false;
}

void AudioSession::Interrupt(uint32_t state)
{
    // The listener runs under the lock so that a core cannot go while it is being told.
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_listener)
        m_listener(m_userData, state);
}

} // namespace vur
