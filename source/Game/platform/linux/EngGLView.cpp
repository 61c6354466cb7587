/*
 * Turns the requested bit depths, sample count and layer into the GL buffers the engine draws
 * into, and brings each finished frame to the window. initOpenGL must come first: it makes the
 * context and reads what it offers. createFrameBuffer then chooses depth and stencil storage and
 * tries multisampled drawing before single-sampled drawing. For each frame, flush resolves or
 * scales the picture, presents it and binds the view's frame buffer again. The frame buffer code
 * reaches GL through a table that is refilled for each operation, so ES 1.1 and ES 2 share the
 * same steps, which need the context current on the calling thread.
 */
#include "Game/platform/linux/EngGLView.h"
#include "Game/platform/linux/LayoutFit.h"

#include "base/thread/Logger.h"
#include "eng/CIPhoneOSDevice.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace platform {

namespace {

// Compares whole space-separated words, because one extension name can be the start of another:
// looking for "GL_OES_depth" (12 characters) in "GL_OES_depth24" (14) finds nothing, where a plain
// substring search would succeed.
bool HasToken(const std::string& list, const char* name)
{
    const size_t len = std::strlen(name);
    size_t pos = 0;
    while (pos < list.size()) {
        while (pos < list.size() && list[pos] == ' ')
            ++pos;
        // The last word has no space after it, so its end is the end of the list.
        size_t end = list.find(' ', pos);
        if (end == std::string::npos)
            end = list.size();
        if (end - pos == len && list.compare(pos, len, name) == 0)
            return true;
        // This leaves pos on the space after the word; the inner loop skips it, along with
        // repeated or trailing spaces, on the next round.
        pos = end;
    }
    return false;
}

// "OpenGL ES 3.2 Mesa ..." gives 3.
int MajorVersion(const std::string& version)
{
    const char* prefix = "OpenGL ES ";
    // A string with another start, such as "OpenGL ES-CM 1.1" from an ES 1.1 context, gives 0 and
    // so fails the tests for version 3. The length test keeps the index below inside the string.
    if (version.rfind(prefix, 0) != 0 || version.size() <= std::strlen(prefix))
        return 0;
    const char c = version[std::strlen(prefix)];
    return c >= '0' && c <= '9' ? c - '0' : 0;
}

} // namespace

// The frame buffer calls of either generation (core in ES 2.0, GL_OES_framebuffer_object
// in ES 1.1), with the multisample entries of the way in use.
struct EngGLView::FramebufferGL {
    // An entry stays null when the context lacks it or the way in use does not need it. Later code
    // tests the optional ones for null to decide what it can do, so they must not be filled
    // carelessly.
    decltype(&::glGetIntegerv) GetIntegerv = nullptr;
    decltype(&::glGetError) GetError = nullptr;
    decltype(&::glViewport) Viewport = nullptr;
    decltype(&::glGenFramebuffers) GenFramebuffers = nullptr;
    decltype(&::glBindFramebuffer) BindFramebuffer = nullptr;
    decltype(&::glDeleteFramebuffers) DeleteFramebuffers = nullptr;
    decltype(&::glGenRenderbuffers) GenRenderbuffers = nullptr;
    decltype(&::glBindRenderbuffer) BindRenderbuffer = nullptr;
    decltype(&::glDeleteRenderbuffers) DeleteRenderbuffers = nullptr;
    decltype(&::glRenderbufferStorage) RenderbufferStorage = nullptr;
    decltype(&::glFramebufferRenderbuffer) FramebufferRenderbuffer = nullptr;
    decltype(&::glCheckFramebufferStatus) CheckFramebufferStatus = nullptr;
    decltype(&::glGetRenderbufferParameteriv) GetRenderbufferParameteriv = nullptr;
    decltype(&::glGetFramebufferAttachmentParameteriv) GetFramebufferAttachmentParameteriv = nullptr;
    eng::video::GLRenderbufferStorageMultisampleProc RenderbufferStorageMultisample = nullptr;
    PFNGLRESOLVEMULTISAMPLEFRAMEBUFFERAPPLEPROC ResolveMultisampleFramebuffer = nullptr;
    // Serves two purposes: the ES 3 multisample resolve in flush(), and scaling the picture into
    // the window in composeWindow().
    eng::video::GLBlitFramebufferProc BlitFramebuffer = nullptr;
    PFNGLDISCARDFRAMEBUFFEREXTPROC DiscardFramebuffer = nullptr;
    // For scaling the picture into the window (ES 2 tables only).
    decltype(&::glEnable) Enable = nullptr;
    decltype(&::glDisable) Disable = nullptr;
    decltype(&::glIsEnabled) IsEnabled = nullptr;
    decltype(&::glGetFloatv) GetFloatv = nullptr;
    decltype(&::glClearColor) ClearColor = nullptr;
    decltype(&::glClear) Clear = nullptr;
    decltype(&::glColorMask) ColorMask = nullptr;
    decltype(&::glGetBooleanv) GetBooleanv = nullptr;
};

EngGLView::EngGLView() = default;

EngGLView::~EngGLView()
{
    stopAnimation();
    // GL objects can only be deleted with their context current, and destroyFrameBuffer() still
    // asks the context for its tables, so the context is destroyed last.
    if (context.IsCreated()) {
        context.MakeCurrent();
        destroyFrameBuffer();
    }
    context.Destroy();
}

bool EngGLView::initWithLayer(const EngGLLayer& l)
{
    layer = l;
    return initOpenGL();
}

bool EngGLView::initOpenGL()
{
    // Registered before the context is made, so the view is the shared one even when creation
    // fails and false is returned.
    setEngViewInstance(this);

    // When initialised a second time, the old buffers are deleted while their context still
    // exists.
    if (framebufferMade && context.IsCreated() && context.MakeCurrent())
        destroyFrameBuffer();
    // Names from an earlier context mean nothing in the new one, so they are forgotten even when
    // they could not be deleted above.
    viewRenderbuffer = viewFramebuffer = depthRenderbuffer = stencilRenderbuffer = 0;
    resolveFramebuffer = resolveColorbuffer = layerColour = 0;
    framebufferMade = multisampled = false;
    backingWidth = backingHeight = 0;

    GLContextParams params;
    params.width = layer.width;
    params.height = layer.height;
    params.api = layer.api;
    params.headless = layer.headless;
    params.title = layer.title;
    // The same limit as in colourFormatFor(): up to 16 bits gives a 16-bit surface, anything above
    // gives 32.
    params.colourBits = requestedScreenBits > 16 ? 32 : 16;
    // Headless, the window stand-in carries only the colour buffer: the view adds its own
    // depth and stencil. A window's depth and stencil come with it.
    params.depthBits = layer.headless ? 0 : (requestedDepthBits == 24 ? 24 : 16);
    // A window gets either 8 stencil bits or none: a request for 4 gives 0.
    params.stencilBits = layer.headless ? 0 : (requestedStencilBits >= 8 ? 8 : 0);
    const bool made = context.Create(params);
    // (The context logs "Error while creating OpenGL context...." when it fails.)

    caps = Capabilities();
    // Cleared first, so after a failed creation the view reports no capabilities and no
    // multisampling instead of those of an earlier context.
    msaaWay = MultisampleWay::None;
    maxSamples = 0;
    samples = 0;
    if (made)
        readCapabilities();

    // Frames are paced by the game thread: no timer and no display link are started.
    animating = false;
    displayLinkSupported = true;
    animationInterval = 1.0 / 60.0;
    // Told in either case; only the return value says whether there is a context.
    eng::CIPhoneOSDevice::engGLViewHasBeenInitialized();
    return made;
}

void EngGLView::readCapabilities()
{
    caps = capabilitiesFromExtensions(glOverride ? glOverride->extensions : [this] {
        const GLubyte* s = nullptr;
        if (const auto* gl = context.GLES2())
            s = gl->GetString(GL_EXTENSIONS);
        else if (const auto* gl1 = context.GLES1())
            s = gl1->GetString(GL_EXTENSIONS);
        // GL can return null here, for instance with no current context, and a std::string must
        // not be built from null.
        return std::string(s ? reinterpret_cast<const char*>(s) : "");
    }(), getGLES2() != nullptr);
    detectMultisampleWay();
}

void EngGLView::setGLOverride(const GLOverride* stand)
{
    glOverride = stand;
    if (context.IsCreated())
        readCapabilities();
}

const eng::video::GLES2Functions* EngGLView::getGLES2() const
{
    return glOverride ? glOverride->gl2 : context.GLES2();
}

const eng::video::GLES1Functions* EngGLView::getGLES1() const
{
    return glOverride ? glOverride->gl1 : context.GLES1();
}

bool EngGLView::hasExtension(const char* name) const
{
    return glOverride ? HasToken(glOverride->extensions, name) : context.HasExtension(name);
}

const std::string& EngGLView::glVersion() const { return glOverride ? glOverride->version : context.VersionString(); }

// The cast gives null when the shared view is another kind of IEngGLView, so callers have to test
// the result.
EngGLView* EngGLView::EngViewInstance() { return dynamic_cast<EngGLView*>(eng::IEngGLView::EngViewInstance()); }

// Only the three flags set here can become true; the others keep their false default whatever the
// string says.
EngGLView::Capabilities EngGLView::capabilitiesFromExtensions(const std::string& extensions, bool es2)
{
    Capabilities c;
    c.Stencil8Supported = HasToken(extensions, "GL_OES_stencil8");
    c.PackedDepth24Stencil8Supported = HasToken(extensions, "GL_OES_packed_depth_stencil");
    c.Depth24Supported = HasToken(extensions, "GL_OES_depth24");
    // Stencil index 8 is core in OpenGL ES 2.0.
    if (es2)
        c.Stencil8Supported = true;
    return c;
}

EngGLView::DepthStencilChoice EngGLView::chooseDepthStencil(const Capabilities& c, int depthBits, int stencilBits)
{
    DepthStencilChoice choice;
    // Packing needs exactly 24 and 8 bits. A request for 16 and 8 goes on to separate buffers:
    // GL_DEPTH_COMPONENT16 with GL_STENCIL_INDEX8.
    if (c.PackedDepth24Stencil8Supported && depthBits == 24 && stencilBits == 8) {
        choice.depthFormat = GL_DEPTH24_STENCIL8_OES;
        choice.packed = true;
        return choice;
    }
    // Any depth other than 24 falls back to 16 bits, and so does 24 without the extension. A
    // request for 32 also ends up with 16.
    choice.depthFormat = c.Depth24Supported && depthBits == 24 ? GL_DEPTH_COMPONENT24_OES : GL_DEPTH_COMPONENT16;
    if (c.Stencil8Supported && stencilBits >= 8)
        choice.stencilFormat = GL_STENCIL_INDEX8;
    return choice;
}

unsigned EngGLView::colourFormatFor(int bits) { return bits > 16 ? GL_RGBA8_OES : GL_RGB565; }

void EngGLView::setAnimationFrameInterval(int interval)
{
    if (interval < 1)
        return;
    animationFrameInterval = interval;
    if (animating) {
        stopAnimation();
        startAnimation();
    }
}

void EngGLView::drawView()
{
    std::fputs("(void) drawView:(id)sender - reimplement me ! Your gamelogic stuff goes in here :) \n", stdout);
}

bool EngGLView::setCurrentContext() { return context.MakeCurrent(); }

void EngGLView::releaseCurrentContext() { context.ReleaseCurrent(); }

bool EngGLView::loadFramebufferGL(FramebufferGL& gl) const
{
    if (const auto* t = getGLES2()) {
        gl.GetIntegerv = t->GetIntegerv;
        gl.GetError = t->GetError;
        gl.Viewport = t->Viewport;
        gl.GenFramebuffers = t->GenFramebuffers;
        gl.BindFramebuffer = t->BindFramebuffer;
        gl.DeleteFramebuffers = t->DeleteFramebuffers;
        gl.GenRenderbuffers = t->GenRenderbuffers;
        gl.BindRenderbuffer = t->BindRenderbuffer;
        gl.DeleteRenderbuffers = t->DeleteRenderbuffers;
        gl.RenderbufferStorage = t->RenderbufferStorage;
        gl.FramebufferRenderbuffer = t->FramebufferRenderbuffer;
        gl.CheckFramebufferStatus = t->CheckFramebufferStatus;
        gl.GetRenderbufferParameteriv = t->GetRenderbufferParameteriv;
        gl.GetFramebufferAttachmentParameteriv = t->GetFramebufferAttachmentParameteriv;
        // Only the entries of the chosen way are filled, so makeRenderbuffer() can call one
        // pointer without knowing which extension is behind it.
        if (msaaWay == MultisampleWay::AppleResolve) {
            gl.RenderbufferStorageMultisample = t->RenderbufferStorageMultisampleAPPLE;
            gl.ResolveMultisampleFramebuffer = t->ResolveMultisampleFramebufferAPPLE;
        } else if (msaaWay == MultisampleWay::ES3Blit) {
            gl.RenderbufferStorageMultisample = t->RenderbufferStorageMultisample;
            gl.BlitFramebuffer = t->BlitFramebuffer;
        }
        if (hasExtension("GL_EXT_discard_framebuffer"))
            gl.DiscardFramebuffer = t->DiscardFramebufferEXT;
        // Clear is filled only here, so makeSingleSampled() takes Clear together with
        // BlitFramebuffer as the sign that the picture can be scaled. It is separate from the
        // multisample choice: with Apple's resolve in use on ES 3, the blit is still loaded for
        // scaling.
        if (MajorVersion(glVersion()) >= 3 && t->BlitFramebuffer) {
            gl.BlitFramebuffer = t->BlitFramebuffer;
            gl.Enable = t->Enable;
            gl.Disable = t->Disable;
            gl.IsEnabled = t->IsEnabled;
            gl.GetFloatv = t->GetFloatv;
            gl.ClearColor = t->ClearColor;
            gl.Clear = t->Clear;
            gl.ColorMask = t->ColorMask;
            gl.GetBooleanv = t->GetBooleanv;
        }
        return true;
    }
    // ES 1.1 has frame buffer objects only as an extension. BlitFramebuffer and Clear stay null on
    // this path, so a window is drawn into directly, unscaled.
    const auto* t = getGLES1();
    if (!t || !hasExtension("GL_OES_framebuffer_object"))
        return false;
    gl.GetIntegerv = t->GetIntegerv;
    gl.GetError = t->GetError;
    gl.Viewport = t->Viewport;
    gl.GenFramebuffers = t->GenFramebuffersOES;
    gl.BindFramebuffer = t->BindFramebufferOES;
    gl.DeleteFramebuffers = t->DeleteFramebuffersOES;
    gl.GenRenderbuffers = t->GenRenderbuffersOES;
    gl.BindRenderbuffer = t->BindRenderbufferOES;
    gl.DeleteRenderbuffers = t->DeleteRenderbuffersOES;
    gl.RenderbufferStorage = t->RenderbufferStorageOES;
    gl.FramebufferRenderbuffer = t->FramebufferRenderbufferOES;
    gl.CheckFramebufferStatus = t->CheckFramebufferStatusOES;
    gl.GetRenderbufferParameteriv = t->GetRenderbufferParameterivOES;
    gl.GetFramebufferAttachmentParameteriv = t->GetFramebufferAttachmentParameterivOES;
    if (msaaWay == MultisampleWay::AppleResolve) {
        gl.RenderbufferStorageMultisample = t->RenderbufferStorageMultisampleAPPLE;
        gl.ResolveMultisampleFramebuffer = t->ResolveMultisampleFramebufferAPPLE;
    }
    if (hasExtension("GL_EXT_discard_framebuffer"))
        gl.DiscardFramebuffer = t->DiscardFramebufferEXT;
    // The extension string may name the extension while an entry point was not found. Every frame
    // buffer entry is tested here, so the code that builds the buffers can call them without its
    // own null checks. The multisample and discard entries are optional and left out.
    for (void* entry : {(void*)gl.GenFramebuffers, (void*)gl.BindFramebuffer, (void*)gl.DeleteFramebuffers,
                        (void*)gl.GenRenderbuffers, (void*)gl.BindRenderbuffer, (void*)gl.DeleteRenderbuffers,
                        (void*)gl.RenderbufferStorage, (void*)gl.FramebufferRenderbuffer,
                        (void*)gl.CheckFramebufferStatus, (void*)gl.GetRenderbufferParameteriv,
                        (void*)gl.GetFramebufferAttachmentParameteriv})
        if (!entry)
            return false;
    return true;
}

void EngGLView::detectMultisampleWay()
{
    msaaWay = MultisampleWay::None;
    maxSamples = 0;
    if (const auto* t = getGLES2()) {
        // The extension name alone is not enough, as both functions must have been found too.
        // Apple's resolve is preferred; ES 3 blitting is the second choice.
        if (hasExtension("GL_APPLE_framebuffer_multisample") && t->RenderbufferStorageMultisampleAPPLE &&
            t->ResolveMultisampleFramebufferAPPLE)
            msaaWay = MultisampleWay::AppleResolve;
        else if (MajorVersion(glVersion()) >= 3 && t->RenderbufferStorageMultisample && t->BlitFramebuffer)
            msaaWay = MultisampleWay::ES3Blit;
        // GL_MAX_SAMPLES_APPLE has the same value as the ES 3 GL_MAX_SAMPLES, so one query serves
        // both ways. Without a way, maxSamples stays 0, which keeps createFrameBuffer() from
        // trying multisampling.
        if (msaaWay != MultisampleWay::None)
            t->GetIntegerv(GL_MAX_SAMPLES_APPLE, &maxSamples);
    } else if (const auto* t1 = getGLES1()) {
        if (hasExtension("GL_APPLE_framebuffer_multisample") && t1->RenderbufferStorageMultisampleAPPLE &&
            t1->ResolveMultisampleFramebufferAPPLE) {
            msaaWay = MultisampleWay::AppleResolve;
            t1->GetIntegerv(GL_MAX_SAMPLES_APPLE, &maxSamples);
        }
    }
    if (maxSamples < 0)
        maxSamples = 0;
}

// Allocates storage at backingWidth by backingHeight, so both must be set before the call. The new
// buffer stays bound to GL_RENDERBUFFER.
unsigned EngGLView::makeRenderbuffer(const FramebufferGL& gl, unsigned format, int sampleCount)
{
    GLuint name = 0;
    gl.GenRenderbuffers(1, &name);
    gl.BindRenderbuffer(GL_RENDERBUFFER, name);
    // The multisample entry is null without a multisample way. The count is then always 0, because
    // createFrameBuffer() limits it to maxSamples.
    if (sampleCount > 0)
        gl.RenderbufferStorageMultisample(GL_RENDERBUFFER, sampleCount, format, backingWidth, backingHeight);
    else
        gl.RenderbufferStorage(GL_RENDERBUFFER, format, backingWidth, backingHeight);
    return name;
}

// Works on the frame buffer now bound to GL_FRAMEBUFFER. The names go straight into the members,
// so destroyFrameBuffer() can delete them even when the result turns out incomplete.
void EngGLView::attachDepthStencil(const FramebufferGL& gl, const DepthStencilChoice& choice, int sampleCount)
{
    depthRenderbuffer = makeRenderbuffer(gl, choice.depthFormat, sampleCount);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depthRenderbuffer);
    // One buffer fills both attachment points, while stencilRenderbuffer stays 0 so that the name
    // is not deleted twice.
    if (choice.packed) {
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, depthRenderbuffer);
    } else if (choice.stencilFormat) {
        stencilRenderbuffer = makeRenderbuffer(gl, choice.stencilFormat, sampleCount);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, stencilRenderbuffer);
    }
}

// Tries the choice once and, if the driver refuses a separate stencil buffer, once more with a
// different one. For example, 16 depth and 8 stencil bits give two buffers; if they are refused
// and packing is supported, the view ends up with one 24 and 8 bit buffer. The choice is taken by
// value because it is rewritten for the second try.
unsigned EngGLView::attachDepthStencilChecked(const FramebufferGL& gl, DepthStencilChoice choice, int sampleCount)
{
    attachDepthStencil(gl, choice, sampleCount);
    GLenum status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
    // Only GL_FRAMEBUFFER_UNSUPPORTED with a separate stencil buffer is worth a second try.
    // Complete, or failed for another reason, the status goes back to the caller as it is.
    if (status != GL_FRAMEBUFFER_UNSUPPORTED || !choice.stencilFormat)
        return status;
    // Many drivers (Mesa among them) take depth and stencil only as one packed buffer: use
    // that where there is one, else go without the stencil buffer.
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, 0);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, 0);
    // The refused buffers are deleted before attachDepthStencil() overwrites their names, which
    // would otherwise leak them.
    gl.DeleteRenderbuffers(1, &depthRenderbuffer);
    gl.DeleteRenderbuffers(1, &stencilRenderbuffer);
    depthRenderbuffer = stencilRenderbuffer = 0;
    if (caps.PackedDepth24Stencil8Supported) {
        LOG_W("separate depth and stencil buffers refused: one packed depth 24 and stencil 8 buffer instead");
        choice.depthFormat = GL_DEPTH24_STENCIL8_OES;
        choice.packed = true;
    } else {
        LOG_W("separate depth and stencil buffers refused: drawing without stencil");
    }
    // With no separate format left, the second attach either takes the packed branch or adds depth
    // alone.
    choice.stencilFormat = 0;
    attachDepthStencil(gl, choice, sampleCount);
    return gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
}

// The colour buffer of the frame buffer that stands for the window (headless only).
unsigned EngGLView::layerColourbuffer(const FramebufferGL&) const { return context.ColourRenderbuffer(); }

// Sets up one of three targets: a layout-sized frame buffer that is later scaled into the window,
// the window's own frame buffer, or, headless, a frame buffer around the context's colour buffer.
// On false, objects may be left half made; createFrameBuffer() cleans them up.
bool EngGLView::makeSingleSampled(const FramebufferGL& gl, const DepthStencilChoice& choice)
{
    multisampled = false;
    if (!layer.headless && gl.BlitFramebuffer && gl.Clear) {
        if (makeLayoutFramebuffer(gl, choice))
            return true;
        LOG_W("no frame buffer of the layout's size: drawing straight into the window, unscaled");
        // Removes what the failed attempt made and binds the default frame buffer again before
        // drawing falls back to the window.
        destroyFrameBuffer();
        backingWidth = context.Width();
        backingHeight = context.Height();
    }
    if (!layer.headless) {
        // The window's own frame buffer, with the depth and stencil it was made with.
        viewFramebuffer = 0;
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.Viewport(0, 0, backingWidth, backingHeight);
        // Frame buffer 0 counts as made too, so flush() binds it again after presenting.
        framebufferMade = true;
        return true;
    }
    layerColour = layerColourbuffer(gl);
    if (!layerColour) {
        LOG_E("failed to make complete framebuffer object.");
        return false;
    }
    gl.GenFramebuffers(1, &viewFramebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, viewFramebuffer);
    // This name is borrowed from the context. Keeping it in layerColour as well is what stops
    // destroyFrameBuffer() from deleting it.
    viewRenderbuffer = layerColour;
    gl.BindRenderbuffer(GL_RENDERBUFFER, viewRenderbuffer);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, viewRenderbuffer);
    GLint w = 0, h = 0;
    gl.GetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &w);
    gl.GetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &h);
    // The size is taken from the colour buffer itself and must be known before depth and stencil
    // are attached, since makeRenderbuffer() allocates with it and ES 2 requires attachments of
    // equal size.
    backingWidth = w;
    backingHeight = h;
    framebufferMade = true;
    const GLenum status = attachDepthStencilChecked(gl, choice, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        LOG_E("failed to make complete framebuffer object. (status 0x%x)", status);
        return false;
    }
    gl.Viewport(0, 0, backingWidth, backingHeight);
    return true;
}

// The buffer gets the size createFrameBuffer() took from the context, and keeps it when the window
// is resized; only composeWindow() follows the window's new size.
bool EngGLView::makeLayoutFramebuffer(const FramebufferGL& gl, const DepthStencilChoice& choice)
{
    gl.GenFramebuffers(1, &viewFramebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, viewFramebuffer);
    viewRenderbuffer = makeRenderbuffer(gl, colourFormatFor(requestedScreenBits), 0);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, viewRenderbuffer);
    framebufferMade = true;
    const GLenum status = attachDepthStencilChecked(gl, choice, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        LOG_E("failed to make complete framebuffer object. (status 0x%x)", status);
        return false;
    }
    // Set only once the frame buffer is complete, so flush() and readPixels() do not take the
    // scaled path with an unusable one.
    scaledPresent = true;
    gl.Viewport(0, 0, backingWidth, backingHeight);
    return true;
}

// The resolve target is set up first, because its colour format decides the format of the
// multisampled buffer made after it. viewFramebuffer is the multisampled one the engine draws
// into; resolveFramebuffer receives the picture in flush().
bool EngGLView::makeMultisampled(const FramebufferGL& gl, const DepthStencilChoice& choice)
{
    multisampled = true;
    GLint colourFormat = static_cast<GLint>(colourFormatFor(requestedScreenBits));
    if (layer.headless) {
        layerColour = layerColourbuffer(gl);
        if (!layerColour) {
            LOG_E("Failed to make complete framebuffer object %x", 0u);
            return false;
        }
        gl.GenFramebuffers(1, &resolveFramebuffer);
        gl.BindFramebuffer(GL_FRAMEBUFFER, resolveFramebuffer);
        // Borrowed from the context, as in makeSingleSampled(), and kept from deletion by the same
        // layerColour comparison.
        resolveColorbuffer = layerColour;
        gl.BindRenderbuffer(GL_RENDERBUFFER, resolveColorbuffer);
        gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, resolveColorbuffer);
        GLint w = 0, h = 0;
        gl.GetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &w);
        gl.GetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_HEIGHT, &h);
        // A resolve needs the same colour format on both sides.
        gl.GetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_INTERNAL_FORMAT, &colourFormat);
        backingWidth = w;
        backingHeight = h;
        framebufferMade = true;
        const GLenum status = gl.CheckFramebufferStatus(GL_FRAMEBUFFER);
        if (status != GL_FRAMEBUFFER_COMPLETE) {
            LOG_E("Failed to make complete framebuffer object %x", status);
            return false;
        }
    } else {
        // The window's frame buffer takes the resolved picture; a resolve needs the same
        // colour format on both sides.
        resolveFramebuffer = 0;
        gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
        GLint red = 0, alpha = 0;
        // These queries describe the bound frame buffer, so the window's must be bound first.
        gl.GetIntegerv(GL_RED_BITS, &red);
        gl.GetIntegerv(GL_ALPHA_BITS, &alpha);
        // What the window really has replaces the requested format. Red 5 gives GL_RGB565, red 8
        // with alpha 8 gives GL_RGBA8_OES, and red 8 with alpha 0 gives GL_RGB8_OES.
        colourFormat = red <= 5 ? GL_RGB565 : alpha > 0 ? GL_RGBA8_OES : GL_RGB8_OES;
        framebufferMade = true;
    }
    gl.GenFramebuffers(1, &viewFramebuffer);
    gl.BindFramebuffer(GL_FRAMEBUFFER, viewFramebuffer);
    viewRenderbuffer = makeRenderbuffer(gl, static_cast<unsigned>(colourFormat), samples);
    gl.FramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, viewRenderbuffer);
    // Depth and stencil get the same sample count as the colour buffer, as a frame buffer with
    // differing counts is incomplete.
    const GLenum status = attachDepthStencilChecked(gl, choice, samples);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        LOG_E("Failed to make complete framebuffer object %x", status);
        return false;
    }
    gl.Viewport(0, 0, backingWidth, backingHeight);
    return true;
}

// Falls back step by step: multisampled, then single-sampled, then false with everything released.
// Settings such as desiredMSAA and the requested bits are read here, so changing those has no
// effect on buffers already made.
bool EngGLView::createFrameBuffer()
{
    if (!context.IsCreated())
        return false;
    if (framebufferMade) {
        std::fputs("Warning, recreating a framebuffer that already exists, possible memory leak.\n", stdout);
        // The old buffers go first, so none is leaked.
        destroyFrameBuffer();
    }
    FramebufferGL gl;
    if (!loadFramebufferGL(gl)) {
        LOG_E("%s context without frame buffer objects", GLApiName(context.Api()));
        return false;
    }
    // No screen here is denser than its window: the smaller scale wins.
    screenScaleFactor = std::min(1.0f, screenScaleFactor);
    backingWidth = context.Width();
    backingHeight = context.Height();

    // A request for 8 samples where the context allows 4 gives 4. With no multisample way
    // maxSamples is 0, so the result is at most 0 and the single-sampled path is taken.
    samples = std::min(desiredMSAA, maxSamples);
    const DepthStencilChoice choice = chooseDepthStencil(caps, requestedDepthBits, requestedStencilBits);
    if (activateMSAA && desiredMSAA > 0 && msaaWay == MultisampleWay::None)
        LOG_W("%s offers no multisampled frame buffer here: drawing single-sampled", GLApiName(context.Api()));
    if (activateMSAA && samples >= 1) {
        if (makeMultisampled(gl, choice))
            return true;
        // An incomplete multisampled frame buffer is not worth ending the process for.
        LOG_W("multisampled frame buffer incomplete: drawing single-sampled");
        // The half-made objects have to go before makeSingleSampled() reuses the same members, and
        // samples returns to 0 so getSamples() reports what is really in use.
        destroyFrameBuffer();
        samples = 0;
    } else {
        samples = 0;
    }
    if (makeSingleSampled(gl, choice))
        return true;
    destroyFrameBuffer();
    return false;
}

// Can be called at any stage, also twice or after a partly failed creation: names that are 0 are
// skipped, and each is zeroed once handled. Without usable GL the names are only forgotten.
void EngGLView::destroyFrameBuffer()
{
    FramebufferGL gl;
    const bool haveGL = context.IsCreated() && loadFramebufferGL(gl);
    auto dropFramebuffer = [&](unsigned& name) {
        if (name && haveGL)
            gl.DeleteFramebuffers(1, &name);
        name = 0;
    };
    auto dropRenderbuffer = [&](unsigned& name) {
        // The context owns its colour buffer, which may stand in viewRenderbuffer or
        // resolveColorbuffer. It is only let go of here, not deleted.
        if (name && name != layerColour && haveGL)
            gl.DeleteRenderbuffers(1, &name);
        name = 0;
    };
    // Binding the default first means none of the frame buffers deleted below is still bound.
    // Headless, that default need not be 0, so the context is asked for it.
    if (haveGL)
        gl.BindFramebuffer(GL_FRAMEBUFFER, context.DefaultFramebuffer());
    dropFramebuffer(viewFramebuffer);
    dropRenderbuffer(viewRenderbuffer);
    dropRenderbuffer(depthRenderbuffer);
    dropRenderbuffer(stencilRenderbuffer);
    dropFramebuffer(resolveFramebuffer);
    dropRenderbuffer(resolveColorbuffer);
    // Cleared only after the last dropRenderbuffer(), which compares against it; any earlier and
    // the context's buffer would be deleted.
    layerColour = 0;
    framebufferMade = false;
    multisampled = false;
    scaledPresent = false;
}

// Only stores the numbers and makes no GL calls, so the caller needs no current context.
// composeWindow() picks them up at the next flush().
void EngGLView::setWindowSize(int width, int height)
{
    windowWidth.store(width);
    windowHeight.store(height);
}

bool EngGLView::readPixels(std::vector<uint8_t>& rgba)
{
    // When scaled, the window holds a stretched picture with bands, so the pixels come from the
    // view's own frame buffer at its unscaled size.
    if (scaledPresent)
        return context.ReadPixels(rgba, viewFramebuffer, backingWidth, backingHeight);
    return context.ReadPixels(rgba);
}

// Saves the GL state it is about to change, paints the window black, blits the picture into the
// fitted rectangle and puts the state back. It does nothing unless the picture is scaled.
void EngGLView::composeWindow()
{
    FramebufferGL gl;
    if (!scaledPresent || !context.IsCreated() || !loadFramebufferGL(gl) || !gl.BlitFramebuffer)
        return;
    // Until a size has been reported the stored value is 0, and the context's size is used
    // instead.
    const int ww = windowWidth.load() > 0 ? windowWidth.load() : context.Width();
    const int wh = windowHeight.load() > 0 ? windowHeight.load() : context.Height();
    const LayoutRect r = FitLayout(ww, wh, backingWidth, backingHeight);
    // The engine's scissor, clear colour and colour mask would reach the bands and the blit.
    const GLboolean scissor = gl.IsEnabled(GL_SCISSOR_TEST);
    GLfloat clear[4] = {0, 0, 0, 0};
    gl.GetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    GLboolean mask[4] = {GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE};
    gl.GetBooleanv(GL_COLOR_WRITEMASK, mask);
    gl.Disable(GL_SCISSOR_TEST);
    gl.ColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    GLint viewport[4] = {0, 0, backingWidth, backingHeight};
    gl.GetIntegerv(GL_VIEWPORT, viewport);
    // Read and draw sides are bound separately, so the blit can go from the view's frame buffer to
    // the window's. The APPLE constants have the same values as the ES 3 ones.
    gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER_APPLE, 0);
    gl.Viewport(0, 0, ww, wh);
    gl.ClearColor(0, 0, 0, 1);
    // Clears the whole window each frame, as the blit covers only the fitted rectangle and the
    // contents of a swapped buffer cannot be relied on.
    gl.Clear(GL_COLOR_BUFFER_BIT);
    gl.BindFramebuffer(GL_READ_FRAMEBUFFER_APPLE, viewFramebuffer);
    // GL rows run bottom-up: the picture's top band is the window's upper rows.
    const int bottom = wh - (r.y + r.height);
    // In a window 1000 high with r.y 100 and r.height 640, bottom is 1000 - 740 = 260. The picture
    // fills GL rows 260 to 900, which leaves 100 rows above it, as r.y asks. Linear filtering
    // smooths the change of size.
    gl.BlitFramebuffer(0, 0, backingWidth, backingHeight, r.x, bottom, r.x + r.width, bottom + r.height,
                       GL_COLOR_BUFFER_BIT, GL_LINEAR);
    // The engine may not set these again for each frame, so its own values have to come back
    // before it draws.
    gl.ClearColor(clear[0], clear[1], clear[2], clear[3]);
    gl.ColorMask(mask[0], mask[1], mask[2], mask[3]);
    if (scissor)
        gl.Enable(GL_SCISSOR_TEST);
    gl.Viewport(viewport[0], viewport[1], viewport[2], viewport[3]);
    gl.BindFramebuffer(GL_FRAMEBUFFER, 0);
}

// The order matters: the samples are resolved before they are discarded, and the window's picture
// must be finished before Present() shows it.
void EngGLView::flush()
{
    if (!context.IsCreated())
        return;
    FramebufferGL gl;
    const bool haveGL = loadFramebufferGL(gl);
    if (haveGL && framebufferMade && multisampled && activateMSAA) {
        gl.BindFramebuffer(GL_READ_FRAMEBUFFER_APPLE, viewFramebuffer);
        gl.BindFramebuffer(GL_DRAW_FRAMEBUFFER_APPLE, resolveFramebuffer);
        // Both ways read from the multisampled frame buffer and write to the resolve target bound
        // above. ES 3 demands equal source and target rectangles for a multisample resolve, so
        // this blit cannot scale.
        if (msaaWay == MultisampleWay::AppleResolve)
            gl.ResolveMultisampleFramebuffer();
        else
            gl.BlitFramebuffer(0, 0, backingWidth, backingHeight, 0, 0, backingWidth, backingHeight,
                               GL_COLOR_BUFFER_BIT, GL_NEAREST);
        // Once resolved, the samples, depth and stencil are no longer needed, and discarding
        // spares the driver from storing them. The next frame therefore cannot build on what this
        // one left in the buffer.
        if (gl.DiscardFramebuffer) {
            const GLenum attachments[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
            gl.BindFramebuffer(GL_FRAMEBUFFER, viewFramebuffer);
            gl.DiscardFramebuffer(GL_FRAMEBUFFER, 3, attachments);
        }
    }
    if (scaledPresent)
        composeWindow();
    context.Present();
    // The steps above can leave another frame buffer bound. The view's is bound again so that the
    // next frame's drawing lands in it; for direct window drawing that is 0.
    if (haveGL && framebufferMade)
        gl.BindFramebuffer(GL_FRAMEBUFFER, viewFramebuffer);
}

void EngGLView::showCursor(bool visible)
{
    // Headless there is no window whose cursor could be shown or hidden, so the call is ignored.
    if (!layer.headless && context.Window())
        SDL_ShowCursor(visible ? SDL_ENABLE : SDL_DISABLE);
}

void EngGLView::warpCursor(int x, int y)
{
    // SDL takes the position relative to the window, so one must exist.
    if (!layer.headless && context.Window())
        SDL_WarpMouseInWindow(context.Window(), x, y);
}

} // namespace platform
