#include "KitMatchGoal.h"

#include <cstdio>
#include <string>

namespace kit {

namespace match_goal_kit {

// A completed target's animation and a score-table row's slide-in.
constexpr int kCompleteFrames = 6;
constexpr int kRowAnimFrames = 6;
// Buttons: normal, pressed.
constexpr int kButtonFrames = 2;

std::string Numbered(const char* format, int n)
{
    char name[40];
    std::snprintf(name, sizeof name, format, n);
    return name;
}

void AddPveTargets(ScreenMovieSpec& match)
{
    const std::string p = "modetarget";
    match.boxes[p] = {200, 90, 760, 560};
    AddText(match, p + ".txttitle", {230, 100, 680, 135});
    AddClip(match, p + ".btnWindowClose", {700, 100, 745, 140});
    match.timelines[p + ".btnWindowClose"] = kButtonFrames;
    for (int i = 1; i <= 5; ++i) {
        const std::string l = p + "." + Numbered("bginfoline%02d", i);
        const int y = 150 + (i - 1) * 80;
        AddClip(match, l, {220, y, 740, y + 70});
        AddText(match, l + ".txtinfo", {235, y + 8, 560, y + 36});
        AddText(match, l + ".txtTaskReward", {235, y + 38, 560, y + 64});
        AddClip(match, l + ".bgtarget", {660, y + 10, 720, y + 60});
        AddClip(match, l + ".bgfinish", {660, y + 10, 720, y + 60});
        AddTimeline(match, l + ".bgfinish.animecomplete", {665, y + 15, 715, y + 55}, kCompleteFrames);
    }
}

// One score-table row: rank, name, eat count, score, level, portrait and its marks.
void AddRankRow(ScreenMovieSpec& match, const std::string& row, int y, bool team, bool marker)
{
    AddClip(match, row, {130, y, 830, y + 44});
    AddText(match, row + ".txtAPRaakSubRink", {140, y + 8, 190, y + 36});
    AddSpot(match, row + ".displaycallback", {200, y + 4, 236, y + 40});
    AddClip(match, row + ".btnIcon", {200, y + 4, 236, y + 40});
    match.clears.insert(row + ".btnIcon");
    AddClip(match, row + ".bgvip", {226, y + 2, 240, y + 14});
    AddClip(match, row + ".bglv", {250, y + 8, 290, y + 36});
    AddText(match, row + ".txtlv", {252, y + 8, 290, y + 36});
    AddText(match, row + ".txtAPRaakSubPlayer", {300, y + 8, 520, y + 36});
    AddText(match, row + ".txtAPRaakSubEat", {530, y + 8, 600, y + 36});
    if (team)
        AddText(match, row + ".txtAPRaakSubSlash", {600, y + 8, 615, y + 36});
    AddText(match, row + ".txtScore", {630, y + 8, 700, y + 36});
    AddText(match, row + ".txtAPRaakSubScore", {700, y + 8, 820, y + 36});
    if (marker)
        AddClip(match, row + (team ? ".bgteamme" : ".bgAPRaakredline"), {130, y + 40, 830, y + 44});
    if (!team)
        AddClip(match, row + ".bgblue", {130, y, 136, y + 44});
}

void AddHeader(ScreenMovieSpec& match, const std::string& header, int y, bool team)
{
    AddText(match, header + ".txtAPRaakRink", {140, y, 200, y + 28});
    AddText(match, header + ".txtAPRaakPlayer", {300, y, 520, y + 28});
    AddText(match, header + (team ? ".txtAPRaaKD" : ".txtAPRaakEat"), {530, y, 620, y + 28});
    AddText(match, header + ".txtAPRaakScore", {700, y, 820, y + 28});
}

void AddScoreTable(ScreenMovieSpec& match)
{
    const std::string p = "modelrank";
    match.boxes[p] = {110, 50, 850, 600};
    AddClip(match, p + ".bgback", {120, 56, 170, 90});
    const std::string free = p + ".freegoldmodelrank";
    AddClip(match, free, {120, 95, 840, 590});
    AddHeader(match, free + ".txtfreegold01", 100, false);
    for (int k = 1; k <= 8; ++k) {
        AddRankRow(match, free + "." + Numbered("bggoldblue%02d", k), 135 + (k - 1) * 56, false, true);
        AddTimeline(match, free + "." + Numbered("anim%02d", k), {830, 135 + (k - 1) * 56, 838, 143 + (k - 1) * 56},
                    kRowAnimFrames);
    }
    const std::string team = p + ".teammodelrank.newteamrank";
    AddClip(match, p + ".teammodelrank", {120, 60, 840, 590});
    AddClip(match, team, {120, 60, 840, 590});
    AddText(match, team + ".txtteamA", {180, 64, 420, 92});
    AddText(match, team + ".txtscoreA", {430, 64, 520, 92});
    AddText(match, team + ".txtteamB", {180, 330, 420, 358});
    AddText(match, team + ".txtscoreB", {430, 330, 520, 358});
    AddClip(match, team + ".APwinA", {540, 64, 600, 92});
    AddClip(match, team + ".APwinB", {540, 330, 600, 358});
    AddHeader(match, team + ".txtteam01", 96, true);
    AddHeader(match, team + ".txtteam02", 362, true);
    for (int k = 1; k <= 8; ++k) {
        const bool blue = k <= 4;
        const int y = blue ? 128 + (k - 1) * 50 : 394 + (k - 5) * 50;
        AddRankRow(match, team + "." + Numbered(blue ? "bgteamblue%02d" : "bgteamred%02d", blue ? k : k - 4), y, true,
                   blue);
        AddTimeline(match, team + "." + Numbered("anim%02d", k), {830, y, 838, y + 8}, kRowAnimFrames);
    }
}

} // namespace match_goal_kit

void AddMatchGoalClips(ScreenMovieSpec& match)
{
    match_goal_kit::AddPveTargets(match);
    match_goal_kit::AddScoreTable(match);
}

} // namespace kit
