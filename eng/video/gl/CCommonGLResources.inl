// Definitions of the common driver's GL objects; included once per driver instance.
#include "eng/os/Printer.h"
#include "eng/video/CTextureManager.h"
#include "eng/video/gl/CCommonGLResources.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>
#include <vector>

namespace eng {
namespace video {

namespace glres {
constexpr u32 kTextureRectangle = 0x84F5;
constexpr u32 kReadWriteAccess = 0x88BA;
const u32 TextureTypeMap[ETT_COUNT] = {GL_TEXTURE_2D, GL_TEXTURE_3D_OES, GL_TEXTURE_CUBE_MAP, kTextureRectangle};
const u32 TextureFilterMap[ETFT_COUNT] = {GL_NEAREST,
                                          GL_LINEAR,
                                          GL_NEAREST_MIPMAP_NEAREST,
                                          GL_LINEAR_MIPMAP_NEAREST,
                                          GL_NEAREST_MIPMAP_LINEAR,
                                          GL_LINEAR_MIPMAP_LINEAR};
// "Mirror" is the mirrored repeat of ES 2.0 core.
const u32 TextureWrapModeMap[ETWM_COUNT] = {GL_REPEAT, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE, GL_CLAMP_TO_EDGE,
                                            GL_MIRRORED_REPEAT};
inline u32 bufferUsage(E_BUFFER_USAGE u, bool es2)
{
    switch (u) {
    case EBU_DYNAMIC: return GL_DYNAMIC_DRAW;
    case EBU_STREAM: return es2 ? GL_STREAM_DRAW : GL_DYNAMIC_DRAW;
    default: return GL_STATIC_DRAW;
    }
}
// Clears the errors pending before a call whose own error is checked. A lost or broken context may
// answer an error for ever: the drain is bounded.
template <class Table>
void drainErrors(const Table& gl)
{
    for (u32 i = 0; i < 32 && gl.GetError() != GL_NO_ERROR; ++i) {
    }
}
inline bool isMipmapFilter(E_TEXTURE_FILTER_TYPE f) { return f >= ETFT_NEAREST_MIPMAP_NEAREST; }
inline bool isPot(u32 v) { return v == 0 || (v & (v - 1)) == 0; }
inline const char* formatName(E_PIXEL_FORMAT f) { return pixel_format::getName(f); }
} // namespace glres

// ---- textures ----

template <class D, class F>
CCommonGLDriver<D, F>::CTexture::~CTexture()
{
    if (hasStateFlag(ESF_MAPPED_IN_DRIVER))
        unmapImpl();
    if (hasStateFlag(ESF_HAS_DRIVER_OBJECT) || Name)
        unbindImpl();
}

template <class D, class F>
u32 CCommonGLDriver<D, F>::CTexture::target() const
{
    return glres::TextureTypeMap[getType()];
}

template <class D, class F>
void CCommonGLDriver<D, F>::CTexture::bindOnLastUnit(bool newName)
{
    CCommonGLDriver* d = drv();
    // A unit recorded for this texture holds its GL name, unless the name was just made.
    if (d->getBoundTexture(getType(), d->ActiveTextureUnit) == this) {
        if (newName)
            d->glt().BindTexture(target(), Name);
        return;
    }
    const u32 unit = d->lastUnit();
    d->activateUnit(unit);
    d->BoundTextures[getType()][unit] = this;
    d->glt().BindTexture(target(), Name);
}

template <class D, class F>
bool CCommonGLDriver<D, F>::CTexture::bindImpl(bool releaseClientCopy)
{
    CCommonGLDriver* d = drv();
    if (!d)
        return false;
    bool uploaded = false;
    if (Name) {
        bindOnLastUnit(false);
        if (getDirtyFlags() & 0x1FFC)
            updateParameters();
        if (getDirtyFlags() & EDF_DATA)
            uploaded = updateData(false);
    } else {
        setStateFlag(ESF_UPLOAD_FAILED, false);
        GLuint name = 0;
        d->glt().GenTextures(1, &name);
        Name = name;
        if (!Name) {
            setStateFlag(ESF_UPLOAD_FAILED, true);
        } else {
            bindOnLastUnit(true);
            const E_TEXTURE_FILTER_TYPE before = getMinFilter();
            const bool compressedLevelZero =
                isLevelZeroOnly() && pixel_format::isCompressed(getPixelFormat());
            // The first upload runs with a mipmap filter so that every level is accepted.
            if (getLevelCount() >= 2 && !compressedLevelZero && !glres::isMipmapFilter(before))
                setMinFilter(ETFT_NEAREST_MIPMAP_NEAREST);
            setStateFlag(ESF_HAS_DRIVER_OBJECT, true);
            if (getDirtyFlags() & 0x1FFC)
                updateParameters();
            if (getDirtyFlags() & EDF_DATA)
                uploaded = updateData(true);
            if (getMinFilter() != before) {
                setMinFilter(before);
                setDirtyFlags((u16)(getDirtyFlags() | EDF_MIN_FILTER));
            }
        }
    }
    if (hasStateFlag(ESF_UPLOAD_FAILED)) {
        unbindImpl();
        setStateFlag(ESF_UPLOAD_FAILED, true);
    } else if (releaseClientCopy && getClientData()) {
        setData(nullptr, true, isLevelZeroOnly());
        TexelsOnlyInGL = true;
    }
    return uploaded;
}

template <class D, class F>
bool CCommonGLDriver<D, F>::CTexture::updateParameters()
{
    CCommonGLDriver* d = drv();
    const auto& gl = d->glt();
    const u32 t = target();
    const u16 dirty = getDirtyFlags();
    if (dirty & EDF_MIN_FILTER) {
        // Level 0 alone gets its other levels from the device; where it cannot make them, a mipmap
        // filter would leave the texture incomplete (drawn as if untextured).
        const bool compressed = pixel_format::isCompressed(getPixelFormat());
        const bool noGeneration = !F::IsES2 && !d->hasCapability(EC_MIPMAP_GENERATION);
        if (isLevelZeroOnly() && (compressed || noGeneration) && glres::isMipmapFilter(getMinFilter())) {
            os::Printer::logf(ELL_ERROR,
                              "texture %s: mipmap filtering with level 0 only data and %s not supported; using %s "
                              "instead",
                              getName(), compressed ? "compressed pixel format" : "no mipmap generation", "Nearest");
            setMinFilter(ETFT_NEAREST);
        }
        gl.TexParameteri(t, GL_TEXTURE_MIN_FILTER, (GLint)glres::TextureFilterMap[getMinFilter()]);
    }
    if (dirty & EDF_MAG_FILTER)
        gl.TexParameteri(t, GL_TEXTURE_MAG_FILTER, (GLint)glres::TextureFilterMap[getMagFilter() & 1]);
    if (dirty & EDF_WRAP_U)
        gl.TexParameteri(t, GL_TEXTURE_WRAP_S, (GLint)glres::TextureWrapModeMap[getWrapU() % ETWM_COUNT]);
    if (dirty & EDF_WRAP_V)
        gl.TexParameteri(t, GL_TEXTURE_WRAP_T, (GLint)glres::TextureWrapModeMap[getWrapV() % ETWM_COUNT]);
    // The third wrap of a 3D texture is its own axis; the description keeps the V mode for it.
    if ((dirty & EDF_WRAP_W) && getType() == ETT_3D && d->hasCapability(0x80))
        gl.TexParameteri(t, GL_TEXTURE_WRAP_R_OES, (GLint)glres::TextureWrapModeMap[getWrapV() % ETWM_COUNT]);
    if ((dirty & EDF_MAX_ANISOTROPY) && d->hasCapability(0x20000)) {
        const float a = getMaxAnisotropy() < d->MaxAnisotropy ? getMaxAnisotropy() : d->MaxAnisotropy;
        gl.TexParameterf(t, GL_TEXTURE_MAX_ANISOTROPY_EXT, a);
    }
    if ((dirty & EDF_MAX_LEVEL) && d->hasExtension(EGLE_APPLE_texture_max_level)) {
        const E_TEXTURE_FILTER_TYPE f = getMinFilter();
        const bool linearMip = f == ETFT_NEAREST_MIPMAP_LINEAR || f == ETFT_LINEAR_MIPMAP_LINEAR;
        const GLint n = linearMip ? (GLint)std::ceil(getMaxLevel()) : (GLint)(getMaxLevel() + 0.5f);
        gl.TexParameteri(t, GL_TEXTURE_MAX_LEVEL_APPLE, n);
    }
    clearDirtyFlags(0x1FFC);
    return true;
}

template <class D, class F>
u8* CCommonGLDriver<D, F>::CTexture::levelAddress(u32 face, u8 level) const
{
    return getClientData() ? getClientLevelData(face, level) : nullptr;
}

template <class D, class F>
bool CCommonGLDriver<D, F>::CTexture::updateData(bool fullUpload)
{
    CCommonGLDriver* d = drv();
    const auto& gl = d->glt();
    const E_PIXEL_FORMAT format = getPixelFormat();
    const bool compressed = pixel_format::isCompressed(format);
    if (getClientData())
        glres::drainErrors(gl);
    const bool pot = glres::isPot(getWidth()) && glres::isPot(getHeight()) && glres::isPot(getDepth());
    if (compressed && !isLevelZeroOnly() && !pot)
        fullUpload = true;
    const SPixelFormatRow& row = d->formatRow(format);
    const u32 faces = getFaceCount();
    const u8 levels = isLevelZeroOnly() ? 1 : getLevelCount();
    bool failed = false;
    if (getType() != ETT_3D) {
        for (u32 f = 0; f < faces; ++f) {
            for (u8 l = 0; l < levels; ++l) {
                if (!isLevelDirty(f, l))
                    continue;
                const u8* data = levelAddress(f, l);
                const GLsizei w = (GLsizei)std::max(1u, getWidth() >> l);
                const GLsizei h = (GLsizei)std::max(1u, getHeight() >> l);
                const u32 t = getType() == ETT_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + f : target();
                // The client copy holds each level's rows tight: a smaller level's pitch may take
                // a smaller alignment than level 0's.
                if (data && !compressed)
                    alignUnpack(pixel_format::computePitch(format, (u32)w));
                u32 rx = 0, ry = 0, rw = 0, rh = 0;
                if (!compressed && !fullUpload && f == 0 && l == 0 && data && getType() == ETT_2D &&
                    getPendingRect(rx, ry, rw, rh)) {
                    uploadRect(data, rx, ry, rw, rh);
                } else if (!compressed) {
                    if (fullUpload)
                        gl.TexImage2D(t, l, (GLint)row.InternalFormat, w, h, 0, row.Format, row.Type, data);
                    else
                        gl.TexSubImage2D(t, l, 0, 0, w, h, row.Format, row.Type, data);
                } else {
                    const GLsizei size = (GLsizei)getLevelSize(l);
                    if (fullUpload || d->AlwaysFullCompressedUpload)
                        gl.CompressedTexImage2D(t, l, row.InternalFormat, w, h, 0, size, data);
                    else
                        gl.CompressedTexSubImage2D(t, l, 0, 0, w, h, row.InternalFormat, size, data);
                }
                if (gl.GetError() != GL_NO_ERROR)
                    failed = true;
            }
        }
    }
    if (failed)
        setStateFlag(ESF_UPLOAD_FAILED, true);
    for (u32 f = 0; f < faces; ++f)
        for (u8 l = 0; l < levels; ++l)
            setLevelDirty(f, l, false);
    clearDirtyFlags(EDF_DATA | EDF_MIPMAPS_GENERATED);
    if (!failed && getLevelCount() >= 2 && isLevelZeroOnly()) {
        if (getClientData() && !compressed && d->hasCapability(EC_MIPMAP_GENERATION))
            generateMipmapsImpl();
        else if (compressed)
            os::Printer::logf(ELL_WARNING,
                              "texture %s: mipmap generation with compressed pixel format not supported; provide "
                              "full data",
                              getName());
    }
    return true;
}

template <class D, class F>
void CCommonGLDriver<D, F>::CTexture::uploadRect(const u8* level, u32 x, u32 y, u32 width, u32 height)
{
    if (width == 0 || height == 0)
        return;
    CCommonGLDriver* d = drv();
    const auto& gl = d->glt();
    const E_PIXEL_FORMAT format = getPixelFormat();
    const SPixelFormatRow& row = d->formatRow(format);
    const u32 pitch = pixel_format::computePitch(format, getWidth());
    if (width == getWidth()) {
        gl.TexSubImage2D(target(), 0, 0, (GLint)y, (GLsizei)width, (GLsizei)height, row.Format, row.Type,
                         level + size_t(y) * pitch);
        return;
    }
    // ES 2.0 has no unpack row length: the rectangle's rows are packed first.
    const u32 rowBytes = pixel_format::computePitch(format, width);
    const u32 skip = pixel_format::computePitch(format, x);
    std::vector<u8> packed(size_t(rowBytes) * height);
    for (u32 r = 0; r < height; ++r)
        std::memcpy(packed.data() + size_t(r) * rowBytes, level + size_t(y + r) * pitch + skip, rowBytes);
    sendRect(packed.data(), x, y, width, height);
}

template <class D, class F>
void CCommonGLDriver<D, F>::CTexture::sendRect(const u8* packed, u32 x, u32 y, u32 width, u32 height)
{
    CCommonGLDriver* d = drv();
    const auto& gl = d->glt();
    const E_PIXEL_FORMAT format = getPixelFormat();
    const SPixelFormatRow& row = d->formatRow(format);
    alignUnpack(pixel_format::computePitch(format, width));
    gl.TexSubImage2D(target(), 0, (GLint)x, (GLint)y, (GLsizei)width, (GLsizei)height, row.Format, row.Type, packed);
}

template <class D, class F>
void CCommonGLDriver<D, F>::CTexture::alignUnpack(u32 rowBytes) const
{
    CCommonGLDriver* d = drv();
    const u32 align = rowBytes % 4 == 0 ? 4 : rowBytes % 2 == 0 ? 2 : 1;
    if (align == d->UnpackAlignment)
        return;
    d->glt().PixelStorei(GL_UNPACK_ALIGNMENT, (GLint)align);
    d->UnpackAlignment = align;
}

template <class D, class F>
bool CCommonGLDriver<D, F>::CTexture::writeRectImpl(u32 x, u32 y, u32 width, u32 height, const void* texels)
{
    CCommonGLDriver* d = drv();
    if (!d || !Name)
        return false;
    const auto& gl = d->glt();
    bindOnLastUnit(false);
    glres::drainErrors(gl);
    sendRect(static_cast<const u8*>(texels), x, y, width, height);
    if (gl.GetError() != GL_NO_ERROR)
        return false;
    if (!getClientData())
        TexelsOnlyInGL = true;
    return true;
}

template <class D, class F>
void CCommonGLDriver<D, F>::CTexture::generateMipmapsImpl()
{
    CCommonGLDriver* d = drv();
    if (!d)
        return;
    const u32 unit = d->lastUnit();
    d->setTexture(unit, this, getType());
    d->activateUnit(unit);
    const bool mipFilter = glres::isMipmapFilter(getMinFilter());
    if (!mipFilter)
        d->glt().TexParameteri(target(), GL_TEXTURE_MIN_FILTER, GL_NEAREST_MIPMAP_NEAREST);
    F::generateMipmap(d->glt(), target());
    if (!mipFilter)
        d->glt().TexParameteri(target(), GL_TEXTURE_MIN_FILTER, (GLint)glres::TextureFilterMap[getMinFilter()]);
    if (!isLevelZeroOnly())
        setDirtyFlags((u16)(getDirtyFlags() | EDF_MIPMAPS_GENERATED));
}

template <class D, class F>
void CCommonGLDriver<D, F>::CTexture::unbindImpl()
{
    if (CCommonGLDriver* d = drv()) {
        for (u32 u = 0; u < 4; ++u)
            if (d->BoundTextures[getType()][u] == this)
                d->BoundTextures[getType()][u] = nullptr;
        if (Name) {
            GLuint name = Name;
            d->glt().DeleteTextures(1, &name);
        }
    }
    Name = 0;
    TexelsOnlyInGL = false;
    setStateFlag(ESF_HAS_DRIVER_OBJECT | ESF_UPLOAD_FAILED, false);
    setDirtyFlags((u16)((getDirtyFlags() & 0xE000) | EDF_ALL));
    setAllLevelsDirty(isLevelZeroOnly());
}

template <class D, class F>
void* CCommonGLDriver<D, F>::CTexture::mapImpl(u8 access, E_TEXTURE_CUBE_MAP_FACE face, u8 level)
{
    // Textures live in client memory while mapped. GL's texels cannot be read back here: a map that
    // reads them is refused rather than handed zeros the next upload would send over them.
    if (!getClientData() && TexelsOnlyInGL && (access & 1)) {
        os::Printer::logf(ELL_ERROR, "texture %s: cannot be mapped for reading, its texels are held by GL only",
                          getName());
        return nullptr;
    }
    if (!getClientData()) {
        const u32 size = getClientDataSize();
        u8* block = new (std::nothrow) u8[size]();
        if (!block)
            return nullptr;
        setData(block, true, isLevelZeroOnly());
        os::Printer::log("CTexture::mapImpl", "reallocating client data", ELL_WARNING);
    }
    setDirtyFlags((u16)(getDirtyFlags() | EDF_DATA));
    setLevelDirty(face, level, true);
    return levelAddress(face, level);
}

template <class D, class F>
bool CCommonGLDriver<D, F>::setTexture(u32 unit, ITexture* texture, E_TEXTURE_TYPE type)
{
    if (unit >= TextureUnitCount || unit >= 4 || (u32)type >= ETT_COUNT)
        return false;
    ITexture*& slot = BoundTextures[type][unit];
    if (slot == texture) {
        if (!texture)
            return true;
        texture->setLastUseFrame(FrameNumber);
        if (texture->getDirtyFlags() & 0x1FFD) {
            activateUnit(unit);
            CTexture* t = static_cast<CTexture*>(texture);
            if (t->getDirtyFlags() & 0x1FFC)
                t->updateParameters();
            if (t->getDirtyFlags() & ITexture::EDF_DATA)
                t->updateData(false);
        }
        sendUnitLODBias(unit, *texture);
        return true;
    }
    slot = texture;
    if (!texture)
        return true;
    texture->setLastUseFrame(FrameNumber);
    addTextureBinding();
    activateUnit(unit);
    CTexture* t = static_cast<CTexture*>(texture);
    if (t->getGLName()) {
        glt().BindTexture(t->target(), t->getGLName());
        if (t->getDirtyFlags() & 0x1FFC)
            t->updateParameters();
        if (t->getDirtyFlags() & ITexture::EDF_DATA)
            t->updateData(false);
    } else {
        texture->bind(false);
    }
    sendUnitLODBias(unit, *texture);
    return true;
}

template <class D, class F>
void CCommonGLDriver<D, F>::sendUnitLODBias(u32 unit, const ITexture& texture)
{
    // OpenGL ES 2.0 shaders take the bias as a uniform; the fixed pipeline keeps it per unit.
    if constexpr (!F::IsES2) {
        const float bias = texture.getLODBias();
        if (unit >= 4 || bias == UnitLODBias[unit] || !hasExtension(EGLE_EXT_texture_lod_bias))
            return;
        activateUnit(unit);
        glt().TexEnvf(GL_TEXTURE_FILTER_CONTROL_EXT, GL_TEXTURE_LOD_BIAS_EXT, bias);
        UnitLODBias[unit] = bias;
    }
}

template <class D, class F>
boost::intrusive_ptr<ITexture> CCommonGLDriver<D, F>::createTextureImpl(const char* name, const STextureDesc& in)
{
    const char* n = name ? name : "";
    static const char* const TypeNames[ETT_COUNT] = {"2D", "3D", "Cube Map", "Rectangle"};
    static const char* const LayoutNames[ETL_COUNT] = {"Linear", "Linear Uniform Pitch", "Tiled 32", "Swizzled"};
    STextureDesc desc = in;
    const bool pot = glres::isPot(desc.Width) && glres::isPot(desc.Height) &&
                     (desc.Type != ETT_3D || glres::isPot(desc.Depth));
    const char* typeName = (u32)desc.Type < ETT_COUNT ? TypeNames[desc.Type] : "unknown";
    if (hasExtension(EGLE_APPLE_texture_2D_limited_npot) && !pot && desc.Type != ETT_2D &&
        desc.Type != ETT_RECTANGLE) {
        os::Printer::logf(ELL_ERROR, "creating %s: %s NPOT (%dx%dx%u) texture not supported", n, typeName,
                          (int)desc.Width, (int)desc.Height, desc.Depth);
        return nullptr;
    }
    if (pixel_format::isCompressed(desc.Format) && (desc.Type == ETT_3D || desc.Type == ETT_RECTANGLE)) {
        os::Printer::logf(ELL_ERROR, "creating %s: %s formats can only be used with 2D textures", n,
                          glres::formatName(desc.Format));
        return nullptr;
    }
    const SPixelFormatRow& row = formatRow(desc.Format);
    const E_PIXEL_FORMAT use = (E_PIXEL_FORMAT)(desc.IsRenderTarget ? row.RenderTargetFormat : row.TextureFormat);
    if ((u32)desc.Format >= PixelFormatRows || use == EPF_UNKNOWN) {
        os::Printer::logf(ELL_ERROR, "creating %s: pixel format %s not supported", n, glres::formatName(desc.Format));
        return nullptr;
    }
    if (use != desc.Format) {
        if (this->firstFormatSubstitution(desc.Format, use, desc.IsRenderTarget))
            os::Printer::logf(ELL_WARNING, "creating %s: %s is not a supported %s pixel format; using %s instead", n,
                              glres::formatName(desc.Format), desc.IsRenderTarget ? "render target" : "texture",
                              glres::formatName(use));
        desc.Format = use;
    }
    if (desc.Layout != ETL_LINEAR) {
        const char* layoutName = (u32)desc.Layout < ETL_COUNT ? LayoutNames[desc.Layout] : "unknown";
        if (desc.Layout == ETL_SWIZZLED && !pot) {
            os::Printer::logf(ELL_ERROR, "creating %s: swizzled textures must have power-of-two size (provided: %dx%dx%u)",
                              n, (int)desc.Width, (int)desc.Height, desc.Depth);
            return nullptr;
        }
        if (desc.Layout == ETL_TILED_32) {
            os::Printer::logf(ELL_ERROR, "creating %s: %s layout not supported", n, layoutName);
            return nullptr;
        }
        os::Printer::logf(ELL_WARNING, "creating %s: %s layout not supported (will convert to linear)", n, layoutName);
        desc.Layout = ETL_LINEAR;
    }
    return boost::intrusive_ptr<ITexture>(new CTexture(n, this, desc), false);
}

// ---- buffers ----

template <class D, class F>
CCommonGLDriver<D, F>::CBuffer::~CBuffer()
{
    if (Flags & EF_DRIVER_MAPPED)
        unmapImpl();
    if (Name)
        unbindImpl();
}

template <class D, class F>
bool CCommonGLDriver<D, F>::CBuffer::upload()
{
    const auto& gl = drv()->glt();
    glres::drainErrors(gl);
    gl.BufferData(target(), (GLsizeiptr)Size, Data, glres::bufferUsage(getUsage(), F::IsES2));
    if (gl.GetError() == GL_NO_ERROR)
        return true;
    // The device refused: draw from client memory from now on.
    drv()->forgetBuffer(Name);
    GLuint name = Name;
    gl.DeleteBuffers(1, &name);
    Name = 0;
    if (Usage != EBU_MEMORY) {
        Flags = (u8)(Flags & ~EF_DEVICE_COPY);
        if (Data)
            Flags |= EF_DIRTY;
        Usage = EBU_MEMORY;
    }
    return false;
}

template <class D, class F>
void CCommonGLDriver<D, F>::CBuffer::bindImpl(bool releaseClientCopy)
{
    if (!drv())
        return;
    if (Name) {
        if (isDirty())
            update();
        if (releaseClientCopy && Data) {
            reset(Size, nullptr, true);
            Flags = (u8)(Flags & ~EF_DIRTY);
        }
        return;
    }
    if (Usage == EBU_MEMORY || (Type != EBT_VERTEX && Type != EBT_INDEX))
        return;
    GLuint name = 0;
    drv()->glt().GenBuffers(1, &name);
    if (!name)
        return;
    Name = name;
    if (Size == 0) {
        Flags |= EF_DEVICE_COPY;
        return;
    }
    drv()->bindBufferCached(getType(), Name);
    if (!upload())
        return;
    if (releaseClientCopy && Data)
        reset(Size, nullptr, true);
    Flags = (u8)((Flags & ~EF_DIRTY) | EF_DEVICE_COPY);
}

template <class D, class F>
void CCommonGLDriver<D, F>::CBuffer::update()
{
    if (!Name || !drv())
        return;
    drv()->bindBufferCached(getType(), Name);
    if (isDirty()) {
        if (!upload())
            return;
    } else if (Data) {
        drv()->glt().BufferSubData(target(), 0, (GLsizeiptr)Size, Data);
    }
    Flags = (u8)(Flags & ~EF_DIRTY);
}

template <class D, class F>
void CCommonGLDriver<D, F>::CBuffer::unbindImpl()
{
    if (Name && drv()) {
        drv()->forgetBuffer(Name);
        GLuint name = Name;
        drv()->glt().DeleteBuffers(1, &name);
    }
    Name = 0;
    Flags = (u8)(Flags & ~EF_DEVICE_COPY);
    if (Size > 0)
        Flags = (u8)((Flags & ~EF_DEVICE_NEWER) | EF_DIRTY);
}

template <class D, class F>
void* CCommonGLDriver<D, F>::CBuffer::mapImpl(u32 access)
{
    if ((Type == EBT_VERTEX || Type == EBT_INDEX) && Name && drv() && (access == 2 || (access == 3 && !Data))) {
        drv()->bindBufferCached(getType(), Name);
        void* p = F::mapBuffer(drv()->glt(), target(), access == 2 ? GL_WRITE_ONLY_OES : glres::kReadWriteAccess);
        if (p) {
            MappedPtr = p;
            MapState = (u8)(1 | (access << 5));
            Flags |= EF_DRIVER_MAPPED;
            if (access >= 3 && Data)
                Flags |= EF_DEVICE_NEWER;
            return p;
        }
    }
    if (!Data)
        return nullptr;
    if (access < 3) {
        MapState = (u8)(1 | (1u << 5));
    } else {
        if (Usage != EBU_MEMORY)
            Flags |= EF_DIRTY;
        MapState = (u8)(1 | ((access < 4 ? access + 2 : access) << 5));
    }
    return Data;
}

template <class D, class F>
void CCommonGLDriver<D, F>::CBuffer::unmapImpl() const
{
    if (!MappedPtr && !(Flags & EF_DRIVER_MAPPED))
        return;
    if (CCommonGLDriver* d = drv()) {
        d->bindBufferCached(getType(), Name);
        F::unmapBuffer(d->glt(), target());
    }
    const_cast<CBuffer*>(this)->MappedPtr = nullptr;
    Flags = (u8)(Flags & ~EF_DRIVER_MAPPED);
}

template <class D, class F>
boost::intrusive_ptr<IBuffer> CCommonGLDriver<D, F>::CBuffer::cloneImpl() const
{
    if (Data)
        return boost::intrusive_ptr<IBuffer>(new CBuffer(drv(), getType(), getUsage(), Size, Data, false), false);
    SMapBufferBase<E_BUFFER_READ_MAP_ACCESS, EBRMA_LOCAL> mapped(
        boost::intrusive_ptr<IBuffer>(const_cast<CBuffer*>(this)));
    if (!mapped.get())
        return nullptr;
    u8* copy = new (std::nothrow) u8[Size];
    if (!copy)
        return nullptr;
    std::memcpy(copy, mapped.get(), Size);
    return boost::intrusive_ptr<IBuffer>(new CBuffer(drv(), getType(), getUsage(), Size, copy, true), false);
}

template <class D, class F>
boost::intrusive_ptr<IBuffer> CCommonGLDriver<D, F>::createBuffer(E_BUFFER_TYPE type, E_BUFFER_USAGE usage, u32 size,
                                                                  void* data, bool ownData)
{
    return boost::intrusive_ptr<IBuffer>(new CBuffer(this, type, usage, size, data, ownData), false);
}

template <class D, class F>
void CCommonGLDriver<D, F>::bindBufferCached(E_BUFFER_TYPE type, u32 name)
{
    const u32 i = type == EBT_INDEX ? 1 : 0;
    if (BoundBuffers[i] == name)
        return;
    glt().BindBuffer(i ? GL_ELEMENT_ARRAY_BUFFER : GL_ARRAY_BUFFER, name);
    BoundBuffers[i] = name;
}

template <class D, class F>
void CCommonGLDriver<D, F>::forgetBuffer(u32 name)
{
    for (u32& b : BoundBuffers)
        if (b == name)
            b = 0;
}

// ---- render buffers ----

template <class D, class F>
CCommonGLDriver<D, F>::CRenderBuffer::~CRenderBuffer()
{
    unbind();
}

template <class D, class F>
void CCommonGLDriver<D, F>::CRenderBuffer::unbind()
{
    if (Name && drv()) {
        GLuint name = Name;
        F::deleteRenderbuffers(drv()->glt(), 1, &name);
    }
    Name = 0;
}

template <class D, class F>
u32 CCommonGLDriver<D, F>::CRenderBuffer::compile()
{
    CCommonGLDriver* d = drv();
    if (Name || !d)
        return Name;
    GLuint name = 0;
    F::genRenderbuffers(d->glt(), 1, &name);
    Name = name;
    F::bindRenderbuffer(d->glt(), Name);
    F::renderbufferStorage(d->glt(), d->formatRow(Format).RenderBufferFormat, Size.Width, Size.Height);
    return Name;
}

template <class D, class F>
boost::intrusive_ptr<IRenderBuffer> CCommonGLDriver<D, F>::createRenderBuffer(const core::dimension2d<int>& size,
                                                                              E_PIXEL_FORMAT format)
{
    if (!hasCapability(EC_FRAMEBUFFER_OBJECT))
        return nullptr;
    const E_PIXEL_FORMAT use = (E_PIXEL_FORMAT)formatRow(format).RenderTargetFormat;
    if ((u32)format >= PixelFormatRows || use == EPF_UNKNOWN) {
        os::Printer::log("Render buffer format not supported", glres::formatName(format), ELL_ERROR);
        return nullptr;
    }
    if (use != format) {
        char text[127];
        std::snprintf(text, sizeof(text), "using %s instead of %s", glres::formatName(use), glres::formatName(format));
        os::Printer::log("Render buffer format not supported", text, ELL_ERROR);
    }
    return boost::intrusive_ptr<IRenderBuffer>(new CRenderBuffer(this, use, size), false);
}

// ---- render targets ----

template <class D, class F>
boost::intrusive_ptr<IRenderTarget> CCommonGLDriver<D, F>::createRenderTarget(
    const boost::intrusive_ptr<ITexture>& texture, u32 mipLevel)
{
    if (!texture)
        return nullptr;
    const E_PIXEL_FORMAT format = texture->getPixelFormat();
    const E_PIXEL_FORMAT use = (E_PIXEL_FORMAT)formatRow(format).RenderTargetFormat;
    if (use != format) {
        char text[127];
        std::snprintf(text, sizeof(text), "%s (%s is suggested instead)", glres::formatName(format),
                      glres::formatName(use));
        os::Printer::log("Texture has an unsupported render target pixel format", text, ELL_ERROR);
        return nullptr;
    }
    boost::intrusive_ptr<CRenderTarget> target(new CRenderTarget(this), false);
    // A target without its texture would draw into nothing.
    if (!target->addTarget(CRenderTargetBase::EAT_COLOR, texture, ETCMF_POSITIVE_X, mipLevel))
        return nullptr;
    return target;
}

template <class D, class F>
boost::intrusive_ptr<IRenderTarget> CCommonGLDriver<D, F>::createMultipleRenderTarget()
{
    return boost::intrusive_ptr<IRenderTarget>(new CRenderTarget(this), false);
}

template <class D, class F>
boost::intrusive_ptr<IRenderTarget> CCommonGLDriver<D, F>::createDepthRenderTarget(
    const boost::intrusive_ptr<ITexture>& texture, E_PIXEL_FORMAT depthFormat)
{
    if (!texture)
        return nullptr;
    const core::dimension2d<u32> size = texture->getSize();
    boost::intrusive_ptr<IRenderBuffer> depth =
        createRenderBuffer(core::dimension2d<int>((int)size.Width, (int)size.Height), depthFormat);
    boost::intrusive_ptr<CRenderTarget> target(new CRenderTarget(this), false);
    if (!depth || !target->addTarget(CRenderTargetBase::EAT_COLOR, texture, ETCMF_POSITIVE_X, 0) ||
        !target->addTarget(CRenderTargetBase::EAT_DEPTH, depth))
        return nullptr;
    return target;
}

template <class D, class F>
bool CCommonGLDriver<D, F>::clearTexture(const boost::intrusive_ptr<ITexture>& texture)
{
    if (!texture || texture->getType() != ETT_2D || !hasCapability(EC_FRAMEBUFFER_OBJECT))
        return false;
    const E_PIXEL_FORMAT format = texture->getPixelFormat();
    if ((E_PIXEL_FORMAT)formatRow(format).RenderTargetFormat != format)
        return false;
    CTexture* t = static_cast<CTexture*>(texture.get());
    // A texture without its level gets it here, from no data: nothing is copied.
    if (!t->getGLName() || (t->getDirtyFlags() & ITexture::EDF_DATA))
        setTexture(lastUnit(), t, ETT_2D);
    if (!t->getGLName() || t->hasStateFlag(ITexture::ESF_UPLOAD_FAILED))
        return false;
    flush();
    const auto& gl = glt();
    GLuint framebuffer = 0;
    F::genFramebuffers(gl, 1, &framebuffer);
    if (!framebuffer)
        return false;
    F::bindFramebuffer(gl, framebuffer);
    F::framebufferTexture2D(gl, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t->getGLName(), 0);
    const bool complete = F::checkFramebufferStatus(gl) == GL_FRAMEBUFFER_COMPLETE;
    if (complete) {
        // The whole level, every channel, to zero: the scissor stands aside.
        if (ScissorEnable)
            gl.Disable(GL_SCISSOR_TEST);
        clearColorToZero();
        if (ScissorEnable)
            gl.Enable(GL_SCISSOR_TEST);
    }
    F::deleteFramebuffers(gl, 1, &framebuffer);
    if (IRenderTarget* current = getCurrentRenderTarget())
        current->bind();
    if (complete && t->getClientData()) {
        // A client copy would send its own texels over the zeros with the next upload.
        t->setData(nullptr, true, t->isLevelZeroOnly());
    }
    return complete;
}

template <class D, class F>
CCommonGLDriver<D, F>::CRenderTarget::~CRenderTarget()
{
    releaseGL();
}

template <class D, class F>
void CCommonGLDriver<D, F>::CRenderTarget::releaseGL()
{
    if (Framebuffer && drv()) {
        GLuint name = Framebuffer;
        F::deleteFramebuffers(drv()->glt(), 1, &name);
    }
    Framebuffer = 0;
    Dirty = true;
}

template <class D, class F>
bool CCommonGLDriver<D, F>::CRenderTarget::needsBuild() const
{
    if (Dirty || !Framebuffer)
        return true;
    for (u32 i = 0; i < SlotCount; ++i) {
        const SAttachment& a = Attachments[i];
        if (const ITexture* t = a.texture()) {
            if (!static_cast<const CTexture*>(t)->getGLName())
                return true;
        } else if (const IRenderBuffer* b = a.renderBuffer()) {
            if (!static_cast<const CRenderBuffer*>(b)->getGLName())
                return true;
        } else if (i < ColorCount) {
            return true;
        }
    }
    return false;
}

template <class D, class F>
void CCommonGLDriver<D, F>::CRenderTarget::compileAttachment(u32 attachment, const SAttachment& slot)
{
    CCommonGLDriver* d = drv();
    if (IRenderBuffer* b = slot.renderBuffer()) {
        const u32 name = static_cast<CRenderBuffer*>(b)->compile();
        F::framebufferRenderbuffer(d->glt(), attachment, name);
        return;
    }
    if (ITexture* t = slot.texture()) {
        if (t->getDirtyFlags() || !static_cast<CTexture*>(t)->getGLName())
            d->setTexture(d->lastUnit(), t, t->getType());
        const u32 target = t->getType() == ETT_CUBE_MAP ? GL_TEXTURE_CUBE_MAP_POSITIVE_X + slot.Face
                                                         : glres::TextureTypeMap[t->getType()];
        F::framebufferTexture2D(d->glt(), attachment, target, static_cast<CTexture*>(t)->getGLName(), slot.Level);
    }
}

template <class D, class F>
void CCommonGLDriver<D, F>::CRenderTarget::build()
{
    CCommonGLDriver* d = drv();
    const auto& gl = d->glt();
    if (!Framebuffer) {
        GLuint name = 0;
        F::genFramebuffers(gl, 1, &name);
        Framebuffer = name;
    }
    F::bindFramebuffer(gl, Framebuffer);
    for (u32 i = 0; i < ColorCount && i < 4; ++i)
        compileAttachment(GL_COLOR_ATTACHMENT0 + i, Attachments[i]);
    if (Attachments[SlotDepth].Kind != EAK_NONE)
        compileAttachment(GL_DEPTH_ATTACHMENT, Attachments[SlotDepth]);
    if (Attachments[SlotStencil].Kind != EAK_NONE)
        compileAttachment(GL_STENCIL_ATTACHMENT, Attachments[SlotStencil]);
    const char* message = nullptr;
    switch (F::checkFramebufferStatus(gl)) {
    case GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT: message = "Some attachments are incomplete"; break;
    case GL_FRAMEBUFFER_INCOMPLETE_MISSING_ATTACHMENT: message = "Some attachments are missing"; break;
    case GL_FRAMEBUFFER_INCOMPLETE_DIMENSIONS: message = "Dimensions are not the same"; break;
    case 0x8CDA: message = "Some attachments formats are not legal"; break;
    case 0x8CDB: message = "Draw buffer is not set"; break;
    case 0x8CDC: message = "Read buffer is not set"; break;
    case GL_FRAMEBUFFER_UNSUPPORTED: message = "Framebuffer objects are not supported"; break;
    default: break;
    }
    if (message)
        os::Printer::log(message, ELL_ERROR);
    Dirty = false;
}

template <class D, class F>
void CCommonGLDriver<D, F>::CRenderTarget::bind()
{
    CCommonGLDriver* d = drv();
    if (!d)
        return;
    d->setViewportImpl(getViewport());
    if (d->hasCapability(EC_FRAMEBUFFER_OBJECT)) {
        if (needsBuild())
            build();
        F::bindFramebuffer(d->glt(), Framebuffer);
    }
    d->refreshScissor();
    if (!d->FlipY) {
        d->FlipY = true;
        d->glt().FrontFace(d->windingGL(d->FrontFace));
        d->setTransform(ETS_PROJECTION, d->getTransform(ETS_PROJECTION));
    }
}

template <class D, class F>
void CCommonGLDriver<D, F>::CRenderTarget::unbind()
{
    CCommonGLDriver* d = drv();
    if (!d || d->hasCapability(EC_FRAMEBUFFER_OBJECT))
        return;
    for (u32 i = 0; i < ColorCount && i < 4; ++i) {
        ITexture* t = Attachments[i].texture();
        if (!t)
            continue;
        d->setTexture(d->lastUnit(), t, t->getType());
        d->activateUnit(d->lastUnit());
        F::copyWindowToTexture(d->glt(), getSize().Width, getSize().Height);
        return;
    }
}

template <class D, class F>
void CCommonGLDriver<D, F>::CFramebuffer::bind()
{
    CCommonGLDriver* d = static_cast<CCommonGLDriver*>(Driver);
    if (d->hasCapability(EC_FRAMEBUFFER_OBJECT))
        F::bindFramebuffer(d->glt(), Framebuffer);
    else
        d->clearBuffers(0xFFFFFFFF);
    d->setViewportImpl(getViewport());
    d->refreshScissor();
    if (d->FlipY) {
        d->FlipY = false;
        d->glt().FrontFace(d->windingGL(d->FrontFace));
        d->setTransform(ETS_PROJECTION, d->getTransform(ETS_PROJECTION));
    }
}

// ---- texture parameters ----

inline boost::intrusive_ptr<ITexture> detail::getTextureParameter(const u8* values, const SShaderParameterDef& def,
                                                                  const IVideoDriver* driver)
{
    ITexture* t = nullptr;
    if (values)
        std::memcpy(&t, values + def.Index, sizeof(t));
    if (t && !t->hasStateFlag(ITexture::ESF_UPLOAD_FAILED))
        return boost::intrusive_ptr<ITexture>(t);
    CTextureManager* manager = driver ? driver->getTextureManager() : nullptr;
    if (!manager)
        return nullptr;
    const u32 type = def.ValueType >= ESPVT_SAMPLER2D && def.ValueType <= ESPVT_SAMPLERRECT
                         ? (u32)def.ValueType - ESPVT_SAMPLER2D
                         : 0u;
    return boost::intrusive_ptr<ITexture>(
        manager->getPlaceHolder(t ? EPH_TEXTURE_BIND_FAILED : EPH_TEXTURE_NOT_FOUND, (E_TEXTURE_TYPE)type));
}

} // namespace video
} // namespace eng
