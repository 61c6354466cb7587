/*
 * Streams the pixel data of an image file into a mapped texture, changing byte order and pixel
 * format on the way. loadData decides whether the file bytes can go straight into the texture or
 * need a separate buffer, picks one of three reading strategies, and hands both to a
 * CTextureDataLoading object. Its run method first reads through preprocess, then walks faces and
 * levels, where process remaps and reads further levels and convert changes the format. The file
 * must already stand at the start of its pixel data, as reading goes on from the current position.
 */
#include "eng/video/IImageLoader.h"

#include "eng/io/IReadFile.h"
#include "eng/os/Printer.h"
#include "eng/video/ITexture.h"
#include "eng/video/PixelFormatConvert.h"
#include "eng/core/engMath.h"

#include <algorithm>
#include <new>

namespace eng {
namespace video {

namespace {

using core::floorLog2;

u32 atLeastOne(u32 v) { return v ? v : 1; }

// ELS_WHOLE reads the texture in one go, ELS_PER_FACE reads one face chain at a time and skips
// what lies between, and ELS_PER_LEVEL_REMAP maps each face and level separately.
enum E_LOADING_STRATEGY { ELS_WHOLE, ELS_PER_FACE, ELS_PER_LEVEL_REMAP };

// One loadData call: the file data streamed into the mapped texture, faces
// and levels walked in order, each level converted when the formats differ.
class CTextureDataLoading {
public:
    CTextureDataLoading(io::IReadFile* file, const IImageLoader::IDataInfo& info, const STextureDesc& fileDesc,
                        ITexture* texture, u8* mapped, u8 access, u8* buffer, u32 bufferSize, bool needsConversion,
                        bool needsByteSwap, E_LOADING_STRATEGY strategy)
        : File(file), Info(info), FileDesc(fileDesc), Texture(texture), Mapped(mapped), Access(access),
          Buffer(buffer), BufferSize(bufferSize), NeedsConversion(needsConversion), NeedsByteSwap(needsByteSwap),
          Strategy(strategy), Error(false)
    {
        FileDepth = FileDesc.Type == ETT_3D ? atLeastOne(FileDesc.Depth) : 1;
        // A 256 by 64 file with mipmaps has 1 + floorLog2(256) = 9 levels; the smaller side stays
        // at 1 once it runs out.
        FileLevels = 1;
        if (FileDesc.HasMipmaps)
            FileLevels = 1 + floorLog2(std::max(std::max(atLeastOne(FileDesc.Width), atLeastOne(FileDesc.Height)),
                                                FileDepth));
        FileFaceChunk = 0;
        for (u32 i = 0; i < FileLevels; ++i)
            FileFaceChunk += fileLevelSize((u8)i);

        const u32 texLevels = Texture->getLevelCount();
        // This is only an upper bound: run() also limits the walk to the texture's own level
        // count.
        LevelsToWalk = 1;
        if (FileDesc.HasMipmaps) {
            if (texLevels < 2)
                LevelsToWalk = 1 + floorLog2(std::max(
                                       std::max(atLeastOne(Texture->getWidth()), atLeastOne(Texture->getHeight())),
                                       atLeastOne(Texture->getDepth())));
            else if (Texture->isLevelZeroOnly())
                LevelsToWalk = 1;
            else
                LevelsToWalk = texLevels;
        }
    }

private:
    const char* name() const { return File->getFileName(); }

    void logReadError() const { os::Printer::logf(ELL_ERROR, "loading %s: read error", name()); }

    // Bytes of one file level, from the file's pitch when it gives one.
    u64 fileLevelSize(u8 level) const
    {
        const u32 pitch = Info.getFilePitch(level);
        const u32 h = atLeastOne(level >= 32 ? 0 : FileDesc.Height >> level);
        const u32 d = atLeastOne(level >= 32 ? 0 : FileDepth >> level);
        if (pitch) {
            const pixel_format::SPixelFormatDesc& pd = pixel_format::getDesc(FileDesc.Format);
            // Block formats store one pitch per row of blocks: with 4-row blocks a height of 10
            // gives (10 + 3) / 4 = 3 rows.
            const u32 rows = pd.BlockHeight >= 2 ? (h + pd.BlockHeight - 1) / pd.BlockHeight : h;
            return (u64)pitch * rows * d;
        }
        return pixel_format::computeMipmapSizeInBytes(FileDesc.Format, FileDesc.Width, FileDesc.Height, FileDepth,
                                                      level, FileDesc.Layout == ETL_LINEAR_UNIFORM_PITCH);
    }

    u32 filePitch(u8 level) const
    {
        const u32 pitch = Info.getFilePitch(level);
        if (pitch)
            return pitch;
        return pixel_format::computePitch(FileDesc.Format, atLeastOne(FileDesc.Width >> level));
    }

    bool readInto(u8* dst, u32 size)
    {
        if (size == 0)
            return true;
        if (File->read(dst, size) != (s32)size) {
            logReadError();
            Error = true;
            return false;
        }
        // The swap runs in place before convert sees the bytes, and for a mapped destination it is
        // why loadData asks for read access.
        if (NeedsByteSwap)
            pixel_format::swapBytes(FileDesc.Format, dst, size, false, dst);
        return true;
    }

    bool skip(u64 bytes)
    {
        if (bytes == 0)
            return true;
        if (File->getPos() + (long)bytes > File->getSize() || !File->seek((long)bytes, true)) {
            logReadError();
            Error = true;
            return false;
        }
        return true;
    }

    void markDirty()
    {
        if (!Texture->getClientData())
            return;
        Texture->setDirtyFlags((u16)(Texture->getDirtyFlags() | ITexture::EDF_DATA));
        Texture->setAllLevelsDirty(Texture->isLevelZeroOnly());
    }

    // Does the first reads and tells run() whether to walk on. False means either an error or that
    // the data is already in place, and run() tells the two apart by Error.
    bool preprocess()
    {
        switch (Strategy) {
        case ELS_WHOLE: {
            markDirty();
            u8* dst = Buffer ? Buffer : Mapped;
            const u32 size = Buffer ? BufferSize : Texture->getClientDataSize();
            if (!readInto(dst, size))
                return false;
            return NeedsConversion;
        }
        case ELS_PER_FACE: {
            markDirty();
            const u32 faceSize = Texture->getFaceSize();
            for (u32 face = 0; face < Texture->getFaceCount(); ++face) {
                // Drops what the file holds beyond the texture's face: with a file chain of 1364
                // bytes and a face of 1280, 84 bytes are skipped. Nothing is skipped after the
                // last face.
                if (face > 0 && !Buffer && FileFaceChunk > faceSize && !skip(FileFaceChunk - faceSize))
                    return false;
                if (Info.getFaceStartOffset() && !skip(Info.getFaceStartOffset()))
                    return false;
                if (Buffer) {
                    // Face start offsets were skipped above, so the chains sit back to back in the
                    // buffer, as bufferOffset expects for this strategy.
                    const u64 at = (u64)face * FileFaceChunk;
                    if (at + FileFaceChunk > BufferSize) {
                        logReadError();
                        Error = true;
                        return false;
                    }
                    if (!readInto(Buffer + at, (u32)FileFaceChunk))
                        return false;
                } else if (!readInto(Mapped + (u64)face * Texture->getFaceStride(), faceSize)) {
                    return false;
                }
            }
            return NeedsConversion;
        }
        case ELS_PER_LEVEL_REMAP:
        default:
            if (Info.getFaceStartOffset() && !skip(Info.getFaceStartOffset()))
                return false;
            if (Buffer) {
                if (!readInto(Buffer, BufferSize))
                    return false;
            } else if (!readInto(Mapped, Texture->getLevelSize(0))) {
                return false;
            }
            ConsumedInFace = Texture->getLevelSize(0);
            return true;
        }
    }

    bool process(u32 face, u8 level)
    {
        // preprocess has already read the first level of the first face through loadData's
        // mapping; the other strategies need no remapping.
        if (Strategy != ELS_PER_LEVEL_REMAP || (face == 0 && level == 0))
            return true;
        if (level == 0 && !Buffer) {
            // The rest of the previous face's chain in the file (levels this texture drops).
            if (FileFaceChunk > ConsumedInFace && !skip(FileFaceChunk - ConsumedInFace))
                return false;
            ConsumedInFace = 0;
            if (Info.getFaceStartOffset() && !skip(Info.getFaceStartOffset()))
                return false;
        }
        // The old mapping is released before the next is made, and loadData's final unmap closes
        // the last one. Mapped then points at this level itself, so convert adds no face or level
        // offset to it.
        Texture->unmap();
        Mapped = (u8*)Texture->map((E_BUFFER_MAP_ACCESS)Access, (E_TEXTURE_CUBE_MAP_FACE)face, level);
        if (!Mapped) {
            os::Printer::logf(ELL_ERROR, "loading %s: map failed", name());
            Error = true;
            return false;
        }
        if (!Buffer) {
            if (!readInto(Mapped, Texture->getLevelSize(level)))
                return false;
            ConsumedInFace += Texture->getLevelSize(level);
        }
        return true;
    }

    // Offset of a face and level inside the conversion buffer.
    u64 bufferOffset(u32 face, u8 level) const
    {
        u64 at = (u64)face * FileFaceChunk;
        // With remapping the buffer was read in one piece and still contains the offsets of later
        // faces: a chain of 1000 bytes and an offset of 16 put face 2 at 2 * 1016 = 2032.
        if (Strategy == ELS_PER_LEVEL_REMAP)
            at += (u64)face * Info.getFaceStartOffset();
        for (u8 i = 0; i < level; ++i)
            at += fileLevelSize(i);
        return at;
    }

public:
    // Reads, then walks faces and levels; a level is converted when the formats differ.
    bool run()
    {
        if (!preprocess())
            return !Error;
        const u32 faces = Texture->getFaceCount();
        const u32 levels = std::min<u32>(Texture->getLevelCount(), LevelsToWalk);
        for (u32 face = 0; face < faces && !Error; ++face) {
            for (u32 level = 0; level < levels && !Error; ++level) {
                if (!process(face, (u8)level))
                    break;
                if (NeedsConversion && !convert(face, (u8)level))
                    Error = true;
            }
        }
        return !Error;
    }

private:
    bool convert(u32 face, u8 level)
    {
        const E_PIXEL_FORMAT texFormat = Texture->getPixelFormat();
        const u32 w = atLeastOne(Texture->getWidth() >> level);
        const u32 h = atLeastOne(Texture->getHeight() >> level);
        const u32 d = atLeastOne(Texture->getDepth() >> level);
        const u32 dstPitch = Texture->getLevelPitch(level);
        u8* dst = Strategy == ELS_PER_LEVEL_REMAP
                      ? Mapped
                      : Mapped + (u64)face * Texture->getFaceStride() + Texture->getLevelOffset(level);
        // Without a buffer the file bytes already lie in the texture, so the conversion works in
        // place with equal pitches.
        const u8* src = dst;
        u32 srcPitch = dstPitch;
        if (Buffer) {
            const u64 at = bufferOffset(face, level);
            srcPitch = filePitch(level);
            const pixel_format::SPixelFormatDesc& pd = pixel_format::getDesc(FileDesc.Format);
            const u32 blockRows = pd.BlockHeight >= 2 ? (h + pd.BlockHeight - 1) / pd.BlockHeight : h;
            const u64 natural = pixel_format::computePitch(FileDesc.Format, w);
            // The rows convert reads must lie inside the data read from the file.
            u64 need = std::max<u64>(fileLevelSize(level), (u64)srcPitch * (blockRows * d - 1) + natural);
            // A decoder reads whole blocks, more than the rows of a level not a whole number of blocks.
            need = std::max<u64>(need, (u64)pixel_format::computeCompressedInputSize(FileDesc.Format, w, h) * d);
            // The last row counts only its natural width: a pitch of 64, a natural width of 60 and
            // 4 rows need 64 * 3 + 60 = 252 bytes. A false return makes run() set Error.
            if (srcPitch < natural || at + need > BufferSize) {
                logReadError();
                return false;
            }
            src = Buffer + at;
        }
        // Depth slices are passed as one tall image of h * d rows.
        return pixel_format::convert(FileDesc.Format, src, srcPitch, texFormat, dst, dstPitch, w, h * d,
                                     Info.needsFlip());
    }

    io::IReadFile* File;
    // Info and FileDesc are held by reference, so the object must not outlive the loadData call
    // that made it.
    const IImageLoader::IDataInfo& Info;
    const STextureDesc& FileDesc;
    ITexture* Texture;
    u8* Mapped;
    u8 Access;
    u8* Buffer;
    u32 BufferSize;
    bool NeedsConversion;
    bool NeedsByteSwap;
    E_LOADING_STRATEGY Strategy;
    bool Error;
    u32 FileDepth;
    u32 FileLevels;
    u64 FileFaceChunk;
    u32 LevelsToWalk;
    // Counts what was read of the current face, so that process can skip to the next one; it
    // matters only when reading without a buffer.
    u64 ConsumedInFace = 0;
};

} // namespace

bool IImageLoader::loadData(io::IReadFile* file, const IDataInfo& info, const STextureDesc& fileDesc,
                            const boost::intrusive_ptr<ITexture>& texture)
{
    if (!file || !texture)
        return false;
    const char* name = file->getFileName();
    const E_PIXEL_FORMAT texFormat = texture->getPixelFormat();
    const pixel_format::SPixelFormatDesc& fd = pixel_format::getDesc(fileDesc.Format);
    const bool needsByteSwap =
        !info.isLittleEndian() && !(fd.Flags & pixel_format::EPFF_COMPRESSED) && fd.UnitType != pixel_format::EUT_U8;

    bool needsConversion;
    bool sizeDiffers;
    u8* buffer = nullptr;
    u32 bufferSize = 0;
    const u32 filePitch0 = info.getFilePitch(0);
    // Equal pixel size and tightly packed rows let the file be read straight into the texture; if
    // the formats still differ, the bytes are then converted in place.
    if (fd.BitsPerPixel == pixel_format::getBitsPerPixel(texFormat) &&
        (filePitch0 == 0 || filePitch0 == pixel_format::computePitch(texFormat, texture->getWidth()))) {
        needsConversion = fileDesc.Format != texFormat;
        const u64 s = texture->getFaceSize();
        // Each face but one is rounded up to a multiple of 128 bytes: six faces of 100 bytes give
        // 100 + 5 * 128 = 740. On this path only a file of exactly this size can be read in one
        // go.
        const u64 expected = s + (u64)(texture->getFaceCount() - 1) * ((s + 127) & ~(u64)127);
        sizeDiffers = info.getFileDataSize() != expected;
    } else {
        bufferSize = info.getFileDataSize();
        buffer = new (std::nothrow) u8[bufferSize ? bufferSize : 1];
        if (!buffer) {
            os::Printer::logf(ELL_ERROR, "loading %s: out of memory", name);
            return false;
        }
        needsConversion = true;
        sizeDiffers = false;
    }
    const bool superfluous = texture->getLevelCount() < 2 && fileDesc.HasMipmaps;
    const bool inPlace = needsConversion && !buffer;
    // In-place conversion and byte swapping read back what was written to the mapping, so they
    // need read access.
    const u8 access = (!inPlace && !needsByteSwap) ? EBMA_LOCAL_WRITE : EBMA_LOCAL_READ_WRITE;

    u8* mapped = (u8*)texture->map((E_BUFFER_MAP_ACCESS)access, ETCMF_POSITIVE_X, 0);
    if (!mapped) {
        os::Printer::logf(ELL_ERROR, "loading %s: map failed", name);
        delete[] buffer;
        return false;
    }

    E_LOADING_STRATEGY strategy;
    // Levels are mapped one by one when the texture does not report this flag, or when extra file
    // levels have to be passed over.
    if (!texture->hasStateFlag(ITexture::ESF_LEVEL_ZERO_MAPPED) || superfluous) {
        if (superfluous)
            os::Printer::logf(ELL_WARNING,
                              "loading %s: superfluous texture data (texture file has mipmaps but texture requests "
                              "none)",
                              name);
        strategy = ELS_PER_LEVEL_REMAP;
    } else if (!sizeDiffers && info.getFaceStartOffset() == 0) {
        strategy = ELS_WHOLE;
    } else {
        strategy = ELS_PER_FACE;
    }

    CTextureDataLoading loading(file, info, fileDesc, texture.get(), mapped, access, buffer, bufferSize,
                                needsConversion, needsByteSwap, strategy);
    const bool ok = loading.run();
    // The buffer is released only after run(), which converts from it, and the unmap closes the
    // mapping that process made last.
    delete[] buffer;
    texture->unmap();
    return ok;
}

} // namespace video
} // namespace eng
