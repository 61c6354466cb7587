#pragma once

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace platform {

// Keeps at most one headless frame queued behind the one being drawn. A pbuffer has no swap to
// wait on, so without it the game thread runs ahead of the software rasteriser and every queued
// frame holds its own copy of the render state: hundreds of MiB on a loaded machine.
class FrameFence {
public:
    FrameFence() = default;
    FrameFence(const FrameFence&) = delete;
    FrameFence& operator=(const FrameFence&) = delete;
    ~FrameFence() { Close(); }

    // For a display with EGL_KHR_fence_sync; false when its calls are missing.
    bool Open(EGLDisplay display);
    // Marks the end of the frame just sent and waits until the frame before it is drawn.
    // Needs the context current on the calling thread.
    void FrameSent();
    void Close();
    bool IsOpen() const { return m_display != EGL_NO_DISPLAY; }

private:
    EGLDisplay m_display = EGL_NO_DISPLAY;
    EGLSyncKHR m_pending = EGL_NO_SYNC_KHR;
    PFNEGLCREATESYNCKHRPROC m_create = nullptr;
    PFNEGLCLIENTWAITSYNCKHRPROC m_wait = nullptr;
    PFNEGLDESTROYSYNCKHRPROC m_destroy = nullptr;
};

} // namespace platform
