#include "KitPrizes.h"

#include "authoring/PngWriter.h"
#include "authoring/ShapeModels.h"
#include "authoring/WavWriter.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

namespace {

// The number counts up over this many frames; the item changes at frame 11.
constexpr int kNumberFrames = 24;
// The digits 1 to 9 of the counting number, each its own shade.
constexpr int kDigits = 9;

void AddObtainedGoods(ScreenMovieSpec& overlay)
{
    const std::string p = "bggetitem";
    overlay.boxes[p] = {200, 80, 760, 560};
    AddSpot(overlay, p + ".displaycallback_bg", {0, 0, 960, 640});
    AddText(overlay, p + ".txtlvup_01", {220, 96, 740, 124});
    overlay.centredTexts.insert(p + ".txtlvup_01");
    // The counting number and the language's caption beside it.
    AddTimeline(overlay, p + ".animnumber", {380, 128, 580, 192}, kNumberFrames);
    overlay.colours[p + ".animnumber"] = 0x20406080u;
    AddSpot(overlay, p + ".displaycallback01", {420, 134, 460, 186});
    AddSpot(overlay, p + ".displaycallback02", {500, 134, 540, 186});
    AddClearClip(overlay, p + ".bglanguage", {530, 140, 600, 180});
    AddClearClip(overlay, p + ".bglvgroup", {220, 130, 740, 190});
    AddSpot(overlay, p + ".bglight", {300, 196, 660, 210});
    AddSpot(overlay, p + ".bgstargroup", {300, 212, 660, 224});
    overlay.colours[p + ".bglight"] = 0xFFF0A0FFu;
    overlay.colours[p + ".bgstargroup"] = 0xE0C040FFu;
    // The item block: its preview, the info line and the item's name.
    AddClearClip(overlay, p + ".bglotto", {220, 228, 740, 470});
    AddSpot(overlay, p + ".bglotto.displaycallback", {380, 232, 580, 392});
    AddText(overlay, p + ".bglotto.txtavatarname", {220, 400, 740, 428});
    overlay.centredTexts.insert(p + ".bglotto.txtavatarname");
    AddText(overlay, p + ".bglotto.txtinfo", {220, 432, 740, 456});
    overlay.centredTexts.insert(p + ".bglotto.txtinfo");
    // The whole panel takes a tap in the newcomer items; the buttons lie over it.
    AddClearClip(overlay, p + ".btn", {200, 80, 760, 470});
    AddButton(overlay, p + ".btnok", {400, 484, 560, 540});
    AddText(overlay, p + ".btnok.txt", {410, 498, 550, 526});
    overlay.centredTexts.insert(p + ".btnok.txt");
    AddSpot(overlay, p + ".anim", {400, 484, 560, 540});
    // Sharing: the camera and its hint, the open-room line.
    AddClearClip(overlay, p + ".bgcamera", {680, 96, 750, 170});
    AddButton(overlay, p + ".bgcamera.btncamera", {690, 96, 740, 146});
    AddText(overlay, p + ".bgcamera.text", {680, 148, 750, 168});
    AddClearClip(overlay, p + ".bgopen01", {220, 484, 390, 540});
    AddText(overlay, p + ".bgopen01.txtopenroom", {220, 500, 390, 524});
    AddSpot(overlay, p + ".animetlight", {680, 96, 690, 106});
}

void AddNewbieOffer(ScreenMovieSpec& overlay)
{
    const std::string p = "bgbigreward";
    overlay.boxes[p] = {220, 110, 740, 530};
    AddClearClip(overlay, p + ".bglangagetltle", {240, 124, 720, 160});
    AddText(overlay, p + ".bglangagetltle.text", {240, 128, 720, 156});
    overlay.initialTexts[p + ".bglangagetltle.text"] = "Newcomer package";
    overlay.centredTexts.insert(p + ".bglangagetltle.text");
    const std::string s = p + ".bgreward01";
    AddClip(overlay, s, {260, 170, 700, 500});
    AddText(overlay, s + ".text", {280, 190, 680, 222});
    overlay.centredTexts.insert(s + ".text");
    AddText(overlay, s + ".txtmoney", {280, 300, 480, 328});
    AddText(overlay, s + ".txtmoney01", {480, 300, 680, 328});
    AddSpot(overlay, s + ".bggot", {600, 180, 680, 230});
    AddButton(overlay, s + ".btn", {380, 420, 580, 480});
}

// A quarter second of a quiet tone that rises through it.
std::string Jingle()
{
    constexpr uint32_t kRate = 22050;
    std::vector<int16_t> samples(kRate / 4);
    double phase = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double hz = 880.0 + 440.0 * double(i) / double(samples.size());
        phase += 2.0 * 3.14159265358979 * hz / kRate;
        samples[i] = int16_t(2000.0 * std::sin(phase));
    }
    return authoring::WavPcm(1, kRate, 16, authoring::Pcm16Bytes(samples));
}

// A prize bubble: a box that shows the prize's picture on each face, with the place a coupon's
// goods are hung in.
std::string BubbleModel()
{
    authoring::ShapeModelSpec bubble;
    authoring::ShapeBox face;
    face.node = "bubble";
    face.size[0] = face.size[1] = face.size[2] = 1.2f;
    bubble.boxes.push_back(face);
    authoring::ShapeDummy hook;
    hook.node = "subModel";
    bubble.dummies.push_back(hook);
    bubble.textured = true;
    return authoring::ShapeModelBytes(bubble);
}

} // namespace

void AddPrizeClips(ScreenMovieSpec& overlay)
{
    AddObtainedGoods(overlay);
    AddNewbieOffer(overlay);
}

void AddPrizeFiles(DataFiles& out)
{
    for (int n = 1; n <= kDigits; ++n) {
        const uint32_t shade = 0x60u + uint32_t(n) * 0x10u;
        out.push_back({"ui/icons/number/number" + std::to_string(n) + ".png",
                       authoring::PngSolid(32, 48, (shade << 24) | (0xD0u << 16) | (0xF0u << 8) | 0xFFu)});
    }
    out.push_back({"ui/icons/item/medal.png", authoring::PngSolid(32, 32, 0xD09030FFu)});
    out.push_back({"ui/icons/item/item_cake .png", authoring::PngSolid(32, 32, 0xF0A0C0FFu)});
    out.push_back({"sound/sfxgamenewbiebonus.wav", Jingle()});
    out.push_back({"model/item/item_bubble/item_bubble.bdae", BubbleModel()});
}

} // namespace kit
