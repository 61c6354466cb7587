/*
 * Encodes a CImage as a PNG through libpng, writing into an engine file object. writeImage refuses
 * formats PNG cannot hold, brings the others into a layout libpng can take, by a converted copy or
 * a write transform, then builds row pointers and hands them to encode. The encoded bytes leave
 * through pngWrite. An error raised inside libpng jumps to the setjmp in encode, which returns
 * false, so writeImage destroys the libpng structs on success and failure alike.
 */
#include "eng/video/CImageWriterPNG.h"

#include "eng/io/IWriteFile.h"
#include "eng/os/Printer.h"
#include "eng/video/CImageLoaderUtil.h"
#include "eng/video/PixelFormatConvert.h"

#include <png.h>

#include <csetjmp>
#include <vector>

namespace eng {
namespace video {

namespace {

// libpng requires that an error handler does not return, so this one logs and then jumps to the
// setjmp point in encode.
void pngWriteError(png_structp png, png_const_charp message)
{
    os::Printer::log("PNG FATAL ERROR", message ? message : "", ELL_ERROR);
    png_longjmp(png, 1);
}

void pngWriteWarning(png_structp, png_const_charp) {}

void pngWrite(png_structp png, png_bytep data, png_size_t length)
{
    io::IWriteFile* file = static_cast<io::IWriteFile*>(png_get_io_ptr(png));
    // The write count is compared as a signed 32-bit number, so a longer block is refused before
    // the casts. A short write becomes a libpng error and ends in encode's false.
    if (length > 0x7FFFFFFF || file->write(data, (u32)length) != (s32)length)
        png_error(png, "Write Error");
}

void pngFlush(png_structp) {}

// Kept apart from writeImage so that the longjmp lands in a frame with no local objects to
// destroy; the vectors live in the caller and are unwound normally.
bool encode(io::IWriteFile* file, png_structp png, png_infop info, u32 width, u32 height, int bitDepth,
            int colourType, int transforms, std::vector<png_bytep>& rows)
{
    // Must come before the other libpng calls here, since they may raise an error and need a live
    // jump target.
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_write_fn(png, file, pngWrite, pngFlush);
    png_set_IHDR(png, info, width, height, bitDepth, colourType, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_set_rows(png, info, rows.data());
    png_write_png(png, info, transforms, nullptr);
    return true;
}

} // namespace

bool CImageWriterPNG::isAWriteableFileExtension(const char* fileName) const
{
    return image_file::nameContains(fileName, ".png") || image_file::nameContains(fileName, ".PNG");
}

bool CImageWriterPNG::writeImage(io::IWriteFile* file, const boost::intrusive_ptr<CImage>& image, u32) const
{
    if (!file || !image || !image->getData())
        return false;
    E_PIXEL_FORMAT format = image->getColorFormat();
    const u32 flags = pixel_format::getFlags(format);
    if ((flags & (pixel_format::EPFF_FLOAT | pixel_format::EPFF_COMPRESSED | pixel_format::EPFF_DEPTH |
                  pixel_format::EPFF_STENCIL)) ||
        format >= EPF_UNKNOWN) {
        os::Printer::log("PGNWriter: can only handle fixed bit width RGB/L+A formats", ELL_ERROR);
        return false;
    }
    const u32 width = (u32)image->getWidth(), height = (u32)image->getHeight();
    if (width == 0 || height == 0)
        return false;

    // Orders PNG cannot store as they are go through a converted copy.
    E_PIXEL_FORMAT target = format;
    if (flags & pixel_format::EPFF_PACKED)
        target = (flags & pixel_format::EPFF_ALPHA) ? EPF_R8G8B8A8 : EPF_R8G8B8;
    else if (format == EPF_B8G8R8)
        target = EPF_R8G8B8;
    else if (format == EPF_A8B8G8R8)
        target = EPF_R8G8B8A8;
    else if (format == EPF_A8L8)
        target = EPF_L8A8;

    const u8* pixels = static_cast<const u8*>(image->getData());
    u32 pitch = image->getPitch();
    // Has to outlive encode, because pixels and the row pointers may point into it.
    std::vector<u8> converted;
    if (format == EPF_A8) {
        // Alpha alone: black with that alpha, as the image reads.
        target = EPF_R8G8B8A8;
        // The zero fill gives the black; only byte 3 of each pixel is then set. For width 4, pixel
        // x = 1, y = 2 lands at (2 * 4 + 1) * 4 + 3 = 39.
        converted.assign((std::size_t)width * height * 4, 0);
        for (u32 y = 0; y < height; ++y)
            for (u32 x = 0; x < width; ++x)
                converted[((std::size_t)y * width + x) * 4 + 3] = pixels[(std::size_t)y * pitch + x];
        pixels = converted.data();
        pitch = width * 4;
    } else if (target != format) {
        const u32 targetPitch = pixel_format::computePitch(target, width);
        converted.resize((std::size_t)targetPitch * height);
        if (!pixel_format::convert(format, pixels, pitch, target, converted.data(), targetPitch, width, height,
                                   false))
            return false;
        pixels = converted.data();
        pitch = targetPitch;
    }

    const u32 targetFlags = pixel_format::getFlags(target);
    int colourType;
    if (targetFlags & pixel_format::EPFF_LUMINANCE)
        colourType = (targetFlags & pixel_format::EPFF_ALPHA) ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY;
    else
        colourType = (targetFlags & pixel_format::EPFF_ALPHA) ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    const int bitDepth = target == EPF_L16 ? 16 : 8;
    // The image's own pixels stay untouched, as libpng applies transforms to its copy of each row.
    // With A8R8G8B8, the bytes A, R, G, B leave as R, G, B, A.
    int transforms = PNG_TRANSFORM_IDENTITY;
    if (target == EPF_B8G8R8A8)
        transforms = PNG_TRANSFORM_BGR;
    else if (target == EPF_A8R8G8B8)
        transforms = PNG_TRANSFORM_SWAP_ALPHA;
    else if (target == EPF_L16)
        transforms = PNG_TRANSFORM_SWAP_ENDIAN; // stored little-endian, PNG is big-endian

    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, pngWriteError, pngWriteWarning);
    if (!png) {
        os::Printer::log("PNGWriter: Internal PNG create write struct failure\n", file->getFileName(), ELL_ERROR);
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        os::Printer::log("PNGWriter: Internal PNG create info struct failure\n", file->getFileName(), ELL_ERROR);
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // Rows step by pitch rather than by width, so padding at the end of a source row is skipped.
    std::vector<png_bytep> rows(height);
    for (u32 y = 0; y < height; ++y)
        rows[y] = const_cast<u8*>(pixels) + (std::size_t)y * pitch;
    const bool ok = encode(file, png, info, width, height, bitDepth, colourType, transforms, rows);
    png_destroy_write_struct(&png, &info);
    return ok;
}

IImageWriter* createImageWriterPNG() { return new CImageWriterPNG(); }

} // namespace video
} // namespace eng
