/*
 * Checks a drawn frame against a stored PNG and leaves pictures behind for a person to look at.
 * matchReference drives the rest: it writes the actual frame, then either overwrites the reference
 * in update mode or loads it, writes the difference picture and turns the measured difference into
 * a failure text. An empty text means a match. The only outside state is two environment
 * variables, read again on each use, and the files written.
 */
#include "support/ImageCompare.h"

#include "support/ImageFixtures.h"
#include "support/TempDir.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace testkit {

namespace {

std::string outputDir()
{
    const char* tmp = std::getenv("REEF_TEST_TMP");
    return tmp && *tmp ? tmp : "/tmp";
}

// Unset, empty and exactly "0" mean off; any other value, even "no", turns updating on.
bool updating()
{
    const char* v = std::getenv("REEF_UPDATE_REFERENCES");
    return v && *v && std::strcmp(v, "0") != 0;
}

} // namespace

// A rectangle may touch the far edges: in an image 10 wide, x=6 with w=4 is cropped, while x=7
// with w=4 returns the default 0x0 image.
RgbaImage cropImage(const RgbaImage& image, int x, int y, int w, int h)
{
    RgbaImage out;
    if (x < 0 || y < 0 || w < 0 || h < 0 || image.width < x + w || image.height < y + h)
        return out;
    out.width = w;
    out.height = h;
    out.pixels.resize(size_t(w) * size_t(h) * 4);
    const size_t rowBytes = size_t(w) * 4;
    for (int row = 0; row < h; ++row)
        std::copy_n(image.at(x, y + row), rowBytes, out.pixels.begin() + long(size_t(row) * rowBytes));
    return out;
}

// The buffer lengths are checked along with the dimensions, since the loop indexes both arrays by
// the actual image's size alone. On the early return the share keeps its default of 1.0, also for
// two empty images.
ImageDifference compareImages(const RgbaImage& actual, const RgbaImage& expected, int tolerance)
{
    ImageDifference d;
    d.sameSize = actual.width == expected.width && actual.height == expected.height &&
                 actual.pixels.size() == (size_t)actual.width * actual.height * 4 &&
                 expected.pixels.size() == actual.pixels.size();
    if (!d.sameSize || actual.pixels.empty())
        return d;
    // Raw pointers and no calls per channel: the runs compare whole frames many times, and a Debug
    // build keeps every call.
    const uint8_t* a = actual.pixels.data();
    const uint8_t* e = expected.pixels.data();
    const size_t size = actual.pixels.size();
    for (size_t i = 0; i < size; i += 4) {
        int pixelWorst = 0;
        for (size_t c = i; c < i + 4; c++) {
            const int diff = a[c] > e[c] ? a[c] - e[c] : e[c] - a[c];
            if (diff > pixelWorst)
                pixelWorst = diff;
        }
        // Taken before the tolerance test, so worst can be above 0 while no pixel counts as
        // differing.
        if (pixelWorst > d.worst)
            d.worst = pixelWorst;
        if (pixelWorst <= tolerance)
            continue;
        // Four bytes make a pixel: in an image 4 wide, i=44 is pixel 11, so x=3 and y=2.
        const int x = int(i / 4) % actual.width, y = int(i / 4) / actual.width;
        // The first differing pixel sets the whole box; starting from the default 0, left and top
        // could never grow to its position.
        if (d.differing++ == 0) {
            d.left = d.right = x;
            d.top = d.bottom = y;
        }
        d.left = std::min(d.left, x);
        d.right = std::max(d.right, x);
        d.top = std::min(d.top, y);
        d.bottom = std::max(d.bottom, y);
    }
    d.share = (double)d.differing / (double)(actual.pixels.size() / 4);
    return d;
}

// When the sizes do not match there is no reference pixel to read, so e points at the pixel itself
// and the whole picture turns red.
RgbaImage differenceImage(const RgbaImage& actual, const RgbaImage& expected, int tolerance)
{
    RgbaImage out = actual;
    const bool comparable = compareImages(actual, expected, tolerance).sameSize;
    for (int y = 0; y < out.height; y++)
        for (int x = 0; x < out.width; x++) {
            uint8_t* px = &out.pixels[((size_t)y * out.width + x) * 4];
            const uint8_t* e = comparable ? expected.at(x, y) : px;
            bool differs = !comparable;
            for (int c = 0; c < 4 && comparable; c++)
                differs = differs || std::abs((int)px[c] - (int)e[c]) > tolerance;
            const uint8_t dim[4] = {uint8_t(e[0] / 3), uint8_t(e[1] / 3), uint8_t(e[2] / 3), 255};
            const uint8_t red[4] = {255, 0, 0, 255};
            std::memcpy(px, differs ? red : dim, 4);
        }
    return out;
}

// No conversion is made: anything but 8-bit RGBA is refused, and out is changed only on success.
bool loadPng(const std::string& path, RgbaImage& out)
{
    const std::string bytes = ReadFileBytes(path);
    if (bytes.empty())
        return false;
    const DecodedPng png = decodePng(ImageBytes(bytes.begin(), bytes.end()));
    if (!png.ok || png.colourType != PNG_COLOR_TYPE_RGBA || png.bitDepth != 8 ||
        png.rows.size() != (size_t)png.width * png.height * 4)
        return false;
    out.width = (int)png.width;
    out.height = (int)png.height;
    out.pixels = png.rows;
    return true;
}

bool savePng(const std::string& path, const RgbaImage& image)
{
    const ImageBytes png =
        encodePng((uint32_t)image.width, (uint32_t)image.height, PNG_COLOR_TYPE_RGBA, 8, image.pixels);
    return !png.empty() && WriteFileBytes(path, std::string(png.begin(), png.end()));
}

std::string actualPath(const std::string& name) { return outputDir() + "/" + name + ".actual.png"; }

// The actual frame is written first, so it is there to look at even when the reference is missing.
// The share limit is inclusive: with maxShare 0.25 and 100 pixels, 25 differing pixels pass and 26
// fail.
std::string matchReference(const RgbaImage& actual, const std::string& referencePath, const std::string& name,
                           int tolerance, double maxShare)
{
    const std::string base = outputDir() + "/" + name;
    savePng(actualPath(name), actual);
    if (updating())
        return savePng(referencePath, actual) ? std::string() : "cannot write " + referencePath;
    RgbaImage expected;
    if (!loadPng(referencePath, expected))
        return "no reference " + referencePath + " (REEF_UPDATE_REFERENCES=1 writes it)";
    savePng(base + ".diff.png", differenceImage(actual, expected, tolerance));
    const ImageDifference d = compareImages(actual, expected, tolerance);
    std::ostringstream why;
    if (!d.sameSize)
        why << "size " << actual.width << "x" << actual.height << " against " << expected.width << "x"
            << expected.height;
    else if (d.share > maxShare)
        why << d.differing << " pixels (" << d.share * 100 << "%) differ by more than " << tolerance
            << ", worst by " << d.worst << ", within x " << d.left << "-" << d.right << " y " << d.top << "-"
            << d.bottom;
    if (!why.str().empty())
        why << "; see " << base << ".actual.png and " << base << ".diff.png";
    return why.str();
}

} // namespace testkit
