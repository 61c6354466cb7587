// Decoding 2048x2048 WebP, PNG and JPEG files through the engine's image readers against
// the same libraries called directly with the same output settings, on the same bytes.
// Both sides run in this process on warm memory; each result is a fresh buffer on both sides.
// Times are CPU seconds, the best of nine, the two sides interleaved.
//   ninja -C build/bench bench_images && build/bench/bench/bench_images [side]
#include "eng/io/IReadFile.h"
#include "eng/video/IImageLoader.h"

#include "support/ImageFixtures.h"

#include "Ratio.h"

#include <png.h>
#include <webp/decode.h>
#include <webp/encode.h>

#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

using namespace eng;
using testkit::ImageBytes;

namespace {

// A picture with smooth areas and some noise, so no codec has it too easy.
ImageBytes Picture(uint32_t side, int channels)
{
    ImageBytes px(size_t(side) * side * size_t(channels));
    uint32_t seed = 12345;
    for (uint32_t y = 0; y < side; ++y) {
        for (uint32_t x = 0; x < side; ++x) {
            seed = seed * 1103515245u + 12345u;
            const int noise = int((seed >> 16) & 15) - 8;
            uint8_t* p = &px[(size_t(y) * side + x) * size_t(channels)];
            p[0] = uint8_t(std::clamp(int(x * 255 / side) + noise, 0, 255));
            p[1] = uint8_t(std::clamp(int(y * 255 / side) + noise, 0, 255));
            p[2] = uint8_t(std::clamp(int((x ^ y) & 255) / 2 + 64 + noise, 0, 255));
            if (channels == 4)
                p[3] = uint8_t(255 - ((x + y) & 63));
        }
    }
    return px;
}

ImageBytes EncodeWebpLossy(uint32_t side, const ImageBytes& rgba)
{
    uint8_t* out = nullptr;
    const size_t size = WebPEncodeRGBA(rgba.data(), int(side), int(side), int(side) * 4, 80, &out);
    ImageBytes file(out, out + size);
    WebPFree(out);
    return file;
}

// libwebp as a program would call it: RGBA into a buffer of its own.
void WebpDirect(const ImageBytes& file)
{
    int w = 0, h = 0;
    uint8_t* px = WebPDecodeRGBA(file.data(), file.size(), &w, &h);
    if (!px)
        std::exit(1);
    WebPFree(px);
}

// libpng with the reader's transforms for an 8-bit RGBA file (none are needed): rows into one buffer.
void PngDirect(const ImageBytes& file)
{
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    FILE* in = fmemopen(const_cast<u8*>(file.data()), file.size(), "rb");
    std::vector<png_bytep> rows;
    u8* px = nullptr;
    if (!in || setjmp(png_jmpbuf(png)))
        std::exit(1);
    png_init_io(png, in);
    png_read_info(png, info);
    png_read_update_info(png, info);
    const png_uint_32 h = png_get_image_height(png, info);
    const size_t pitch = png_get_rowbytes(png, info);
    px = new u8[pitch * h];
    rows.resize(h);
    for (png_uint_32 y = 0; y < h; ++y)
        rows[y] = px + y * pitch;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(in);
    delete[] px;
}

// libjpeg with the reader's settings: RGB out, no fancy upsampling, rows into one buffer.
void JpegDirect(const ImageBytes& file)
{
    jpeg_decompress_struct cinfo;
    jpeg_error_mgr err;
    cinfo.err = jpeg_std_error(&err);
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, file.data(), (unsigned long)file.size());
    jpeg_read_header(&cinfo, TRUE);
    cinfo.out_color_space = JCS_RGB;
    cinfo.do_fancy_upsampling = FALSE;
    jpeg_start_decompress(&cinfo);
    const size_t pitch = size_t(cinfo.output_width) * 3;
    u8* px = new u8[pitch * cinfo.output_height];
    std::vector<JSAMPROW> rows(cinfo.output_height);
    for (JDIMENSION y = 0; y < cinfo.output_height; ++y)
        rows[y] = px + y * pitch;
    while (cinfo.output_scanline < cinfo.output_height)
        jpeg_read_scanlines(&cinfo, &rows[cinfo.output_scanline], cinfo.output_height - cinfo.output_scanline);
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    delete[] px;
}

// The engine's reader over a memory file of the same bytes, as a pack entry reaches it.
void Ours(video::IImageLoader* loader, const ImageBytes& file, const char* name)
{
    io::IReadFile* f = io::createMemoryReadFile(file.data(), long(file.size()), name, false);
    if (!loader->loadImage(f))
        std::exit(1);
    f->drop();
}

template <class Direct>
void Compare(const char* what, video::IImageLoader* loader, const ImageBytes& file, const char* name,
             const char* peer, Direct direct)
{
    Ours(loader, file, name); // warm both sides
    direct(file);
    double ours = 1e30, lib = 1e30;
    for (int round = 0; round < 3; ++round) { // interleaved, so load changes hit both sides
        ours = std::min(ours, bench::BestSeconds([&] { Ours(loader, file, name); }, 3));
        lib = std::min(lib, bench::BestSeconds([&] { direct(file); }, 3));
    }
    bench::Report(what, ours, peer, lib, 1.2);
    loader->drop();
}

} // namespace

int main(int argc, char** argv)
{
    const uint32_t side = argc > 1 ? uint32_t(std::atoi(argv[1])) : 2048;
    const ImageBytes rgba = Picture(side, 4), rgb = Picture(side, 3);
    const ImageBytes webpLossy = EncodeWebpLossy(side, rgba);
    const ImageBytes webpLossless = testkit::encodeWebpLossless(side, side, rgba);
    const ImageBytes png = testkit::encodePng(side, side, PNG_COLOR_TYPE_RGB_ALPHA, 8, rgba);
    const ImageBytes jpeg = testkit::encodeJpeg(side, side, rgb, 85);
    std::printf("%ux%u; files: WebP lossy %zu, WebP lossless %zu, PNG %zu, JPEG %zu bytes\n", side, side,
                webpLossy.size(), webpLossless.size(), png.size(), jpeg.size());

    Compare("WebP lossy decode", video::createImageLoaderWEBP(), webpLossy, "b.webp", "WebPDecodeRGBA", WebpDirect);
    Compare("WebP lossless decode", video::createImageLoaderWEBP(), webpLossless, "b.webp", "WebPDecodeRGBA",
            WebpDirect);
    Compare("PNG decode", video::createImageLoaderPNG(), png, "b.png", "libpng read_image", PngDirect);
    Compare("JPEG decode", video::createImageLoaderJPG(), jpeg, "b.jpg", "libjpeg read_scanlines", JpegDirect);
    return 0;
}
