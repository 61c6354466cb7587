#pragma once
#include "eng/core/IReferenceCounted.h"
#include "eng/core/dimension2d.h"
#include "eng/video/EVideoTypes.h"
#include "eng/video/IBuffer.h"
#include "eng/video/PixelFormat.h"

#include <boost/intrusive_ptr.hpp>

#include <atomic>
#include <string>

namespace eng {
namespace video {

class IVideoDriver;

enum E_TEXTURE_WRAP_MODE {
    ETWM_REPEAT = 0,
    ETWM_CLAMP = 1,
    ETWM_CLAMP_TO_EDGE = 2,
    ETWM_CLAMP_TO_BORDER = 3,
    ETWM_MIRROR = 4,
    ETWM_COUNT = 5
};

// What a texture is made from, and what a texture file describes.
struct STextureDesc {
    E_TEXTURE_TYPE Type;
    E_PIXEL_FORMAT Format;
    E_TEXTURE_LAYOUT Layout;
    // 0, 1 or 3; carried for the texture manager, not read by the video layer.
    u32 CreationHint;
    u32 Width;
    u32 Height;
    // Counts for ETT_3D only.
    u32 Depth;
    bool HasMipmaps;
    bool IsRenderTarget;

    STextureDesc(E_TEXTURE_TYPE type = ETT_2D, E_PIXEL_FORMAT format = EPF_A8R8G8B8,
                 E_TEXTURE_LAYOUT layout = ETL_LINEAR, u32 creationHint = 0, u32 width = 1, u32 height = 1,
                 u32 depth = 1, bool hasMipmaps = false, bool isRenderTarget = false)
        : Type(type), Format(format), Layout(layout), CreationHint(creationHint), Width(width), Height(height),
          Depth(depth), HasMipmaps(hasMipmaps), IsRenderTarget(isRenderTarget)
    {
    }
};

// The driver-independent half of every texture: description, level table,
// optional client copy with per-face/level dirty bits, sampling parameters
// with dirty bits, and a counted map state. Drivers derive from it and supply
// the *Impl hooks.
class ITexture : public IReferenceCounted {
public:
    enum E_STATE_FLAG : u8 {
        ESF_OWNS_CLIENT_DATA = 0x01,
        // The client copy holds level 0 only; the driver builds the other levels.
        ESF_LEVEL_ZERO_ONLY = 0x02,
        ESF_RENDER_TARGET = 0x04,
        ESF_HAS_DRIVER_OBJECT = 0x08,
        ESF_UPLOAD_FAILED = 0x10,
        // Nested maps answer getMappedPtr().
        ESF_MAPPED_IN_DRIVER = 0x20,
        ESF_LEVEL_ZERO_MAPPED = 0x40,
        TEXTURE_READY = 0x80
    };
    enum E_DIRTY_FLAG : u16 {
        EDF_DATA = 0x0001,
        EDF_MIPMAPS_GENERATED = 0x0002,
        EDF_MIN_FILTER = 0x0004,
        EDF_MAG_FILTER = 0x0008,
        EDF_WRAP_U = 0x0010,
        EDF_WRAP_V = 0x0020,
        EDF_WRAP_W = 0x0040,
        EDF_MAX_ANISOTROPY = 0x0080,
        EDF_LOD_BIAS = 0x0100,
        EDF_SCALE_HINT = 0x0200,
        EDF_MAX_LEVEL = 0x0400,
        EDF_RESERVED = 0x1800,
        EDF_ALL = 0x1FFD
    };

    // Only drivers construct textures.
    ITexture(const char* name, IVideoDriver* driver, const STextureDesc& desc);
    ~ITexture() override;

    ITexture(const ITexture&) = delete;
    ITexture& operator=(const ITexture&) = delete;

    // Installs (data non-null) or drops the client copy. Owned copies must come
    // from new u8[].
    void setData(void* data, bool own, bool levelZeroOnly);

    // Texels of one face and level, or null (another face or level already
    // mapped, out of range, or no memory). Access 4 and 5 ask for the client copy.
    void* map(E_BUFFER_MAP_ACCESS access, E_TEXTURE_CUBE_MAP_FACE face = ETCMF_POSITIVE_X, u8 level = 0);
    void unmap() const;
    void* lock(bool = false) { return map(EBMA_LOCAL_READ_WRITE, ETCMF_POSITIVE_X, 0); }
    void unlock() { unmap(); }
    // Level 0 of a 2D texture for a write inside the rectangle only: when the driver's copy is
    // otherwise up to date, the next upload sends just the rectangles so written (their bounding box)
    // instead of the whole level. The pointer is level 0's start, as lock() gives it.
    void* lockRect(u32 x, u32 y, u32 width, u32 height);
    // The part of level 0 that is all an upload needs to send; false when the whole level must go.
    bool getPendingRect(u32& x, u32& y, u32& width, u32& height) const;
    // Writes width x height texels (rows packed one after the other) into level 0 of a 2D texture at
    // (x, y). A texture the driver holds without a client copy takes them straight into the driver's
    // copy, so none is made for it; otherwise they go into the client copy, sent with the next upload.
    // False when the rectangle does not lie in the level or the write failed.
    bool writeRect(u32 x, u32 y, u32 width, u32 height, const void* texels);

    // Uploads what is pending; an upload outside a draw is then forced onto the device where the
    // driver can (IVideoDriver::forceCommitTexture).
    void bind(bool releaseClientCopy);

    void copyParametersFrom(const boost::intrusive_ptr<ITexture>& other);

    // Driver hooks.
    virtual bool bindImpl(bool releaseClientCopy) = 0;
    virtual void unbindImpl() = 0;
    virtual void* mapImpl(u8 access, E_TEXTURE_CUBE_MAP_FACE face, u8 level) = 0;
    virtual void unmapImpl() const = 0;
    virtual void* getMappedPtr() const = 0;
    virtual void generateMipmapsImpl() = 0;
    // Sends a packed rectangle of level 0 to the driver's copy; false when the driver cannot.
    virtual bool writeRectImpl(u32 x, u32 y, u32 width, u32 height, const void* texels)
    {
        (void)x, (void)y, (void)width, (void)height, (void)texels;
        return false;
    }

    // Description.
    const char* getName() const { return Name.c_str(); }
    IVideoDriver* getDriver() const { return Driver; }
    u32 getWidth() const { return Width; }
    u32 getHeight() const { return Height; }
    u32 getDepth() const { return Depth; }
    core::dimension2d<u32> getSize() const { return core::dimension2d<u32>(Width, Height); }
    E_TEXTURE_TYPE getType() const { return (E_TEXTURE_TYPE)(Desc & 0x3); }
    E_TEXTURE_LAYOUT getLayout() const { return (E_TEXTURE_LAYOUT)((Desc >> 2) & 0x3); }
    E_PIXEL_FORMAT getPixelFormat() const { return (E_PIXEL_FORMAT)((Desc >> 4) & 0x3F); }
    u32 getCreationHint() const { return (Desc >> 10) & 0x3; }
    u8 getLevelCount() const { return LevelCount; }
    u32 getFaceCount() const { return getType() == ETT_CUBE_MAP ? 6 : 1; }
    bool hasMipmaps() const { return LevelCount > 1; }
    u16 getTextureId() const { return TextureId; }
    void setTextureId(u16 id) { TextureId = id; }

    u8 getStateFlags() const { return StateFlags; }
    bool hasStateFlag(u8 flag) const { return (StateFlags & flag) != 0; }
    bool isLevelZeroOnly() const { return hasStateFlag(ESF_LEVEL_ZERO_ONLY); }
    bool isReady() const { return hasStateFlag(TEXTURE_READY); }
    void setReady(bool on) { setStateFlag(TEXTURE_READY, on); }
    u16 getDirtyFlags() const { return DirtyFlags; }

    // Client copy and its layout.
    void* getClientData() const { return ClientData; }
    // Byte offset of a level inside one face; getLevelOffset(L) is one face's whole chain.
    u32 getLevelOffset(u8 level) const { return level <= LevelCount ? LevelTable[level] : 0; }
    u32 getLevelSize(u8 level) const
    {
        return level < LevelCount ? LevelTable[level + 1] - LevelTable[level] : 0;
    }
    // S: level 0 in level-0-only mode, else the whole chain of one face.
    u32 getFaceSize() const;
    // Distance between faces in the client copy (S, or S rounded up to 128).
    u32 getFaceStride() const;
    // Bytes of the client block for all faces.
    u32 getClientDataSize() const;
    // Row pitch of a level (full width for ETL_LINEAR_UNIFORM_PITCH).
    u32 getLevelPitch(u8 level) const;
    // Start of a face and level in the client copy, or null.
    u8* getClientLevelData(u32 face, u8 level) const;

    bool isLevelDirty(u32 face, u8 level) const;
    void setLevelDirty(u32 face, u8 level, bool dirty);
    // Every level (or level 0 only) of every face.
    void setAllLevelsDirty(bool levelZeroOnly);
    void clearAllLevelsDirty();

    // Map state.
    u8 getMapNestingCount() const { return MapState & 0x1F; }
    u8 getMapAccess() const { return (u8)(MapState >> 5); }
    u8 getMappedFace() const { return MappedFaceLevel & 0x7; }
    u8 getMappedLevel() const { return (u8)(MappedFaceLevel >> 3); }

    // Sampling parameters: an equal value changes nothing, a different one sets its dirty bit.
    E_TEXTURE_FILTER_TYPE getMinFilter() const { return (E_TEXTURE_FILTER_TYPE)((Desc >> 12) & 0x7); }
    E_TEXTURE_FILTER_TYPE getMagFilter() const { return (E_TEXTURE_FILTER_TYPE)((Desc >> 15) & 0x7); }
    E_TEXTURE_WRAP_MODE getWrapU() const { return (E_TEXTURE_WRAP_MODE)((Desc >> 18) & 0x7); }
    E_TEXTURE_WRAP_MODE getWrapV() const { return (E_TEXTURE_WRAP_MODE)((Desc >> 21) & 0x7); }
    float getMaxAnisotropy() const { return MaxAnisotropy; }
    float getLODBias() const { return LODBias; }
    float getScaleHint() const { return ScaleHint; }
    float getMaxLevel() const { return MaxLevel; }
    // A mipmap filter is refused on a texture with one level.
    bool setMinFilter(E_TEXTURE_FILTER_TYPE filter);
    void setMagFilter(E_TEXTURE_FILTER_TYPE filter);
    void setWrapU(E_TEXTURE_WRAP_MODE mode);
    void setWrapV(E_TEXTURE_WRAP_MODE mode);
    void setMaxAnisotropy(float value);
    void setLODBias(float value);
    void setScaleHint(float value);
    void setMaxLevel(float value);

    const boost::intrusive_ptr<ITexture>& getLowResSubstitute() const { return LowResSubstitute; }
    void setLowResSubstitute(const boost::intrusive_ptr<ITexture>& texture) { LowResSubstitute = texture; }

    u32 getLastUseFrame() const { return LastUseFrame; }
    void setLastUseFrame(u32 frame) { LastUseFrame = frame; }

    // For drivers: their bookkeeping around the hooks.
    void setStateFlag(u8 flag, bool on)
    {
        if (on)
            StateFlags.fetch_or(flag);
        else
            StateFlags.fetch_and((u8)~flag);
    }
    void setDirtyFlags(u16 flags) { DirtyFlags = flags; }
    void clearDirtyFlags(u16 flags) { DirtyFlags = (u16)(DirtyFlags & ~flags); }
    // After the driver object is lost: bits 3 and 4 cleared, everything dirty again.
    void resetDriverState();

private:
    void setDescBits(u32 shift, u32 bits, u32 value);
    u32 dirtyBitIndex(u32 face, u8 level) const { return face * LevelCount + level; }
    u32* dirtyWords() const { return LevelTable + LevelCount + 1; }
    void freeClientData();

    std::string Name;
    u32 Width;
    u32 Height;
    u32 Depth;
    u8* ClientData;
    u32* LevelTable;
    IVideoDriver* Driver;
    u32 Desc;
    u16 TextureId;
    u8 LevelCount;
    // A background load sets and reads these on a worker while the graphics thread asks isReady.
    mutable std::atomic<u8> StateFlags;
    u16 DirtyFlags;
    mutable u8 MapState;
    mutable u8 MappedFaceLevel;
    // Level 0's changed part since the last upload (x0, y0, x1, y1), when PendingRectSet.
    u32 PendingRect[4] = {0, 0, 0, 0};
    bool PendingRectSet = false;
    float MaxAnisotropy;
    float LODBias;
    float ScaleHint;
    float MaxLevel;
    boost::intrusive_ptr<ITexture> LowResSubstitute;
    u32 LastUseFrame;
};

} // namespace video
} // namespace eng
