#pragma once
// Everything both OpenGL ES drivers do the same way: the frame, 2D mode, the
// draw path with its software polygon modes and quads, material commits,
// screenshots and the GL resources. Driver is the pipeline class deriving from
// this template; F names the entry points that differ between API levels.
#include "eng/video/CImage.h"
#include "eng/video/SShaderParameterDef.h"
#include "eng/video/gl/CGLRenderTargetBase.h"
#include "eng/video/gl/CGLResourceBases.h"

#include <boost/intrusive_ptr.hpp>
#include <cstdint>

namespace eng {
namespace video {

class CMaterialRenderer;
struct SRenderPass;

namespace detail {
// The entry points both API levels reach by the same names.
template <class TableT>
struct CSharedGLFunctionPointers {
    using Table = TableT;
    static void* mapBuffer(const Table& t, GLenum target, GLenum access)
    {
        return t.MapBufferOES ? t.MapBufferOES(target, access) : nullptr;
    }
    static void unmapBuffer(const Table& t, GLenum target)
    {
        if (t.UnmapBufferOES)
            t.UnmapBufferOES(target);
    }
    static void copyWindowToTexture(const Table& t, GLsizei w, GLsizei h)
    {
        t.CopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, w, h);
    }
};

// The OpenGL ES 2.0 names of the entry points that ES 1.1 reaches through OES extensions.
struct CProgrammableGLFunctionPointerSet : CSharedGLFunctionPointers<GLES2Functions> {
    static constexpr bool IsES2 = true;
    static const Table& table(const CCommonGLDriverBase& d) { return *d.getGLES2Functions(); }
    static void genFramebuffers(const Table& t, GLsizei n, GLuint* names) { t.GenFramebuffers(n, names); }
    static void bindFramebuffer(const Table& t, GLuint name) { t.BindFramebuffer(GL_FRAMEBUFFER, name); }
    static GLenum checkFramebufferStatus(const Table& t) { return t.CheckFramebufferStatus(GL_FRAMEBUFFER); }
    static void deleteFramebuffers(const Table& t, GLsizei n, const GLuint* names) { t.DeleteFramebuffers(n, names); }
    static void framebufferTexture2D(const Table& t, GLenum attachment, GLenum target, GLuint name, GLint level)
    {
        t.FramebufferTexture2D(GL_FRAMEBUFFER, attachment, target, name, level);
    }
    static void framebufferRenderbuffer(const Table& t, GLenum attachment, GLuint name)
    {
        t.FramebufferRenderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, name);
    }
    static void genRenderbuffers(const Table& t, GLsizei n, GLuint* names) { t.GenRenderbuffers(n, names); }
    static void bindRenderbuffer(const Table& t, GLuint name) { t.BindRenderbuffer(GL_RENDERBUFFER, name); }
    static void renderbufferStorage(const Table& t, GLenum format, GLsizei w, GLsizei h)
    {
        t.RenderbufferStorage(GL_RENDERBUFFER, format, w, h);
    }
    static void deleteRenderbuffers(const Table& t, GLsizei n, const GLuint* names)
    {
        t.DeleteRenderbuffers(n, names);
    }
    static void generateMipmap(const Table& t, GLenum target) { t.GenerateMipmap(target); }
};

// The texture a sampler parameter stands for: the one in the value block, or the
// texture manager's place-holder when there is none or its upload failed.
boost::intrusive_ptr<ITexture> getTextureParameter(const u8* values, const SShaderParameterDef& def,
                                                   const IVideoDriver* driver);
// Turns GL's bottom-up RGBA rows into the screen's picture for the orientation.
boost::intrusive_ptr<CImage> orientScreenShot(const boost::intrusive_ptr<CImage>& bottomUp, E_ORIENTATION o);
} // namespace detail

template <class Driver, class F>
class CCommonGLDriver : public CCommonGLDriverBase {
public:
    using Table = typename F::Table;
    class CTexture;
    class CBuffer;
    class CRenderBuffer;
    class CRenderTarget;
    class CFramebuffer;

    CCommonGLDriver(IDevice* device, IShaderManager* shaderManager);
    ~CCommonGLDriver() override;

    bool beginScene() override;
    bool endScene() override;
    using IVideoDriver::beginScene;
    void beginScene2D() override;
    void endScene2D() override;
    void draw2DRectangle(const core::rect<int>& destination, const core::rect<int>& textureRect, const SColor* colors,
                         const core::rect<int>* clip) override;
    u32 getMaximalPrimitiveCount() const override { return 0xFFFFFFFFu; }
    bool swapBuffers(int mask) override
    {
        // A window's depth buffer is undefined after the swap; a clear still waiting stays asked for.
        ScreenDepthClean = false;
        return swapBuffersImpl(mask);
    }
    void clearBuffers(int mask) override;
    void set2DProjection() override;

    boost::intrusive_ptr<IBuffer> createBuffer(E_BUFFER_TYPE type, E_BUFFER_USAGE usage, u32 size, void* data,
                                               bool ownData) override;
    boost::intrusive_ptr<IRenderBuffer> createRenderBuffer(const core::dimension2d<int>& size, E_PIXEL_FORMAT format);
    boost::intrusive_ptr<IRenderTarget> createRenderTarget(const boost::intrusive_ptr<ITexture>& texture,
                                                           u32 mipLevel) override;
    boost::intrusive_ptr<IRenderTarget> createMultipleRenderTarget();
    boost::intrusive_ptr<IRenderTarget> createDepthRenderTarget(const boost::intrusive_ptr<ITexture>& texture,
                                                                E_PIXEL_FORMAT depthFormat) override;
    bool clearTexture(const boost::intrusive_ptr<ITexture>& texture) override;
    boost::intrusive_ptr<ITexture> createTextureImpl(const char* name, const STextureDesc& desc) override;
    boost::intrusive_ptr<CImage> createScreenShot(const core::rect<int>* area) override;
    bool captureFramebufferImpl(const boost::intrusive_ptr<ITexture>&, const core::position2d<int>&,
                                const core::rect<int>&, u8, E_TEXTURE_CUBE_MAP_FACE, bool) override
    {
        return false;
    }

    void drawImpl(const boost::intrusive_ptr<const CVertexStreams>& streams, const CPrimitiveStream& primitives,
                  CDriverBinding** binding) override;
    void commitCurrentMaterial() override { commitCurrentMaterialImpl(0); }
    void commitMaterialRenderer(CMaterialRenderer* renderer) override;
    void commitCurrentMaterialImpl(u8 pass);

    // Reads the context's version, extensions and limits and sets the driver up; false
    // when the context is not one this driver can use.
    bool genericDriverInit(const core::dimension2d<int>& screenSize, bool flag);

    // Binds the texture on the unit for its type; false for a unit past the count.
    bool setTexture(u32 unit, ITexture* texture, E_TEXTURE_TYPE type);
    // Logs a pending GL error; true when there was one.
    bool testGLError() const;

    const Table& glt() const { return F::table(*this); }
    // Makes the unit active unless it is already.
    void activateUnit(u32 unit);
    // Binds the name to the buffer target through the bound-buffer cache.
    void bindBufferCached(E_BUFFER_TYPE type, u32 name);
    void forgetBuffer(u32 name);
    // Brings a vertex buffer up to date and binds it; the base of its array pointers
    // (its memory for client-side data, null for a GL buffer).
    const u8* bindVertexBuffer(IBuffer* buffer);
    // An array pointer from that base: for a GL buffer the offset itself travels as the pointer
    // (null plus an offset is not valid arithmetic).
    static const u8* arrayPointer(const u8* base, u32 offset)
    {
        return base ? base + offset : reinterpret_cast<const u8*>(static_cast<uintptr_t>(offset));
    }
    u32 lastUnit() const { return (TextureUnitCount ? TextureUnitCount : 1) - 1; }
    const SPixelFormatRow& formatRow(E_PIXEL_FORMAT f) const { return PixelFormats[(u32)f < PixelFormatRows ? (u32)f : 0]; }
    // The window frame buffer's GL name, set at start-up.
    u32 getWindowFramebuffer() const { return WindowFramebuffer; }

protected:
    virtual bool swapBuffersImpl(int mask) = 0;
    Driver& pipeline() { return static_cast<Driver&>(*this); }
    void drawQuads(const core::rect<int>& r, const core::rect<float>& uv, const SColor* colors);
    void drawPrimitives(const CPrimitiveStream& p, E_POLYGON_MODE mode, const u8* indices);
    void sendPendingDepthClear();
    // Clears the bound target's colour to zero in every channel; masks and clear colour are kept.
    void clearColorToZero();
    void drawSoftPolygonMode(const CPrimitiveStream& p, E_POLYGON_MODE mode, const u8* indices);
    void drawUnindexedSoftQuads(const CPrimitiveStream& p);
    // Applies the pass's render state and clears its changed mark.
    void applyPassState(SRenderPass& pass);
    void fillDefaultAttribMap(const CVertexStreams& streams, u32 entries);
    bool attachmentNeedsBuild(const CRenderTargetBase& target) const;
    // The texture's LOD bias for the unit, where the API level keeps it per unit.
    void sendUnitLODBias(u32 unit, const ITexture& texture);

    core::CMatrix4<float> Saved2DTransforms[3];
    u8 LastPass;
    u8 LastTechnique;
    u32 WindowFramebuffer;
    // The screen's depth buffer holds CleanDepth everywhere: nothing has written depth since its
    // last whole clear, so clearing it again would change nothing.
    bool ScreenDepthClean = false;
    float CleanDepth = 0;
    // A clear of the screen's depth to PendingDepth not sent yet.
    bool DepthClearPending = false;
    float PendingDepth = 0;
    // The LOD bias each unit was given (GL starts at 0).
    float UnitLODBias[4] = {0.f, 0.f, 0.f, 0.f};
};

} // namespace video
} // namespace eng
