#pragma once
#include "eng/video/GLFunctions.h"

namespace eng {

// The platform's GL view as the engine reaches it: it owns the GL context and the frame
// buffers and presents each frame. The engine uses the shared instance only.
class IEngGLView {
public:
    virtual ~IEngGLView();

    // What createWindow hands over before the frame buffer is made.
    virtual void setActivateMSAA(bool on) = 0;
    virtual void setDesiredMSAA(int samples) = 0;
    virtual void setScreenScaleFactor(float scale) = 0;
    virtual void setRequestedDepthBits(int bits) = 0;
    virtual void setRequestedStencilBits(int bits) = 0;
    // Makes the frame buffers; false (logged) when they are not complete.
    virtual bool createFrameBuffer() = 0;
    // Presents the frame and binds the drawing frame buffer again.
    virtual void flush() = 0;

    virtual int getBackingWidth() const = 0;
    virtual int getBackingHeight() const = 0;
    // The frame buffer drawing goes to.
    virtual unsigned getViewFramebuffer() const = 0;
    // The entry points of the context's generation; the other one is null.
    virtual const video::GLES2Functions* getGLES2() const = 0;
    virtual const video::GLES1Functions* getGLES1() const = 0;

    // The pointer, where the view has one (nothing happens otherwise).
    virtual void showCursor(bool /*visible*/) {}
    virtual void warpCursor(int /*x*/, int /*y*/) {}

    // The last view that initialised its GL context, or null.
    static IEngGLView* EngViewInstance();

protected:
    // A view becomes the shared instance when it initialises its context and stops being
    // it when it is destroyed.
    static void setEngViewInstance(IEngGLView* view);
};

} // namespace eng
