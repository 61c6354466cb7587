/*
 * Decodes Windows bitmaps into a CImage. loadImage validates the headers, reads the entries
 * between headers and pixels, then reads the pixel block and expands RLE data, so the later steps
 * see plain rows padded to 4 bytes. The bit depth then picks the branch: palette depths go through
 * a 16-bit palette, while 16-bit and masked 32-bit pixels may first get their alpha bits filled
 * in. The pixel_format functions write the final image, and a failure at any stage returns null.
 */
#include "eng/video/CImageLoaderBMP.h"

#include "eng/io/IReadFile.h"
#include "eng/os/Printer.h"
#include "eng/video/CImageLoaderUtil.h"
#include "eng/video/PixelFormatConvert.h"

#include <cstring>
#include <vector>

namespace eng {
namespace video {

using namespace image_file;

namespace {

// Expands RLE8 (bits 8) or RLE4 (bits 4) data into rows of rowSize bytes.
// Stops when the input or the output is used up; false on a malformed stream.
bool decodeRLE(const std::vector<u8>& in, u32 bits, u32 width, u32 height, u32 rowSize, std::vector<u8>& out)
{
    // Zeroed up front, so pixels skipped by moves, early row ends or a short stream stay at
    // palette index 0.
    out.assign((std::size_t)rowSize * height, 0);
    std::size_t i = 0;
    u32 x = 0, y = 0;
    auto put = [&](u32 value) {
        // Pixels outside the image are dropped but x still advances, so a run past the row's end
        // neither writes out of bounds nor wraps into the next row.
        if (x >= width || y >= height) {
            ++x;
            return;
        }
        u8* row = &out[(std::size_t)y * rowSize];
        if (bits == 8) {
            row[x] = (u8)value;
        } else {
            // Two 4-bit pixels share a byte, the even x in the high half; only one half is
            // replaced, so the neighbour survives.
            u8& b = row[x / 2];
            b = (x & 1) ? (u8)((b & 0xF0) | (value & 0x0F)) : (u8)((b & 0x0F) | ((value & 0x0F) << 4));
        }
        ++x;
    };
    while (i + 1 < in.size() && y < height) {
        const u32 count = in[i];
        const u32 value = in[i + 1];
        i += 2;
        if (count > 0) {
            // A 4-bit run alternates the two halves of value, high half first: count 5 with value
            // 0x12 writes 1, 2, 1, 2, 1.
            for (u32 k = 0; k < count; ++k)
                put(bits == 8 ? value : ((k & 1) ? (value & 0x0F) : (value >> 4)));
            continue;
        }
        switch (value) {
        case 0: // end of row
            x = 0;
            ++y;
            break;
        case 1: // end of bitmap
            return true;
        case 2: // move
            // A stream that ends inside a command keeps the pixels decoded so far.
            if (i + 1 >= in.size())
                return true;
            x += in[i];
            y += in[i + 1];
            i += 2;
            break;
        default: { // literal run, padded to 16 bits
            const u32 n = value;
            const std::size_t bytes = bits == 8 ? n : (n + 1) / 2;
            if (i + bytes > in.size())
                return true;
            for (u32 k = 0; k < n; ++k)
                put(bits == 8 ? in[i + k] : ((k & 1) ? (in[i + k / 2] & 0x0F) : (in[i + k / 2] >> 4)));
            // Steps over the pad byte as well: 5 literals at 4 bits take 3 bytes and move i by 4,
            // while 3 literals take 2 bytes and have no pad.
            i += bytes + (bytes & 1);
            break;
        }
        }
    }
    return true;
}

} // namespace

bool CImageLoaderBMP::isALoadableFileExtension(const char* fileName) const
{
    return nameContains(fileName, ".bmp") || nameContains(fileName, ".BMP");
}

bool CImageLoaderBMP::isALoadableFileFormat(io::IReadFile* file) const
{
    u8 magic[2];
    return file && file->read(magic, 2) == 2 && magic[0] == 'B' && magic[1] == 'M';
}

// The headers are read from the current position, while dataOffset is checked against the size of
// the whole file, so the file has to stand at its start on entry.
boost::intrusive_ptr<CImage> CImageLoaderBMP::loadImage(io::IReadFile* file) const
{
    if (!file)
        return nullptr;
    u8 h[54];
    if (file->read(h, 54) != 54 || h[0] != 'B' || h[1] != 'M') {
        logError("BMP: not a bitmap file", file);
        return nullptr;
    }
    const u32 dataOffset = le32(h + 10);
    const s32 rawWidth = (s32)le32(h + 18);
    const s32 rawHeight = (s32)le32(h + 22);
    const u32 bits = le16(h + 28);
    const u32 compression = le32(h + 30);
    u32 imageSize = le32(h + 34);
    if (compression >= 4) {
        logError("Compression mode not supported.", file);
        return nullptr;
    }
    // Bottom-up rows are the rule; a negative height stores them top-down.
    const bool flip = rawHeight > 0;
    const u32 width = rawWidth > 0 ? (u32)rawWidth : 0;
    // Negated in 64 bits, since the lowest s32 value has no positive s32 counterpart.
    const u32 height = rawHeight > 0 ? (u32)rawHeight : (rawHeight < 0 ? (u32)(-(s64)rawHeight) : 0);
    const long fileSize = file->getSize();
    if (width == 0 || height == 0 || width > MaxImageSide || height > MaxImageSide) {
        logError("BMP: bad image size", file);
        return nullptr;
    }
    if (dataOffset < 54 || (long)dataOffset > fileSize) {
        logError("BMP: bad pixel data offset", file);
        return nullptr;
    }

    // Rounded up to a multiple of 4. A size of 0, one that wraps to 0 (0xFFFFFFFE + 3 gives 1,
    // masked to 0) or one larger than the file holds is replaced by everything after dataOffset.
    imageSize = (imageSize + 3) & ~3u;
    if (imageSize == 0 || imageSize > (u64)(fileSize - dataOffset))
        imageSize = (u32)(fileSize - dataOffset);

    // Palette entries or bit-field masks lie between the headers and the pixels.
    u32 entryCount = (dataOffset - 54) / 4;
    // An offset of 1078 gives (1078 - 54) / 4 = 256 entries, a full 8-bit palette. Bytes beyond
    // that are not read here; the seek to dataOffset passes over them.
    if (entryCount > 256)
        entryCount = 256;
    std::vector<u8> entries((std::size_t)entryCount * 4);
    if (entryCount && file->read(entries.data(), entryCount * 4) != (s32)(entryCount * 4)) {
        logError("BMP: truncated palette", file);
        return nullptr;
    }
    // Absent entries read as 0, so a missing mask counts as an empty one.
    auto entry = [&](u32 k) { return k < entryCount ? le32(&entries[(std::size_t)k * 4]) : 0u; };

    std::vector<u8> data(imageSize);
    if (!file->seek((long)dataOffset) || (imageSize && file->read(data.data(), imageSize) != (s32)imageSize)) {
        logError("BMP: truncated pixel data", file);
        return nullptr;
    }

    // Whole bytes per row first, then padding to 4: 10 pixels at 4 bits need 5 bytes and take 8,
    // and 5 pixels at 24 bits need 15 and take 16.
    const u32 pitch = (u32)(((u64)width * bits + 7) / 8);
    const u32 rowSize = pitch + ((4 - pitch % 4) % 4);

    if (compression == 1 || compression == 2) {
        if ((compression == 1 && bits != 8) || (compression == 2 && bits != 4)) {
            logError("BMP format not supported", file);
            return nullptr;
        }
        std::vector<u8> expanded;
        // The output has rowSize * height bytes however short the input is, so the size check
        // below is needed for unexpanded rows only.
        decodeRLE(data, bits, width, height, rowSize, expanded);
        data.swap(expanded);
    } else if ((u64)rowSize * height > data.size()) {
        logError("BMP: truncated pixel data", file);
        return nullptr;
    }

    const core::dimension2d<s32> size((s32)width, (s32)height);
    boost::intrusive_ptr<CImage> image;

    if ((bits == 1 || bits == 4 || bits == 8) && compression != 3) {
        // Palette as 16-bit entries of the image format, a full 2^bits of them.
        u16 palette[256] = {};
        const u32 paletteSize = 1u << bits;
        if (bits == 1) {
            // One-bit images get fixed opaque black and white, with alpha in the lowest bit of
            // R5G5B5A1; the file's own entries are not used.
            palette[0] = 0x0001;
            palette[1] = 0xFFFF;
        } else {
            u8 bgra[256 * 4] = {};
            // A palette shorter than 2^bits leaves the remaining colours opaque black, so an index
            // past the file's entries still finds a defined colour.
            const u32 n = entryCount < paletteSize ? entryCount : paletteSize;
            if (n)
                std::memcpy(bgra, entries.data(), (std::size_t)n * 4);
            for (u32 k = 0; k < paletteSize; ++k)
                bgra[k * 4 + 3] = 0xFF;
            pixel_format::convert(EPF_B8G8R8A8, bgra, 0, EPF_R5G5B5A1, palette, 0, paletteSize, 1, false);
        }
        image = new CImage(EPF_R5G5B5A1, size);
        image->drop(); // the pointer holds the one reference
        if (!image->getData() || !pixel_format::unpackPalettized(data.data(), rowSize, bits, EPF_R5G5B5A1, palette,
                                                                 image->getData(), image->getPitch(), width, height,
                                                                 flip))
            return nullptr;
        return image;
    }

    if (bits == 16) {
        E_PIXEL_FORMAT fileFormat = EPF_A1R5G5B5, imageFormat = EPF_R5G5B5A1;
        // Plain 16-bit pixels hold 5 bits per colour and leave the top bit unused; setting it
        // makes them opaque.
        u32 orMask = 0x8000;
        if (compression == 3) {
            const u32 r = entry(0), g = entry(1), b = entry(2);
            // Alpha is taken to be the bits no colour mask claims: 0x7C00, 0x03E0 and 0x001F leave
            // 0x8000, while a 5-6-5 layout leaves 0.
            const u32 a = ~(r | g | b) & 0xFFFF;
            fileFormat = pixel_format::getFormat(r, g, b, a);
            // Masks of a wider format cannot describe 16-bit pixels.
            if (fileFormat == EPF_UNKNOWN || pixel_format::getBytesPerPixel(fileFormat) != 2) {
                logError("BMP format not supported", file);
                return nullptr;
            }
            imageFormat = fileFormat == EPF_A1R5G5B5 ? EPF_R5G5B5A1
                          : fileFormat == EPF_A4R4G4B4 ? EPF_R4G4B4A4
                                                       : fileFormat;
            const bool alphaStored = entryCount >= 4;
            // Stored alpha is kept only when the fourth mask names exactly the free bits;
            // otherwise those bits are set to make the pixels opaque.
            orMask = (!alphaStored || entry(3) != a) ? a : 0;
        }
        if (orMask) {
            for (u32 y = 0; y < height; ++y)
                for (u32 x = 0; x < width; ++x) {
                    u8* p = &data[(std::size_t)y * rowSize + x * 2];
                    const u32 v = le16(p) | orMask;
                    p[0] = (u8)v;
                    p[1] = (u8)(v >> 8);
                }
        }
        image = new CImage(imageFormat, size);
        image->drop();
        if (!image->getData() || !pixel_format::convert(fileFormat, data.data(), rowSize, imageFormat,
                                                        image->getData(), image->getPitch(), width, height, flip))
            return nullptr;
        return image;
    }

    if (bits == 24) {
        image = new CImage(EPF_R8G8B8, size);
        image->drop();
        if (!image->getData() || !pixel_format::convert(EPF_B8G8R8, data.data(), rowSize, EPF_R8G8B8,
                                                        image->getData(), image->getPitch(), width, height, flip))
            return nullptr;
        return image;
    }

    if (bits == 32) {
        E_PIXEL_FORMAT format = EPF_B8G8R8A8;
        if (compression == 3) {
            const u32 r = entry(0), g = entry(1), b = entry(2);
            const u32 a = ~(r | g | b);
            format = pixel_format::getFormat(r, g, b, a);
            if (format == EPF_UNKNOWN || pixel_format::getBytesPerPixel(format) != 4) {
                logError("BMP format not supported", file);
                return nullptr;
            }
            // A fourth entry that disagrees with the free bits gets them filled: with colour masks
            // over the low 24 bits and a fourth entry of 0, a is 0xFF000000 and the pixels become
            // opaque.
            if (entryCount >= 4 && entry(3) != a && (r | g | b) != 0xFFFFFFFFu) {
                for (u32 y = 0; y < height; ++y)
                    for (u32 x = 0; x < width; ++x) {
                        u8* p = &data[(std::size_t)y * rowSize + x * 4];
                        const u32 v = le32(p) | a;
                        p[0] = (u8)v, p[1] = (u8)(v >> 8), p[2] = (u8)(v >> 16), p[3] = (u8)(v >> 24);
                    }
            }
        }
        image = new CImage(format, size);
        image->drop();
        if (!image->getData() || !pixel_format::convert(format, data.data(), rowSize, format, image->getData(),
                                                        image->getPitch(), width, height, flip))
            return nullptr;
        return image;
    }

    // Palette depths in bit-field mode end here too, because the palette branch turns them away.
    logError("BMP: unsupported bit depth", file);
    return nullptr;
}

IImageLoader* createImageLoaderBMP() { return new CImageLoaderBMP(); }

} // namespace video
} // namespace eng
