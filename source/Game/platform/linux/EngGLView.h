#pragma once
#include "Game/platform/linux/GLContext.h"
#include "eng/IEngGLView.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The surface the view draws for: a window of the given size, or, headless, a frame
// buffer object of our own that stands for the window.
struct EngGLLayer {
    int width = 960;
    int height = 640;
    bool headless = true;
    // Auto: OpenGL ES 2.0 first, 1.1 when that cannot be had.
    GLApi api = GLApi::Auto;
    std::string title = "reef";
};

// The engine's GL view: owns the OpenGL ES context and the frame buffers, and presents
// each frame. A window whose context can blit between frame buffers (ES 3) is drawn through
// a frame buffer of the layout's size, which flush() scales into the window with the aspect
// kept (black bands beside it), so a resized window shows the whole layout; otherwise
// drawing goes straight into the window's colour buffer. With multisampling, into a
// multisampled frame buffer that flush() resolves into the window.
class EngGLView : public eng::IEngGLView {
public:
    // What the extension string says the depth and stencil buffers can be.
    struct Capabilities {
        bool Stencil1Supported = false;
        bool Stencil4Supported = false;
        bool Stencil8Supported = false;
        bool PackedDepth24Stencil8Supported = false;
        bool Depth24Supported = false;
        bool Depth32Supported = false;
    };

    // The depth and stencil storage createFrameBuffer makes.
    struct DepthStencilChoice {
        // GL_DEPTH24_STENCIL8_OES when packed, else GL_DEPTH_COMPONENT24_OES or 16.
        unsigned depthFormat = 0;
        // One renderbuffer serves as depth and stencil attachment.
        bool packed = false;
        // GL_STENCIL_INDEX8 for a separate stencil buffer, 0 for none.
        unsigned stencilFormat = 0;
    };

    // How multisampled drawing reaches the window.
    enum class MultisampleWay { None, AppleResolve, ES3Blit };

    // The defaults: no multisampling, 32 colour bits, 24 depth bits, 8 stencil bits, scale 1.
    EngGLView();
    ~EngGLView() override;
    EngGLView(const EngGLView&) = delete;
    EngGLView& operator=(const EngGLView&) = delete;

    // Takes the layer, then initOpenGL(). False when no GL context could be made.
    bool initWithLayer(const EngGLLayer& layer);
    // Becomes the shared view, makes the context (ES 2.0, else 1.1) and reads the
    // capabilities. A failure is logged and initialisation goes on (false is returned).
    bool initOpenGL();

    bool createFrameBuffer() override;
    void destroyFrameBuffer();
    void flush() override;

    // The context is current on one thread at a time: the thread that made it, until it
    // releases it for the thread that draws.
    bool setCurrentContext();
    void releaseCurrentContext();

    virtual void drawView();
    void layoutSubviews() { startAnimation(); }
    void startAnimation() { animating = true; }
    void stopAnimation() { animating = false; }
    // Below 1: ignored.
    void setAnimationFrameInterval(int interval);
    int getAnimationFrameInterval() const { return animationFrameInterval; }
    bool isAnimating() const { return animating; }
    double getAnimationInterval() const { return animationInterval; }
    void setAnimationInterval(double seconds) { animationInterval = seconds; }

    // The shared view, when it is one of ours.
    static EngGLView* EngViewInstance();

    // Choices of the frame buffer, without GL.
    static Capabilities capabilitiesFromExtensions(const std::string& extensions, bool es2);
    static DepthStencilChoice chooseDepthStencil(const Capabilities& caps, int requestedDepthBits,
                                                 int requestedStencilBits);
    // GL_RGBA8_OES above 16 bits, else GL_RGB565.
    static unsigned colourFormatFor(int requestedScreenBits);

    void setActivateMSAA(bool on) override { activateMSAA = on; }
    void setDesiredMSAA(int samples) override { desiredMSAA = samples; }
    void setScreenScaleFactor(float scale) override { screenScaleFactor = scale; }
    void setRequestedDepthBits(int bits) override { requestedDepthBits = bits; }
    void setRequestedStencilBits(int bits) override { requestedStencilBits = bits; }
    void setRequestedScreenBits(int bits) { requestedScreenBits = bits; }
    bool getActivateMSAA() const { return activateMSAA; }
    int getDesiredMSAA() const { return desiredMSAA; }
    float getScreenScaleFactor() const { return screenScaleFactor; }
    int getRequestedScreenBits() const { return requestedScreenBits; }
    int getRequestedDepthBits() const { return requestedDepthBits; }
    int getRequestedStencilBits() const { return requestedStencilBits; }

    int getBackingWidth() const override { return backingWidth; }
    int getBackingHeight() const override { return backingHeight; }
    unsigned getViewFramebuffer() const override { return viewFramebuffer; }
    unsigned getViewRenderbuffer() const { return viewRenderbuffer; }
    unsigned getDepthRenderbuffer() const { return depthRenderbuffer; }
    unsigned getStencilRenderbuffer() const { return stencilRenderbuffer; }
    unsigned getResolveFramebuffer() const { return resolveFramebuffer; }
    unsigned getResolveColorbuffer() const { return resolveColorbuffer; }
    const eng::video::GLES2Functions* getGLES2() const override;
    const eng::video::GLES1Functions* getGLES1() const override;

    const Capabilities& getCapabilities() const { return caps; }
    // Replaces what the extension string said (to try each depth and stencil choice).
    void setCapabilities(const Capabilities& c) { caps = c; }
    // The way multisampling works on this context, and the samples in use (0: none).
    MultisampleWay getMultisampleWay() const { return msaaWay; }
    int getSamples() const { return samples; }

    GLContext& getContext() { return context; }
    const EngGLLayer& getLayer() const { return layer; }
    // The drawn picture as RGBA8, top row first, at the layout's size (the context must be current).
    bool readPixels(std::vector<uint8_t>& rgba);
    // The window's size in pixels as the window system last reported it (any thread).
    void setWindowSize(int width, int height);
    // The picture is scaled into the window when presented.
    bool isScaledToWindow() const { return scaledPresent; }
    // Windowed and scaled: puts the picture, scaled, into the window's frame buffer between
    // black bands (flush() does it before presenting). Leaves the view's frame buffer bound.
    void composeWindow();

    void showCursor(bool visible) override;
    void warpCursor(int x, int y) override;

    // A stand-in GL for tests: its tables and strings replace the context's for every call
    // the view makes (the context itself still presents), and the capabilities are read
    // from it again. Not owned; null brings the context's back.
    struct GLOverride {
        const eng::video::GLES2Functions* gl2 = nullptr;
        const eng::video::GLES1Functions* gl1 = nullptr;
        std::string version;
        std::string extensions;
    };
    void setGLOverride(const GLOverride* stand);

private:
    bool hasExtension(const char* name) const;
    const std::string& glVersion() const;
    void readCapabilities();
    struct FramebufferGL;
    bool loadFramebufferGL(FramebufferGL& gl) const;
    unsigned makeRenderbuffer(const FramebufferGL& gl, unsigned format, int sampleCount);
    bool makeSingleSampled(const FramebufferGL& gl, const DepthStencilChoice& choice);
    bool makeLayoutFramebuffer(const FramebufferGL& gl, const DepthStencilChoice& choice);
    bool makeMultisampled(const FramebufferGL& gl, const DepthStencilChoice& choice);
    void attachDepthStencil(const FramebufferGL& gl, const DepthStencilChoice& choice, int sampleCount);
    // Attaches the choice and returns the frame buffer status; a refused separate stencil
    // buffer is replaced by the packed one, or dropped.
    unsigned attachDepthStencilChecked(const FramebufferGL& gl, DepthStencilChoice choice, int sampleCount);
    unsigned layerColourbuffer(const FramebufferGL& gl) const;
    void detectMultisampleWay();

    EngGLLayer layer;
    GLContext context;

    int backingWidth = 0;
    int backingHeight = 0;
    bool animating = false;
    bool displayLinkSupported = false;
    int animationFrameInterval = 1;
    double animationInterval = 1.0 / 60.0;
    bool activateMSAA = false;
    int desiredMSAA = 0;
    float screenScaleFactor = 1.0f;
    int requestedScreenBits = 32;
    int requestedDepthBits = 24;
    int requestedStencilBits = 8;

    unsigned viewRenderbuffer = 0;
    unsigned viewFramebuffer = 0;
    unsigned depthRenderbuffer = 0;
    unsigned stencilRenderbuffer = 0;
    unsigned resolveFramebuffer = 0;
    unsigned resolveColorbuffer = 0;
    // The window's colour buffer belongs to the context, never to us.
    unsigned layerColour = 0;
    bool framebufferMade = false;
    bool multisampled = false;
    bool scaledPresent = false;
    std::atomic<int> windowWidth{0};
    std::atomic<int> windowHeight{0};

    const GLOverride* glOverride = nullptr;
    Capabilities caps;
    MultisampleWay msaaWay = MultisampleWay::None;
    int maxSamples = 0;
    int samples = 0;
};

} // namespace platform
