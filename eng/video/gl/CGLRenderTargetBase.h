#pragma once
// The API-independent half of the OpenGL render targets: six attachment slots
// (colour 0-3, depth, stencil) and the rules for filling them.
#include "eng/video/IRenderTarget.h"
#include "eng/video/ITexture.h"
#include "eng/video/gl/CCommonGLDriverBase.h"
#include "eng/video/gl/IRenderBuffer.h"

#include <boost/intrusive_ptr.hpp>

namespace eng {
namespace video {

class CCommonGLDriverBase::CRenderTargetBase : public IRenderTarget {
public:
    enum E_ATTACHMENT_TYPE : u32 {
        EAT_COLOR = 0,
        EAT_DEPTH = 1,
        EAT_STENCIL = 2,
        EAT_DEPTH_STENCIL = 3
    };
    enum : u16 { EAK_TEXTURE = 0, EAK_RENDER_BUFFER = 1, EAK_NONE = 0xFF };
    enum : u32 { SlotDepth = 4, SlotStencil = 5, SlotCount = 6 };

    struct SAttachment {
        u16 Kind = EAK_NONE;
        u8 Face = 0;
        u8 Level = 0;
        // A counted reference to an ITexture or an IRenderBuffer, by Kind.
        IReferenceCounted* Object = nullptr;

        ITexture* texture() const { return Kind == EAK_TEXTURE ? static_cast<ITexture*>(Object) : nullptr; }
        IRenderBuffer* renderBuffer() const
        {
            return Kind == EAK_RENDER_BUFFER ? static_cast<IRenderBuffer*>(Object) : nullptr;
        }
        E_PIXEL_FORMAT format() const;
        void release();
    };

    explicit CRenderTargetBase(CCommonGLDriverBase* driver);
    ~CRenderTargetBase() override;

    // The common colour format, EPF_UNKNOWN when there is no colour attachment.
    E_PIXEL_FORMAT getColorFormat() const { return (E_PIXEL_FORMAT)ColorFormat; }
    bool addTarget(E_ATTACHMENT_TYPE type, const boost::intrusive_ptr<IRenderBuffer>& buffer);
    bool addTarget(E_ATTACHMENT_TYPE type, const boost::intrusive_ptr<ITexture>& texture,
                   E_TEXTURE_CUBE_MAP_FACE face, u32 mipLevel);
    bool setTarget(E_ATTACHMENT_TYPE type, const boost::intrusive_ptr<IRenderBuffer>& buffer, u32 index);
    bool setTarget(E_ATTACHMENT_TYPE type, const boost::intrusive_ptr<ITexture>& texture,
                   E_TEXTURE_CUBE_MAP_FACE face, u32 mipLevel, u32 index);
    u32 getTargetCount(E_ATTACHMENT_TYPE type) const;
    bool removeTarget(E_ATTACHMENT_TYPE type, u32 index);

    const SAttachment& getAttachment(u32 slot) const { return Attachments[slot < SlotCount ? slot : 0]; }
    bool isDirty() const { return Dirty; }
    u32 getColorCount() const { return ColorCount; }

protected:
    // The slot to fill for an object of this format and size, or null when refused.
    SAttachment* setTarget(E_ATTACHMENT_TYPE type, E_PIXEL_FORMAT format, const core::dimension2d<int>& size,
                           IReferenceCounted* object, u32 index);
    void copyAttachment(u32 from, u32 to);
    CCommonGLDriverBase* glDriver() const { return static_cast<CCommonGLDriverBase*>(Driver); }

    u32 Framebuffer;
    SAttachment Attachments[SlotCount];
    u8 ColorFormat;
    u8 ColorCount;
    bool Dirty;
};

// The window's own frame buffer.
class CCommonGLDriverBase::CFramebufferBase : public IRenderTarget {
public:
    CFramebufferBase(CCommonGLDriverBase* driver, const core::dimension2d<int>& size)
        : IRenderTarget(driver, size), Framebuffer(0)
    {
    }
    void unbind() override {}

protected:
    u32 Framebuffer;
};

} // namespace video
} // namespace eng
