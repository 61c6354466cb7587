#include "Game/platform/linux/FrameFence.h"

#include "base/thread/Logger.h"

namespace platform {

bool FrameFence::Open(EGLDisplay display)
{
    Close();
    if (display == EGL_NO_DISPLAY)
        return false;
    m_create = reinterpret_cast<PFNEGLCREATESYNCKHRPROC>(eglGetProcAddress("eglCreateSyncKHR"));
    m_wait = reinterpret_cast<PFNEGLCLIENTWAITSYNCKHRPROC>(eglGetProcAddress("eglClientWaitSyncKHR"));
    m_destroy = reinterpret_cast<PFNEGLDESTROYSYNCKHRPROC>(eglGetProcAddress("eglDestroySyncKHR"));
    if (!m_create || !m_wait || !m_destroy)
        return false;
    m_display = display;
    return true;
}

void FrameFence::FrameSent()
{
    if (!IsOpen())
        return;
    const EGLSyncKHR sent = m_create(m_display, EGL_SYNC_FENCE_KHR, nullptr);
    if (sent == EGL_NO_SYNC_KHR)
        LOG_W("no fence for the frame sent (0x%x)", eglGetError());
    if (m_pending != EGL_NO_SYNC_KHR) {
        if (m_wait(m_display, m_pending, EGL_SYNC_FLUSH_COMMANDS_BIT_KHR, EGL_FOREVER_KHR) == EGL_FALSE)
            LOG_W("waiting for the frame before failed (0x%x)", eglGetError());
        m_destroy(m_display, m_pending);
    }
    m_pending = sent;
}

void FrameFence::Close()
{
    if (m_pending != EGL_NO_SYNC_KHR)
        m_destroy(m_display, m_pending);
    m_pending = EGL_NO_SYNC_KHR;
    m_display = EGL_NO_DISPLAY;
}

} // namespace platform
