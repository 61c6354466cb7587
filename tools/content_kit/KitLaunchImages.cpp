#include "KitFiles.h"

#include "authoring/PngWriter.h"

#include <cstdint>
#include <vector>

namespace kit {

namespace {

uint32_t Mix(uint32_t a, uint32_t b, int num, int den)
{
    uint32_t out = 0xFF;
    for (int shift = 8; shift < 32; shift += 8) {
        const int ca = int((a >> shift) & 0xFF), cb = int((b >> shift) & 0xFF);
        out |= uint32_t(ca + (cb - ca) * num / den) << shift;
    }
    return out;
}

// The launch scene as the landscape screen shows it: open water fading into the deep, a sandy
// floor, and a round emblem in the middle.
uint32_t LaunchPixel(int x, int y, int w, int h)
{
    const int floor = h * 5 / 6;
    if (y >= floor)
        return Mix(0xD8C08AFFu, 0xA88850FFu, y - floor, h - floor);
    const int dx = x - w / 2, dy = y - h * 2 / 5, r = h / 5;
    if (dx * dx + dy * dy <= r * r)
        return dx * dx + dy * dy >= (r - r / 6) * (r - r / 6) ? 0xF4E6B0FFu : 0xF08838FFu;
    return Mix(0x3AA8D8FFu, 0x0A2A5AFFu, y, floor);
}

// The picture of a w x h screen; a portrait one is stored turned a quarter turn clockwise, as
// the device's launch images are.
std::string LaunchImage(int w, int h, bool portrait)
{
    const int pw = portrait ? h : w, ph = portrait ? w : h;
    std::vector<uint32_t> rgba(size_t(pw) * ph);
    for (int py = 0; py < ph; ++py)
        for (int px = 0; px < pw; ++px)
            rgba[size_t(py) * pw + px] = portrait ? LaunchPixel(py, h - 1 - px, w, h) : LaunchPixel(px, py, w, h);
    return authoring::PngRgba(uint32_t(pw), uint32_t(ph), rgba);
}

} // namespace

void AddLaunchImages(DataFiles& out)
{
    out.push_back({"Default.png", LaunchImage(480, 320, true)});
    out.push_back({"Default@2x.png", LaunchImage(960, 640, true)});
    out.push_back({"Default-568h@2x.png", LaunchImage(1136, 640, true)});
    out.push_back({"Default-Landscape.png", LaunchImage(1024, 768, false)});
}

} // namespace kit
