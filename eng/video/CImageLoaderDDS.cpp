/*
 * Loads DDS textures: 2D, volume and complete cube maps, either block-compressed or described by
 * channel masks. readHeader does the parsing and rejects variants such as partial mipmap chains.
 * Both texture methods call it afresh, since the loader keeps no state and the SDDSHeader values
 * are not part of what the caller passes back. loadTextureData then compares the declared size
 * with the texture and hands everything from byte 128 on to loadData, together with the caller's
 * description.
 */
#include "eng/video/CImageLoaderDDS.h"

#include "eng/video/TextureContainerUtil.h"

#include <algorithm>
#include <cstring>

namespace eng {
namespace video {

namespace {

using namespace container;

const u32 HeaderSize = 124;
// 4 signature bytes plus the 124-byte header.
const long DataStart = 128;

enum {
    DDSD_PITCH = 0x8,
    DDSD_LINEARSIZE = 0x80000,
    DDSD_DEPTH = 0x800000,
    DDPF_ALPHAPIXELS = 0x1,
    DDPF_ALPHA = 0x2,
    DDPF_FOURCC = 0x4,
    DDPF_RGB = 0x40,
    DDPF_LUMINANCE = 0x20000,
    DDSCAPS_MIPMAP = 0x400000,
    DDSCAPS2_CUBEMAP = 0x200,
    DDSCAPS2_ALL_FACES = 0xFC00,
    DDSCAPS2_VOLUME = 0x200000
};

// Header values about the stored bytes, usable once readHeader has returned true. Flags decides
// whether PitchOrLinearSize is a row pitch or the size of level 0.
struct SDDSHeader {
    u32 Flags;
    u32 PitchOrLinearSize;
};

// DXT2 and DXT4 differ from DXT3 and DXT5 in premultiplied alpha, not in block layout, so each
// pair shares a format. An unlisted code gives EPF_UNKNOWN, which readHeader reports as an error.
E_PIXEL_FORMAT fourCCFormat(const u8* c)
{
    if (std::memcmp(c, "DXT1", 4) == 0)
        return EPF_COMPRESSED_RGBA_S3TC_DXT1;
    if (std::memcmp(c, "DXT2", 4) == 0 || std::memcmp(c, "DXT3", 4) == 0)
        return EPF_COMPRESSED_RGBA_S3TC_DXT3;
    if (std::memcmp(c, "DXT4", 4) == 0 || std::memcmp(c, "DXT5", 4) == 0)
        return EPF_COMPRESSED_RGBA_S3TC_DXT5;
    if (std::memcmp(c, "PTC2", 4) == 0)
        return EPF_COMPRESSED_RGBA_PVRTC_2BPP;
    if (std::memcmp(c, "PTC4", 4) == 0)
        return EPF_COMPRESSED_RGBA_PVRTC_4BPP;
    return EPF_UNKNOWN;
}

// Keeps control and non-ASCII bytes of an unknown code out of the log line.
char printable(u8 c) { return (c >= 0x20 && c < 0x7F) ? (char)c : '?'; }

bool readHeader(io::IReadFile* file, STextureDesc& desc, SDDSHeader& hdr)
{
    u8 b[HeaderSize];
    // Reading starts after the signature, so offsets into b are 4 less than offsets in the file.
    if (!readAt(file, 4, b, HeaderSize))
        return false;
    // The header and the pixel format block inside it each state their own size; with other sizes
    // the fixed offsets below would not apply.
    if (readLE32(b) != HeaderSize || readLE32(b + 72) != 32)
        return false;
    const char* name = file->getFileName();
    hdr.Flags = readLE32(b + 4);
    hdr.PitchOrLinearSize = readLE32(b + 16);
    const u32 caps = readLE32(b + 104);
    const u32 caps2 = readLE32(b + 108);
    if (caps2 & DDSCAPS2_CUBEMAP) {
        // The mask covers six face bits, and a cube map missing even one of them is refused.
        if ((caps2 & DDSCAPS2_ALL_FACES) != DDSCAPS2_ALL_FACES) {
            os::Printer::logf(ELL_ERROR, "loading %s: partial cube map not supported", name);
            return false;
        }
        desc.Type = ETT_CUBE_MAP;
    } else {
        desc.Type = (caps2 & DDSCAPS2_VOLUME) ? ETT_3D : ETT_2D;
    }
    desc.Layout = ETL_LINEAR;
    desc.Height = readLE32(b + 8);
    desc.Width = readLE32(b + 12);
    // Without the flag the depth word is ignored, so a stray value cannot lengthen the mipmap
    // chain expected below.
    desc.Depth = (hdr.Flags & DDSD_DEPTH) ? readLE32(b + 20) : 1;
    desc.HasMipmaps = (caps & DDSCAPS_MIPMAP) != 0;
    if (desc.HasMipmaps) {
        // The largest side sets the chain length: 256 x 64 needs 1 + 8 = 9 levels to get down to 1
        // x 1.
        const u32 expected = 1 + floorLog2(std::max(std::max(desc.Width, desc.Height), desc.Depth));
        const u32 got = readLE32(b + 24);
        if (got != expected) {
            os::Printer::logf(ELL_ERROR, "loading %s: only complete mipmap chains are supported; expected %u, got %u",
                              name, expected, got);
            return false;
        }
    }
    const u32 pfFlags = readLE32(b + 76);
    if (pfFlags & DDPF_FOURCC) {
        desc.Format = fourCCFormat(b + 80);
        if (desc.Format == EPF_UNKNOWN) {
            os::Printer::logf(ELL_ERROR, "loading %s: unknown FourCC -- %c%c%c%c", name, printable(b[80]),
                              printable(b[81]), printable(b[82]), printable(b[83]));
            return false;
        }
    } else {
        // A mask whose flag is missing stays 0, so leftover values in the header cannot affect the
        // format match.
        u32 red = 0, green = 0, blue = 0, alpha = 0;
        if (pfFlags & (DDPF_RGB | DDPF_LUMINANCE)) {
            red = readLE32(b + 88);
            if (pfFlags & DDPF_LUMINANCE) {
                // Luminance has a single mask, repeated for the three colours: an 8-bit one
                // reaches getFormat as 0xFF, 0xFF, 0xFF, 0.
                green = blue = red;
            } else {
                green = readLE32(b + 92);
                blue = readLE32(b + 96);
            }
        }
        if (pfFlags & (DDPF_ALPHAPIXELS | DDPF_ALPHA))
            alpha = readLE32(b + 100);
        desc.Format = pixel_format::getFormat(red, green, blue, alpha);
        if (desc.Format == EPF_UNKNOWN) {
            os::Printer::logf(ELL_ERROR, "loading %s: unknown pixel format (0x%08x, 0x%08x, 0x%08x, 0x%08x)", name,
                              red, green, blue, alpha);
            return false;
        }
    }
    if (!checkDimensions(name, desc))
        return false;
    // A given pitch shorter than a row cannot describe the data.
    if ((hdr.Flags & DDSD_PITCH) && !pixel_format::isCompressed(desc.Format) &&
        hdr.PitchOrLinearSize < pixel_format::computePitch(desc.Format, desc.Width)) {
        os::Printer::logf(ELL_ERROR, "loading %s: pitch %u shorter than a row", name, hdr.PitchOrLinearSize);
        return false;
    }
    return true;
}

} // namespace

bool CImageLoaderDDS::isALoadableFileExtension(const char* fileName) const
{
    return fileName && std::strstr(fileName, ".dds");
}

bool CImageLoaderDDS::isALoadableFileFormat(io::IReadFile* file) const
{
    if (!file)
        return false;
    // The position is restored after the signature test, whatever its result.
    const long pos = file->getPos();
    u8 b[4];
    const bool ok = file->read(b, 4) == 4 && readLE32(b) == 0x20534444;
    file->seek(pos, false);
    return ok;
}

boost::intrusive_ptr<CImage> CImageLoaderDDS::loadImage(io::IReadFile*) const { return nullptr; }

bool CImageLoaderDDS::loadTextureHeader(io::IReadFile* file, STextureDesc& desc) const
{
    SDDSHeader hdr;
    return file && readHeader(file, desc, hdr);
}

bool CImageLoaderDDS::loadTextureData(io::IReadFile* file, const boost::intrusive_ptr<ITexture>& texture,
                                      const STextureDesc& fileDesc, const STextureDesc*, u32) const
{
    SDDSHeader hdr;
    STextureDesc check;
    if (!file || !texture || !readHeader(file, check, hdr))
        return false;
    // The sizes can be compared only if the texture holds the file's own format. A 256 x 256 DXT1
    // level, for example, is 64 x 64 blocks of 8 bytes, so 32768.
    if ((hdr.Flags & DDSD_LINEARSIZE) && fileDesc.Format == texture->getPixelFormat() &&
        hdr.PitchOrLinearSize != texture->getLevelSize(0)) {
        os::Printer::logf(ELL_ERROR, "loading %s: level 0 size mismatch", file->getFileName());
        return false;
    }
    if (file->getSize() < DataStart || file->getSize() - DataStart > 0xFFFFFFFFl || !file->seek(DataStart, false))
        return false;
    // Without the pitch flag the word may hold a level size instead, so 0 is passed rather than a
    // wrong row length.
    const u32 pitch = (hdr.Flags & DDSD_PITCH) ? hdr.PitchOrLinearSize : 0;
    SSimpleDataInfo info((u32)(file->getSize() - DataStart), true, pitch);
    return loadData(file, info, fileDesc, texture);
}

IImageLoader* createImageLoaderDDS() { return new CImageLoaderDDS(); }

} // namespace video
} // namespace eng
