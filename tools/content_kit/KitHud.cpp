#include "KitHud.h"

#include "authoring/PngWriter.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace kit {

namespace hud_kit {

// The start count-down runs 3-2-1-start at 24 frames a second (the clock starts it on a frame
// between 0 and 75); the map banner two seconds; the can't-eat icon 21 frames; the energy gauge
// 11 steps (frame 0 full); the joystick's arrow one frame per degree.
constexpr int kCountDownFrames = 96;
constexpr int kBannerFrames = 48;
constexpr int kCanNotEatFrames = 21;
constexpr int kGaugeFrames = 11;
constexpr int kArrowFrames = 360;
// The menu bar's opening and closing run; the HUD starts it half way (open).
constexpr int kMenuBarFrames = 10;
// The network signal's three strengths.
constexpr int kSignalFrames = 3;
// Health bars: frame 0 full, the last empty.
constexpr int kHealthBarFrames = 11;
// The temper loops (the happy one loops over 12-44), the rescue line, the fever timer's 100
// steps and the boss bar's fill.
constexpr int kTemperFrames = 60;
constexpr int kRescueFrames = 20;
constexpr int kFeverFrames = 100;
constexpr int kBossBarFrames = 50;

void AddGroup(ScreenMovieSpec& match, const std::string& path, const ScreenBox& box)
{
    AddClip(match, path, box);
    match.clears.insert(path);
}

// Bottom right: the speed-up button over its gauge, the stop button with the special item and
// the paid heal beside it, the two auto-use buttons and the switch of the watched player.
void AddActionButtons(ScreenMovieSpec& match, const std::string& hud)
{
    const std::string speedStop = hud + ".bgspeedstop";
    AddGroup(match, speedStop, {700, 560, 950, 636});
    AddButton(match, speedStop + ".btnstop", {874, 562, 946, 634});
    AddButton(match, speedStop + ".btnstop.btnstop", {880, 568, 940, 628});
    AddButton(match, speedStop + ".btnchange", {790, 562, 862, 634});
    AddSpot(match, speedStop + ".btnchange.displaycallback", {798, 570, 854, 626});
    AddGroup(match, speedStop + ".btnchange.bgitemnumber", {828, 606, 862, 634});
    AddText(match, speedStop + ".btnchange.bgitemnumber.text", {830, 608, 860, 632});
    AddButton(match, speedStop + ".btnhp", {706, 562, 778, 634});
    AddText(match, speedStop + ".btnhp.text01", {708, 600, 776, 630});

    AddGroup(match, hud + ".bggroup", {870, 460, 950, 552});
    AddButton(match, hud + ".bggroup.btnspeedup", {874, 462, 946, 534});
    AddTimeline(match, hud + ".bggroup.animespeedup", {874, 538, 946, 550}, kGaugeFrames);
    AddTimeline(match, hud + ".animetlight", {870, 458, 950, 538}, kGaugeFrames);
    AddButton(match, hud + ".btnskills", {790, 380, 862, 452});

    AddGroup(match, hud + ".bgprops", {786, 476, 866, 552});
    for (const char* slot : {"btnskill01", "btnskill02"}) {
        AddButton(match, hud + ".bgprops." + slot, {790, 478, 862, 550});
        AddSpot(match, hud + ".bgprops." + slot + ".displaycallback", {798, 486, 854, 542});
    }
    AddButton(match, hud + ".btnswitching", {706, 478, 778, 550});
}

// Top right: the menu bar with the in-match menu button and its signal, and the bar's toggle.
void AddMenuBar(ScreenMovieSpec& match, const std::string& hud)
{
    AddTimeline(match, hud + ".setting_hide", {876, 8, 952, 84}, kMenuBarFrames);
    AddButton(match, hud + ".setting_hide.btnIgm", {882, 14, 946, 78});
    AddClip(match, hud + ".setting_hide.btnIgm.bgigm", {882, 14, 946, 78});
    AddTimeline(match, hud + ".setting_hide.btnIgm.bgsignal", {886, 58, 910, 74}, kSignalFrames);
    AddButton(match, hud + ".btnshows", {824, 20, 868, 64});
    AddButton(match, hud + ".btnnews", {824, 70, 868, 114});
}

// Top middle: the digit timer (six digit images drawn by the HUD) and its second line.
void AddClock(ScreenMovieSpec& match, const std::string& hud)
{
    const std::string timer = hud + ".bggametime";
    AddClip(match, timer, {400, 8, 560, 52});
    for (int i = 1; i <= 6; ++i) {
        char name[24];
        std::snprintf(name, sizeof(name), ".displayCallback%02d", i);
        AddSpot(match, timer + name, {410 + (i - 1) * 24, 14, 432 + (i - 1) * 24, 46});
    }
    AddClip(match, timer + ".bgEndless", {540, 14, 556, 46});
    AddTimeline(match, timer + ".bgtime", {404, 14, 408, 46}, 2);
    AddClip(match, hud + ".bggametime02", {400, 56, 560, 80});
}

// The middle of the screen: the map banner, the start count-down, the goal tip and the tips.
void AddStart(ScreenMovieSpec& match, const std::string& hud)
{
    AddTimeline(match, hud + ".animetgamemap", {300, 150, 660, 210}, kBannerFrames);
    AddText(match, hud + ".animetgamemap.txtgamemap", {320, 170, 640, 200});
    const std::string count = hud + ".animationtime";
    AddTimeline(match, count, {360, 230, 600, 290}, kCountDownFrames);
    match.blankFirstFrames.insert(count);
    const char* parts[] = {"txt3", "txt2", "txt1", "txtstart"};
    for (int i = 0; i < 4; ++i)
        AddFittedText(match, count + "." + parts[i], {370 + i * 40, 250, 406 + i * 40, 280}, "Go!");

    const std::string tip = hud + ".bgtarget";
    AddClip(match, tip, {280, 90, 680, 200});
    AddButton(match, tip + ".btnclose", {640, 94, 676, 130});
    for (const char* title : {"txttarget", "txttarget01"})
        AddText(match, tip + "." + title, {300, 124, 630, 150});
    for (const char* info : {"txtinfo", "txtinfo01"})
        AddText(match, tip + "." + info, {300, 160, 660, 190});
    AddText(match, hud + ".texttip", {280, 400, 680, 430});
    AddText(match, hud + ".txttip", {280, 360, 680, 390});
}

// The left side: the combo, the round counter and the observer's label; the icons in the middle.
void AddSmallDisplays(ScreenMovieSpec& match, const std::string& hud)
{
    AddClip(match, hud + ".bgcombo01", {20, 110, 180, 160});
    AddText(match, hud + ".bgcombo01.text_score", {30, 124, 170, 152});
    AddClip(match, hud + ".bground", {20, 170, 180, 210});
    AddText(match, hud + ".bground.txtround", {30, 178, 170, 204});
    AddTimeline(match, hud + ".CanNotEat", {450, 250, 510, 310}, kCanNotEatFrames);
    AddTimeline(match, hud + ".animewelldone", {400, 300, 560, 350}, kBannerFrames);
    AddClip(match, hud + ".bgwatch", {380, 590, 580, 630});
    AddText(match, hud + ".bgwatch.text", {390, 598, 570, 624});
}

// The joystick: its pad and pull pad are drawn around their own origin, which the joystick puts
// under the finger; the pad starts at its home in the bottom left corner.
void AddJoystick(ScreenMovieSpec& match)
{
    const std::string root = "HUD_HMP";
    match.boxes[root] = {0, 0, 960, 640};
    match.clears.insert(root);
    AddClip(match, root + ".btnChat", {20, 20, 80, 80});
    // The joystick shows its pads when the player's control type or a touch asks for them.
    for (const char* idle : {".btnChat", ".directpad", ".bgtractionpad"})
        match.hiddenAtStart.insert(root + idle);
    const std::string pad = root + ".directpad";
    AddGroup(match, pad, {-90, -90, 90, 90});
    match.offsets[pad] = {117, 523};
    AddClip(match, pad + ".touchpadbak", {-90, -90, 90, 90});
    AddGroup(match, pad + ".oldstick", {-90, -90, 90, 90});
    AddGroup(match, pad + ".newstick", {-90, -90, 90, 90});
    AddGroup(match, pad + ".newstick.bgpull", {-90, -90, 90, 90});
    AddGroup(match, pad + ".newstick.bgdpad", {-90, -90, 90, 90});
    AddTimeline(match, pad + ".bgarrow", {-8, -88, 8, -66}, kArrowFrames);
    AddButton(match, pad + ".btnstick", {-30, -30, 30, 30});
    AddTimeline(match, pad + ".btnstick.bgprop01", {-24, -24, 24, 24}, 2);
    AddSpot(match, pad + ".btnstick.bgprop01.displaycallback", {-20, -20, 20, 20});
    AddButton(match, pad + ".btnspeedup", {60, -90, 100, -50});
    const std::string pull = root + ".bgtractionpad";
    AddGroup(match, pull, {-90, -90, 90, 90});
    match.offsets[pull] = {117, 523};
    AddClip(match, pull + ".bgpull", {-90, -90, 90, 90});
    AddButton(match, pull + ".btnspeedup", {-30, -30, 30, 30});
    AddButton(match, pull + ".btnprop", {40, -90, 90, -40});
    AddSpot(match, pull + ".btnprop.displaycallback", {44, -86, 86, -44});
}

// The skill bar: three slots the bar places behind the fish; a slot shows only its item.
void AddSkillBar(ScreenMovieSpec& match)
{
    const std::string root = "buttonSwitch";
    match.boxes[root] = {0, 0, 960, 640};
    match.clears.insert(root);
    for (int i = 1; i <= 3; ++i) {
        char name[24];
        std::snprintf(name, sizeof(name), ".skill%02d", i);
        const std::string slot = root + name;
        AddGroup(match, slot, {-20, -20, 20, 20});
        match.offsets[slot] = {100 * i, 0};
        AddGroup(match, slot + ".btn", {-20, -20, 20, 20});
        AddClip(match, slot + ".bgImg", {-20, -20, 20, 20});
        match.hiddenAtStart.insert(slot + ".bgImg");
        AddClip(match, slot + ".highlight", {-22, -22, 22, 22});
        match.hiddenAtStart.insert(slot + ".highlight");
        AddSpot(match, slot + ".displayCallback", {-18, -18, 18, 18});
        AddClip(match, slot + ".lock", {-10, -10, 10, 10});
        match.hiddenAtStart.insert(slot + ".lock");
    }
}

// The overtime presentation: the banner in two languages, its count-down and its line.
void AddOverTime(ScreenMovieSpec& match)
{
    const std::string group = "moduleovertimegroup";
    AddGroup(match, group, {0, 0, 960, 640});
    AddTimeline(match, group + ".animeresult_cn", {300, 150, 660, 210}, kBannerFrames);
    AddTimeline(match, group + ".animeresult_en", {300, 150, 660, 210}, kBannerFrames);
    AddTimeline(match, group + ".animationtime", {360, 230, 600, 290}, kCountDownFrames);
    match.blankFirstFrames.insert(group + ".animationtime");
    AddClip(match, group + ".animeresultinfo", {280, 300, 680, 350});
    AddText(match, group + ".animeresultinfo.text", {290, 312, 670, 340});
}

// A digit of seven segments (a top, b top right, c bottom right, d bottom, e bottom left,
// f top left, g middle) on a clear ground.
std::string DigitPicture(int digit, uint32_t colour)
{
    constexpr uint32_t kW = 16, kH = 24;
    static const char* const kSegments[] = {"abcdef", "bc", "abged", "abgcd", "fgbc",
                                            "afgcd", "afgedc", "abc", "abcdefg", "abcdfg"};
    std::vector<uint32_t> pixels(kW * kH, 0);
    auto fill = [&](uint32_t x0, uint32_t y0, uint32_t x1, uint32_t y1) {
        for (uint32_t y = y0; y < y1; ++y)
            for (uint32_t x = x0; x < x1; ++x)
                pixels[y * kW + x] = colour;
    };
    for (const char* seg = kSegments[digit]; *seg; ++seg) {
        switch (*seg) {
        case 'a': fill(3, 1, 13, 4); break;
        case 'b': fill(12, 2, 15, 12); break;
        case 'c': fill(12, 12, 15, 22); break;
        case 'd': fill(3, 20, 13, 23); break;
        case 'e': fill(1, 12, 4, 22); break;
        case 'f': fill(1, 2, 4, 12); break;
        default: fill(3, 10, 13, 13); break;
        }
    }
    return authoring::PngRgba(kW, kH, pixels);
}

// The slash between a count and its target.
std::string SlashPicture(uint32_t colour)
{
    constexpr uint32_t kW = 16, kH = 24;
    std::vector<uint32_t> pixels(kW * kH, 0);
    for (uint32_t y = 1; y < kH - 1; ++y) {
        const uint32_t x = (kH - 1 - y) * (kW - 4) / kH + 1;
        for (uint32_t dx = 0; dx < 3; ++dx)
            pixels[y * kW + x + dx] = colour;
    }
    return authoring::PngRgba(kW, kH, pixels);
}

// Marks the HUD moves over units: health bars (big and the boss modes' small ones), target tips,
// the tower's bar, the eat-info slots, temper, rescue and fever marks, drawn around their own
// origin; and the boss bar.
void AddUnitMarkers(ScreenMovieSpec& match, const std::string& hud)
{
    AddGroup(match, hud + ".bgenemybloodgroup", {0, 0, 960, 640});
    AddGroup(match, hud + ".bgxuetiaosmall", {0, 0, 960, 640});
    AddGroup(match, hud + ".bgTargetgroup", {0, 0, 960, 640});
    AddGroup(match, hud + ".bgdialogue", {0, 0, 960, 640});
    for (int i = 1; i <= 10; ++i) {
        char n[8];
        std::snprintf(n, sizeof(n), "%02d", i);
        AddTimeline(match, hud + ".bgenemybloodgroup.bgenemyblood" + n, {-30, 0, 30, 8}, kHealthBarFrames);
        AddTimeline(match, hud + ".bgxuetiaosmall.bgxuexiaoyu" + n, {-20, 0, 20, 6}, kHealthBarFrames);
        if (i > 8)
            continue;
        AddClip(match, hud + ".bgTargetgroup.bgTarget" + n, {-16, -16, 16, 16});
        AddTimeline(match, hud + ".bgTargetgroup.bgTarget" + n + ".anim", {-12, -12, 12, 12}, 2);
        AddClip(match, hud + ".bgdialogue.bgdialogue" + n, {-40, -30, 40, 0});
        AddText(match, hud + ".bgdialogue.bgdialogue" + n + ".txtdialogue", {-36, -28, 36, -2});
    }
    // Temper loops, the rescue count-down and the fever timer, placed over their fish.
    AddTimeline(match, hud + ".animbiaohan", {-14, -28, 14, 0}, kTemperFrames);
    AddTimeline(match, hud + ".animhappy", {-14, -28, 14, 0}, kTemperFrames);
    AddTimeline(match, hud + ".animtanhao", {-14, -28, 14, 0}, kTemperFrames);
    AddTimeline(match, hud + ".animliuhan", {-14, -28, 14, 0}, kTemperFrames);
    AddTimeline(match, hud + ".bgcountdownline", {-30, -6, 30, 0}, kRescueFrames);
    AddTimeline(match, hud + ".animeenergy", {-20, -20, 20, 20}, kFeverFrames);
    // The boss bar at the top centre with the boss's portrait at its right end.
    const std::string boss = hud + ".bgenemy";
    AddClip(match, boss, {300, 8, 660, 56});
    AddTimeline(match, boss + ".bganimyellow", {340, 14, 600, 28}, kBossBarFrames);
    AddTimeline(match, boss + ".bganimblue", {340, 14, 600, 28}, kBossBarFrames);
    AddClip(match, boss + ".bgpearl", {306, 12, 334, 40});
    AddText(match, boss + ".text", {340, 30, 600, 54});
    AddSpot(match, boss + ".displaycallback", {606, 8, 654, 56});
    AddClip(match, hud + ".bgbloodgroup", {-40, 0, 40, 24});
    AddTimeline(match, hud + ".bgbloodgroup.bgblood", {-36, 2, 36, 10}, kHealthBarFrames);
    AddText(match, hud + ".bgbloodgroup.text", {-36, 10, 36, 24});
}

} // namespace hud_kit

void AddHudPictures(DataFiles& out)
{
    for (int digit = 0; digit <= 9; ++digit) {
        char name[64];
        std::snprintf(name, sizeof(name), "texture/2d/number/shuzi%02d.png", digit);
        out.push_back({name, hud_kit::DigitPicture(digit, 0xF0F0F0FF)});
        std::snprintf(name, sizeof(name), "texture/2d/number/shuzi%04d.png", digit);
        out.push_back({name, hud_kit::DigitPicture(digit, 0xF03020FF)});
        // The target panel's counts: plain, and reached (and coins) in green.
        std::snprintf(name, sizeof(name), "texture/2d/number/shuzi%d.png", digit);
        out.push_back({name, hud_kit::DigitPicture(digit, 0xF0F0F0FF)});
        std::snprintf(name, sizeof(name), "texture/2d/number/shuzi%03d.png", digit);
        out.push_back({name, hud_kit::DigitPicture(digit, 0x40E060FF)});
    }
    out.push_back({"texture/2d/number/shuzi0_1.png", hud_kit::SlashPicture(0xF0F0F0FF)});
    // The story target's icons: time, score, fish and the bomb, each a coloured square.
    const std::pair<const char*, uint32_t> icons[] = {{"time.png", 0x60A0F0FF}, {"score.png", 0xF0D040FF},
                                                      {"fish01.png", 0x40C0C0FF}, {"fish02.png", 0x40A0E0FF},
                                                      {"zhadan.png", 0x303030FF}};
    for (const auto& [file, colour] : icons)
        out.push_back({std::string("texture/2d/number/") + file,
                       authoring::PngRgba(16, 16, std::vector<uint32_t>(16 * 16, colour))});
}

void AddHudClips(ScreenMovieSpec& match)
{
    const std::string hud = "dlgHud";
    match.boxes[hud] = {0, 0, 960, 640};
    match.clears.insert(hud);
    hud_kit::AddActionButtons(match, hud);
    hud_kit::AddMenuBar(match, hud);
    hud_kit::AddClock(match, hud);
    hud_kit::AddStart(match, hud);
    hud_kit::AddSmallDisplays(match, hud);
    hud_kit::AddUnitMarkers(match, hud);
    hud_kit::AddJoystick(match);
    hud_kit::AddSkillBar(match);
    hud_kit::AddOverTime(match);
}

} // namespace kit
