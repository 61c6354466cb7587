#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

namespace vur {

// The platform audio session. Nothing of it exists on Linux but its interruption listener:
// Interrupt() delivers a begin (1) or end (0) to it as the platform would.
class AudioSession {
public:
    typedef void (*InterruptionListener)(void* userData, uint32_t state);

    static AudioSession& Get();

    void Initialize(InterruptionListener listener, void* userData);
    // Forgets the listener; a core calls it before it goes.
    void Detach(void* userData);
    void SetCategory(uint32_t category) { m_category = category; }
    uint32_t GetCategory() const { return m_category; }
    void SetActive(bool active) { m_active = active; }
    bool IsActive() const { return m_active; }
    void Interrupt(uint32_t state);

private:
    AudioSession() = default;

    std::mutex m_mutex;
    InterruptionListener m_listener = nullptr;
    void* m_userData = nullptr;
    std::atomic<uint32_t> m_category{0};
    std::atomic<bool> m_active{false};
};

} // namespace vur
