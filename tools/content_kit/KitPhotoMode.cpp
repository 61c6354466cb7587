#include "KitPhotoMode.h"

#include "KitPortraits.h"
#include "authoring/TgaWriter.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

namespace {

const std::string kPhoto = "modephoto";
constexpr ScreenBox kPhotoFrameBox = {170, 84, 710, 584};
constexpr int kPhotoListLeft = 744, kPhotoListRight = 912;
constexpr int kPhotoListTop = 126, kPhotoRowPitch = 108, kPhotoRowHeight = 100;
constexpr int kPhotoListRows = 4;

// One background of the list: a picture spot and its highlight frame around it.
void AddPhotoSlot(ScreenMovieSpec& spec, const std::string& slot, int row)
{
    const ScreenBox box = {kPhotoListLeft, kPhotoListTop, kPhotoListRight, kPhotoListTop + kPhotoRowHeight};
    AddClearClip(spec, slot, box);
    spec.offsets[slot] = {0, (row - 1) * kPhotoRowPitch};
    AddClip(spec, slot + ".bglight", box);
    spec.colours[slot + ".bglight"] = 0xF0D050FF;
    AddSpot(spec, slot + ".displaycallback", {box.x0 + 6, box.y0 + 6, box.x1 - 6, box.y1 - 6});
}

// A 256 x 256 background: the sea from `top` at the surface to `deep` below, with light rays,
// a sandy floor of `sand` and bubbles.
std::string PhotoBackground(uint32_t top, uint32_t deep, uint32_t sand)
{
    constexpr int kSize = 256;
    auto mix = [](uint32_t a, uint32_t b, float t) {
        auto channel = [&](int shift) {
            const float ca = float((a >> shift) & 0xFF), cb = float((b >> shift) & 0xFF);
            return uint32_t(ca + (cb - ca) * t) << shift;
        };
        return channel(16) | channel(8) | channel(0);
    };
    std::vector<uint32_t> pixels(size_t(kSize) * kSize);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const float fy = float(y) / kSize, fx = float(x) / kSize;
            uint32_t colour = mix(top, deep, fy);
            // Slanted rays of light from the surface, fading with depth.
            if (std::fmod(fx * 5.0f + fy * 1.5f, 1.0f) < 0.18f && fy < 0.7f)
                colour = mix(colour, 0xFFFFFF, 0.18f * (1.0f - fy / 0.7f));
            // The floor's gentle dunes.
            if (fy > 0.82f + 0.03f * std::sin(fx * 12.0f))
                colour = sand;
            for (const auto& [bx, by, br] : {std::array<float, 3>{0.2f, 0.6f, 0.025f}, {0.24f, 0.45f, 0.018f},
                                             {0.8f, 0.35f, 0.03f}, {0.76f, 0.2f, 0.02f}})
                if (std::hypot(fx - bx, fy - by) < br)
                    colour = 0xDDF0FA;
            pixels[size_t(y) * kSize + size_t(x)] = colour;
        }
    return authoring::TgaRgb(kSize, kSize, pixels);
}

} // namespace

void AddPhotoModeClips(ScreenMovieSpec& lobby)
{
    lobby.boxes[kPhoto] = {0, 0, 960, 640};
    AddClearClip(lobby, kPhoto + ".btn", {0, 0, 960, 640});
    AddClip(lobby, kPhoto + ".bgtop", {20, 16, 940, 72});
    AddText(lobby, kPhoto + ".bgtop.text", {300, 28, 660, 60});
    lobby.centredTexts.insert(kPhoto + ".bgtop.text");
    // The back button's look with its label, under the button that takes the tap.
    AddClip(lobby, kPhoto + ".bgback", {30, 22, 130, 66});
    AddText(lobby, kPhoto + ".bgback.txtopenroom", {36, 30, 124, 58});
    lobby.centredTexts.insert(kPhoto + ".bgback.txtopenroom");
    AddButton(lobby, kPhoto + ".btnback", {30, 22, 130, 66});
    lobby.clears.insert(kPhoto + ".btnback");
    AddButton(lobby, kPhoto + ".btnWindowClose", {880, 22, 930, 66});
    AddSpot(lobby, kPhoto + ".displaycallback", {0, 0, 1, 1});
    // The frame's picture, the model over it and the logo in its corner, drawn in that order.
    AddSpot(lobby, kPhoto + ".displaycallback_photo", kPhotoFrameBox);
    AddSpot(lobby, kPhoto + ".displaycallback_3D", kPhotoFrameBox);
    AddSpot(lobby, kPhoto + ".displaycallback_logo",
            {kPhotoFrameBox.x1 - 140, kPhotoFrameBox.y1 - 40, kPhotoFrameBox.x1 - 12, kPhotoFrameBox.y1 - 8});
    AddClearClip(lobby, kPhoto + ".btnrotate", kPhotoFrameBox);
    // The background list: six slots in a group, four rows in sight through the mask.
    const ScreenBox listBox = {kPhotoListLeft, kPhotoListTop, kPhotoListRight,
                               kPhotoListTop + kPhotoListRows * kPhotoRowPitch - 8};
    // The list's window: its panel behind the slots, and the mask the pictures are clipped to.
    AddClip(lobby, kPhoto + ".bglist", {listBox.x0 - 8, listBox.y0 - 8, listBox.x1 + 8, listBox.y1 + 8});
    AddSpot(lobby, kPhoto + ".mask", listBox);
    AddClearClip(lobby, kPhoto + ".photogroup", listBox);
    for (int n = 1; n <= 6; ++n)
        AddPhotoSlot(lobby, kPhoto + ".photogroup.bgphotogroup0" + std::to_string(n), n);
    AddClearClip(lobby, kPhoto + ".btnSlide", listBox);
    AddButton(lobby, kPhoto + ".btnup", {796, 80, 860, 114});
    AddButton(lobby, kPhoto + ".btnbottom", {796, 566, 860, 600});
    // The pose buttons down the left side.
    AddButton(lobby, kPhoto + ".btnExpression", {30, 150, 150, 206});
    AddButton(lobby, kPhoto + ".btnstop", {30, 230, 150, 286});
    AddText(lobby, kPhoto + ".btnstop.txtdilatation", {38, 244, 142, 272});
    AddButton(lobby, kPhoto + ".btnsave", {30, 310, 150, 366});
    AddText(lobby, kPhoto + ".btnsave.txtdilatation", {38, 324, 142, 352});
    AddButton(lobby, kPhoto + ".btncamera", {30, 390, 150, 446});
    for (const char* button : {"btnstop", "btnsave", "btncamera", "btnExpression"})
        lobby.fourthFrameButtons.insert(kPhoto + "." + button);
    for (const char* text : {"btnstop.txtdilatation", "btnsave.txtdilatation"})
        lobby.centredTexts.insert(kPhoto + "." + text);
}

void AddPhotoModePictures(DataFiles& out)
{
    out.push_back({"texture/2d/bg_photo01.tga", PhotoBackground(0x64C8F0, 0x104A8C, 0xE6D29A)});
    out.push_back({"texture/2d/bg_photo02.tga", PhotoBackground(0x50E0C8, 0x0C5A5A, 0xD8C08A)});
    out.push_back({"texture/2d/bg_photo03.tga", PhotoBackground(0xF0B070, 0x3A2A6A, 0xC8A070)});
    out.push_back({"texture/2d/bg_photo04.tga", PhotoBackground(0x90A0F8, 0x141C4A, 0xB0B0C0)});
    // The logos of the Chinese, traditional Chinese and Vietnamese interfaces.
    out.push_back({"ui/copy_texture/splash_zh.png", SeaStrip(256, 64, 0xE63C3CFFu)});
    out.push_back({"ui/copy_texture/splash_zh03.png", SeaStrip(256, 64, 0xE6B43CFFu)});
    out.push_back({"ui/copy_texture/splash_vie.png", SeaStrip(256, 64, 0x3CC878FFu)});
}

} // namespace kit
