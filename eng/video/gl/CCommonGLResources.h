#pragma once
// The GL objects of the common driver: textures, buffers, render buffers, render
// targets and the window frame buffer. Device objects are made at the first bind;
// a device failure falls back to something usable instead of failing the caller.
#include "eng/video/gl/CCommonGLDriver.h"

#include <vector>

namespace eng {
namespace video {

template <class D, class F>
class CCommonGLDriver<D, F>::CTexture : public CCommonGLDriverBase::CTextureBase {
public:
    CTexture(const char* name, CCommonGLDriver* driver, const STextureDesc& desc)
        : CTextureBase(name, driver, desc)
    {
    }
    ~CTexture() override;

    bool bindImpl(bool releaseClientCopy) override;
    void unbindImpl() override;
    void* mapImpl(u8 access, E_TEXTURE_CUBE_MAP_FACE face, u8 level) override;
    void unmapImpl() const override {}
    void generateMipmapsImpl() override;
    bool writeRectImpl(u32 x, u32 y, u32 width, u32 height, const void* texels) override;
    void releaseGL() override { unbindImpl(); }

    bool updateParameters();
    bool updateData(bool fullUpload);
    u32 target() const;

private:
    CCommonGLDriver* drv() const { return static_cast<CCommonGLDriver*>(getOwner()); }
    // Binds the GL name on the last unit unless it is bound for its type on the active unit.
    void bindOnLastUnit(bool newName);
    u8* levelAddress(u32 face, u8 level) const;
    // Sends one rectangle of level 0 (held at `level`, rows of the full width) to the bound texture.
    void uploadRect(const u8* level, u32 x, u32 y, u32 width, u32 height);
    // Sends a packed rectangle of level 0 to the bound texture.
    void sendRect(const u8* packed, u32 x, u32 y, u32 width, u32 height);
    // The largest unpack alignment (4, 2 or 1) that divides rows of rowBytes.
    void alignUnpack(u32 rowBytes) const;
};

template <class D, class F>
class CCommonGLDriver<D, F>::CBuffer : public CCommonGLDriverBase::CBufferBase {
public:
    CBuffer(CCommonGLDriver* driver, E_BUFFER_TYPE type, E_BUFFER_USAGE usage, u32 size, void* data, bool ownsData)
        : CBufferBase(driver, type, usage, size, data, ownsData)
    {
    }
    ~CBuffer() override;

    void bindImpl(bool releaseClientCopy) override;
    void unbindImpl() override;
    void* mapImpl(u32 access) override;
    void unmapImpl() const override;
    boost::intrusive_ptr<IBuffer> cloneImpl() const override;
    void releaseGL() override { unbindImpl(); }
    // Sends the client copy to the GL buffer.
    void update();

private:
    CCommonGLDriver* drv() const { return static_cast<CCommonGLDriver*>(getOwner()); }
    // glBufferData with the fall-back to client memory; false when it failed.
    bool upload();
    u32 target() const { return getType() == EBT_INDEX ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER; }
};

template <class D, class F>
class CCommonGLDriver<D, F>::CRenderBuffer : public IRenderBuffer, public CGLObjectLink {
public:
    CRenderBuffer(CCommonGLDriver* driver, E_PIXEL_FORMAT format, const core::dimension2d<int>& size)
        : IRenderBuffer(format, size), CGLObjectLink(driver), Name(0)
    {
    }
    ~CRenderBuffer() override;
    void unbind() override;
    void releaseGL() override { unbind(); }
    u32 getGLName() const { return Name; }
    // Makes the GL render buffer and its storage on first use.
    u32 compile();

private:
    CCommonGLDriver* drv() const { return static_cast<CCommonGLDriver*>(getOwner()); }
    u32 Name;
};

template <class D, class F>
class CCommonGLDriver<D, F>::CRenderTarget : public CCommonGLDriverBase::CRenderTargetBase, public CGLObjectLink {
public:
    explicit CRenderTarget(CCommonGLDriver* driver) : CRenderTargetBase(driver), CGLObjectLink(driver) {}
    ~CRenderTarget() override;
    void bind() override;
    void unbind() override;
    void releaseGL() override;

private:
    CCommonGLDriver* drv() const { return static_cast<CCommonGLDriver*>(getOwner()); }
    bool needsBuild() const;
    void build();
    void compileAttachment(u32 attachment, const SAttachment& slot);
};

template <class D, class F>
class CCommonGLDriver<D, F>::CFramebuffer : public CCommonGLDriverBase::CFramebufferBase {
public:
    CFramebuffer(CCommonGLDriver* driver, const core::dimension2d<int>& size, u32 name)
        : CFramebufferBase(driver, size)
    {
        Framebuffer = name;
    }
    void bind() override;
};

} // namespace video
} // namespace eng
