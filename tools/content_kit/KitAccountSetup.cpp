/*
 * Lays out the account dialog in the lobby's movie spec and produces the portrait images that go
 * with it. AddAccountSetupClips sets the dialog's own box first, then three helpers add the step
 * panels to the same spec, and the closing and confirming parts come last. Clips are tied together
 * only by dotted paths that begin with kDlg, and every box is left, top, right, bottom in stage
 * coordinates, not relative to its parent. AddAccountSetupPictures is independent of this and only
 * appends files to its list.
 */
#include "KitAccountSetup.h"

#include "KitPortraits.h"

#include "authoring/PngWriter.h"

#include <cstdio>
#include <iterator>
#include <string>

namespace kit {

namespace account_setup_kit {

const std::string kDlg = "bgxingbie";

void AddGenderAndNickname(ScreenMovieSpec& lobby)
{
    const std::string p = kDlg + ".bgxuanzhe";
    AddClip(lobby, p, {120, 120, 840, 500});
    const struct {
        const char* button;
        const char* text;
        const char* light;
        const char* preview;
        int x;
    } genders[] = {{"btncoverhall01", "text03", "light02", "displaycallback_bgs", 160},
                   {"btncoverhall", "text01", "light01", "displaycallback_bg", 500}};
    // Both choices share one layout shifted by x: at 160 the light spans 154 to 466, at 500 it
    // spans 494 to 806, a rim of 6 around each button.
    for (const auto& g : genders) {
        AddClip(lobby, p + "." + g.light, {g.x - 6, 134, g.x + 306, 346});
        AddSpot(lobby, p + "." + g.preview, {g.x, 140, g.x + 300, 300});
        AddClip(lobby, p + "." + g.button, {g.x, 140, g.x + 300, 340});
        // The button covers the whole preview, so it is marked clear to let the figure beneath
        // show.
        lobby.clears.insert(p + "." + g.button);
        AddText(lobby, p + "." + g.text, {g.x + 90, 306, g.x + 210, 330});
    }
    AddText(lobby, p + ".text05", {160, 370, 300, 396});
    AddText(lobby, p + ".text06", {310, 366, 640, 400});
    AddText(lobby, p + ".txtShow", {310, 404, 640, 428});
}

void AddPortraits(ScreenMovieSpec& lobby)
{
    const std::string p = kDlg + ".bgxitou";
    AddClip(lobby, p, {120, 120, 840, 500});
    AddClip(lobby, p + ".bgdaotu", {140, 140, 820, 430});
    AddText(lobby, p + ".bgdaotu.text", {150, 144, 810, 168});
    // Six slots to a row, 110 apart: slot 6 starts at x 700, slot 7 wraps to 150, 296, and slot 11
    // ends at 690, 406, still inside bgdaotu. A third row would start at y 416 and overrun its
    // bottom edge of 430.
    for (int n = 1; n <= 11; ++n) {
        const std::string slot = p + ".bgdaotu.shan" + TwoDigits(n);
        const int x = 150 + ((n - 1) % 6) * 110, y = 176 + ((n - 1) / 6) * 120;
        AddClip(lobby, slot, {x, y, x + 100, y + 110});
        AddClip(lobby, slot + ".bghead", {x, y, x + 100, y + 110});
        AddSpot(lobby, slot + ".displaycallback_bg01", {x + 10, y + 10, x + 90, y + 100});
    }
    AddClip(lobby, p + ".btnjian", {700, 440, 820, 490});
    lobby.buttons.insert(p + ".btnjian");
}

void AddAccountFields(ScreenMovieSpec& lobby)
{
    const std::string p = kDlg + ".bgzhanghao";
    AddClip(lobby, p, {300, 120, 840, 500});
    AddText(lobby, p + ".text", {320, 130, 820, 154});
    // Rows are 90 apart and the three name series run at different offsets: row 0 has text04 and
    // txtShow01, row 2 has text02, text06 and txtShow03. Row 0 gets no text00.
    for (int i = 0; i < 3; ++i) {
        const int y = 170 + i * 90;
        if (i > 0)
            AddText(lobby, p + ".text0" + std::to_string(i), {320, y, 820, y + 22});
        AddText(lobby, p + ".text0" + std::to_string(4 + i), {320, y + 26, 820, y + 56});
        AddText(lobby, p + ".txtShow0" + std::to_string(i + 1), {320, y + 60, 820, y + 82});
    }
    // Takes the same box as bgzhanghao, so the two steps occupy one place.
    const std::string e = kDlg + ".bgyouxiang";
    AddClip(lobby, e, {300, 120, 840, 500});
    AddText(lobby, e + ".text", {320, 130, 820, 154});
    AddText(lobby, e + ".text01", {320, 200, 820, 232});
    AddText(lobby, e + ".text02", {320, 240, 820, 262});
    // The card ends at x 290, left of the 300 where the two panels above begin, so it can stand
    // beside either.
    const std::string card = kDlg + ".bgtouxiang";
    AddClip(lobby, card, {120, 120, 290, 330});
    AddSpot(lobby, card + ".displaycallback_bg", {130, 130, 280, 280});
    AddClip(lobby, card + ".btnvip", {130, 284, 170, 320});
    lobby.timelines[card + ".btnvip"] = 2;
    AddText(lobby, card + ".text", {174, 290, 288, 314});
}

} // namespace account_setup_kit

void AddAccountSetupClips(ScreenMovieSpec& lobby)
{
    using namespace account_setup_kit;
    // "bgxingbie" is one of the lobby's panels; its parts follow, the covers first.
    lobby.boxes[kDlg] = {0, 0, 960, 640};
    AddClip(lobby, kDlg + ".btncoverhall", {0, 0, 960, 640});
    lobby.clears.insert(kDlg + ".btncoverhall");
    AddText(lobby, kDlg + ".text", {140, 84, 820, 112});
    AddGenderAndNickname(lobby);
    AddPortraits(lobby);
    AddAccountFields(lobby);
    AddClip(lobby, kDlg + ".btnguan", {850, 80, 900, 130});
    lobby.buttons.insert(kDlg + ".btnguan");
    AddClip(lobby, kDlg + ".bgjisas", {380, 510, 580, 570});
    AddClip(lobby, kDlg + ".bgjisas.btnsjosa", {380, 510, 580, 570});
    lobby.buttons.insert(kDlg + ".bgjisas.btnsjosa");
    AddText(lobby, kDlg + ".bgjisas.btnsjosa.text", {400, 526, 560, 550});
    AddClip(lobby, kDlg + ".bgjisas.bgtip", {300, 450, 660, 505});
    lobby.timelines[kDlg + ".bgjisas.bgtip"] = 14;
    AddText(lobby, kDlg + ".text04", {310, 462, 650, 490});
}

void AddAccountSetupPictures(DataFiles& out)
{
    for (int n = 1; n <= 11; ++n) {
        // Each step adds 0x0B to the top byte and 0x0A to the next: n = 1 gives 0x3B5A70FF, n = 11
        // gives 0xA9BE70FF. No byte carries into another up to n = 17.
        const uint32_t colour = 0x305070FFu + uint32_t(n) * 0x0B0A0000u;
        out.push_back({"ui/icons/portrait/fish" + std::to_string(n) + ".png", FishPortrait(colour)});
    }
    out.push_back({"ui/icons/portrait/defaulticon.png", FishPortrait(0xF09040FFu)});
    // The honour groups' frames over a portrait, lowest first, and the week tiers' stars, best first.
    const uint32_t frames[] = {0xA0A8B0FFu, 0xB07040FFu, 0xC8C8D0FFu, 0xF0C030FFu, 0x90E0F0FFu, 0xE070F0FFu};
    // The zero in the name is fixed text, so the two-digit pattern holds for at most nine entries.
    for (size_t i = 0; i < std::size(frames); ++i)
        out.push_back({"ui/icons/portrait/head0" + std::to_string(i + 1) + ".png", HonourFrame(frames[i])});
    const uint32_t stars[] = {0xF8D030FFu, 0xD8D8E0FFu, 0xD08850FFu, 0x90C0E0FFu, 0xA0E0A0FFu};
    for (size_t i = 0; i < std::size(stars); ++i)
        out.push_back({"ui/icons/portrait/star0" + std::to_string(i + 1) + ".png", WeekStar(stars[i])});
    // The logo of a guild that has none of its own.
    out.push_back({"ui/icons/portrait/guild.png", authoring::PngSolid(64, 64, 0x2E8B57FFu)});
}

} // namespace kit
