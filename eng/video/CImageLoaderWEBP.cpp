/*
 * Decodes WebP data through libwebp into R8G8B8A8 images. loadImage rewinds the file, obtains all
 * its bytes through restOf, checks the dimensions and lets the library write into the new image.
 * The format test reads 12 bytes from the current position and does not restore it, which
 * loadImage tolerates because it seeks to 0 itself.
 */
#include "eng/video/CImageLoaderWEBP.h"

#include "eng/io/IReadFile.h"
#include "eng/video/CImageLoaderUtil.h"

#include <webp/decode.h>

#include <cstring>
#include <strings.h>
#include <vector>

namespace eng {
namespace video {

using namespace image_file;

bool CImageLoaderWebp::isALoadableFileExtension(const char* fileName) const
{
    return strcasecmp(extensionOf(fileName), ".webp") == 0;
}

bool CImageLoaderWebp::isALoadableFileFormat(io::IReadFile* file) const
{
    u8 head[12];
    return file && file->read(head, 12) == 12 && std::memcmp(head, "RIFF", 4) == 0 &&
           std::memcmp(head + 8, "WEBP", 4) == 0;
}

boost::intrusive_ptr<CImage> CImageLoaderWebp::loadImage(io::IReadFile* file) const
{
    if (!file)
        return nullptr;
    // Must outlive the decode call, because data may point into it.
    std::vector<u8> storage;
    std::size_t size = 0;
    const u8* data = file->seek(0) ? restOf(file, storage, size) : nullptr;
    if (!data || size == 0) {
        logError("WEBP: cannot read file", file);
        return nullptr;
    }
    int width = 0, height = 0;
    // WebPGetInfo parses only the headers, so oversized images are refused before pixel memory is
    // allocated.
    if (!WebPGetInfo(data, size, &width, &height) || width <= 0 || height <= 0 ||
        (u32)width > MaxImageSide || (u32)height > MaxImageSide) {
        logError("WEBP: not a decodable image", file);
        return nullptr;
    }
    // Decoded straight into the image's own buffer: no second copy of the pixels.
    boost::intrusive_ptr<CImage> image(new CImage(EPF_R8G8B8A8, core::dimension2d<s32>(width, height)), false);
    u8* pixels = static_cast<u8*>(image->getData());
    if (!pixels)
        return nullptr;
    // The library is given the buffer size and pitch, and returns null if the pixels would not
    // fit.
    if (!WebPDecodeRGBAInto(data, size, pixels, image->getDataSize(), (int)image->getPitch())) {
        logError("WEBP: decoding failed", file);
        return nullptr;
    }
    return image;
}

IImageLoader* createImageLoaderWEBP() { return new CImageLoaderWebp(); }

} // namespace video
} // namespace eng
