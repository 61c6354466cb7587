/*
 * Loads KTX files as 2D ETC RGB textures. readHeader checks the identifier, works out the byte
 * order and finds where the pixel data begins after the key/value block. loadTextureData parses
 * the header again, then asks stripImageSizeWords for a packed in-memory copy of the levels. If
 * the data doesn't match that layout, the original file is loaded from its data start instead.
 */
#include "eng/video/CImageLoaderETC.h"

#include "eng/video/TextureContainerUtil.h"

#include <cstring>
#include <new>
#include <vector>

namespace eng {
namespace video {

namespace {

using namespace container;

const u32 HeaderLength = 64;
const u8 KTXIdentifier[12] = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};
const u32 LittleEndianMark = 0x04030201;

struct SKTXHeader {
    bool LittleEndian;
    u32 MipMapLevels;
    u32 KeyValueBytes;
    // The key/value block lies between header and pixels: 20 bytes of it put the data at offset
    // 84.
    long dataStart() const { return (long)HeaderLength + (long)KeyValueBytes; }
};

bool readHeader(io::IReadFile* file, STextureDesc& desc, SKTXHeader& h)
{
    u8 b[HeaderLength];
    if (!readAt(file, 0, b, HeaderLength) || std::memcmp(b, KTXIdentifier, 12) != 0)
        return false;
    const u32 mark = readLE32(b + 12);
    // The mark is read as little-endian, so bytes 01 02 03 04 match here, while 04 03 02 01 give
    // the 0x01020304 tested below.
    h.LittleEndian = mark == LittleEndianMark;
    // A file written big-endian stores its header words that way too.
    const bool wordsBigEndian = mark == 0x01020304;
    auto word = [&](u32 at) { return wordsBigEndian ? readBE32(b + at) : readLE32(b + at); };
    desc.Type = ETT_2D;
    desc.Layout = ETL_LINEAR;
    desc.Format = EPF_COMPRESSED_ETC_RGB;
    desc.Width = word(36);
    desc.Height = word(40);
    desc.Depth = 1;
    h.MipMapLevels = word(56);
    desc.HasMipmaps = h.MipMapLevels != 1;
    h.KeyValueBytes = word(60);
    const long size = file->getSize();
    // Keeps dataStart() inside the file; the unsigned subtractions in stripImageSizeWords and
    // loadTextureData would wrap otherwise.
    if (size < (long)HeaderLength || h.KeyValueBytes > (u64)(size - HeaderLength)) {
        os::Printer::logf(ELL_ERROR, "loading %s: key/value data past the end of the file", file->getFileName());
        return false;
    }
    return checkDimensions(file->getFileName(), desc);
}

// KTX writers put an image-size word before every level. When the data is
// exactly that layout, the words are removed so the levels lie back to back.
io::IReadFile* stripImageSizeWords(io::IReadFile* file, const STextureDesc& desc, const SKTXHeader& h)
{
    const u64 dataBytes = (u64)(file->getSize() - h.dataStart());
    // A count of 0 still comes with one stored level.
    const u32 levels = h.MipMapLevels ? h.MipMapLevels : 1;
    if (levels > 32)
        return nullptr;
    u64 withWords = 0;
    for (u32 i = 0; i < levels; ++i)
        withWords += 4 + pixel_format::computeMipmapSizeInBytes(desc.Format, desc.Width, desc.Height, (u8)i, false);
    // An 8 x 8 chain at 8 bytes per 4 x 4 block is 32 + 8 + 8 + 8 = 56 bytes, or 72 with its four
    // size words. Any other total means a different layout, and null tells the caller to load the
    // file as it is.
    if (withWords != dataBytes)
        return nullptr;
    std::vector<u8> raw((size_t)dataBytes);
    // The cast to u32 relies on loadTextureData having refused larger data before calling.
    if (!readAt(file, h.dataStart(), raw.data(), (u32)dataBytes))
        return nullptr;
    u8* packed = new (std::nothrow) u8[(size_t)(dataBytes - 4 * levels) + 1];
    if (!packed)
        return nullptr;
    u64 in = 0, out = 0;
    for (u32 i = 0; i < levels; ++i) {
        const u32 expected = pixel_format::computeMipmapSizeInBytes(desc.Format, desc.Width, desc.Height, (u8)i, false);
        const u32 stored = h.LittleEndian ? readLE32(&raw[in]) : readBE32(&raw[in]);
        // A matching total is not enough: each word must also equal its level's size, or the bytes
        // are not size words at all.
        if (stored != expected) {
            delete[] packed;
            return nullptr;
        }
        std::memcpy(packed + out, &raw[in + 4], expected);
        in += 4 + expected;
        out += expected;
    }
    // The memory file takes over packed, so it must not be deleted here; the caller owns the
    // returned file and has to drop it.
    return io::createMemoryReadFile(packed, (long)out, file->getFileName(), true);
}

} // namespace

// Any name is accepted, so recognition rests on the identifier test in isALoadableFileFormat.
bool CImageLoaderETC::isALoadableFileExtension(const char*) const { return true; }

bool CImageLoaderETC::isALoadableFileFormat(io::IReadFile* file) const
{
    if (!file)
        return false;
    const long pos = file->getPos();
    u8 b[HeaderLength];
    const bool ok = file->read(b, HeaderLength) == (s32)HeaderLength && std::memcmp(b, KTXIdentifier, 12) == 0;
    file->seek(pos, false);
    return ok;
}

boost::intrusive_ptr<CImage> CImageLoaderETC::loadImage(io::IReadFile*) const { return nullptr; }

bool CImageLoaderETC::loadTextureHeader(io::IReadFile* file, STextureDesc& desc) const
{
    SKTXHeader h;
    return file && readHeader(file, desc, h);
}

bool CImageLoaderETC::loadTextureData(io::IReadFile* file, const boost::intrusive_ptr<ITexture>& texture,
                                      const STextureDesc& fileDesc, const STextureDesc*, u32) const
{
    SKTXHeader h;
    STextureDesc check;
    if (!file || !readHeader(file, check, h))
        return false;
    const u64 dataBytes = (u64)(file->getSize() - h.dataStart());
    if (dataBytes > 0xFFFFFFFFull)
        return false;
    if (io::IReadFile* packed = stripImageSizeWords(file, check, h)) {
        SSimpleDataInfo info((u32)packed->getSize(), h.LittleEndian);
        const bool ok = loadData(packed, info, fileDesc, texture);
        // Dropped only after loadData has finished reading from it.
        packed->drop();
        return ok;
    }
    if (!file->seek(h.dataStart(), false))
        return false;
    SSimpleDataInfo info((u32)dataBytes, h.LittleEndian);
    return loadData(file, info, fileDesc, texture);
}

IImageLoader* createImageLoaderETC() { return new CImageLoaderETC(); }

} // namespace video
} // namespace eng
