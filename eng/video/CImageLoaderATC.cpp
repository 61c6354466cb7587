/*
 * Loads ATC-compressed textures whose 32-byte header is followed directly by the pixel data.
 * readHeader turns the header into an STextureDesc. loadTextureData parses it again before it
 * passes the remaining bytes to loadData, so it depends on no state from an earlier call.
 */
#include "eng/video/CImageLoaderATC.h"

#include "eng/video/TextureContainerUtil.h"

#include <cstring>

namespace eng {
namespace video {

namespace {

using namespace container;

const u32 HeaderLength = 32;

bool isATCHeader(const u8* b) { return readLE32(b) == HeaderLength && std::memcmp(b + 24, "ATC!", 4) == 0; }

bool readHeader(io::IReadFile* file, STextureDesc& desc)
{
    u8 b[HeaderLength];
    if (!readAt(file, 0, b, HeaderLength) || !isATCHeader(b))
        return false;
    // The low byte picks the format and bit 0x100 marks mipmaps: flags of 0x116 give 22, the RGBA
    // format, with a mipmap chain.
    const u32 flags = readLE32(b + 20);
    switch (flags & 0xFF) {
    case 22: desc.Format = EPF_COMPRESSED_ATITC_RGBA; break;
    case 23: desc.Format = EPF_COMPRESSED_ATITC_RGB; break;
    default: return false;
    }
    desc.Type = ETT_2D;
    desc.Layout = ETL_LINEAR;
    desc.Height = readLE32(b + 4);
    desc.Width = readLE32(b + 8);
    desc.Depth = 1;
    desc.HasMipmaps = (flags & 0x100) != 0;
    return checkDimensions(file->getFileName(), desc);
}

} // namespace

bool CImageLoaderATC::isALoadableFileExtension(const char* fileName) const
{
    return fileName && std::strstr(fileName, ".pvr");
}

bool CImageLoaderATC::isALoadableFileFormat(io::IReadFile* file) const
{
    if (!file)
        return false;
    // Probing must not move the file, so the position is put back whether or not the header
    // matched.
    const long pos = file->getPos();
    u8 b[HeaderLength];
    const bool ok = file->read(b, HeaderLength) == (s32)HeaderLength && isATCHeader(b);
    file->seek(pos, false);
    return ok;
}

boost::intrusive_ptr<CImage> CImageLoaderATC::loadImage(io::IReadFile*) const { return nullptr; }

bool CImageLoaderATC::loadTextureHeader(io::IReadFile* file, STextureDesc& desc) const
{
    return file && readHeader(file, desc);
}

bool CImageLoaderATC::loadTextureData(io::IReadFile* file, const boost::intrusive_ptr<ITexture>& texture,
                                      const STextureDesc& fileDesc, const STextureDesc*, u32) const
{
    STextureDesc check;
    // The header is parsed here only to validate it; loadData works from fileDesc. What follows
    // the header has to fit the u32 length given to SSimpleDataInfo.
    if (!file || !readHeader(file, check) || file->getSize() < (long)HeaderLength ||
        file->getSize() - HeaderLength > 0xFFFFFFFFl || !file->seek(HeaderLength, false))
        return false;
    SSimpleDataInfo info((u32)(file->getSize() - HeaderLength), true);
    return loadData(file, info, fileDesc, texture);
}

IImageLoader* createImageLoaderATC() { return new CImageLoaderATC(); }

} // namespace video
} // namespace eng
