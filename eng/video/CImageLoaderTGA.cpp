/*
 * Reads true-colour TGA images, raw or run-length packed, and converts them to the engine's pixel
 * formats. loadImage decodes the 18-byte header, rejects what it cannot handle before allocating,
 * skips the identification field and colour map, and then takes one of two paths. Raw pixels are
 * read into the image and converted in place, while packed ones are expanded into a temporary
 * buffer first. It reads from the current position, whereas the format test moves to the end of
 * the file, so the caller must reposition between the two.
 */
#include "eng/video/CImageLoaderTGA.h"

#include "eng/io/IReadFile.h"
#include "eng/video/CImageLoaderUtil.h"
#include "eng/video/PixelFormatConvert.h"

#include <cstring>
#include <vector>

namespace eng {
namespace video {

using namespace image_file;

bool CImageLoaderTGA::isALoadableFileExtension(const char* fileName) const
{
    return nameContains(fileName, ".tga") || nameContains(fileName, ".TGA");
}

bool CImageLoaderTGA::isALoadableFileFormat(io::IReadFile* file) const
{
    if (!file || file->getSize() <= 25)
        return false;
    u8 footer[26];
    // The signature sits in the last 26 bytes, after 8 other bytes. A file without this footer
    // fails the test, although loadImage does not ask for one.
    if (!file->seek(file->getSize() - 26) || file->read(footer, 26) != 26)
        return false;
    return std::memcmp(footer + 8, "TRUEVISION-XFILE.", 17) == 0;
}

boost::intrusive_ptr<CImage> CImageLoaderTGA::loadImage(io::IReadFile* file) const
{
    if (!file)
        return nullptr;
    u8 header[18];
    if (file->read(header, 18) != 18) {
        logError("TGA: file too short for its header", file);
        return nullptr;
    }
    const u32 idLength = header[0];
    const u32 colourMapType = header[1];
    const u32 imageType = header[2];
    const u32 mapLength = le16(header + 5);
    const u32 mapEntryBits = header[7];
    const u32 width = le16(header + 12);
    const u32 height = le16(header + 14);
    const u32 depth = header[16];
    const u8 descriptor = header[17];

    E_PIXEL_FORMAT fileFormat, imageFormat;
    // Only the channel order differs between the two formats. 16-bit pixels are kept as they are,
    // so convert has nothing to reorder but may still flip the rows.
    switch (depth) {
    case 16:
        fileFormat = imageFormat = EPF_A1R5G5B5;
        break;
    case 24:
        fileFormat = EPF_B8G8R8;
        imageFormat = EPF_R8G8B8;
        break;
    case 32:
        fileFormat = EPF_B8G8R8A8;
        imageFormat = EPF_R8G8B8A8;
        break;
    default:
        logError("Unsupported TGA format", file);
        return nullptr;
    }
    if (imageType != 2 && imageType != 10) {
        logError("Unsupported TGA file type", file);
        return nullptr;
    }
    if (width == 0 || height == 0 || width > MaxImageSide || height > MaxImageSide) {
        logError("TGA: bad image size", file);
        return nullptr;
    }
    // Identification field and colour map are skipped.
    long skip = (long)idLength;
    // Entries are stored in whole bytes each: a 15-bit entry takes two.
    if (colourMapType)
        skip += (long)(mapLength * ((mapEntryBits + 7) / 8));
    // The bound is checked before seeking so that a header announcing more data than the file
    // holds is refused. With no field and no map, the seek is left out.
    if (skip && (file->getPos() + skip > file->getSize() || !file->seek(skip, true))) {
        logError("TGA: truncated file", file);
        return nullptr;
    }

    boost::intrusive_ptr<CImage> image(new CImage(imageFormat, core::dimension2d<s32>((s32)width, (s32)height)),
                                       false);
    if (!image->getData())
        return nullptr;
    const u32 bpp = depth / 8;
    // With sides of at most 4096 and 4 bytes per pixel this stays within 64 MiB, so the casts to
    // u32 and s32 below lose nothing.
    const std::size_t bytes = (std::size_t)width * height * bpp;
    // A clear bit 0x20 means the rows are stored bottom-up and have to be reversed.
    const bool flip = (descriptor & 0x20) == 0;

    if (imageType == 2) {
        if (file->read(image->getData(), (u32)bytes) != (s32)bytes) {
            logError("TGA: truncated file", file);
            return nullptr;
        }
        // Source and destination are the same buffer, so convert has to support working in place,
        // with and without the flip.
        if (!pixel_format::convert(fileFormat, image->getData(), 0, imageFormat, image->getData(), 0, width, height,
                                   flip))
            return nullptr;
        return image;
    }

    std::vector<u8> packed;
    if (!readRest(file, packed)) {
        logError("TGA: truncated file", file);
        return nullptr;
    }
    std::vector<u8> pixels(bytes);
    std::size_t in = 0, out = 0;
    // Each round handles one packet. out moves in whole pixels and the loop ends once the image is
    // full, so leftover input is ignored.
    while (out < bytes) {
        if (in >= packed.size()) {
            logError("TGA: truncated run-length data", file);
            return nullptr;
        }
        const u8 h = packed[in++];
        if (h & 0x80) {
            // The low seven bits hold the count minus one: 0x83 gives 131 - 127 = 4 copies of the
            // one pixel that follows.
            const std::size_t count = (std::size_t)h - 127;
            if (in + bpp > packed.size()) {
                logError("TGA: truncated run-length data", file);
                return nullptr;
            }
            for (std::size_t i = 0; i < count && out < bytes; ++i, out += bpp)
                std::memcpy(&pixels[out], &packed[in], bpp);
            in += bpp;
        } else {
            // A literal packet: 0x02 announces 3 pixels, which is 9 bytes at 24 bits.
            const std::size_t count = (std::size_t)h + 1;
            const std::size_t want = count * bpp;
            const std::size_t room = bytes - out;
            // The last packet may announce more than the image can take, so the copy is cut to the
            // room left. in still advances by the full length and may pass the end of the input,
            // but out has then reached bytes and the loop stops.
            const std::size_t take = want < room ? want : room;
            if (in + take > packed.size()) {
                logError("TGA: truncated run-length data", file);
                return nullptr;
            }
            std::memcpy(&pixels[out], &packed[in], take);
            in += want;
            out += take;
        }
    }
    if (!pixel_format::convert(fileFormat, pixels.data(), 0, imageFormat, image->getData(), 0, width, height, flip))
        return nullptr;
    return image;
}

IImageLoader* createImageLoaderTGA() { return new CImageLoaderTGA(); }

} // namespace video
} // namespace eng
