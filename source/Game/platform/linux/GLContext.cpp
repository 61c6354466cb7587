/*
 * Sets up an OpenGL ES context, either without a screen through EGL or in an SDL window, and hands
 * finished frames on. Create walks a list of API generations: a Try method builds one, and a Drop
 * method undoes a failed attempt wherever it stopped. Both routes go through LoadTables, which
 * needs the new context current and fills the function tables and strings that later calls use.
 * Headless drawing goes into a frame buffer object made here, while a window keeps fbo at 0, so
 * Present and ReadPixels bind the same field in both modes. Those two need the context current on
 * the calling thread.
 */
#include "Game/platform/linux/GLContext.h"
#include "Game/platform/linux/FrameFence.h"

#include "base/thread/Logger.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <SDL2/SDL.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform {

using eng::video::GLES1Functions;
using eng::video::GLES2Functions;

const char* GLApiName(GLApi api)
{
    switch (api) {
    case GLApi::ES2: return "OpenGL ES 2.0";
    case GLApi::ES1: return "OpenGL ES 1.1";
    default: return "OpenGL ES (2.0, else 1.1)";
    }
}

// Calls whose signature is the same in both generations, taken from the table in use.
// The frame buffer object calls are core in ES 2.0 and GL_OES_framebuffer_object in ES 1.1.
// Outside the file's unnamed namespace: Impl holds one.
struct CommonGL {
    // decltype only takes the type of the GL prototype. Nothing here refers to the function
    // itself; the pointers are filled at run time from a loaded table.
    decltype(&::glGetString) GetString = nullptr;
    decltype(&::glGetIntegerv) GetIntegerv = nullptr;
    decltype(&::glGetError) GetError = nullptr;
    decltype(&::glViewport) Viewport = nullptr;
    decltype(&::glClearColor) ClearColor = nullptr;
    decltype(&::glClear) Clear = nullptr;
    decltype(&::glReadPixels) ReadPixels = nullptr;
    decltype(&::glPixelStorei) PixelStorei = nullptr;
    decltype(&::glFlush) Flush = nullptr;
    decltype(&::glFinish) Finish = nullptr;
    // From here on TakeShared leaves the pointers alone, because the ES 1.1 table names these
    // calls with an OES suffix. They stay null on an ES 1.1 context without the extension, so
    // users test them first.
    decltype(&::glGenFramebuffers) GenFramebuffers = nullptr;
    decltype(&::glBindFramebuffer) BindFramebuffer = nullptr;
    decltype(&::glDeleteFramebuffers) DeleteFramebuffers = nullptr;
    decltype(&::glGenRenderbuffers) GenRenderbuffers = nullptr;
    decltype(&::glBindRenderbuffer) BindRenderbuffer = nullptr;
    decltype(&::glDeleteRenderbuffers) DeleteRenderbuffers = nullptr;
    decltype(&::glRenderbufferStorage) RenderbufferStorage = nullptr;
    decltype(&::glFramebufferRenderbuffer) FramebufferRenderbuffer = nullptr;
    decltype(&::glCheckFramebufferStatus) CheckFramebufferStatus = nullptr;

    // Works for either table type, since both name these members alike. LoadTables calls it before
    // reading any GL string, because GetString comes from here.
    template <class Table>
    void TakeShared(const Table& t)
    {
        GetString = t.GetString;
        GetIntegerv = t.GetIntegerv;
        GetError = t.GetError;
        Viewport = t.Viewport;
        ClearColor = t.ClearColor;
        Clear = t.Clear;
        ReadPixels = t.ReadPixels;
        PixelStorei = t.PixelStorei;
        Flush = t.Flush;
        Finish = t.Finish;
    }
};

namespace {

// Exact token match in a space-separated extension list.
bool HasToken(const char* list, const char* name)
{
    // A null list counts as empty, so callers can pass the result of eglQueryString straight in.
    if (!list || !name || !*name)
        return false;
    const size_t len = std::strlen(name);
    for (const char* p = list; *p;) {
        while (*p == ' ')
            ++p;
        const char* end = p;
        while (*end && *end != ' ')
            ++end;
        // Comparing the length first rules out prefixes: "abc" is not found in "abcd abcde", but
        // is found in "abcd abc". Trailing spaces give an empty token of length 0, which cannot
        // match because the name is not empty.
        if (static_cast<size_t>(end - p) == len && std::strncmp(p, name, len) == 0)
            return true;
        p = end;
    }
    return false;
}

// EGL hands out one display per platform and device; every headless context of the process
// shares it. It stays initialised until the process ends: terminating it unloads the driver,
// and making it again loads the driver anew.
struct DisplayShare {
    std::mutex mutex;
    EGLDisplay display = EGL_NO_DISPLAY;
};

// A function-local static is made on first use, and the language makes that first use thread-safe,
// so the mutex inside exists before two threads can compete for it.
DisplayShare& Displays()
{
    static DisplayShare share;
    return share;
}

// Turns every failure into EGL_NO_DISPLAY, so AcquireDisplay can chain its attempts by testing one
// value. A display that was never obtained passes through without a log line.
EGLDisplay InitializeDisplay(EGLDisplay display, const char* what)
{
    if (display == EGL_NO_DISPLAY)
        return EGL_NO_DISPLAY;
    EGLint major = 0, minor = 0;
    if (!eglInitialize(display, &major, &minor)) {
        LOG_W("EGL %s display could not be initialised (0x%x)", what, eglGetError());
        return EGL_NO_DISPLAY;
    }
    LOG_I("EGL %d.%d on the %s platform (%s)", major, minor, what, eglQueryString(display, EGL_VENDOR));
    return display;
}

EGLDisplay AcquireDisplay()
{
    DisplayShare& share = Displays();
    // Held for the whole search, so a second thread waits and then finds the stored display
    // instead of initialising one itself.
    std::lock_guard<std::mutex> lock(share.mutex);
    if (share.display != EGL_NO_DISPLAY)
        return share.display;
    // With no display given, EGL answers with its client extensions, or null when it does not
    // support that query.
    const char* client = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    EGLDisplay display = EGL_NO_DISPLAY;
    if (HasToken(client, "EGL_MESA_platform_surfaceless"))
        display = InitializeDisplay(eglGetPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr),
                                    "surfaceless");
    // Tried only when the surfaceless platform is not offered or did not start. The first device
    // that initialises wins, and the array limits the search to 8 devices.
    if (display == EGL_NO_DISPLAY && HasToken(client, "EGL_EXT_platform_device")) {
        auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
        EGLDeviceEXT devices[8];
        EGLint count = 0;
        if (queryDevices && queryDevices(8, devices, &count)) {
            for (EGLint i = 0; i < count && i < 8 && display == EGL_NO_DISPLAY; ++i)
                display = InitializeDisplay(eglGetPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, devices[i], nullptr),
                                            "device");
        }
    }
    // A failure is not stored, so a later context runs the whole search again.
    if (display == EGL_NO_DISPLAY) {
        LOG_E("no EGL display for headless drawing (client extensions: %s)", client ? client : "none");
        return EGL_NO_DISPLAY;
    }
    share.display = display;
    return display;
}

// The lookup handed to both tables' Load. Windowed contexts use it as well, which is why
// CreateWindowed asks SDL to go through EGL.
void* GetProc(const char* name) { return reinterpret_cast<void*>(eglGetProcAddress(name)); }

// For ES 2.0 the character after the ten of "OpenGL ES " is the major version: "OpenGL ES 3.2" has
// '3' there and passes, "OpenGL ES 1.1" has '1' and does not. "OpenGL ES-CM 1.1" already fails on
// the prefix. The size test must come before the index.
bool VersionMatches(GLApi api, const std::string& version)
{
    if (api == GLApi::ES1)
        return version.rfind("OpenGL ES-CM 1.", 0) == 0 || version.rfind("OpenGL ES-CL 1.", 0) == 0 ||
               version.rfind("OpenGL ES 1.", 0) == 0;
    // An ES 3.x context serves an ES 2.0 request.
    return version.rfind("OpenGL ES ", 0) == 0 && version.size() > 10 && version[10] >= '2' && version[10] <= '9';
}

} // namespace

struct GLContext::Impl {
    // A copy of what Create was given, since the colour, depth and stencil sizes and the title are
    // read later, while the attempts run.
    GLContextParams params;
    bool created = false;
    GLApi api = GLApi::Auto;
    bool headless = true;
    // The requested size when headless. In a window TryWindowed replaces it with the drawable size
    // in pixels.
    int width = 0;
    int height = 0;

    EGLDisplay display = EGL_NO_DISPLAY;
    EGLContext context = EGL_NO_CONTEXT;
    EGLSurface surface = EGL_NO_SURFACE;
    // Open only when the headless display has EGL fences; Present chooses between fence and
    // glFinish by asking it.
    FrameFence frameFence;

    // True while this object holds a reference to SDL's video subsystem, which Destroy has to give
    // back exactly once.
    bool sdlVideo = false;
    SDL_Window* window = nullptr;
    SDL_GLContext sdlContext = nullptr;

    // At most one of the two tables is set: LoadTables clears both before it makes the one for the
    // generation being tried.
    std::unique_ptr<GLES2Functions> gl2;
    std::unique_ptr<GLES1Functions> gl1;
    CommonGL gl;
    std::string version;
    std::string renderer;
    std::string extensions;

    // Stays 0 in a window, where 0 is the window's own frame buffer. When headless it is the
    // object that stands in for the window.
    GLuint fbo = 0;
    GLuint colourBuffer = 0;
    GLuint depthBuffer = 0;
    GLuint stencilBuffer = 0;

    bool LoadTables(GLApi which);
    bool BuildWindowFramebuffer();
    void DeleteWindowFramebuffer();
    bool TryHeadless(GLApi which);
    void DropHeadlessContext();
    bool CreateHeadless(const std::vector<GLApi>& order);
    bool TryWindowed(GLApi which);
    void DropWindow();
    bool CreateWindowed(const std::vector<GLApi>& order);
    void ForgetTables();
};

// Afterwards every pointer in gl is null, so GL objects must be deleted before this is called.
// Both Drop methods therefore call it last.
void GLContext::Impl::ForgetTables()
{
    gl2.reset();
    gl1.reset();
    gl = CommonGL{};
    version.clear();
    renderer.clear();
    extensions.clear();
}

// Needs the context current, because it asks the driver for its strings. On failure it can leave a
// half-filled table behind; the Drop method that follows in the creation loop clears it.
bool GLContext::Impl::LoadTables(GLApi which)
{
    ForgetTables();
    std::vector<std::string> missing;
    if (which == GLApi::ES2) {
        gl2 = std::make_unique<GLES2Functions>();
        // A result other than 0 is taken as failure, and the first name in the list is the one
        // reported.
        if (gl2->Load(GetProc, &missing) != 0) {
            LOG_E("OpenGL ES 2.0 entry point %s not found", missing.front().c_str());
            return false;
        }
        gl.TakeShared(*gl2);
        gl.GenFramebuffers = gl2->GenFramebuffers;
        gl.BindFramebuffer = gl2->BindFramebuffer;
        gl.DeleteFramebuffers = gl2->DeleteFramebuffers;
        gl.GenRenderbuffers = gl2->GenRenderbuffers;
        gl.BindRenderbuffer = gl2->BindRenderbuffer;
        gl.DeleteRenderbuffers = gl2->DeleteRenderbuffers;
        gl.RenderbufferStorage = gl2->RenderbufferStorage;
        gl.FramebufferRenderbuffer = gl2->FramebufferRenderbuffer;
        gl.CheckFramebufferStatus = gl2->CheckFramebufferStatus;
    } else {
        gl1 = std::make_unique<GLES1Functions>();
        if (gl1->Load(GetProc, &missing) != 0) {
            LOG_E("OpenGL ES 1.1 entry point %s not found", missing.front().c_str());
            return false;
        }
        gl.TakeShared(*gl1);
    }
    auto text = [this](GLenum name) {
        const GLubyte* s = gl.GetString(name);
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string();
    };
    version = text(GL_VERSION);
    renderer = text(GL_RENDERER);
    extensions = text(GL_EXTENSIONS);
    // Finding the entry points proves little, since eglGetProcAddress may return an address for a
    // function the context does not support. The version string shows which generation was really
    // made.
    if (!VersionMatches(which, version)) {
        LOG_E("asked for %s, the driver gave \"%s\"", GLApiName(which), version.c_str());
        return false;
    }
    // Has to wait until the extension string is read. Without the extension the pointers stay
    // null: a headless context is then refused by BuildWindowFramebuffer, while a window works
    // without them.
    if (which == GLApi::ES1 && HasToken(extensions.c_str(), "GL_OES_framebuffer_object")) {
        gl.GenFramebuffers = gl1->GenFramebuffersOES;
        gl.BindFramebuffer = gl1->BindFramebufferOES;
        gl.DeleteFramebuffers = gl1->DeleteFramebuffersOES;
        gl.GenRenderbuffers = gl1->GenRenderbuffersOES;
        gl.BindRenderbuffer = gl1->BindRenderbufferOES;
        gl.DeleteRenderbuffers = gl1->DeleteRenderbuffersOES;
        gl.RenderbufferStorage = gl1->RenderbufferStorageOES;
        gl.FramebufferRenderbuffer = gl1->FramebufferRenderbufferOES;
        gl.CheckFramebufferStatus = gl1->CheckFramebufferStatusOES;
    }
    // Set only once everything above has passed, and before BuildWindowFramebuffer, which reads it
    // to judge stencil support.
    api = which;
    return true;
}

bool GLContext::Impl::BuildWindowFramebuffer()
{
    // Checked together up front, so nothing has been created yet when this returns and there is
    // nothing to undo.
    if (!gl.GenFramebuffers || !gl.BindFramebuffer || !gl.GenRenderbuffers || !gl.BindRenderbuffer ||
        !gl.RenderbufferStorage || !gl.FramebufferRenderbuffer || !gl.CheckFramebufferStatus ||
        !gl.DeleteRenderbuffers || !gl.DeleteFramebuffers) {
        LOG_E("%s context without frame buffer objects", GLApiName(api));
        return false;
    }
    const char* ext = extensions.c_str();
    // 16 colour bits or fewer give RGB565. With more, such as 32, it is RGBA8 where the extension
    // allows it and otherwise RGBA4, which keeps an alpha channel at 16 bits per pixel.
    GLenum colourFormat = GL_RGB565;
    if (params.colourBits > 16)
        colourFormat = HasToken(ext, "GL_OES_rgb8_rgba8") ? GL_RGBA8_OES : GL_RGBA4;
    gl.GenFramebuffers(1, &fbo);
    gl.BindFramebuffer(GL_FRAMEBUFFER, fbo);
    gl.GenRenderbuffers(1, &colourBuffer);
    gl.BindRenderbuffer(GL_RENDERBUFFER, colourBuffer);
    gl.RenderbufferStorage(GL_RENDERBUFFER, colourFormat, width, height);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, colourBuffer);

    const bool wantDepth = params.depthBits > 0;
    // There is no smaller stencil format in use here, so a request for 1 to 7 bits gets no stencil
    // at all.
    const bool wantStencil = params.stencilBits >= 8;
    // One buffer serves both attachments and is kept in depthBuffer alone. stencilBuffer stays 0,
    // so the buffer is deleted once and the retry without stencil below does not apply to it.
    if (wantDepth && params.depthBits == 24 && wantStencil && HasToken(ext, "GL_OES_packed_depth_stencil")) {
        gl.GenRenderbuffers(1, &depthBuffer);
        gl.BindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
        gl.RenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8_OES, width, height);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
    } else {
        if (wantDepth) {
            // A request for 24 bits without the extension falls back to 16 rather than failing.
            const GLenum depthFormat = params.depthBits == 24 && HasToken(ext, "GL_OES_depth24")
                                           ? GL_DEPTH_COMPONENT24_OES
                                           : GL_DEPTH_COMPONENT16;
            gl.GenRenderbuffers(1, &depthBuffer);
            gl.BindRenderbuffer(GL_RENDERBUFFER, depthBuffer);
            gl.RenderbufferStorage(GL_RENDERBUFFER, depthFormat, width, height);
            gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthBuffer);
        }
        if (wantStencil && (api == GLApi::ES2 || HasToken(ext, "GL_OES_stencil8"))) {
            gl.GenRenderbuffers(1, &stencilBuffer);
            gl.BindRenderbuffer(GL_RENDERBUFFER, stencilBuffer);
            gl.RenderbufferStorage(GL_RENDERBUFFER, GL_STENCIL_INDEX8, width, height);
            gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencilBuffer);
        }
    }
    GLenum status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE && stencilBuffer) {
        // Some drivers take no separate stencil buffer beside a depth buffer: do without.
        LOG_W("frame buffer with a separate stencil buffer incomplete (0x%x): no stencil", status);
        // Detached before it is deleted, then the status is read again, because the first result
        // described the frame buffer with the stencil still attached.
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
        gl.DeleteRenderbuffers(1, &stencilBuffer);
        stencilBuffer = 0;
        status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
    }
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        LOG_E("failed to make complete framebuffer object. (status 0x%x)", status);
        DeleteWindowFramebuffer();
        return false;
    }
    gl.Viewport(0, 0, width, height);
    gl.ClearColor(0.f, 0.f, 0.f, 1.f);
    // New renderbuffers have undefined contents, so the first frame would otherwise start from
    // whatever the memory held.
    gl.Clear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    return true;
}

// Can be called after a partial build or an early LoadTables failure: null pointers are skipped,
// and a name of 0 means that object was never made. The names are zeroed at the end, so a second
// call deletes nothing.
void GLContext::Impl::DeleteWindowFramebuffer()
{
    if (gl.BindFramebuffer && fbo)
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
    if (gl.DeleteRenderbuffers) {
        for (GLuint* rb : {&colourBuffer, &depthBuffer, &stencilBuffer}) {
            if (*rb)
                gl.DeleteRenderbuffers(1, rb);
        }
    }
    if (gl.DeleteFramebuffers && fbo)
        gl.DeleteFramebuffers(1, &fbo);
    fbo = colourBuffer = depthBuffer = stencilBuffer = 0;
}

// Leaves whatever it has made in the members when it fails; CreateHeadless then calls
// DropHeadlessContext before trying the next generation.
bool GLContext::Impl::TryHeadless(GLApi which)
{
    const EGLint renderable = which == GLApi::ES2 ? EGL_OPENGL_ES2_BIT : EGL_OPENGL_ES_BIT;
    EGLConfig config = nullptr;
    EGLint count = 0;
    const EGLint pbufferAttrs[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, renderable,
                                   EGL_RED_SIZE,     8,               EGL_GREEN_SIZE,      8,
                                   EGL_BLUE_SIZE,    8,               EGL_NONE};
    bool pbuffer = eglChooseConfig(display, pbufferAttrs, &config, 1, &count) && count > 0;
    if (!pbuffer) {
        // No pbuffers: a context without any surface does, since we draw into our own frame buffer.
        if (!HasToken(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context")) {
            LOG_W("no EGL configuration for %s", GLApiName(which));
            return false;
        }
        // The surface type has to be given as 0, because leaving it out makes EGL ask for
        // configurations that support windows, which a headless display may not have.
        const EGLint anyAttrs[] = {EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, renderable, EGL_NONE};
        if (!eglChooseConfig(display, anyAttrs, &config, 1, &count) || count < 1) {
            LOG_W("no EGL configuration for %s", GLApiName(which));
            return false;
        }
    }
    const EGLint contextAttrs[] = {EGL_CONTEXT_CLIENT_VERSION, which == GLApi::ES2 ? 2 : 1, EGL_NONE};
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, contextAttrs);
    if (context == EGL_NO_CONTEXT) {
        LOG_W("EGL context for %s not created (0x%x)", GLApiName(which), eglGetError());
        return false;
    }
    if (pbuffer) {
        // One pixel is enough: the surface only lets the context become current, and the picture
        // goes into the frame buffer object at full size.
        const EGLint surfaceAttrs[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        surface = eglCreatePbufferSurface(display, config, surfaceAttrs);
        if (surface == EGL_NO_SURFACE) {
            LOG_W("EGL pbuffer not created (0x%x)", eglGetError());
            return false;
        }
    }
    // On the route without pbuffers surface is still EGL_NO_SURFACE, which is allowed because
    // EGL_KHR_surfaceless_context was checked above.
    if (!eglMakeCurrent(display, surface, surface, context)) {
        LOG_W("EGL context for %s cannot be made current (0x%x)", GLApiName(which), eglGetError());
        return false;
    }
    return LoadTables(which) && BuildWindowFramebuffer();
}

// The order matters: GL objects and fences go while the context is current, then it is released
// and destroyed, then the surface it was using.
void GLContext::Impl::DropHeadlessContext()
{
    if (context != EGL_NO_CONTEXT) {
        // GL names can only be deleted in their own context. If it cannot be made current, they
        // are left to go with the context and are just zeroed below.
        if (eglMakeCurrent(display, surface, surface, context))
            DeleteWindowFramebuffer();
        frameFence.Close(); // while current, so it can wait for all that was sent
        eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        eglDestroyContext(display, context);
        context = EGL_NO_CONTEXT;
    }
    frameFence.Close();
    if (surface != EGL_NO_SURFACE) {
        eglDestroySurface(display, surface);
        surface = EGL_NO_SURFACE;
    }
    fbo = colourBuffer = depthBuffer = stencilBuffer = 0;
    ForgetTables();
}

bool GLContext::Impl::CreateHeadless(const std::vector<GLApi>& order)
{
    display = AcquireDisplay();
    if (display == EGL_NO_DISPLAY)
        return false;
    if (!eglBindAPI(EGL_OPENGL_ES_API)) {
        LOG_E("EGL has no OpenGL ES (0x%x)", eglGetError());
        return false;
    }
    // The order is one of preference, and the first generation that works ends the loop. The fence
    // is opened only then; if its calls are missing it stays closed and Present uses glFinish.
    for (GLApi which : order) {
        if (TryHeadless(which)) {
            if (HasToken(eglQueryString(display, EGL_EXTENSIONS), "EGL_KHR_fence_sync"))
                frameFence.Open(display);
            return true;
        }
        DropHeadlessContext();
    }
    return false;
}

bool GLContext::Impl::TryWindowed(GLApi which)
{
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, which == GLApi::ES2 ? 2 : 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, which == GLApi::ES2 ? 0 : 1);
    const bool deep = params.colourBits > 16;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, deep ? 8 : 5);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, deep ? 8 : 6);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, deep ? 8 : 5);
    // SDL takes these as minimum sizes: a request for 32 depth bits asks for 24, one for 8 asks
    // for 16, and 0 asks for none.
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, params.depthBits >= 24 ? 24 : params.depthBits > 0 ? 16 : 0);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, params.stencilBits >= 8 ? 8 : 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    // The window's configuration is chosen when it is made, so each generation gets its own.
    window = SDL_CreateWindow(params.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, params.width,
                              params.height, SDL_WINDOW_OPENGL | SDL_WINDOW_SHOWN | SDL_WINDOW_RESIZABLE);
    if (!window) {
        LOG_W("no window for %s: %s", GLApiName(which), SDL_GetError());
        return false;
    }
    sdlContext = SDL_GL_CreateContext(window);
    if (!sdlContext) {
        LOG_W("no %s context: %s", GLApiName(which), SDL_GetError());
        return false;
    }
    if (SDL_GL_MakeCurrent(window, sdlContext) != 0) {
        LOG_W("%s context cannot be made current: %s", GLApiName(which), SDL_GetError());
        return false;
    }
    SDL_GL_SetSwapInterval(0); // the frame loop paces itself
    if (!LoadTables(which))
        return false;
    // The drawable size in pixels can differ from the size requested, for instance when a window
    // manager resizes the window, so it is read back before the viewport is set.
    SDL_GL_GetDrawableSize(window, &width, &height);
    gl.Viewport(0, 0, width, height);
    return true;
}

// Releases the context before deleting it, and deletes it before the window it was made for.
// Members that are null are skipped, so it suits a failure at any step of TryWindowed.
void GLContext::Impl::DropWindow()
{
    if (sdlContext) {
        SDL_GL_MakeCurrent(window, nullptr);
        SDL_GL_DeleteContext(sdlContext);
        sdlContext = nullptr;
    }
    if (window) {
        SDL_DestroyWindow(window);
        window = nullptr;
    }
    ForgetTables();
}

bool GLContext::Impl::CreateWindowed(const std::vector<GLApi>& order)
{
    // SDL then makes its contexts through EGL on X11 as well, which is what our
    // entry points are loaded from.
    SDL_SetHint(SDL_HINT_VIDEO_X11_FORCE_EGL, "1");
    auto isSet = [](const char* name) {
        const char* v = std::getenv(name);
        return v && *v;
    };
    // An explicit driver choice skips the check for a display and also lets the drivers without a
    // visible window through further down.
    const bool driverChosen = isSet("SDL_VIDEODRIVER");
    if (!driverChosen && !isSet("DISPLAY") && !isSet("WAYLAND_DISPLAY")) {
        LOG_W("no display for a window (neither DISPLAY nor WAYLAND_DISPLAY is set)");
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        LOG_W("no video for a window: %s", SDL_GetError());
        return false;
    }
    // Noted at once, so that Destroy balances the initialisation even if the steps below fail.
    sdlVideo = true;
    // SDL's stand-in drivers show nothing; they count only when asked for by name.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driverChosen && driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        LOG_W("no display for a window (SDL video driver \"%s\")", driver);
        return false;
    }
    for (GLApi which : order) {
        if (TryWindowed(which))
            return true;
        DropWindow();
    }
    return false;
}

GLContext::GLContext() : m(std::make_unique<Impl>()) {}

// Runs while Impl is still whole, so the fences and GL objects are released before the members
// that hold them go away.
GLContext::~GLContext() { Destroy(); }

bool GLContext::Create(const GLContextParams& params)
{
    // Lets Create be called again on a context in use: the old one goes first, even if the new
    // parameters are then rejected.
    Destroy();
    if (params.width < 1 || params.height < 1 || params.width > kMaxSize || params.height > kMaxSize) {
        LOG_E("bad surface size %dx%d", params.width, params.height);
        return false;
    }
    m->params = params;
    m->headless = params.headless;
    m->width = params.width;
    m->height = params.height;
    std::vector<GLApi> order;
    // Auto prefers ES 2.0 and falls back to ES 1.1. A specific request gets a list of one, so it
    // fails rather than switching generation.
    if (params.api == GLApi::Auto)
        order = {GLApi::ES2, GLApi::ES1};
    else
        order = {params.api};
    const bool ok = params.headless ? m->CreateHeadless(order) : m->CreateWindowed(order);
    if (!ok) {
        LOG_E("Error while creating OpenGL context....");
        // Needed although created is still false, because a failed attempt may have left the
        // display or SDL's video subsystem held.
        Destroy();
        return false;
    }
    m->created = true;
    if (m->headless)
        LOG_N("%s (%s, %s), headless %dx%d in frame buffer %u", GLApiName(m->api), m->version.c_str(),
              m->renderer.c_str(), m->width, m->height, m->fbo);
    else
        LOG_N("%s (%s, %s), window %dx%d", GLApiName(m->api), m->version.c_str(), m->renderer.c_str(), m->width,
              m->height);
    return true;
}

// Looks at the handles and not at created, so it also cleans up after a Create that failed midway.
// A second call finds nothing left to release.
void GLContext::Destroy()
{
    if (m->display != EGL_NO_DISPLAY) {
        m->DropHeadlessContext();
        // Only forgotten, not terminated, since other headless contexts share the display.
        m->display = EGL_NO_DISPLAY;
    }
    m->DropWindow();
    if (m->sdlVideo) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        m->sdlVideo = false;
    }
    m->created = false;
    m->api = GLApi::Auto;
    m->width = m->height = 0;
}

bool GLContext::IsCreated() const { return m->created; }

// Also how a context moves to another thread: the old thread calls ReleaseCurrent first, because a
// context can be current on only one thread at a time.
bool GLContext::MakeCurrent()
{
    if (!m->created)
        return false;
    if (m->headless) {
        eglBindAPI(EGL_OPENGL_ES_API); // the bound API is per thread
        if (!eglMakeCurrent(m->display, m->surface, m->surface, m->context)) {
            LOG_E("cannot make the GL context current (0x%x)", eglGetError());
            return false;
        }
        return true;
    }
    if (SDL_GL_MakeCurrent(m->window, m->sdlContext) != 0) {
        LOG_E("cannot make the GL context current: %s", SDL_GetError());
        return false;
    }
    return true;
}

void GLContext::ReleaseCurrent()
{
    if (!m->created)
        return;
    if (m->headless)
        eglMakeCurrent(m->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    else
        SDL_GL_MakeCurrent(m->window, nullptr);
}

bool GLContext::Present()
{
    if (!m->created)
        return false;
    if (m->headless) {
        // Without fences each frame is finished: a pbuffer has no swap to hold the game back.
        if (m->frameFence.IsOpen()) {
            // Sends off this frame and the fence set behind the previous one. FrameSent then puts
            // a new fence behind this frame and waits for the previous one, so the game stays at
            // most one frame ahead.
            m->gl.Flush();
            m->frameFence.FrameSent();
        } else {
            m->gl.Finish();
        }
    } else {
        SDL_GL_SwapWindow(m->window);
    }
    // The game may have left another frame buffer bound, so the next frame starts in the default
    // one. Without the call nothing else can have been bound.
    if (m->gl.BindFramebuffer)
        m->gl.BindFramebuffer(GL_FRAMEBUFFER, m->fbo);
    return true;
}

int GLContext::Width() const { return m->width; }
int GLContext::Height() const { return m->height; }
GLApi GLContext::Api() const { return m->created ? m->api : GLApi::Auto; }

// Major and minor version as one number: 20 for ES 2.0, 11 for ES 1.1, and 0 without a context. A
// driver that serves ES 3.x for an ES 2.0 request still counts as 20.
int GLContext::ApiVersion() const
{
    if (!m->created)
        return 0;
    return m->api == GLApi::ES2 ? 20 : 11;
}

bool GLContext::IsHeadless() const { return m->headless; }
unsigned GLContext::DefaultFramebuffer() const { return m->fbo; }
unsigned GLContext::ColourRenderbuffer() const { return m->colourBuffer; }
const std::string& GLContext::VersionString() const { return m->version; }
const std::string& GLContext::RendererString() const { return m->renderer; }
bool GLContext::HasExtension(const char* name) const { return HasToken(m->extensions.c_str(), name); }

bool GLContext::ReadPixels(std::vector<uint8_t>& rgba)
{
    return m->created && ReadPixels(rgba, m->fbo, m->width, m->height);
}

// Gives tightly packed RGBA rows with the top row first, and an empty vector on failure. The
// caller's frame buffer binding and pack alignment are put back on both outcomes once reading has
// begun.
bool GLContext::ReadPixels(std::vector<uint8_t>& rgba, unsigned framebuffer, int w, int h)
{
    rgba.clear();
    if (!m->created || w <= 0 || h <= 0)
        return false;
    CommonGL& gl = m->gl;
    GLint previous = 0;
    if (gl.BindFramebuffer) {
        gl.GetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
        gl.BindFramebuffer(GL_FRAMEBUFFER, framebuffer);
    }
    // Rows of RGBA8 are whole multiples of 4 bytes; a larger pack alignment left by
    // someone else would pad them past our buffer.
    GLint alignment = 4;
    gl.GetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    gl.PixelStorei(GL_PACK_ALIGNMENT, 4);
    // Errors left by earlier calls are cleared first, so the check after glReadPixels reports this
    // read and not an old mistake.
    while (gl.GetError() != GL_NO_ERROR) {
    }
    // Widened to size_t before multiplying, so large sizes do not overflow int. A 3 by 2 read has
    // a stride of 12 and needs 24 bytes.
    const size_t stride = static_cast<size_t>(w) * 4;
    rgba.resize(stride * static_cast<size_t>(h));
    gl.ReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    const GLenum error = gl.GetError();
    gl.PixelStorei(GL_PACK_ALIGNMENT, alignment);
    if (gl.BindFramebuffer)
        gl.BindFramebuffer(GL_FRAMEBUFFER, static_cast<GLuint>(previous));
    if (error != GL_NO_ERROR) {
        LOG_E("reading the frame buffer failed (0x%x)", error);
        rgba.clear();
        return false;
    }
    // GL rows run bottom-up; ours run top-down.
    std::vector<uint8_t> row(stride);
    // Swaps rows from the outside in. With 5 rows it swaps 0 with 4 and 1 with 3, and the middle
    // row stays; a single row is left as it is.
    for (int top = 0, bottom = h - 1; top < bottom; ++top, --bottom) {
        uint8_t* a = rgba.data() + stride * static_cast<size_t>(top);
        uint8_t* b = rgba.data() + stride * static_cast<size_t>(bottom);
        std::memcpy(row.data(), a, stride);
        std::memcpy(a, b, stride);
        std::memcpy(b, row.data(), stride);
    }
    return true;
}

// Null when the context is of the other generation, so callers can test the pointer to learn which
// API to draw with. The table belongs to this object and goes with Destroy.
const GLES2Functions* GLContext::GLES2() const { return m->created ? m->gl2.get() : nullptr; }
const GLES1Functions* GLContext::GLES1() const { return m->created ? m->gl1.get() : nullptr; }
// Null when headless. The window stays owned here, so the pointer must not be used after Destroy
// or another Create.
SDL_Window* GLContext::Window() const { return m->window; }

} // namespace platform
