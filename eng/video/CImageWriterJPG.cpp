/*
 * Writes images as JPEG through libjpeg. writeImage validates the input, installs the error and
 * destination callbacks and calls encode, which converts one row at a time to R8G8B8 and feeds it
 * to the compressor. The compressor fills a 4096-byte buffer that the destination callbacks pass
 * on to the file. A library or write error jumps back into encode, which returns false; bytes
 * already written stay in the file.
 */
#include "eng/video/CImageWriterJPG.h"

#include "eng/io/IWriteFile.h"
#include "eng/os/Printer.h"
#include "eng/video/CImageLoaderUtil.h"
#include "eng/video/PixelFormatConvert.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

extern "C" {
#include <jerror.h>
#include <jpeglib.h>
}

namespace eng {
namespace video {

namespace {

const std::size_t OutputBufferSize = 4096;

struct SDestination {
    // Must stay the first member: the callbacks receive a pointer to Base and cast it to the whole
    // structure. SJpegWriteErrors relies on the same layout.
    jpeg_destination_mgr Base;
    io::IWriteFile* File;
    JOCTET* Buffer;
};

struct SJpegWriteErrors {
    jpeg_error_mgr Base;
    std::jmp_buf Jump;
};

void initDestination(j_compress_ptr cinfo)
{
    SDestination* dest = reinterpret_cast<SDestination*>(cinfo->dest);
    // Taken from the compressor's permanent pool, so jpeg_destroy_compress frees it and there is
    // no separate release.
    if (!dest->Buffer)
        dest->Buffer = static_cast<JOCTET*>(
            (*cinfo->mem->alloc_small)(reinterpret_cast<j_common_ptr>(cinfo), JPOOL_PERMANENT, OutputBufferSize));
    dest->Base.next_output_byte = dest->Buffer;
    dest->Base.free_in_buffer = OutputBufferSize;
}

boolean emptyOutputBuffer(j_compress_ptr cinfo)
{
    SDestination* dest = reinterpret_cast<SDestination*>(cinfo->dest);
    // The whole buffer is written without looking at free_in_buffer, since libjpeg calls this when
    // the buffer is full and does not keep that counter current at this point.
    if (dest->File->write(dest->Buffer, (u32)OutputBufferSize) != (s32)OutputBufferSize)
        ERREXIT(cinfo, JERR_FILE_WRITE);
    dest->Base.next_output_byte = dest->Buffer;
    dest->Base.free_in_buffer = OutputBufferSize;
    return TRUE;
}

void termDestination(j_compress_ptr cinfo)
{
    SDestination* dest = reinterpret_cast<SDestination*>(cinfo->dest);
    // Flushes the partly filled last buffer: with 1000 bytes free, 4096 - 1000 = 3096 are written.
    const u32 used = (u32)(OutputBufferSize - dest->Base.free_in_buffer);
    if (used && dest->File->write(dest->Buffer, used) != (s32)used)
        ERREXIT(cinfo, JERR_FILE_WRITE);
}

// A library error ends this write, not the process.
void jpegWriteErrorExit(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, text);
    os::Printer::log("JPEG FATAL ERROR", text, ELL_ERROR);
    // libjpeg requires that error_exit does not return. ERREXIT in the destination callbacks ends
    // up here as well.
    std::longjmp(reinterpret_cast<SJpegWriteErrors*>(cinfo->err)->Jump, 1);
}

void silentMessage(j_common_ptr) {}

bool encode(jpeg_compress_struct& cinfo, SJpegWriteErrors& err, SDestination& dest, const CImage& image, u32 quality,
            std::vector<u8>& row)
{
    // Set before the first library call, since creating the compressor can already fail. The jump
    // skips destructors, which is why the row vector belongs to writeImage.
    if (setjmp(err.Jump))
        return false;
    jpeg_create_compress(&cinfo);
    // Has to follow jpeg_create_compress, which clears the structure except for a few fields such
    // as err.
    cinfo.dest = &dest.Base;
    cinfo.image_width = (JDIMENSION)image.getWidth();
    cinfo.image_height = (JDIMENSION)image.getHeight();
    cinfo.input_components = 3;
    cinfo.in_color_space = JCS_RGB;
    // Chooses its settings from in_color_space, so the input description above must come first.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, (int)quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);

    const u32 width = (u32)image.getWidth();
    const u8* src = static_cast<const u8*>(image.getData());
    row.resize((std::size_t)width * 3);
    // jpeg_write_scanlines advances next_scanline, which is both the loop counter and the source
    // row index.
    while (cinfo.next_scanline < cinfo.image_height) {
        if (!pixel_format::convert(image.getColorFormat(), src + (std::size_t)cinfo.next_scanline * image.getPitch(),
                                   image.getPitch(), EPF_R8G8B8, row.data(), width * 3, width, 1, false)) {
            jpeg_abort_compress(&cinfo);
            return false;
        }
        JSAMPROW rowPointer = row.data();
        jpeg_write_scanlines(&cinfo, &rowPointer, 1);
    }
    jpeg_finish_compress(&cinfo);
    return true;
}

} // namespace

bool CImageWriterJPG::isAWriteableFileExtension(const char* fileName) const
{
    const char* ext = image_file::extensionOf(fileName);
    return std::strcmp(ext, ".jpg") == 0 || std::strcmp(ext, ".jpeg") == 0 || std::strcmp(ext, ".JPG") == 0 ||
           std::strcmp(ext, ".JPEG") == 0;
}

bool CImageWriterJPG::writeImage(io::IWriteFile* file, const boost::intrusive_ptr<CImage>& image, u32 param) const
{
    if (!file || !image || !image->getData() || image->getWidth() < 1 || image->getHeight() < 1)
        return false;
    // Block-compressed data has no separate pixel rows, which encode needs for stepping by pitch.
    if (pixel_format::isCompressed(image->getColorFormat()))
        return false;
    // 0 selects the default of 75 and larger values are capped, so 250 becomes 100 and 1 stays 1.
    const u32 quality = param == 0 ? 75 : (param > 100 ? 100 : param);

    jpeg_compress_struct cinfo;
    // If creation fails early, jpeg_destroy_compress still runs and must find a null memory
    // manager rather than garbage.
    std::memset(&cinfo, 0, sizeof(cinfo));
    SJpegWriteErrors err;
    cinfo.err = jpeg_std_error(&err.Base);
    err.Base.error_exit = jpegWriteErrorExit;
    err.Base.output_message = silentMessage;
    SDestination dest;
    std::memset(&dest, 0, sizeof(dest));
    dest.Base.init_destination = initDestination;
    dest.Base.empty_output_buffer = emptyOutputBuffer;
    dest.Base.term_destination = termDestination;
    dest.File = file;
    std::vector<u8> row;

    const bool ok = encode(cinfo, err, dest, *image, quality, row);
    // Needed after success and failure alike; it frees the pools, including the output buffer.
    jpeg_destroy_compress(&cinfo);
    return ok;
}

IImageWriter* createImageWriterJPG() { return new CImageWriterJPG(); }

} // namespace video
} // namespace eng
