/*
 * Decodes JPEG files to 24-bit RGB images with libjpeg, reading from one memory buffer. loadImage
 * owns the decoder, the error manager, the pixel buffer and the row table, and decode fills them.
 * libjpeg reports fatal errors through errorExit, which jumps back into decode instead of
 * returning; decode then returns false and loadImage cleans up. A truncated file is closed off
 * with an artificial end marker, so it can still give a picture.
 */
#include "eng/video/CImageLoaderJPG.h"

#include "eng/io/IReadFile.h"
#include "eng/os/Printer.h"
#include "eng/video/CImageLoaderUtil.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

extern "C" {
#include <jpeglib.h>
#include <jerror.h>
}

namespace eng {
namespace video {

using namespace image_file;

namespace {

// Base has to stay the first member: libjpeg knows only the jpeg_error_mgr pointer, and errorExit
// casts it back to reach Jump.
struct SErrorManager {
    jpeg_error_mgr Base;
    std::jmp_buf Jump;
};

// Called by errorExit and also by libjpeg's default warning handler, so warnings such as the one
// from fillInputBuffer are logged here too.
void outputMessage(j_common_ptr cinfo)
{
    char text[JMSG_LENGTH_MAX > 200 ? JMSG_LENGTH_MAX : 200];
    (*cinfo->err->format_message)(cinfo, text);
    text[199] = 0;
    os::Printer::log("JPEG FATAL ERROR", text, ELL_ERROR);
}

// libjpeg requires that this does not return, hence the jump. The message is written first, while
// cinfo still describes the error.
void errorExit(j_common_ptr cinfo)
{
    (*cinfo->err->output_message)(cinfo);
    SErrorManager* err = reinterpret_cast<SErrorManager*>(cinfo->err);
    std::longjmp(err->Jump, 1);
}

// The whole file is the one source buffer.
void initSource(j_decompress_ptr) {}
void termSource(j_decompress_ptr) {}

// Past the end of the data the decoder is fed an end-of-image marker, so a
// truncated file ends instead of asking for more forever.
boolean fillInputBuffer(j_decompress_ptr cinfo)
{
    static const JOCTET EndOfImage[2] = {0xFF, JPEG_EOI};
    WARNMS(cinfo, JWRN_JPEG_EOF);
    cinfo->src->next_input_byte = EndOfImage;
    cinfo->src->bytes_in_buffer = 2;
    return TRUE;
}

void skipInputData(j_decompress_ptr cinfo, long count)
{
    if (count <= 0)
        return;
    jpeg_source_mgr* src = cinfo->src;
    // A skip past the end just empties the buffer; the decoder's next request for data then goes
    // to fillInputBuffer.
    if ((std::size_t)count > src->bytes_in_buffer) {
        src->next_input_byte += src->bytes_in_buffer;
        src->bytes_in_buffer = 0;
        return;
    }
    src->next_input_byte += count;
    src->bytes_in_buffer -= (std::size_t)count;
}

// Everything that must survive a long jump lives in the caller.
bool decode(io::IReadFile* file, jpeg_decompress_struct& cinfo, SErrorManager& err, jpeg_source_mgr& src,
            const u8* data, std::size_t size, u8*& pixels, std::vector<JSAMPROW>& rows)
{
    // Set before the first library call, as even creating the decoder can raise an error. After a
    // jump control comes back here with a nonzero value.
    if (setjmp(err.Jump))
        return false;

    jpeg_create_decompress(&cinfo);
    src.init_source = initSource;
    src.fill_input_buffer = fillInputBuffer;
    src.skip_input_data = skipInputData;
    src.resync_to_restart = jpeg_resync_to_restart;
    src.term_source = termSource;
    src.next_input_byte = data;
    src.bytes_in_buffer = size;
    cinfo.src = &src;

    jpeg_read_header(&cinfo, TRUE);
    // Output settings go between reading the header, which resets them to defaults, and starting
    // the decoder, which applies them.
    cinfo.out_color_space = JCS_RGB;
    cinfo.out_color_components = 3;
    cinfo.do_fancy_upsampling = FALSE;
    if (cinfo.image_width == 0 || cinfo.image_height == 0 || cinfo.image_width > MaxImageSide ||
        cinfo.image_height > MaxImageSide) {
        os::Printer::log("JPEG: bad image size", file->getFileName(), ELL_ERROR);
        return false;
    }
    jpeg_start_decompress(&cinfo);
    if (cinfo.output_components != 3) {
        os::Printer::log("JPEG: unexpected component count", file->getFileName(), ELL_ERROR);
        return false;
    }
    const u32 rowSize = cinfo.output_width * 3;
    const u32 height = cinfo.output_height;
    // Stored through the caller's reference, so loadImage can free the buffer if a later scanline
    // fails.
    pixels = new u8[(std::size_t)rowSize * height];
    rows.resize(height);
    for (u32 y = 0; y < height; ++y)
        rows[y] = pixels + (std::size_t)y * rowSize;
    // One call may deliver fewer rows than asked for; output_scanline counts those done and so
    // picks the next row pointer.
    while (cinfo.output_scanline < cinfo.output_height)
        jpeg_read_scanlines(&cinfo, &rows[cinfo.output_scanline], cinfo.output_height - cinfo.output_scanline);
    jpeg_finish_decompress(&cinfo);
    return true;
}

} // namespace

bool CImageLoaderJPG::isALoadableFileExtension(const char* fileName) const
{
    return nameContains(fileName, ".jpg") || nameContains(fileName, ".JPG");
}

bool CImageLoaderJPG::isALoadableFileFormat(io::IReadFile* file) const
{
    if (!file || file->getSize() < 10)
        return false;
    u8 tag[4];
    if (!file->seek(6) || file->read(tag, 4) != 4)
        return false;
    // The tag follows the 2-byte start marker, a 2-byte segment marker and a 2-byte length, hence
    // offset 6 and the minimum size of 10.
    return std::memcmp(tag, "JFIF", 4) == 0 || std::memcmp(tag, "FIFJ", 4) == 0;
}

boost::intrusive_ptr<CImage> CImageLoaderJPG::loadImage(io::IReadFile* file) const
{
    if (!file)
        return nullptr;
    std::vector<u8> storage;
    std::size_t size = 0;
    const u8* data = restOf(file, storage, size);
    if (!data || size == 0) {
        logError("JPEG: cannot read file", file);
        return nullptr;
    }
    jpeg_decompress_struct cinfo;
    std::memset(&cinfo, 0, sizeof(cinfo));
    SErrorManager err;
    // The error manager must be in place before decode creates the decompressor, which reports its
    // own failures through it.
    cinfo.err = jpeg_std_error(&err.Base);
    err.Base.error_exit = errorExit;
    err.Base.output_message = outputMessage;
    jpeg_source_mgr src;
    std::memset(&src, 0, sizeof(src));
    u8* pixels = nullptr;
    std::vector<JSAMPROW> rows;

    const bool ok = decode(file, cinfo, err, src, data, size, pixels, rows);
    // Runs on success and failure alike to release libjpeg's memory; the output size fields in
    // cinfo stay readable for the image below.
    jpeg_destroy_decompress(&cinfo);
    if (!ok) {
        // Still null if decoding stopped before the allocation, which delete[] accepts.
        delete[] pixels;
        return nullptr;
    }
    // The final false makes the pointer adopt the reference that new created instead of adding a
    // second.
    return boost::intrusive_ptr<CImage>(new CImage(EPF_R8G8B8, core::dimension2d<s32>((s32)cinfo.output_width,
                                                                                       (s32)cinfo.output_height),
                                                   pixels, true, true),
                                        false);
}

IImageLoader* createImageLoaderJPG() { return new CImageLoaderJPG(); }

} // namespace video
} // namespace eng
