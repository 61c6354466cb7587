/*
 * Writes a CImage as an uncompressed TGA: an 18-byte header, the pixels, then a 26-byte footer.
 * The image's bits per pixel pick one of three file layouts. Each row is converted into a one-row
 * buffer and written before the next, so no full converted image is held. A failure midway returns
 * false and leaves the bytes written so far in the file.
 */
#include "eng/video/CImageWriterTGA.h"

#include "eng/io/IWriteFile.h"
#include "eng/video/CImageLoaderUtil.h"
#include "eng/video/PixelFormatConvert.h"

#include <cstring>
#include <vector>

namespace eng {
namespace video {

bool CImageWriterTGA::isAWriteableFileExtension(const char* fileName) const
{
    return image_file::nameContains(fileName, ".tga") || image_file::nameContains(fileName, ".TGA");
}

bool CImageWriterTGA::writeImage(io::IWriteFile* file, const boost::intrusive_ptr<CImage>& image, u32) const
{
    if (!file || !image || !image->getData() || pixel_format::isCompressed(image->getColorFormat()))
        return false;
    const u32 width = (u32)image->getWidth(), height = (u32)image->getHeight();
    // The header stores each dimension in two bytes, low byte first, so 65535 is the limit; 300
    // becomes 44, 1.
    if (width > 0xFFFF || height > 0xFFFF)
        return false;

    E_PIXEL_FORMAT fileFormat;
    u8 depth, descriptor;
    // In the descriptor, bit 5 marks the top row as first and the low four bits give the alpha
    // depth: 1, 0 or 8.
    switch (image->getBitsPerPixel()) {
    case 16:
        fileFormat = EPF_A1R5G5B5, depth = 16, descriptor = 0x21;
        break;
    case 24:
        fileFormat = EPF_B8G8R8, depth = 24, descriptor = 0x20;
        break;
    default:
        fileFormat = EPF_B8G8R8A8, depth = 32, descriptor = 0x28;
        break;
    }
    u8 header[18] = {};
    header[2] = 2;
    header[12] = (u8)width;
    header[13] = (u8)(width >> 8);
    header[14] = (u8)height;
    header[15] = (u8)(height >> 8);
    header[16] = depth;
    header[17] = descriptor;
    if (file->write(header, 18) != 18)
        return false;

    const u32 rowBytes = pixel_format::computePitch(fileFormat, width);
    std::vector<u8> row(rowBytes);
    const u8* src = static_cast<const u8*>(image->getData());
    for (u32 y = 0; y < height; ++y) {
        if (!pixel_format::convert(image->getColorFormat(), src + (std::size_t)y * image->getPitch(),
                                   image->getPitch(), fileFormat, row.data(), rowBytes, width, 1, false))
            return false;
        if (file->write(row.data(), rowBytes) != (s32)rowBytes)
            return false;
    }

    // The two leading 4-byte offsets stay zero, meaning no extension or developer area, and the
    // last byte stays zero to end the signature.
    u8 footer[26] = {};
    std::memcpy(footer + 8, "TRUEVISION-XFILE.", 17);
    return file->write(footer, 26) == 26;
}

IImageWriter* createImageWriterTGA() { return new CImageWriterTGA(); }

} // namespace video
} // namespace eng
