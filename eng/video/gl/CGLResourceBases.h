#pragma once
// The API-independent halves of the OpenGL buffers and textures: the GL object
// name next to the engine object. The drivers derive the GL work from these.
#include "eng/video/IBuffer.h"
#include "eng/video/ITexture.h"
#include "eng/video/gl/CCommonGLDriverBase.h"

namespace eng {
namespace video {

class CCommonGLDriverBase::CBufferBase : public IBuffer, public CGLObjectLink {
public:
    CBufferBase(CCommonGLDriverBase* driver, E_BUFFER_TYPE type, E_BUFFER_USAGE usage, u32 size, void* data,
                bool ownsData)
        : IBuffer(type, usage, size, data, ownsData ? (u8)EF_OWNS_DATA : (u8)0), CGLObjectLink(driver), Name(0),
          MappedPtr(nullptr)
    {
    }

    void* getMappedPtr() const override { return MappedPtr; }
    u32 getGLName() const { return Name; }

protected:
    u32 Name;
    // Where GL mapped the buffer, null while not mapped by GL.
    void* MappedPtr;
};

class CCommonGLDriverBase::CTextureBase : public ITexture, public CGLObjectLink {
public:
    CTextureBase(const char* name, CCommonGLDriverBase* driver, const STextureDesc& desc)
        : ITexture(name, driver, desc), CGLObjectLink(driver), Name(0)
    {
    }

    // Textures are mapped in client memory only.
    void* getMappedPtr() const override { return nullptr; }
    u32 getGLName() const { return Name; }

protected:
    u32 Name;
    // The GL texture holds texels the client copy does not: it was let go after an upload, or a
    // rectangle went straight to GL. Such a texture cannot be mapped for reading.
    bool TexelsOnlyInGL = false;
};

} // namespace video
} // namespace eng
