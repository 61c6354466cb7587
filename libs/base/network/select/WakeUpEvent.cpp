/*
 * Wraps a non-blocking eventfd whose counter keeps signals pending, so one given before a poll
 * starts still ends it.
 */
#include "base/network/select/WakeUpEvent.h"

#include "base/thread/Logger.h"

#include <cerrno>
#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

WakeUpEvent::WakeUpEvent() : m_fd(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    if (m_fd < 0)
        LOG_E("WakeUpEvent: eventfd failed, errno=%d", errno);
}

WakeUpEvent::~WakeUpEvent()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void WakeUpEvent::Signal()
{
    if (m_fd < 0)
        return;
    const uint64_t one = 1;
    // A full counter already wakes the poll; nothing is lost.
    [[maybe_unused]] ssize_t n = ::write(m_fd, &one, sizeof one);
}

void WakeUpEvent::Drain()
{
    if (m_fd < 0)
        return;
    // One read takes the whole counter and resets it: three signals need one drain.
    uint64_t count = 0;
    [[maybe_unused]] ssize_t n = ::read(m_fd, &count, sizeof count);
}
