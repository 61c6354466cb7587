#pragma once

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace platform {

// The EGL_KHR_fence_sync calls a frame fence makes.
struct FenceCalls {
    PFNEGLCREATESYNCKHRPROC create = nullptr;
    PFNEGLCLIENTWAITSYNCKHRPROC wait = nullptr;
    PFNEGLDESTROYSYNCKHRPROC destroy = nullptr;
};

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
    bool Open(EGLDisplay display, const FenceCalls& calls);
    // Marks the end of the frame just sent and waits until the frame before it is drawn.
    // Needs the context current on the calling thread.
    void FrameSent();
    // Waits for what was sent when the context is current, then lets go of every fence.
    void Close();
    bool IsOpen() const { return m_display != EGL_NO_DISPLAY; }

private:
    void Follow(EGLSyncKHR next);
    void Destroy(EGLSyncKHR& sync);

    EGLDisplay m_display = EGL_NO_DISPLAY;
    FenceCalls m_calls;
    // The last frame's fence, not waited for yet.
    EGLSyncKHR m_pending = EGL_NO_SYNC_KHR;
    // The fence before it: reported drawn, but only let go of once a later one is (see Follow).
    EGLSyncKHR m_drawn = EGL_NO_SYNC_KHR;
};

} // namespace platform
