#pragma once
#include "eng/video/GLFunctions.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct SDL_Window;

namespace platform {

// Which OpenGL ES generation to make. Auto tries ES 2.0 first and falls back to ES 1.1.
enum class GLApi { Auto, ES2, ES1 };

const char* GLApiName(GLApi api);

struct GLContextParams {
    int width = 960;
    int height = 640;
    GLApi api = GLApi::Auto;
    // Headless: EGL on Mesa's surfaceless platform, drawing into a frame buffer object of
    // our own that stands for the window. Otherwise an SDL2 window with an ES context.
    bool headless = true;
    // Colour bits: more than 16 gives RGBA8 (where supported, else RGBA4), 16 or less RGB565.
    int colourBits = 32;
    // 24 asks for a 24-bit depth buffer where supported (else 16); 0 for none.
    int depthBits = 24;
    // 8 or more asks for an 8-bit stencil buffer where supported; 0 for none.
    int stencilBits = 8;
    std::string title = "reef";
};

// One OpenGL ES context with its drawing surface. Create() leaves the context current on the
// calling thread; another thread takes it over with ReleaseCurrent() here and MakeCurrent()
// there. Every GL call in here goes through the loaded function table.
class GLContext {
public:
    static constexpr int kMaxSize = 8192;

    GLContext();
    ~GLContext();
    GLContext(const GLContext&) = delete;
    GLContext& operator=(const GLContext&) = delete;

    // Logs and returns false when no context can be had (nothing is left behind).
    bool Create(const GLContextParams& params);
    // Frees the surface, the context and the headless frame buffer. Safe to call twice.
    void Destroy();
    bool IsCreated() const;

    bool MakeCurrent();
    void ReleaseCurrent();

    // Ends a frame: swaps the window, or flushes the headless frame buffer. The window's
    // frame buffer (DefaultFramebuffer()) is bound again afterwards.
    bool Present();

    // Size of the drawing surface in pixels.
    int Width() const;
    int Height() const;
    // ES2 or ES1 once created, Auto before.
    GLApi Api() const;
    // 20 or 11 once created, 0 before.
    int ApiVersion() const;
    bool IsHeadless() const;
    // The frame buffer that stands for the window: our own object (non-zero) when headless,
    // 0 (the window system's) otherwise.
    unsigned DefaultFramebuffer() const;
    // The colour renderbuffer of that frame buffer when headless, 0 otherwise.
    unsigned ColourRenderbuffer() const;
    // GL_VERSION and GL_RENDERER as the driver reported them.
    const std::string& VersionString() const;
    const std::string& RendererString() const;
    // Exact match against the GL extension list.
    bool HasExtension(const char* name) const;

    // Reads the window's frame buffer as RGBA8, row 0 at the top, Width() * Height() * 4 bytes.
    // The context must be current on the calling thread. Restores the bound frame buffer.
    bool ReadPixels(std::vector<uint8_t>& rgba);
    // The same for another frame buffer of the given size.
    bool ReadPixels(std::vector<uint8_t>& rgba, unsigned framebuffer, int width, int height);

    // The entry-point table of the generation in use; the other one is null.
    const eng::video::GLES2Functions* GLES2() const;
    const eng::video::GLES1Functions* GLES1() const;

    // The SDL window in windowed mode, null when headless.
    SDL_Window* Window() const;

private:
    struct Impl;
    std::unique_ptr<Impl> m;
};

} // namespace platform
