#include "KitAchievementPopUps.h"

#include <string>

namespace kit {

namespace {

void AddClear(ScreenMovieSpec& spec, const std::string& path, const ScreenBox& box)
{
    AddClip(spec, path, box);
    spec.clears.insert(path);
}

// The banner plays to its middle, holds there, then plays out.
constexpr int kBannerFrames = 24;

void AddBanner(ScreenMovieSpec& overlay)
{
    const std::string d = "animachievement";
    const std::string b = d + ".animachievement";
    // The dialog's own clip only holds the banner: it stays shown between banners, so it draws
    // nothing and covers no place a tap might go.
    overlay.boxes[d] = {0, 0, 1, 1};
    overlay.clears.insert(d);
    // The banner's first frame, where it rests between entries, shows nothing.
    AddTimeline(overlay, b, {280, 12, 680, 100}, kBannerFrames);
    overlay.blankFirstFrames.insert(b);
    AddText(overlay, b + ".txtgameachunlock", {340, 16, 670, 36});
    AddText(overlay, b + ".txtgameachname", {340, 40, 670, 64});
    AddText(overlay, b + ".txtgameachgold", {340, 68, 670, 92});
    AddSpot(overlay, b + ".displayCallback", {290, 28, 334, 72});
    for (const char* part : {"bg", "bggold", "bgreefgem", "bgshell"})
        AddSpot(overlay, b + "." + part, {290, 28, 334, 72});
}

void AddObtainedPopUp(ScreenMovieSpec& overlay)
{
    const std::string p = "modellvup";
    overlay.boxes[p] = {200, 100, 760, 540};
    AddText(overlay, p + ".txtlvup", {220, 116, 740, 140});
    AddText(overlay, p + ".txtlvup01", {220, 144, 740, 164});
    AddText(overlay, p + ".txtlvup_01", {220, 116, 740, 140});
    AddText(overlay, p + ".txtlvup01_01", {220, 144, 740, 164});
    AddText(overlay, p + ".txtlv", {220, 168, 400, 188});
    AddText(overlay, p + ".txtlv01", {420, 168, 740, 188});
    AddText(overlay, p + ".txtinfotitle", {220, 192, 740, 212});
    AddText(overlay, p + ".txtinfo", {220, 392, 740, 416});
    AddText(overlay, p + ".txtinfo01", {220, 420, 740, 440});
    AddText(overlay, p + ".txtavatarname", {220, 392, 740, 416});
    AddText(overlay, p + ".txtavatarname01", {220, 420, 740, 440});
    AddText(overlay, p + ".txtreefgem", {560, 444, 740, 464});
    AddText(overlay, p + ".txtreefgem01", {560, 444, 740, 464});
    for (const char* group : {"bglight", "bgstargroup", "bgfish", "bglvgroup", "animetlight", "anim"})
        AddSpot(overlay, p + "." + group, {220, 116, 660, 388});
    for (const char* currency : {"bggold", "bgreefgem", "bgshell"})
        AddSpot(overlay, p + "." + currency, {520, 444, 552, 468});
    AddSpot(overlay, p + ".displaycallback", {330, 216, 630, 388});
    AddSpot(overlay, p + ".displaycallback01", {330, 216, 630, 388});
    AddSpot(overlay, p + ".displaycallback_bg", {0, 0, 960, 640});
    AddButton(overlay, p + ".btnok", {400, 476, 560, 524});
    AddText(overlay, p + ".btnok.txt", {410, 488, 550, 512});
    // The camera's group and the photo hint hold their texts and button where they show them.
    AddClear(overlay, p + ".bgcamera", {680, 110, 750, 186});
    AddButton(overlay, p + ".bgcamera.btncamera", {690, 114, 740, 164});
    AddText(overlay, p + ".bgcamera.text", {680, 166, 750, 184});
    AddClear(overlay, p + ".bgopen01", {220, 476, 390, 524});
    AddText(overlay, p + ".bgopen01.txtopenroom", {220, 490, 390, 510});
}

} // namespace

void AddAchievementPopUpClips(ScreenMovieSpec& overlay)
{
    AddBanner(overlay);
    AddObtainedPopUp(overlay);
}

} // namespace kit
