#include "KitInMatch.h"

#include <cstdio>
#include <string>

namespace kit {

namespace in_match_kit {

// A star's reveal and a count-down's progress play through this many frames.
constexpr int kStarFrames = 8;
constexpr int kProgressFrames = 21;
// Buttons: normal, pressed, disabled (the rebirth's frame 2), and an observer's frame 3.
constexpr int kButtonFrames = 4;

void AddButtonClip(ScreenMovieSpec& match, const std::string& path, const ScreenBox& box)
{
    AddClip(match, path, box);
    match.timelines[path] = kButtonFrames;
}

void AddPause(ScreenMovieSpec& match)
{
    const std::string p = "moudlepause";
    match.boxes[p] = {120, 60, 840, 580};
    AddText(match, p + ".txttitle", {300, 80, 660, 120});
    AddClip(match, p + ".bgstart", {380, 520, 580, 560});
    AddText(match, p + ".bgstart.txtstart", {390, 525, 570, 555});
    // The enemy groups under the round's result: the result covers them while it shows.
    AddClip(match, p + ".bgenemy", {200, 140, 760, 420});
    for (int g = 1; g <= 2; ++g) {
        const int slots = g == 1 ? 4 : 3;
        AddClip(match, p + ".bggroup0" + std::to_string(g), {205, 150, 755, 390});
        for (int i = 1; i <= slots; ++i) {
            char slot[64];
            std::snprintf(slot, sizeof slot, "%s.bggroup0%d.bgfish%02d", p.c_str(), g, i);
            const int x = (g == 1 ? 210 : 270) + (i - 1) * 135;
            AddClip(match, slot, {x, 155, x + 120, 385});
            AddClip(match, std::string(slot) + ".displaycallback", {x, 160, x + 120, 340});
            match.clears.insert(std::string(slot) + ".displaycallback");
            AddText(match, std::string(slot) + ".text", {x, 350, x + 120, 380});
        }
    }
    AddClip(match, p + ".bgfinish", {200, 140, 760, 420});
    AddText(match, p + ".bgfinish.text", {260, 340, 700, 370});
    AddText(match, p + ".bgfinish.text01", {260, 375, 700, 405});
    for (int i = 1; i <= 3; ++i) {
        const std::string group = p + ".bgstaredge0" + std::to_string(i) + ".bgstargroup";
        const ScreenBox star = {250 + (i - 1) * 160, 180, 370 + (i - 1) * 160, 300};
        AddClip(match, p + ".bgstaredge0" + std::to_string(i), star);
        AddTimeline(match, group, star, kStarFrames);
        AddClip(match, group + ".animstar", star);
    }
    AddButtonClip(match, p + ".btnstop", {600, 470, 700, 530});
    AddButtonClip(match, p + ".btnplay", {720, 470, 820, 530});
}

void AddCountDown(ScreenMovieSpec& match)
{
    const std::string p = "moduleCountdown";
    match.boxes[p] = {240, 120, 720, 520};
    AddClip(match, p + ".bg", {240, 120, 720, 520});
    AddText(match, p + ".text", {280, 135, 680, 165});
    AddText(match, p + ".txtcountdown", {440, 180, 520, 240});
    AddTimeline(match, p + ".animlife", {280, 250, 680, 270}, kProgressFrames);
    AddTimeline(match, p + ".animdead", {280, 250, 680, 270}, kProgressFrames);
    AddText(match, p + ".txttip01", {280, 280, 680, 305});
    AddClip(match, p + ".displaycallback_fish", {270, 320, 390, 440});
    match.clears.insert(p + ".displaycallback_fish");
    AddClip(match, p + ".displayCallbackvip", {270, 445, 330, 470});
    match.clears.insert(p + ".displayCallbackvip");
    // The tip of an unlimited match, or the rebirths left above the tip of a limited one.
    AddText(match, p + ".txttip02", {400, 330, 700, 355});
    AddText(match, p + ".txttip03", {400, 330, 700, 355});
    AddText(match, p + ".txttip", {400, 360, 700, 385});
    AddButtonClip(match, p + ".btnEmpty", {420, 450, 560, 505});
}

void AddSlotChoice(ScreenMovieSpec& match)
{
    const std::string p = "modechoose";
    match.boxes[p] = {100, 60, 860, 580};
    AddText(match, p + ".txtguildintroduce", {200, 80, 760, 110});
    const char* options[] = {"btnchoose01", "btnchoose02"};
    for (int i = 0; i < 2; ++i) {
        const std::string button = p + "." + options[i];
        const ScreenBox box = {160 + i * 330, 140, 440 + i * 330, 360};
        AddButtonClip(match, button, box);
        AddText(match, button + ".text", {box.x0 + 20, box.y0 + 40, box.x1 - 20, box.y0 + 70});
        AddText(match, button + ".text01", {box.x0 + 20, box.y0 + 150, box.x1 - 20, box.y0 + 180});
    }
    AddClip(match, p + ".btnchoose01.bg01", {170, 150, 210, 190});
    AddButtonClip(match, p + ".btnset", {780, 70, 840, 130});
    AddText(match, p + ".textcount", {300, 520, 660, 550});
    AddText(match, p + ".textreward", {200, 390, 560, 500});
    AddClip(match, p + ".displaycallback_model", {600, 380, 760, 500});
    match.clears.insert(p + ".displaycallback_model");
}

void AddHelpTips(ScreenMovieSpec& match)
{
    const std::string p = "modelchatbubbleicegroup";
    match.boxes[p] = {0, 0, 960, 640};
    match.clears.insert(p);
    for (int i = 1; i <= 4; ++i) {
        char slot[64];
        std::snprintf(slot, sizeof slot, "%s.chatbubble%02d", p.c_str(), i);
        const std::string s = slot;
        const int y = 120 + (i - 1) * 90;
        AddClip(match, s, {20, y, 260, y + 70});
        match.clears.insert(s);
        AddClip(match, s + ".bghead", {20, y, 80, y + 60});
        AddClip(match, s + ".bghead.displaycallback", {24, y + 4, 76, y + 56});
        match.clears.insert(s + ".bghead.displaycallback");
        AddClip(match, s + ".bghead.bgvip", {60, y, 80, y + 16});
        AddClip(match, s + ".chatbubble", {84, y, 260, y + 60});
        AddClip(match, s + ".chatbubble.chatpanel01", {84, y, 260, y + 60});
        AddClip(match, s + ".chatbubble.chatpanel02", {84, y, 260, y + 60});
        AddText(match, s + ".txtpopwaitchat", {92, y + 18, 252, y + 44});
    }
}

// The story level's result: the won and lost panels with the score lines, the stars, the player's
// fish, head, name, level and experience, the reward groups of one to four slots and the button
// that leaves.
void AddStoryResult(ScreenMovieSpec& match)
{
    const std::string p = "moduleSinglesettle";
    match.boxes[p] = {80, 40, 880, 600};
    for (const char* panel : {"bgwingroup", "bglostgroup"})
        AddClip(match, p + "." + panel, {100, 60, 860, 250});
    const char* lines[][2] = {{"txtgame01", "txtscore01"}, {"txtgame02", "txtscore02"}};
    for (int i = 0; i < 2; ++i) {
        const int y = 90 + i * 40;
        AddText(match, p + ".bgwingroup." + lines[i][0], {140, y, 340, y + 30});
        AddText(match, p + ".bgwingroup." + lines[i][1], {360, y, 520, y + 30});
    }
    AddText(match, p + ".bgwingroup.txtscore", {360, 180, 520, 220});
    AddClip(match, p + ".bgstargroup", {550, 90, 850, 190});
    for (int i = 1; i <= 3; ++i) {
        const int x = 560 + (i - 1) * 95;
        AddButtonClip(match, p + ".bgstargroup.bgstar0" + std::to_string(i), {x, 100, x + 80, 180});
    }
    AddClip(match, p + ".displaycallback_fish", {110, 270, 250, 410});
    match.clears.insert(p + ".displaycallback_fish");
    AddClip(match, p + ".bgplayer02", {270, 270, 560, 350});
    AddClip(match, p + ".bgplayer02.displaycallback_head", {280, 280, 340, 340});
    match.clears.insert(p + ".bgplayer02.displaycallback_head");
    AddText(match, p + ".bgplayer02.textlv", {350, 280, 420, 310});
    AddText(match, p + ".bgplayer02.txtname", {350, 312, 550, 342});
    AddClip(match, p + ".bgfishexp", {580, 280, 700, 320});
    AddText(match, p + ".bgfishexp.text", {590, 285, 690, 315});
    AddTimeline(match, p + ".bgexpline", {270, 360, 700, 385}, kProgressFrames);
    AddText(match, p + ".txtrewardtitle", {110, 420, 400, 450});
    for (int g = 1; g <= 4; ++g) {
        const std::string group = p + ".bgcallbackgroup0" + std::to_string(g);
        AddClip(match, group, {110, 455, 860, 545});
        for (int i = 1; i <= g; ++i) {
            const int x = 120 + (i - 1) * 180;
            const std::string slot = group + ".bg0" + std::to_string(i);
            AddClip(match, slot, {x, 460, x + 170, 540});
            AddClip(match, slot + ".displaycallback", {x + 5, 465, x + 75, 535});
            match.clears.insert(slot + ".displaycallback");
            AddText(match, slot + ".text", {x + 80, 485, x + 165, 515});
        }
    }
    AddButtonClip(match, p + ".btnnext", {700, 550, 860, 595});
    AddText(match, p + ".btnnext.text", {710, 558, 850, 588});
}

} // namespace in_match_kit

void AddInMatchClips(ScreenMovieSpec& match)
{
    in_match_kit::AddPause(match);
    in_match_kit::AddCountDown(match);
    in_match_kit::AddSlotChoice(match);
    in_match_kit::AddHelpTips(match);
    in_match_kit::AddStoryResult(match);
}

} // namespace kit
