#pragma once
// Compares a drawn image with a reference PNG kept in the repository. The actual image and a
// difference image (differing pixels red over a dimmed reference) are written as PNG beside the
// test output ($REEF_TEST_TMP, else the system temporary directory) for people to look at.
// Regenerating: run the test with REEF_UPDATE_REFERENCES=1; it writes the reference instead of
// comparing, and the new PNG is checked by eye before it is committed.
#include <cstdint>
#include <string>
#include <vector>

namespace testkit {

// RGBA, top row first.
struct RgbaImage {
    int width = 0, height = 0;
    std::vector<uint8_t> pixels;
    const uint8_t* at(int x, int y) const { return &pixels[((size_t)y * width + x) * 4]; }
};

struct ImageDifference {
    bool sameSize = false;
    int differing = 0;  // pixels with a channel off by more than the tolerance
    double share = 1.0; // differing / all pixels
    int worst = 0;      // the largest channel difference
    // The box around the differing pixels (valid when differing > 0), for a failure's text.
    int left = 0, top = 0, right = -1, bottom = -1;
};
ImageDifference compareImages(const RgbaImage& actual, const RgbaImage& expected, int tolerance);
// Differing pixels red, the others the reference dimmed to a third; the actual image's size.
RgbaImage differenceImage(const RgbaImage& actual, const RgbaImage& expected, int tolerance);

// The w x h pixels at (x, y); empty when the rectangle leaves the image.
RgbaImage cropImage(const RgbaImage& image, int x, int y, int w, int h);

bool loadPng(const std::string& path, RgbaImage& out);
bool savePng(const std::string& path, const RgbaImage& image);
// Where a run leaves its frame `name` for people to look at ($REEF_TEST_TMP/<name>.actual.png).
std::string actualPath(const std::string& name);

// Empty when `actual` matches the reference within a per-channel tolerance and share of
// differing pixels; otherwise what differs. Writes <name>.actual.png and <name>.diff.png.
std::string matchReference(const RgbaImage& actual, const std::string& referencePath, const std::string& name,
                           int tolerance, double maxShare);

} // namespace testkit
