/*
 * Keeps track of which texels and sampling parameters still have to reach the driver, and gives
 * callers memory to write texels into. The constructor packs the description into Desc and lays
 * out one block holding the level offsets and the dirty bits behind them. setData(), map(),
 * lockRect() and writeRect() supply or change texels and mark them dirty; bind() later hands
 * pending data to the derived class through bindImpl(). StateFlags decides between the client copy
 * and the driver's hooks, and a successful map() must be paired with an unmap() before another
 * face or level can be mapped.
 */
#include "eng/video/ITexture.h"

#include "eng/os/Printer.h"
#include "eng/video/IVideoDriver.h"

#include <cstring>
#include <algorithm>
#include <new>

namespace eng {
namespace video {

namespace {

// Floor of the base-2 logarithm, found by counting shifts: 5 gives 2, 1 gives 0. Zero has no
// logarithm and gives -1, which the constructor's clamp to one level absorbs.
int mipLog2(u32 v)
{
    if (v == 0)
        return -1;
    int r = 0;
    while (v >>= 1)
        ++r;
    return r;
}

// Chains larger than this are refused: every size in the table is 32-bit.
const u64 MaxTextureChainBytes = 0x40000000ull;

// Adding 127 and clearing the low seven bits rounds up to a multiple of 128: 1000 becomes 1024,
// and 1024 stays as it is.
u32 roundUp128(u32 v) { return (v + 127u) & ~127u; }

// Relies on the mipmap filters having consecutive enum values between these two.
bool isMipmapFilter(E_TEXTURE_FILTER_TYPE f) { return f >= ETFT_NEAREST_MIPMAP_NEAREST && f <= ETFT_LINEAR_MIPMAP_LINEAR; }

} // namespace

ITexture::ITexture(const char* name, IVideoDriver* driver, const STextureDesc& desc)
    : Name(name ? name : ""), Width(desc.Width), Height(desc.Height), Depth(desc.Type == ETT_3D ? desc.Depth : 1),
      ClientData(nullptr), LevelTable(nullptr), Driver(driver), Desc(0), TextureId(0xFFFF), LevelCount(1),
      StateFlags(0), DirtyFlags(EDF_ALL), MapState(0), MappedFaceLevel(0), MaxAnisotropy(1.0f), LODBias(0.0f),
      ScaleHint(0.0f), MaxLevel(0.0f), LastUseFrame(0)
{
    if (desc.HasMipmaps) {
        int m = mipLog2(Width);
        m = std::max(m, mipLog2(Height));
        m = std::max(m, mipLog2(Depth));
        // The largest dimension sets the chain length: 256x64 gives 1 + 8 = 9 levels, the last one
        // 1x1.
        LevelCount = (u8)std::max(1, 1 + m);
    }
    // Desc must be filled before the level table is built, because getFaceCount(), getLayout() and
    // getPixelFormat() all read it.
    setDescBits(0, 2, (u32)desc.Type);
    setDescBits(2, 2, (u32)desc.Layout);
    setDescBits(4, 6, (u32)desc.Format);
    setDescBits(10, 2, desc.CreationHint);
    setDescBits(12, 3, desc.HasMipmaps ? ETFT_LINEAR_MIPMAP_NEAREST : ETFT_LINEAR);
    setDescBits(15, 3, ETFT_LINEAR);
    setDescBits(18, 3, ETWM_REPEAT);
    setDescBits(21, 3, ETWM_REPEAT);
    if (desc.IsRenderTarget)
        StateFlags |= ESF_RENDER_TARGET;
    MaxLevel = (float)(LevelCount - 1);

    const u32 faces = getFaceCount();
    const u32 dirtyWordCount = (faces * LevelCount + 31) / 32;
    // One block for LevelCount offsets, the end offset and the dirty words. A cube map with 9
    // levels has 54 dirty bits, so 2 words, and the block is 9 + 1 + 2 = 12 entries.
    LevelTable = new u32[LevelCount + 1 + dirtyWordCount];
    const bool uniform = getLayout() == ETL_LINEAR_UNIFORM_PITCH;
    u64 offset = 0;
    for (u8 i = 0; i < LevelCount; ++i) {
        LevelTable[i] = (u32)offset;
        offset += pixel_format::computeMipmapSizeInBytes(getPixelFormat(), Width, Height, Depth, i, uniform);
        // The sum is kept in 64 bits and tested after every level, so an offset that is kept fits
        // its 32-bit entry.
        if (offset > MaxTextureChainBytes) {
            os::Printer::logf(ELL_ERROR, "adding texture %s: size %ux%ux%u too large", Name.c_str(), Width, Height,
                              Depth);
            // An empty chain: map() then has nothing to hand out.
            for (u8 j = 0; j <= LevelCount; ++j)
                LevelTable[j] = 0;
            offset = 0;
            break;
        }
    }
    // The extra entry holds the end of the chain, so the size of any level is the next offset
    // minus its own.
    LevelTable[LevelCount] = (u32)offset;
    // new u32[] leaves the words undefined, and setLevelDirty() changes single bits, so they must
    // start at zero.
    for (u32 w = 0; w < dirtyWordCount; ++w)
        dirtyWords()[w] = 0;
    setAllLevelsDirty(false);
}

ITexture::~ITexture()
{
    freeClientData();
    if (StateFlags & ESF_HAS_DRIVER_OBJECT)
        DirtyFlags &= (u16)~EDF_DATA;
    DirtyFlags &= (u16)~EDF_MIPMAPS_GENERATED;
    LowResSubstitute.reset();
    // The dirty words are in the same block and go with it.
    delete[] LevelTable;
}

void ITexture::setDescBits(u32 shift, u32 bits, u32 value)
{
    // For the min filter (shift 12, 3 bits) the mask is 0x7000. Bits of value beyond the field are
    // cut off, so neighbouring fields keep their contents.
    const u32 mask = ((1u << bits) - 1u) << shift;
    Desc = (Desc & ~mask) | ((value << shift) & mask);
}

void ITexture::freeClientData()
{
    // Borrowed memory is only forgotten, so ESF_OWNS_CLIENT_DATA must still describe the old copy
    // when this runs.
    if (ClientData && (StateFlags & ESF_OWNS_CLIENT_DATA))
        delete[] ClientData;
    ClientData = nullptr;
}

u32 ITexture::getFaceSize() const
{
    // Entry 1 is where level 0 ends, which is its size as well; it exists even with a single
    // level.
    return (StateFlags & ESF_LEVEL_ZERO_ONLY) ? LevelTable[1] : LevelTable[LevelCount];
}

u32 ITexture::getFaceStride() const
{
    const u32 s = getFaceSize();
    return (StateFlags & ESF_LEVEL_ZERO_ONLY) ? s : roundUp128(s);
}

u32 ITexture::getClientDataSize() const
{
    const u32 s = getFaceSize();
    if (getFaceCount() == 1)
        return s;
    // Padding goes between faces and not after the last: six faces of 1000 bytes with a stride of
    // 1024 take 1000 + 5 * 1024 = 6120 bytes.
    return s + (getFaceCount() - 1) * getFaceStride();
}

u32 ITexture::getLevelPitch(u8 level) const
{
    if (getLayout() == ETL_LINEAR_UNIFORM_PITCH)
        level = 0;
    // Narrow levels stop at one texel: a width of 4 at level 3 shifts to 0 and counts as 1.
    u32 w = Width >> level;
    return pixel_format::computePitch(getPixelFormat(), w ? w : 1);
}

u8* ITexture::getClientLevelData(u32 face, u8 level) const
{
    if (!ClientData || face >= getFaceCount() || level >= LevelCount)
        return nullptr;
    if (StateFlags & ESF_LEVEL_ZERO_ONLY)
        return ClientData + face * getFaceStride();
    return ClientData + face * getFaceStride() + LevelTable[level];
}

bool ITexture::isLevelDirty(u32 face, u8 level) const
{
    if (face >= getFaceCount() || level >= LevelCount)
        return false;
    // Bits run level by level within a face. With 9 levels, face 4 level 3 is bit 4 * 9 + 3 = 39,
    // so word 1, bit 7.
    const u32 bit = dirtyBitIndex(face, level);
    return (dirtyWords()[bit >> 5] >> (bit & 31)) & 1u;
}

void ITexture::setLevelDirty(u32 face, u8 level, bool dirty)
{
    if (face >= getFaceCount() || level >= LevelCount)
        return;
    const u32 bit = dirtyBitIndex(face, level);
    // Any direct change of level 0's bit discards the pending rectangle, which is why lockRect()
    // stores its rectangle after map().
    if (face == 0 && level == 0)
        PendingRectSet = false; // dirty: the whole level, clean: nothing
    if (dirty)
        dirtyWords()[bit >> 5] |= 1u << (bit & 31);
    else
        dirtyWords()[bit >> 5] &= ~(1u << (bit & 31));
}

void ITexture::setAllLevelsDirty(bool levelZeroOnly)
{
    for (u32 f = 0; f < getFaceCount(); ++f)
        for (u8 l = 0; l < (levelZeroOnly ? 1 : LevelCount); ++l)
            setLevelDirty(f, l, true);
}

void ITexture::clearAllLevelsDirty()
{
    // Leaves PendingRectSet alone; getPendingRect() tests level 0's dirty bit too and so reports
    // nothing after this.
    const u32 words = (getFaceCount() * LevelCount + 31) / 32;
    for (u32 w = 0; w < words; ++w)
        dirtyWords()[w] = 0;
}

void ITexture::setData(void* data, bool own, bool levelZeroOnly)
{
    // Passing the current pointer again keeps the block and updates only the flags; freeing it
    // first would leave ClientData dangling.
    const bool changed = data != ClientData;
    if (changed) {
        // Must come before the ownership flag is rewritten below, since that flag still belongs to
        // the old block.
        freeClientData();
        ClientData = (u8*)data;
    }
    if (data) {
        setStateFlag(ESF_OWNS_CLIENT_DATA, own);
        if (LevelCount > 1 && levelZeroOnly) {
            // Bits of the smaller levels would otherwise stay set although the copy no longer
            // holds those levels.
            if (!(StateFlags & ESF_LEVEL_ZERO_ONLY))
                clearAllLevelsDirty();
            StateFlags |= ESF_LEVEL_ZERO_ONLY;
        } else {
            StateFlags &= (u8)~ESF_LEVEL_ZERO_ONLY;
        }
        if (changed) {
            DirtyFlags |= EDF_DATA;
            setAllLevelsDirty((StateFlags & ESF_LEVEL_ZERO_ONLY) != 0);
        }
    } else {
        // With no client copy there is nothing to upload, so bind() can return early. Without a
        // driver object the flag stays, and bind() still reaches bindImpl().
        if (StateFlags & ESF_HAS_DRIVER_OBJECT)
            DirtyFlags &= (u16)~EDF_DATA;
        DirtyFlags &= (u16)~EDF_MIPMAPS_GENERATED;
        setStateFlag(ESF_LEVEL_ZERO_ONLY, levelZeroOnly && LevelCount > 1);
        StateFlags |= ESF_OWNS_CLIENT_DATA;
    }
}

void* ITexture::map(E_BUFFER_MAP_ACCESS access, E_TEXTURE_CUBE_MAP_FACE face, u8 level)
{
    if ((u32)face >= getFaceCount() || level >= LevelCount)
        return nullptr;
    // A nested map must name the same face and level and keeps the first map's access. The count
    // has five bits, so the 32nd nested map is refused.
    if (getMapNestingCount() != 0) {
        if (face != getMappedFace() || level != getMappedLevel() || getMapNestingCount() == 0x1F)
            return nullptr;
        MapState = (u8)((MapState & ~0x1F) | (getMapNestingCount() + 1));
        if (StateFlags & ESF_MAPPED_IN_DRIVER)
            return getMappedPtr();
        return getClientLevelData(face, level);
    }
    if (StateFlags & ESF_HAS_DRIVER_OBJECT) {
        if ((u32)access < 4 || !ClientData) {
            // Bit 0 of access is passed on and bit 1 is always set, so the hook sees 2 for even
            // and 3 for odd values.
            void* p = mapImpl((u8)(((u32)access & 1u) | 2u), face, level);
            if (p) {
                // The count takes the low five bits and the access the top three: access 3 at
                // first nesting gives 0x61. A failed mapImpl() leaves the state untouched, so no
                // unmap() is owed.
                MapState = (u8)(1 | ((u32)access << 5));
                MappedFaceLevel = (u8)((u32)face | ((u32)level << 3));
                StateFlags |= ESF_MAPPED_IN_DRIVER;
            }
            return p;
        }
    } else if (!ClientData) {
        // The size is zero when the constructor refused the chain. Otherwise a zero-filled block
        // is made on first use and owned by the texture.
        const u32 size = getClientDataSize();
        if (size == 0)
            return nullptr;
        u8* block = new (std::nothrow) u8[size]();
        if (!block)
            return nullptr;
        setData(block, true, (StateFlags & ESF_LEVEL_ZERO_ONLY) != 0);
    }
    MapState = (u8)(1 | ((u32)access << 5));
    MappedFaceLevel = (u8)((u32)face | ((u32)level << 3));
    if (face == 0 && level == 0)
        StateFlags |= ESF_LEVEL_ZERO_MAPPED;
    // Marked now, whatever the access, because unmap() does no dirty tracking of its own.
    DirtyFlags |= EDF_DATA;
    setLevelDirty(face, level, true);
    return getClientLevelData(face, level);
}

void* ITexture::lockRect(u32 x, u32 y, u32 width, u32 height)
{
    // Only a level the driver holds up to date can take a part: otherwise the whole level goes.
    const bool clean = (StateFlags & ESF_HAS_DRIVER_OBJECT) && getType() == ETT_2D && !isLevelDirty(0, 0);
    const bool partial = PendingRectSet;
    // map() sets level 0 dirty and thereby drops the pending rectangle, so both it and the clean
    // state are read beforehand.
    const u32 before[4] = {PendingRect[0], PendingRect[1], PendingRect[2], PendingRect[3]};
    void* texels = map(EBMA_LOCAL_READ_WRITE, ETCMF_POSITIVE_X, 0);
    if (!texels || (StateFlags & ESF_MAPPED_IN_DRIVER) || getMapNestingCount() != 1 || !(clean || partial))
        return texels;
    // The rectangle is clipped to the level: x 200 and width 100 on a width of 256 give 200 to
    // 256. Limiting width first keeps a huge value from wrapping the sum when x is inside the
    // level.
    const u32 x1 = std::min(Width, x + std::min(width, Width)), y1 = std::min(Height, y + std::min(height, Height));
    u32 rect[4] = {std::min(x, x1), std::min(y, y1), x1, y1};
    // Earlier writes are still waiting, so the box grows to cover both: (0,0)-(10,10) and
    // (20,20)-(30,30) become (0,0)-(30,30).
    if (partial) {
        rect[0] = std::min(rect[0], before[0]);
        rect[1] = std::min(rect[1], before[1]);
        rect[2] = std::max(rect[2], before[2]);
        rect[3] = std::max(rect[3], before[3]);
    }
    for (int i = 0; i < 4; ++i)
        PendingRect[i] = rect[i];
    PendingRectSet = true;
    return texels;
}

bool ITexture::writeRect(u32 x, u32 y, u32 width, u32 height, const void* texels)
{
    if (getType() != ETT_2D || pixel_format::isCompressed(getPixelFormat()) || !texels || width == 0 || height == 0)
        return false;
    // The origin is tested first, so the unsigned subtractions cannot wrap. With Width 64 and x
    // 60, a width of 8 exceeds the remaining 4 and is refused.
    if (x > Width || y > Height || width > Width - x || height > Height - y)
        return false;
    // Straight to the driver while it holds the only copy, whole and up to date.
    if (!ClientData && (StateFlags & ESF_HAS_DRIVER_OBJECT) && LevelCount == 1 && !(DirtyFlags & EDF_DATA) &&
        getMapNestingCount() == 0)
        return writeRectImpl(x, y, width, height, texels);
    auto* level = static_cast<u8*>(lockRect(x, y, width, height));
    if (!level)
        return false;
    const u32 rowBytes = pixel_format::computePitch(getPixelFormat(), width);
    const u32 pitch = getLevelPitch(0);
    const u32 skip = pixel_format::computePitch(getPixelFormat(), x);
    // Source rows are packed while destination rows lie a full level pitch apart, so each row is
    // copied separately.
    for (u32 r = 0; r < height; ++r)
        std::memcpy(level + size_t(y + r) * pitch + skip, static_cast<const u8*>(texels) + size_t(r) * rowBytes,
                    rowBytes);
    unlock();
    return true;
}

bool ITexture::getPendingRect(u32& x, u32& y, u32& width, u32& height) const
{
    if (!PendingRectSet || !isLevelDirty(0, 0))
        return false;
    x = PendingRect[0];
    y = PendingRect[1];
    width = PendingRect[2] - PendingRect[0];
    height = PendingRect[3] - PendingRect[1];
    return true;
}

void ITexture::unmap() const
{
    const u8 count = getMapNestingCount();
    if (count == 0)
        return;
    // Only the last unmap() ends the mapping; inner ones just lower the count.
    if (count > 1) {
        MapState = (u8)((MapState & ~0x1F) | (count - 1));
        return;
    }
    if (StateFlags & ESF_MAPPED_IN_DRIVER)
        unmapImpl();
    MapState = 0;
    MappedFaceLevel = 0;
    StateFlags &= (u8)~(ESF_LEVEL_ZERO_MAPPED | ESF_MAPPED_IN_DRIVER);
}

void ITexture::bind(bool releaseClientCopy)
{
    // Changed sampling parameters alone do not lead to bindImpl() here; only pending data or a
    // missing driver object does.
    if ((StateFlags & ESF_HAS_DRIVER_OBJECT) && !(DirtyFlags & EDF_DATA))
        return;
    if (!bindImpl(releaseClientCopy) || !Driver || !Driver->hasCapability(IVideoDriver::EC_FORCE_COMMIT_TEXTURE))
        return;
    // Not while a draw or a render-target push is under way: the point would land in it.
    if (Driver->getInternalFlags() & (IVideoDriver::EIF_IN_DRAW_IMPL | IVideoDriver::EIF_PUSHING_RENDER_TARGET))
        return;
    Driver->forceCommitTexture(boost::intrusive_ptr<ITexture>(this));
}

void ITexture::resetDriverState()
{
    // Without the object flag bind() no longer returns early, so the next call reaches bindImpl()
    // again.
    StateFlags &= (u8)~(ESF_HAS_DRIVER_OBJECT | ESF_UPLOAD_FAILED);
    // EDF_ALL leaves out EDF_MIPMAPS_GENERATED, so this assignment also clears that bit.
    DirtyFlags = EDF_ALL;
    setAllLevelsDirty(false);
}

bool ITexture::setMinFilter(E_TEXTURE_FILTER_TYPE filter)
{
    // The cast turns negative values into large ones, so a single comparison rejects both ends of
    // the range.
    if ((u32)filter >= ETFT_COUNT || (LevelCount < 2 && isMipmapFilter(filter)))
        return false;
    if (filter != getMinFilter()) {
        setDescBits(12, 3, filter);
        DirtyFlags |= EDF_MIN_FILTER;
    }
    return true;
}

void ITexture::setMagFilter(E_TEXTURE_FILTER_TYPE filter)
{
    if ((u32)filter >= ETFT_COUNT || filter == getMagFilter())
        return;
    setDescBits(15, 3, filter);
    DirtyFlags |= EDF_MAG_FILTER;
}

void ITexture::setWrapU(E_TEXTURE_WRAP_MODE mode)
{
    if ((u32)mode >= ETWM_COUNT || mode == getWrapU())
        return;
    setDescBits(18, 3, mode);
    DirtyFlags |= EDF_WRAP_U;
}

void ITexture::setWrapV(E_TEXTURE_WRAP_MODE mode)
{
    if ((u32)mode >= ETWM_COUNT || mode == getWrapV())
        return;
    setDescBits(21, 3, mode);
    DirtyFlags |= EDF_WRAP_V;
}

void ITexture::setMaxAnisotropy(float value)
{
    // Written as a negated test so that NaN, which fails every comparison, also becomes 1.
    if (!(value >= 1.0f))
        value = 1.0f;
    if (value == MaxAnisotropy)
        return;
    MaxAnisotropy = value;
    DirtyFlags |= EDF_MAX_ANISOTROPY;
}

void ITexture::setLODBias(float value)
{
    if (value == LODBias)
        return;
    LODBias = value;
    DirtyFlags |= EDF_LOD_BIAS;
}

void ITexture::setScaleHint(float value)
{
    if (value == ScaleHint)
        return;
    ScaleHint = value;
    DirtyFlags |= EDF_SCALE_HINT;
}

void ITexture::setMaxLevel(float value)
{
    if (value == MaxLevel)
        return;
    MaxLevel = value;
    DirtyFlags |= EDF_MAX_LEVEL;
}

void ITexture::copyParametersFrom(const boost::intrusive_ptr<ITexture>& other)
{
    if (!other || other.get() == this)
        return;
    // Going through the setters marks only values that differ. A mipmap filter is refused on a
    // single-level texture, which then keeps its own min filter.
    setMaxAnisotropy(other->getMaxAnisotropy());
    setLODBias(other->getLODBias());
    setScaleHint(other->getScaleHint());
    setMaxLevel(other->getMaxLevel());
    setMinFilter(other->getMinFilter());
    setMagFilter(other->getMagFilter());
    setWrapU(other->getWrapU());
    setWrapV(other->getWrapV());
}

} // namespace video
} // namespace eng
