#include "Game/platform/linux/FrameFence.h"

#include "base/thread/Logger.h"

namespace platform {

bool FrameFence::Open(EGLDisplay display)
{
    FenceCalls calls;
    calls.create = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
    calls.wait = reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(eglGetProcAddress("eglClientWaitSyncKHR"));
    calls.destroy = reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
    return Open(display, calls);
}

bool FrameFence::Open(EGLDisplay display, const FenceCalls& calls)
{
    Close();
    if (display == EGL_NO_DISPLAY || !calls.create || !calls.wait || !calls.destroy)
        return false;
    m_calls = calls;
    m_display = display;
    return true;
}

void FrameFence::FrameSent()
{
    if (!IsOpen())
        return;
    const EGLSyncKHR sent = m_calls.create(m_display, EGL_SYNC_FENCE_KHR, nullptr);
    if (sent == EGL_NO_SYNC_KHR)
        LOG_W("no fence for the frame sent (0x%x)", eglGetError());
    Follow(sent);
}

// A wait can return while the driver is still inside the fence: llvmpipe's rasteriser raises the
// count that the wait reads without the fence's lock, and only then unlocks it. Destroyed at once,
// the fence is freed under that unlock, which then writes into the heap. The rasteriser draws the
// fences in order, so once a later one is drawn it is done with the earlier one.
void FrameFence::Follow(EGLSyncKHR next)
{
    if (m_pending != EGL_NO_SYNC_KHR) {
        if (m_calls.wait(m_display, m_pending, EGL_SYNC_FLUSH_COMMANDS_BIT_KHR, EGL_FOREVER_KHR) == EGL_FALSE)
            LOG_W("waiting for the frame before failed (0x%x)", eglGetError());
        Destroy(m_drawn);
        m_drawn = m_pending;
    }
    m_pending = next;
}

void FrameFence::Destroy(EGLSyncKHR& sync)
{
    if (sync != EGL_NO_SYNC_KHR)
        m_calls.destroy(m_display, sync);
    sync = EGL_NO_SYNC_KHR;
}

void FrameFence::Close()
{
    if (IsOpen() && m_pending != EGL_NO_SYNC_KHR) {
        // A last fence behind all that was sent (none without a current context): once it is
        // drawn, every earlier one can go, and the driver keeps its own reference to its newest.
        Follow(m_calls.create(m_display, EGL_SYNC_FENCE_KHR, nullptr));
        Follow(EGL_NO_SYNC_KHR);
    }
    Destroy(m_drawn);
    Destroy(m_pending);
    m_display = EGL_NO_DISPLAY;
}

} // namespace platform
