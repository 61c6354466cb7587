/*
 * Decodes PNG data through libpng into R8G8B8 or R8G8B8A8 images. loadImage checks the eight
 * signature bytes, creates the libpng structures and passes them to decode, which sets up the
 * pixel conversions, allocates the image and has the rows written straight into it. libpng calls
 * back into pngRead for input and into pngError and pngWarning for messages. The format test and
 * loadImage both read from the file's current position and do not rewind, so the file must stand
 * at the signature before either is called.
 */
#include "eng/video/CImageLoaderPNG.h"

#include "eng/io/IReadFile.h"
#include "eng/os/Printer.h"
#include "eng/video/CImageLoaderUtil.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <vector>

namespace eng {
namespace video {

using namespace image_file;

namespace {

void pngError(png_structp png, png_const_charp message)
{
    os::Printer::log("PNG FATAL ERROR", message ? message : "", ELL_ERROR);
    // libpng requires that its error handler does not return. The jump lands at the setjmp in
    // decode, which then returns false.
    png_longjmp(png, 1);
}

void pngWarning(png_structp, png_const_charp message)
{
    os::Printer::log("PNG warning", message ? message : "", ELL_WARNING);
}

void pngRead(png_structp png, png_bytep data, png_size_t length)
{
    io::IReadFile* file = static_cast<io::IReadFile*>(png_get_io_ptr(png));
    // The bound keeps length within s32, the type the read result is compared in. png_error does
    // not return, so a short read ends the decode.
    if (length > 0x7FFFFFFF || file->read(data, (u32)length) != (s32)length)
        png_error(png, "Read Error");
}

// Decodes into `out`; everything that must survive a long jump lives in the caller.
bool decode(io::IReadFile* file, png_structp png, png_infop info, boost::intrusive_ptr<CImage>& out,
            std::vector<png_bytep>& rows)
{
    // The direct call gives 0 and goes on; a libpng error further down arrives here a second time
    // with a nonzero value.
    if (setjmp(png_jmpbuf(png)))
        return false;

    png_set_read_fn(png, file, pngRead);
    // loadImage has already consumed the signature, so libpng must be told not to look for it in
    // the stream.
    png_set_sig_bytes(png, 8);
    png_read_info(png, info);

    png_uint_32 width, height;
    int bitDepth, colourType;
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);
    if (width == 0 || height == 0 || width > MaxImageSide || height > MaxImageSide) {
        os::Printer::log("LOAD PNG: bad image size\n", file->getFileName(), ELL_ERROR);
        return false;
    }

    if (colourType == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (bitDepth < 8) {
        if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
            png_set_expand_gray_1_2_4_to_8(png);
        else
            png_set_packing(png);
    }
    // Transparency entries become an alpha channel, so a palette image that has them ends up with
    // four channels instead of three.
    if (png_get_valid(png, info, PNG_INFO_tRNS))
        png_set_tRNS_to_alpha(png);
    if (bitDepth == 16)
        png_set_strip_16(png);
    if (colourType == PNG_COLOR_TYPE_GRAY || colourType == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    // Adam7 files are read whole; asked before the update so libpng does not have to repair it.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Asked again because the conversions change the answer: a 4-bit palette image now reports
    // 8-bit RGB, or RGBA if it had transparency entries. The format choice below depends on these
    // new values.
    png_get_IHDR(png, info, &width, &height, &bitDepth, &colourType, nullptr, nullptr, nullptr);

    const E_PIXEL_FORMAT format = colourType == PNG_COLOR_TYPE_RGB_ALPHA ? EPF_R8G8B8A8 : EPF_R8G8B8;
    out.reset(new CImage(format, core::dimension2d<s32>((s32)width, (s32)height)), false);
    // libpng writes this many bytes at each row pointer, so the pitch has to match exactly: a
    // 5-pixel RGB row needs 15.
    if (!out->getData() || png_get_rowbytes(png, info) != out->getPitch()) {
        os::Printer::log("LOAD PNG: unexpected row layout\n", file->getFileName(), ELL_ERROR);
        return false;
    }
    rows.resize(height);
    u8* base = static_cast<u8*>(out->getData());
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = base + (std::size_t)y * out->getPitch();
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    return true;
}

} // namespace

bool CImageLoaderPng::isALoadableFileExtension(const char* fileName) const
{
    const char* ext = extensionOf(fileName);
    return std::strcmp(ext, ".png") == 0 || std::strcmp(ext, ".PNG") == 0;
}

bool CImageLoaderPng::isALoadableFileFormat(io::IReadFile* file) const
{
    png_byte sig[8];
    return file && file->read(sig, 8) == 8 && png_sig_cmp(sig, 0, 8) == 0;
}

boost::intrusive_ptr<CImage> CImageLoaderPng::loadImage(io::IReadFile* file) const
{
    if (!file)
        return nullptr;
    png_byte sig[8];
    if (file->read(sig, 8) != 8) {
        os::Printer::log("LOAD PNG: can't read file\n", file->getFileName(), ELL_ERROR);
        return nullptr;
    }
    if (png_sig_cmp(sig, 0, 8) != 0) {
        os::Printer::log("LOAD PNG: not really a png\n", file->getFileName(), ELL_ERROR);
        return nullptr;
    }
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, pngError, pngWarning);
    if (!png) {
        os::Printer::log("LOAD PNG: Internal PNG create read struct failure\n", file->getFileName(), ELL_ERROR);
        return nullptr;
    }
    png_infop info = png_create_info_struct(png);
    if (!info) {
        os::Printer::log("LOAD PNG: Internal PNG create info struct failure\n", file->getFileName(), ELL_ERROR);
        png_destroy_read_struct(&png, nullptr, nullptr);
        return nullptr;
    }
    boost::intrusive_ptr<CImage> image;
    std::vector<png_bytep> rows;
    const bool ok = decode(file, png, info, image, rows);
    // Reached on success and failure alike. After a failure, an image already allocated is
    // released when the local pointer goes out of scope.
    png_destroy_read_struct(&png, &info, nullptr);
    if (!ok)
        return nullptr;
    return image;
}

IImageLoader* createImageLoaderPNG() { return new CImageLoaderPng(); }

} // namespace video
} // namespace eng
