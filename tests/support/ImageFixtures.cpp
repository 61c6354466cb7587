/*
 * Makes and reads small image files in memory. BMP and TGA are put together byte by byte from the
 * caller's header values, which are not checked against the pixel data, so a header and its data
 * can disagree. PNG, JPEG and WebP go through libpng, libjpeg and libwebp, with callbacks or
 * memory buffers in place of files. In the PNG functions and the JPEG decoder a library error
 * jumps back to a setjmp point, which releases the library's structures and returns an empty or
 * default result.
 */
#include "support/ImageFixtures.h"

#include <png.h>
#include <webp/encode.h>

#include <csetjmp>
#include <cstdio>
#include <cstring>

extern "C" {
#include <jpeglib.h>
}

namespace testkit {

namespace {

// Low byte first whatever the host's byte order, as BMP requires: 0x0102 is stored as 02 01.
void put16(ImageBytes& b, uint16_t v)
{
    b.push_back((uint8_t)v);
    b.push_back((uint8_t)(v >> 8));
}
void put32(ImageBytes& b, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back((uint8_t)(v >> (8 * i)));
}

void pngWriteMem(png_structp png, png_bytep data, png_size_t len)
{
    ImageBytes* out = static_cast<ImageBytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + len);
}
// The vector needs no flushing, but the callback must exist: given null, libpng falls back to its
// own flush, which treats the io pointer as a FILE.
void pngFlushMem(png_structp) {}

struct PngReadState {
    const ImageBytes* data;
    size_t pos;
};
// png_error does not return; it jumps to the setjmp in decodePng, so the copy below never runs
// past the data. With 10 bytes, pos 8 and len 4, 12 > 10 ends the read.
void pngReadMem(png_structp png, png_bytep out, png_size_t len)
{
    PngReadState* s = static_cast<PngReadState*>(png_get_io_ptr(png));
    if (s->pos + len > s->data->size())
        png_error(png, "short");
    std::memcpy(out, s->data->data() + s->pos, len);
    s->pos += len;
}

// base has to stay the first member: libjpeg only knows the address of base, and jpegExit casts it
// back to the whole struct.
struct JpegErr {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};
// libjpeg requires that this handler does not return, and its standard one would exit the process.
void jpegExit(j_common_ptr c) { std::longjmp(reinterpret_cast<JpegErr*>(c->err)->jump, 1); }

} // namespace

// The pixels start after 54 bytes of headers and 4 bytes per entry, so 256 entries give offset
// 1078. A negative imageSize writes the real pixel length; any other value goes in as given. A
// negative height keeps its two's complement bits.
ImageBytes makeBmp(int32_t width, int32_t height, uint16_t bitsPerPixel, uint32_t compression,
                   const std::vector<uint32_t>& entries, const ImageBytes& pixels, int64_t imageSize)
{
    ImageBytes b;
    const uint32_t offset = 54 + 4 * (uint32_t)entries.size();
    b.push_back('B');
    b.push_back('M');
    put32(b, offset + (uint32_t)pixels.size());
    put32(b, 0);
    put32(b, offset);
    put32(b, 40);
    put32(b, (uint32_t)width);
    put32(b, (uint32_t)height);
    put16(b, 1);
    put16(b, bitsPerPixel);
    put32(b, compression);
    put32(b, imageSize < 0 ? (uint32_t)pixels.size() : (uint32_t)imageSize);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, 0);
    put32(b, 0);
    for (uint32_t e : entries)
        put32(b, e);
    b.insert(b.end(), pixels.begin(), pixels.end());
    return b;
}

// Pixels are stored blue first, with the alpha byte only when alpha is not negative: r=1, g=2,
// b=3, alpha=4 becomes 3 2 1 4. Depth and descriptor must follow the same choice.
ImageBytes solidTga(int width, int height, uint8_t r, uint8_t g, uint8_t b, int alpha)
{
    ImageBytes data;
    for (int i = 0; i < width * height; ++i) {
        data.insert(data.end(), {b, g, r});
        if (alpha >= 0)
            data.push_back(uint8_t(alpha));
    }
    return makeTga(uint16_t(width), uint16_t(height), 2, alpha >= 0 ? 32 : 24, alpha >= 0 ? 0x28 : 0x20, data, false);
}

ImageBytes makeTga(uint16_t width, uint16_t height, uint8_t imageType, uint8_t depth, uint8_t descriptor,
                   const ImageBytes& data, bool footer, uint8_t idLength)
{
    ImageBytes b(18, 0);
    b[0] = idLength;
    b[2] = imageType;
    b[12] = (uint8_t)width;
    b[13] = (uint8_t)(width >> 8);
    b[14] = (uint8_t)height;
    b[15] = (uint8_t)(height >> 8);
    b[16] = depth;
    b[17] = descriptor;
    // Filler for the ID field, which sits between header and data; a length of 28 runs from a to z
    // and ends in "ab".
    for (int i = 0; i < idLength; ++i)
        b.push_back((uint8_t)('a' + i % 26));
    b.insert(b.end(), data.begin(), data.end());
    if (footer) {
        // Eight zero bytes, the 17 characters of the signature and a closing zero byte make up the
        // 26.
        ImageBytes f(26, 0);
        std::memcpy(&f[8], "TRUEVISION-XFILE.", 17);
        b.insert(b.end(), f.begin(), f.end());
    }
    return b;
}

// rows must hold height rows packed as libpng expects, which is not checked; 16-bit samples go
// high byte first. A negative trnsGrey leaves the transparency chunk out.
ImageBytes encodePng(uint32_t width, uint32_t height, int colourType, int bitDepth, const ImageBytes& rows,
                     int trnsGrey, bool interlaced)
{
    ImageBytes out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        // A fresh vector, because out may already hold part of a file.
        return ImageBytes();
    }
    png_set_write_fn(png, &out, pngWriteMem, pngFlushMem);
    png_set_IHDR(png, info, width, height, bitDepth, colourType, interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (trnsGrey >= 0) {
        png_color_16 trans = {};
        trans.gray = (png_uint_16)trnsGrey;
        png_set_tRNS(png, info, nullptr, 0, &trans);
    }
    png_write_info(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    // Interlacing takes seven passes, otherwise one; each pass is given all full rows and libpng
    // picks the pixels it needs.
    const int passes = png_set_interlace_handling(png);
    for (int pass = 0; pass < passes; ++pass)
        for (uint32_t y = 0; y < height; ++y)
            png_write_row(png, const_cast<png_bytep>(rows.data() + y * rowBytes));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return out;
}

// No transformations are requested, so the rows keep the colour type and bit depth of the file.
DecodedPng decodePng(const ImageBytes& file)
{
    DecodedPng r;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    PngReadState state = {&file, 0};
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        return DecodedPng();
    }
    png_set_read_fn(png, &state, pngReadMem);
    png_read_info(png, info);
    r.width = png_get_image_width(png, info);
    r.height = png_get_image_height(png, info);
    r.colourType = png_get_color_type(png, info);
    r.bitDepth = png_get_bit_depth(png, info);
    const size_t rowBytes = png_get_rowbytes(png, info);
    r.rows.resize(rowBytes * r.height);
    for (uint32_t y = 0; y < r.height; ++y)
        png_read_row(png, r.rows.data() + y * rowBytes, nullptr);
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    r.ok = true;
    return r;
}

ImageBytes encodeJpeg(uint32_t width, uint32_t height, const ImageBytes& rgb, int quality, bool exifFirst)
{
    jpeg_compress_struct c;
    jpeg_error_mgr err;
    c.err = jpeg_std_error(&err);
    jpeg_create_compress(&c);
    unsigned char* mem = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&c, &mem, &size);
    c.image_width = width;
    c.image_height = height;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    // Must come after jpeg_set_defaults, which would switch the JFIF header on again. The Exif
    // marker then directly follows the start of the file.
    if (exifFirst)
        c.write_JFIF_header = FALSE;
    jpeg_start_compress(&c, TRUE);
    if (exifFirst) {
        // Only 8 bytes are written, leaving out the literal's own terminating zero.
        const char exif[] = "Exif\0\0MM";
        jpeg_write_marker(&c, JPEG_APP0 + 1, reinterpret_cast<const JOCTET*>(exif), 8);
    }
    for (uint32_t y = 0; y < height; ++y) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + y * width * 3);
        jpeg_write_scanlines(&c, &row, 1);
    }
    jpeg_finish_compress(&c);
    // mem and size are final only after jpeg_finish_compress. The buffer was allocated by libjpeg
    // but is the caller's to free, hence the copy first.
    ImageBytes out(mem, mem + size);
    jpeg_destroy_compress(&c);
    free(mem);
    return out;
}

DecodedJpeg decodeJpeg(const ImageBytes& file)
{
    DecodedJpeg r;
    jpeg_decompress_struct d;
    JpegErr err;
    d.err = jpeg_std_error(&err.base);
    err.base.error_exit = jpegExit;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&d);
        return DecodedJpeg();
    }
    jpeg_create_decompress(&d);
    jpeg_mem_src(&d, file.data(), (unsigned long)file.size());
    jpeg_read_header(&d, TRUE);
    // Has to sit between reading the header, which picks a default, and starting decompression,
    // which fixes the output size and components.
    d.out_color_space = JCS_RGB;
    jpeg_start_decompress(&d);
    r.width = d.output_width;
    r.height = d.output_height;
    r.components = d.output_components;
    r.pixels.resize((size_t)r.width * r.height * r.components);
    // jpeg_read_scanlines advances output_scanline, which both moves the row pointer and ends the
    // loop.
    while (d.output_scanline < d.output_height) {
        JSAMPROW row = r.pixels.data() + (size_t)d.output_scanline * r.width * r.components;
        jpeg_read_scanlines(&d, &row, 1);
    }
    jpeg_finish_decompress(&d);
    jpeg_destroy_decompress(&d);
    r.ok = true;
    return r;
}

// The stride is in bytes, 4 per pixel. On failure libwebp returns size 0 and a null buffer, giving
// an empty result. Its default settings may alter the colour of fully transparent pixels.
ImageBytes encodeWebpLossless(uint32_t width, uint32_t height, const ImageBytes& rgba)
{
    uint8_t* out = nullptr;
    const size_t size = WebPEncodeLosslessRGBA(rgba.data(), (int)width, (int)height, (int)width * 4, &out);
    ImageBytes bytes(out, out + size);
    WebPFree(out);
    return bytes;
}

} // namespace testkit
