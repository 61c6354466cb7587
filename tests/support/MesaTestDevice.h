#pragma once
// An engine device over a headless OpenGL ES 2.0 context on Mesa, with the built-in 2D effects
// and the draw calls counted, installed as the display's device while it lives: for the game's
// text and icon managers, which find their driver through the display.
#include "Game/engine/3d/Display.h"
#include "Game/platform/linux/GLContext.h"
#include "eng/video/gl/CGLResourceBases.h"
#include "eng/video/gl/COpenGLES2Driver.h"
#include "support/FrameBytes.h"
#include "support/GLES2Materials.h"
#include "support/StubDevice.h"

#include <memory>
#include <vector>

namespace testkit {

class MesaTestDevice : public StubDevice {
public:
    // Draw calls (glDrawArrays and glDrawElements) since the last reset.
    static inline int s_draws = 0;

    MesaTestDevice(int width, int height) : m_width(width), m_height(height)
    {
        platform::GLContextParams params;
        params.width = width;
        params.height = height;
        params.api = platform::GLApi::ES2;
        if (!m_context.Create(params))
            return;
        m_gl = *m_context.GLES2();
        s_drawArrays = m_gl.DrawArrays;
        s_drawElements = m_gl.DrawElements;
        m_gl.DrawArrays = &DrawArrays;
        m_gl.DrawElements = &DrawElements;
        VideoDriver = eng::video::createOpenGLES2Driver(nullptr, &m_gl, eng::core::dimension2d<int>(width, height));
        if (VideoDriver)
            m_effects = std::make_unique<Scoped2DEffects>(VideoDriver);
        s_engDevice = this;
    }
    ~MesaTestDevice() override
    {
        if (s_engDevice == this)
            s_engDevice = nullptr;
        m_effects.reset();
        // The driver goes while its context is still current.
        if (VideoDriver)
            VideoDriver->drop();
        VideoDriver = nullptr;
    }
    bool Ready() const { return VideoDriver != nullptr; }
    // The frame's pixels, RGBA rows from the top.
    std::vector<uint8_t> ReadBack() const
    {
        return TopDown(FrameBytes(m_context, platform::GLApi::ES2, m_width, m_height), m_width, m_height);
    }

    // Level 0 of an RGBA texture as the device holds it, rows from y = 0 (read through a frame
    // buffer, so the texture needs no client copy); empty when it cannot be read.
    std::vector<uint8_t> ReadTexture(const eng::video::ITexture& texture) const
    {
        const auto* gl = m_context.GLES2();
        const auto* held = dynamic_cast<const eng::video::CCommonGLDriverBase::CTextureBase*>(&texture);
        if (!gl || !held || !held->getGLName())
            return {};
        GLint before = 0;
        gl->GetIntegerv(GL_FRAMEBUFFER_BINDING, &before);
        GLuint fbo = 0;
        gl->GenFramebuffers(1, &fbo);
        gl->BindFramebuffer(GL_FRAMEBUFFER, fbo);
        gl->FramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, held->getGLName(), 0);
        std::vector<uint8_t> pixels(size_t(texture.getWidth()) * texture.getHeight() * 4);
        if (gl->CheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE)
            gl->ReadPixels(0, 0, GLsizei(texture.getWidth()), GLsizei(texture.getHeight()), GL_RGBA, GL_UNSIGNED_BYTE,
                           pixels.data());
        else
            pixels.clear();
        gl->BindFramebuffer(GL_FRAMEBUFFER, GLuint(before));
        gl->DeleteFramebuffers(1, &fbo);
        return pixels;
    }

    // Returns once the device has run everything queued so far: Mesa defers work such as a texture's
    // clear to whatever touches that texture next.
    void Finish() const
    {
        if (const auto* gl = m_context.GLES2())
            gl->Finish();
    }

private:
    static inline PFNGLDRAWARRAYSPROC s_drawArrays = nullptr;
    static inline PFNGLDRAWELEMENTSPROC s_drawElements = nullptr;
    static void GL_APIENTRY DrawArrays(GLenum mode, GLint first, GLsizei count)
    {
        ++s_draws;
        s_drawArrays(mode, first, count);
    }
    static void GL_APIENTRY DrawElements(GLenum mode, GLsizei count, GLenum type, const void* indices)
    {
        ++s_draws;
        s_drawElements(mode, count, type, indices);
    }

    int m_width, m_height;
    platform::GLContext m_context;
    eng::video::GLES2Functions m_gl;
    std::unique_ptr<Scoped2DEffects> m_effects;
};

} // namespace testkit
