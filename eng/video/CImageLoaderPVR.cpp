/*
 * Reads PVR files with a 52-byte header, either plain or behind an 8-byte marker, as a plain image
 * or as a texture. Each load path goes through readHeader, which validates the header and leaves
 * the file at the texel data. loadImage then copies one surface into a new CImage, while the
 * texture calls go through readTextureHeader, which adds the checks on file size, format and
 * layout. loadTextureData repeats that header pass itself, so it does not depend on an earlier
 * loadTextureHeader call. Sizes are compared as if each file had the marker, which is where the
 * constants 8 and 60 come from.
 */
#include "eng/video/CImageLoaderPVR.h"

#include "eng/video/TextureContainerUtil.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace eng {
namespace video {

namespace {

using namespace container;

const u8 BtexMarker[8] = {'B', 'T', 'E', 'X', 'p', 'v', 'r', 0};
const u32 PvrHeaderLength = 52;

enum {
    PVR_MIPMAPS = 0x100,
    PVR_TWIDDLED = 0x200,
    PVR_CUBE_MAP = 0x1000,
    PVR_VOLUME = 0x4000,
    PVR_ALPHA = 0x8000
};

struct SPVRHeader {
    u32 PvrHeaderLength;
    u32 Height;
    u32 Width;
    u32 MipMapCount;
    u32 Flags;
    u32 DataLength;
    u32 BitsPerPixel;
    u8 Tag[4];
    // Serves two purposes: it must be 6 for a cube map, and it is the depth of a volume texture.
    u32 SurfaceCount;
    bool Wrapped;

    u32 pixelType() const { return Flags & 0xFF; }
    u32 faceCount() const { return (Flags & PVR_CUBE_MAP) ? 6 : 1; }
    // The 52 header bytes, plus the 8 marker bytes when wrapped.
    long dataStart() const { return Wrapped ? 60 : 52; }
};

// Fills the fields from the 52 raw bytes, decoding the integers as little-endian. Wrapped is not
// part of them; readHeader sets it beforehand. Bytes 28 to 43 are not kept.
void parseHeader(const u8* b, SPVRHeader& h)
{
    h.PvrHeaderLength = readLE32(b + 0);
    h.Height = readLE32(b + 4);
    h.Width = readLE32(b + 8);
    h.MipMapCount = readLE32(b + 12);
    h.Flags = readLE32(b + 16);
    h.DataLength = readLE32(b + 20);
    h.BitsPerPixel = readLE32(b + 24);
    std::memcpy(h.Tag, b + 44, 4);
    h.SurfaceCount = readLE32(b + 48);
}

bool isPVRTag(const u8* tag) { return std::memcmp(tag, "PVR!", 4) == 0; }

// Reads and checks the header; the file is left at the texel data.
bool readHeader(io::IReadFile* file, SPVRHeader& h)
{
    u8 b[PvrHeaderLength];
    if (!file->seek(0, false) || file->read(b, 8) != 8)
        return false;
    // The first 8 bytes decide the layout. With the marker, a full header follows and overwrites
    // b; without it, those bytes already are the start of the header and only the other 44 are
    // read.
    h.Wrapped = std::memcmp(b, BtexMarker, 8) == 0;
    if (h.Wrapped) {
        if (file->read(b, PvrHeaderLength) != (s32)PvrHeaderLength)
            return false;
    } else if (file->read(b + 8, PvrHeaderLength - 8) != (s32)(PvrHeaderLength - 8)) {
        return false;
    }
    parseHeader(b, h);
    if (!isPVRTag(h.Tag) || h.PvrHeaderLength != PvrHeaderLength)
        return false;
    if ((h.Flags & PVR_MIPMAPS) && h.MipMapCount == 0)
        return false;
    if ((h.Flags & PVR_CUBE_MAP) && h.SurfaceCount != 6)
        return false;
    if (h.Flags & PVR_MIPMAPS) {
        // The count leaves out the base level, and the chain must go down to a single texel:
        // 256x64 needs max(8, 6) = 8. For a volume, the depth can raise the number too.
        u32 expected = std::max(floorLog2(h.Width), floorLog2(h.Height));
        if (h.Flags & PVR_VOLUME)
            expected = std::max(expected, floorLog2(h.SurfaceCount));
        if (h.MipMapCount != expected) {
            os::Printer::logf(ELL_ERROR, "loading %s: incomplete mipmap chain not supported", file->getFileName());
            return false;
        }
    }
    return true;
}

E_PIXEL_FORMAT textureFormat(u32 type, bool alpha)
{
    switch (type) {
    case 0: return EPF_A4R4G4B4;
    case 1: return EPF_A1R5G5B5;
    case 2: case 19: return EPF_R5G6B5;
    case 4: case 21: return EPF_R8G8B8;
    case 5: case 26: return EPF_B8G8R8A8;
    case 7: case 22: return EPF_L8;
    case 8: case 23: return EPF_L8A8;
    case 12: case 24: return alpha ? EPF_COMPRESSED_RGBA_PVRTC_2BPP : EPF_COMPRESSED_RGB_PVRTC_2BPP;
    case 13: case 25: return alpha ? EPF_COMPRESSED_RGBA_PVRTC_4BPP : EPF_COMPRESSED_RGB_PVRTC_4BPP;
    case 16: return EPF_R4G4B4A4;
    case 17: return EPF_R5G5B5A1;
    case 18: return EPF_R8G8B8A8;
    case 32: return alpha ? EPF_COMPRESSED_RGBA_S3TC_DXT1 : EPF_COMPRESSED_RGB_S3TC_DXT1;
    case 33: case 34: return EPF_COMPRESSED_RGBA_S3TC_DXT3;
    case 35: case 36: return EPF_COMPRESSED_RGBA_S3TC_DXT5;
    case 42: return EPF_A2B10G10R10;
    case 57: return EPF_A8;
    case 59: return EPF_L16;
    case 80: return EPF_RGBA32F;
    case 83: return EPF_RGB32F;
    case 86: return EPF_RGBA16F;
    default: return EPF_UNKNOWN;
    }
}

// Narrower than textureFormat: a type outside this list, such as 2 or 32, can still load as a
// texture but gives EPF_UNKNOWN here, and loadImage refuses it.
E_PIXEL_FORMAT imageFormat(u32 type, bool alpha)
{
    switch (type) {
    case 1: case 16: case 17: case 18: case 19: case 21: case 22: case 23: case 24: case 25:
        return textureFormat(type, alpha);
    default:
        return EPF_UNKNOWN;
    }
}

// Header, completeness and format checks of both texture operations.
bool readTextureHeader(io::IReadFile* file, SPVRHeader& h, STextureDesc& desc)
{
    if (!readHeader(file, h))
        return false;
    const char* name = file->getFileName();
    desc.Type = (h.Flags & PVR_CUBE_MAP) ? ETT_CUBE_MAP : (h.Flags & PVR_VOLUME) ? ETT_3D : ETT_2D;
    desc.Layout = ETL_LINEAR;
    desc.Width = h.Width;
    desc.Height = h.Height;
    // A cube map keeps its face count in SurfaceCount, so that value must not be taken as a depth.
    desc.Depth = (h.Flags & PVR_VOLUME) && !(h.Flags & PVR_CUBE_MAP) ? h.SurfaceCount : 1;
    desc.HasMipmaps = (h.Flags & PVR_MIPMAPS) != 0;
    const u64 fileSize = (u64)file->getSize() + (h.Wrapped ? 0 : 8);
    // DataLength covers one face, and 60 is marker plus header; a plain file gets 8 added above to
    // match. For example, a plain 2D file with 32768 data bytes is 32820 long, and 32820 + 8
    // equals 32768 + 60. The 64-bit arithmetic keeps six large faces from wrapping around.
    if (fileSize != (u64)h.DataLength * h.faceCount() + 60) {
        os::Printer::logf(ELL_ERROR, "loading %s: file size mismatches header info", name);
        return false;
    }
    desc.Format = textureFormat(h.pixelType(), (h.Flags & PVR_ALPHA) != 0);
    if (desc.Format == EPF_UNKNOWN) {
        os::Printer::logf(ELL_ERROR, "loading %s: pixel format %0x02u not supported", name, h.pixelType());
        return false;
    }
    // The twiddled flag is accepted on compressed formats and refused on the rest, because nothing
    // here reorders texels.
    if ((h.Flags & PVR_TWIDDLED) && !pixel_format::isCompressed(desc.Format)) {
        os::Printer::logf(ELL_ERROR, "loading %s: twiddled format not supported", name);
        return false;
    }
    return checkDimensions(name, desc);
}

// Describes the texel data to loadData: the byte count left after the skipped levels, and the
// offset those levels take up. The pitch is 0 for whatever level is asked.
class SPVRDataInfo : public IImageLoader::IDataInfo {
public:
    SPVRDataInfo(u32 dataSize, u32 skipped) : DataSize(dataSize), Skipped(skipped) {}
    u32 getFileDataSize() const override { return DataSize; }
    u32 getFilePitch(u8) const override { return 0; }
    u32 getFaceStartOffset() const override { return Skipped; }
    bool isLittleEndian() const override { return true; }
    bool needsFlip() const override { return false; }

private:
    u32 DataSize;
    u32 Skipped;
};

} // namespace

bool CImageLoaderPVR::isALoadableFileExtension(const char* fileName) const
{
    return fileName && (std::strstr(fileName, ".pvr") || std::strstr(fileName, ".btex"));
}

bool CImageLoaderPVR::isALoadableFileFormat(io::IReadFile* file) const
{
    if (!file)
        return false;
    const long pos = file->getPos();
    u8 b[PvrHeaderLength];
    const s32 got = file->read(b, PvrHeaderLength);
    // Unlike the loaders, this test puts the file back where it was, whatever the outcome.
    file->seek(pos, false);
    // The marker alone is enough, so a wrapped file is accepted here even if fewer than 52 bytes
    // could be read; its inner header is only checked on loading.
    if (got >= 8 && std::memcmp(b, BtexMarker, 8) == 0)
        return true;
    return got == (s32)PvrHeaderLength && readLE32(b) == PvrHeaderLength && isPVRTag(b + 44);
}

boost::intrusive_ptr<CImage> CImageLoaderPVR::loadImage(io::IReadFile* file) const
{
    SPVRHeader h;
    if (!file || !readHeader(file, h))
        return nullptr;
    const E_PIXEL_FORMAT format = imageFormat(h.pixelType(), (h.Flags & PVR_ALPHA) != 0);
    // Stays 0 when the file ends at or before the data start, so the unsigned difference cannot
    // wrap. The comparison below then bounds the allocation by what the file really holds.
    const u64 remaining = file->getSize() > h.dataStart() ? (u64)(file->getSize() - h.dataStart()) : 0;
    if (h.DataLength > remaining) {
        os::Printer::log("corrupt PVR file", file->getFileName(), ELL_ERROR);
        return nullptr;
    }
    if (format == EPF_UNKNOWN) {
        os::Printer::log("PVR loader", "unsupported format", ELL_ERROR);
        return nullptr;
    }
    STextureDesc desc(ETT_2D, format, ETL_LINEAR, 0, h.Width, h.Height);
    if (!checkDimensions(file->getFileName(), desc))
        return nullptr;
    // The data must hold at least the base level. Extra bytes, such as further mipmap levels, are
    // read along with it.
    if (h.DataLength < pixel_format::computeMipmapSizeInBytes(format, h.Width, h.Height, 0, false)) {
        os::Printer::log("corrupt PVR file", file->getFileName(), ELL_ERROR);
        return nullptr;
    }
    u8* data = new (std::nothrow) u8[h.DataLength];
    if (!data)
        return nullptr;
    if (file->read(data, h.DataLength) != (s32)h.DataLength) {
        // No image has been given the buffer yet, so this path has to free it.
        delete[] data;
        os::Printer::log("corrupt PVR file", file->getFileName(), ELL_ERROR);
        return nullptr;
    }
    return boost::intrusive_ptr<CImage>(
        new CImage(format, core::dimension2d<s32>((s32)h.Width, (s32)h.Height), data, h.DataLength, (h.Flags & PVR_MIPMAPS) ? h.MipMapCount : 0,
                   true, true),
        false);
}

bool CImageLoaderPVR::loadTextureHeader(io::IReadFile* file, STextureDesc& desc) const
{
    SPVRHeader h;
    return file && readTextureHeader(file, h, desc);
}

bool CImageLoaderPVR::loadTextureData(io::IReadFile* file, const boost::intrusive_ptr<ITexture>& texture,
                                      const STextureDesc& fileDesc, const STextureDesc* fullDesc,
                                      u32 levelCount) const
{
    SPVRHeader h;
    STextureDesc check;
    if (!file || !readTextureHeader(file, h, check))
        return false;
    u64 skipped = 0;
    // Without the mipmap flag the count is not checked and there are no levels to skip.
    if (fullDesc && (h.Flags & PVR_MIPMAPS) && h.MipMapCount != 0 && h.MipMapCount > levelCount) {
        u64 w = h.Width, hh = h.Height;
        for (u32 i = 0; i < h.MipMapCount - levelCount; ++i) {
            // Adds the size of one level, then halves each side, but not below 1. For a 256x256
            // file at 32 bits per pixel with a count of 8 and levelCount 6, two rounds add 262144
            // + 65536 = 327680 bytes.
            skipped += w * hh * h.BitsPerPixel / 8;
            w = std::max<u64>(1, w / 2);
            hh = std::max<u64>(1, hh / 2);
        }
        // At least one byte must remain after the skipped levels.
        if (skipped >= h.DataLength) {
            os::Printer::logf(ELL_ERROR, "loading %s: file size mismatches header info", file->getFileName());
            return false;
        }
    }
    const u64 dataSize = (u64)file->getSize() + (h.Wrapped ? 0 : 8) - 60 - skipped;
    // SPVRDataInfo holds 32-bit sizes. The seek goes to the start of the data, not past the
    // skipped levels; loadData learns of those through getFaceStartOffset.
    if (dataSize > 0xFFFFFFFFull || !file->seek(h.dataStart(), false))
        return false;
    SPVRDataInfo info((u32)dataSize, (u32)skipped);
    return loadData(file, info, fileDesc, texture);
}

IImageLoader* createImageLoaderPVR() { return new CImageLoaderPVR(); }

} // namespace video
} // namespace eng
