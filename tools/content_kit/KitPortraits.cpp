#include "KitPortraits.h"

#include "authoring/PngWriter.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace kit {

namespace {

uint32_t Rgba(float r, float g, float b, uint32_t a = 0xFF)
{
    const auto c = [](float v) { return uint32_t(std::clamp(v, 0.0f, 255.0f)); };
    return c(r) << 24 | c(g) << 16 | c(b) << 8 | a;
}

uint32_t Shade(uint32_t rgba, float light)
{
    return Rgba(float(rgba >> 24) * light, float((rgba >> 16) & 0xFF) * light, float((rgba >> 8) & 0xFF) * light);
}

// Which part of a fish facing left lies at (x, y), both from -1 to 1 across its box: 0 none,
// 1 body, 2 tail or fin, 3 eye.
int FishPart(float x, float y)
{
    if ((x + 0.45f) * (x + 0.45f) + (y + 0.12f) * (y + 0.12f) < 0.012f)
        return 3;
    if ((x + 0.05f) * (x + 0.05f) / 0.42f + y * y / 0.2f <= 1.0f)
        return 1;
    // The tail: a wedge opening to the right behind the body.
    if (x > 0.45f && x < 0.95f && std::fabs(y) < (x - 0.45f) * 1.1f + 0.06f)
        return 2;
    // The back fin.
    if (y < -0.3f && y > -0.62f && x > -0.25f && x < 0.25f && y > -0.62f + std::fabs(x) * 0.9f)
        return 2;
    return 0;
}

} // namespace

std::string FishPortrait(uint32_t rgba)
{
    constexpr int kSide = 64;
    std::vector<uint32_t> pixels(size_t(kSide) * kSide, 0);
    for (int py = 0; py < kSide; ++py)
        for (int px = 0; px < kSide; ++px) {
            const float x = (float(px) + 0.5f) / kSide * 2 - 1, y = (float(py) + 0.5f) / kSide * 2 - 1;
            const float r = std::hypot(x, y);
            if (r > 0.98f)
                continue;
            // Water, lighter towards the top, with a pale rim.
            uint32_t colour = r > 0.9f ? Rgba(200, 230, 240) : Rgba(40 - 20 * y, 110 - 40 * y, 170 - 30 * y);
            switch (FishPart(x * 1.15f, y * 1.15f - 0.05f)) {
            case 1:
                colour = Shade(rgba, 1.15f - 0.35f * y);
                break;
            case 2:
                colour = Shade(rgba, 0.75f);
                break;
            case 3:
                colour = Rgba(20, 20, 30);
                break;
            default:
                break;
            }
            pixels[size_t(py) * kSide + size_t(px)] = colour;
        }
    return authoring::PngRgba(kSide, kSide, pixels);
}

std::string HonourFrame(uint32_t rgba)
{
    constexpr int kSide = 64;
    std::vector<uint32_t> pixels(size_t(kSide) * kSide, 0);
    for (int py = 0; py < kSide; ++py)
        for (int px = 0; px < kSide; ++px) {
            const float x = (float(px) + 0.5f) / kSide * 2 - 1, y = (float(py) + 0.5f) / kSide * 2 - 1;
            const float r = std::hypot(x, y);
            if (r < 0.86f || r > 1.0f)
                continue;
            // Lit from the top left, with a bright line along the middle of the ring.
            const float light = 1.0f - 0.25f * (x + y) / std::max(r, 0.01f) * 0.5f + (std::fabs(r - 0.93f) < 0.02f ? 0.2f : 0);
            pixels[size_t(py) * kSide + size_t(px)] = Shade(rgba, light);
        }
    return authoring::PngRgba(kSide, kSide, pixels);
}

std::string WeekStar(uint32_t rgba)
{
    constexpr int kSide = 64;
    constexpr float kPi = 3.14159265f;
    // The star's centre and outer radius, in the picture's top right corner.
    constexpr float kCx = 0.62f, kCy = -0.62f, kOuter = 0.36f, kInner = 0.15f;
    std::vector<uint32_t> pixels(size_t(kSide) * kSide, 0);
    for (int py = 0; py < kSide; ++py)
        for (int px = 0; px < kSide; ++px) {
            const float x = (float(px) + 0.5f) / kSide * 2 - 1 - kCx, y = (float(py) + 0.5f) / kSide * 2 - 1 - kCy;
            const float r = std::hypot(x, y);
            // The edge's radius at this angle: from a point (angle 0 pointing up) to the notch
            // between two points, straight in between.
            const float a = std::fmod(std::atan2(x, -y) + 2 * kPi, 2 * kPi / 5) / (2 * kPi / 5);
            const float edge = kInner + (kOuter - kInner) * std::fabs(1 - 2 * a);
            if (r <= edge)
                pixels[size_t(py) * kSide + size_t(px)] = Shade(rgba, 1.1f - 0.5f * (y + kOuter));
            else if (r <= edge + 0.05f)
                pixels[size_t(py) * kSide + size_t(px)] = Rgba(60, 40, 10);
        }
    return authoring::PngRgba(kSide, kSide, pixels);
}

std::string SeaStrip(int width, int height, uint32_t fish)
{
    std::vector<uint32_t> pixels(size_t(width) * size_t(height));
    const float w = float(width), h = float(height);
    for (int py = 0; py < height; ++py)
        for (int px = 0; px < width; ++px) {
            const float y = float(py) / h;
            const float swell = 0.3f + 0.06f * std::sin(float(px) / w * 25.6f);
            uint32_t colour = y < swell ? Rgba(120 + 80 * y, 190 + 40 * y, 230)
                                        : Rgba(30 + 40 * (1 - y), 100 + 60 * (1 - y), 160);
            if (std::fabs(y - swell) < 0.04f)
                colour = Rgba(230, 245, 250);
            // A fish swimming left near the right end, and bubbles rising before it.
            const float fx = (float(px) - w * 0.78f) / (h * 0.5f), fy = (float(py) - h * 0.62f) / (h * 0.25f);
            if (const int part = FishPart(fx, fy); part == 1 || part == 2)
                colour = part == 1 ? fish : Rgba(240, 240, 240);
            else if (part == 3)
                colour = Rgba(20, 20, 30);
            for (const auto& [bx, by, br] : {std::array<float, 3>{0.62f, 0.5f, 0.08f}, {0.58f, 0.31f, 0.056f},
                                             {0.55f, 0.16f, 0.04f}})
                if (std::hypot(float(px) - bx * w, float(py) - by * h) < br * h)
                    colour = Rgba(220, 240, 250);
            pixels[size_t(py) * size_t(width) + size_t(px)] = colour;
        }
    return authoring::PngRgba(uint32_t(width), uint32_t(height), pixels);
}

std::string NoticeBanner()
{
    return SeaStrip(128, 32, 0xFA8C28FFu);
}

} // namespace kit
