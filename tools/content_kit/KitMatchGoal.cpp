#include "KitMatchGoal.h"

#include <cstdint>
#include <cstdio>
#include <string>

namespace kit {

namespace match_goal_kit {

// A completed target's animation and a score-table row's slide-in.
constexpr int kCompleteFrames = 6;
constexpr int kRowAnimFrames = 6;
// Buttons: normal, pressed.
constexpr int kButtonFrames = 2;
// The target panel's bars and animations.
constexpr int kBarFrames = 21;
constexpr int kBossBarFrames = 101;
constexpr int kLevelFrames = 70;
constexpr int kTipFrames = 24;
constexpr int kFlashFrames = 6;
constexpr int kScoreShakeFrames = 8;
// The ranking's slide tab: hidden at its first frame, out at its last.
constexpr int kSlideFrames = 12;
constexpr uint32_t kDigitBoxColour = 0x1A2836FF;

void AddButtonClip(ScreenMovieSpec& match, const std::string& path, const ScreenBox& box)
{
    AddClip(match, path, box);
    match.timelines[path] = kButtonFrames;
}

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
    AddButtonClip(match, p + ".btnWindowClose", {700, 100, 745, 140});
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
    // The way back to the screen the table was opened over.
    AddButton(match, p + ".bgback.btnback", {122, 58, 168, 88});
    const std::string free = p + ".freegoldmodelrank";
    AddClip(match, free, {120, 95, 840, 590});
    AddHeader(match, free + ".txtfreegold01", 100, false);
    for (int k = 1; k <= 8; ++k) {
        AddRankRow(match, free + "." + Numbered("bggoldblue%02d", k), 135 + (k - 1) * 56, false, true);
        AddTimeline(match, free + "." + Numbered("anim%02d", k), {830, 135 + (k - 1) * 56, 838, 143 + (k - 1) * 56},
                    kRowAnimFrames);
    }
    const std::string team = p + ".teammodelrank.newteamrank";
    // Only a holder of the team layout: nothing of its own is drawn.
    AddClip(match, p + ".teammodelrank", {120, 60, 840, 590});
    match.clears.insert(p + ".teammodelrank");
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

// A timeline that only holds others: its frames run, nothing of its own is drawn.
void AddClearTimeline(ScreenMovieSpec& match, const std::string& path, const ScreenBox& box, int frames)
{
    AddTimeline(match, path, box, frames);
    match.clears.insert(path);
}

// An experience and health bar below root: the level animation and the health bar.
void AddExpBar(ScreenMovieSpec& match, const std::string& root, const ScreenBox& box)
{
    AddTimeline(match, root + ".animlv", {box.x0, box.y0, box.x1, box.y0 + 4}, kLevelFrames);
    AddTimeline(match, root + ".animlv.bglight", {box.x0, box.y0, box.x1, box.y0 + 4}, kFlashFrames);
    AddTimeline(match, root + ".bghp", {box.x0, box.y0 + 5, box.x1, box.y1}, kBarFrames);
    // Where the flying experience effects go.
    AddClearClip(match, root + ".bgexpbar", {box.x0, box.y0, box.x1, box.y0 + 4});
}

// The story level's target: the wanted creature or icon with its count, the round, the coins, the
// countdown and the combo, each digit a draw hook.
void AddLevelTarget(ScreenMovieSpec& match, const std::string& p)
{
    const std::string l = p + ".bgguanka";
    AddClearClip(match, l, {20, 100, 300, 304});
    AddClip(match, l + ".bgjindan", {20, 100, 300, 140});
    AddSpot(match, l + ".bgjindan.displayCallback", {24, 102, 60, 138});
    for (int i = 1; i <= 9; ++i)
        AddSpot(match, l + "." + Numbered("bgjindan.displayCallback%02d", i), {60 + (i - 1) * 16, 108, 76 + (i - 1) * 16, 132});
    AddClip(match, l + ".bgjindan01", {20, 142, 300, 178});
    AddSpot(match, l + ".bgjindan01.displayCallback", {24, 144, 56, 176});
    for (int i = 1; i <= 9; ++i)
        AddSpot(match, l + "." + Numbered("bgjindan01.displayCallback%02d", i), {60 + (i - 1) * 16, 148, 76 + (i - 1) * 16, 172});
    for (const char* coins : {".bgjinbi01", ".bgjinbi"}) {
        AddClip(match, l + coins, {20, 180, 200, 210});
        // The score's digits are green: a dark box keeps them readable.
        match.colours[l + coins] = kDigitBoxColour;
        for (int i = 1; i <= 5; ++i)
            AddSpot(match, l + coins + Numbered(".displayCallback%02d", i), {40 + (i - 1) * 16, 183, 56 + (i - 1) * 16, 207});
    }
    AddClip(match, l + ".bgdaojishi", {210, 180, 300, 210});
    AddTimeline(match, l + ".bgdaojishi.bgtime", {212, 182, 226, 208}, 2);
    for (int i = 1; i <= 3; ++i)
        AddSpot(match, l + Numbered(".bgdaojishi.displayCallback%02d", i), {230 + (i - 1) * 16, 183, 246 + (i - 1) * 16, 207});
    AddClip(match, l + ".bgmax", {280, 100, 300, 120});
    for (const char* combo : {".bgcombo01", ".bgcombo02"}) {
        AddClip(match, l + combo, {210, 212, 300, 236});
        AddText(match, l + combo + ".text_score", {214, 212, 296, 236});
    }
    // The level's goals take a line each: two lines fit the goal box, the experience bar below it.
    // At the smallest screen two lines need 52 units below a margin their glyphs rise into; a gap keeps them off the score box above.
    AddClearClip(match, l + ".bglv", {20, 284, 300, 300});
    AddExpBar(match, l + ".bglv", {20, 284, 300, 300});
    AddClip(match, l + ".bgtutiontarget", {20, 216, 200, 280});
    AddText(match, l + ".bgtutiontarget.text", {24, 226, 196, 278});
}

// A boss's health bar and its three colour bands.
void AddBossBar(ScreenMovieSpec& match, const std::string& bar, const ScreenBox& box)
{
    AddTimeline(match, bar, box, kBossBarFrames);
    AddClearClip(match, bar + ".bgtiao", box);
    const char* bands[] = {".bgtiao.bgbosslan", ".bgtiao.bgbosshuang", ".bgtiao.bgbossred"};
    for (const char* band : bands)
        AddClip(match, bar + band, {box.x0, box.y0, box.x0 + 12, box.y1});
}

// The target panel over the match: a clear layer whose groups sit in the free strip below the
// HUD's top row; each mode shows some of them.
void AddTargetPanel(ScreenMovieSpec& match)
{
    const std::string p = "bgmodetarget";
    match.boxes[p] = {0, 0, 960, 640};
    match.clears.insert(p);
    AddTimeline(match, p + ".bgtip", {330, 560, 630, 600}, kTipFrames);
    AddText(match, p + ".bgtip.text", {340, 565, 620, 595});
    AddSpot(match, p + ".displaycallback", {0, 0, 960, 640});
    const std::string tower = p + ".bgTowerScore";
    AddClip(match, tower, {20, 100, 240, 180});
    AddClearClip(match, tower + ".bgscoregroup", {30, 104, 230, 154});
    AddClearClip(match, tower + ".bgscoregroup.bgTower", {30, 104, 230, 128});
    AddText(match, tower + ".bgscoregroup.bgTower.txtnumber", {30, 104, 230, 128});
    AddText(match, tower + ".bgscoregroup.txtScore", {30, 130, 230, 154});
    AddClip(match, tower + ".bombrank", {30, 156, 230, 176});
    AddTimeline(match, tower + ".bombrank.bgline", {30, 160, 150, 172}, kBarFrames);
    AddText(match, tower + ".bombrank.txtlv02", {155, 156, 230, 176});
    const std::string pve = p + ".bgpvescore";
    AddClip(match, pve, {20, 100, 240, 160});
    AddTimeline(match, pve + ".bgblue", {30, 104, 230, 114}, kBarFrames);
    AddClip(match, pve + ".bgscore", {30, 118, 230, 156});
    for (const char* holder : {".bgscoregroup", ".bgscoregroup.bgscore", ".bgscoregroup.bgscore.anim"})
        AddClearClip(match, pve + holder, {34, 122, 226, 150});
    AddText(match, pve + ".bgscoregroup.bgscore.anim.txtscore", {34, 122, 226, 150});
    // The score number's shake: it moves only the number, so it draws nothing of its own.
    AddClearTimeline(match, pve + ".bgscore.bgscoreNum", {200, 118, 230, 156}, kScoreShakeFrames);
    AddClearClip(match, pve + ".bglv", {30, 160, 230, 176});
    AddExpBar(match, pve + ".bglv", {30, 160, 230, 176});
    AddClip(match, pve + ".bgtutiontarget", {20, 180, 240, 204});
    AddText(match, pve + ".bgtutiontarget.text", {24, 180, 236, 204});
    const std::string rank = p + ".rank";
    AddClip(match, rank, {20, 100, 240, 160});
    match.clears.insert(rank);
    AddClip(match, rank + ".playerrank", {20, 100, 240, 160});
    // Its background, below the button: the rank tutorial's response area.
    AddClearClip(match, rank + ".playerrank.bg", {20, 100, 240, 160});
    AddButtonClip(match, rank + ".playerrank.btnplayerrank", {24, 104, 84, 156});
    AddClearClip(match, rank + ".playerrank.animetrankme", {90, 104, 140, 128});
    AddText(match, rank + ".playerrank.animetrankme.txtPlayerRankme01", {90, 104, 140, 128});
    AddText(match, rank + ".playerrank.txtPlayerRanknumber", {140, 104, 236, 128});
    AddText(match, rank + ".playerrank.txtScore01", {90, 130, 160, 154});
    AddText(match, rank + ".playerrank.txtScore", {160, 130, 236, 154});
    // The slide tab and its companion that shows while the HUD's menu bar is closed: clear, so
    // that the ranking looks the same whichever way the bar stands.
    AddClearTimeline(match, rank + ".playerrank.rank_hide", {240, 100, 252, 160}, kSlideFrames);
    AddClearClip(match, rank + ".playerrank.bgblue", {240, 100, 252, 160});
    AddClip(match, rank + ".teamrank", {20, 100, 240, 160});
    AddButtonClip(match, rank + ".teamrank.btnteamrank", {24, 104, 84, 156});
    AddText(match, rank + ".teamrank.txtteamblue", {90, 104, 236, 128});
    AddText(match, rank + ".teamrank.txtteamred", {90, 130, 236, 154});
    AddClearTimeline(match, rank + ".teamrank.teamrank_hide", {240, 100, 252, 160}, kSlideFrames);
    AddClearClip(match, rank + ".teamrank.bgblue", {240, 100, 252, 160});
    const std::string live = p + ".bgSurvival";
    AddClip(match, live, {20, 100, 240, 160});
    AddText(match, live + ".text", {24, 104, 236, 126});
    for (int i = 1; i <= 8; ++i)
        AddTimeline(match, live + "." + Numbered("bgfish%02d", i), {24 + (i - 1) * 26, 130, 46 + (i - 1) * 26, 156}, 2);
    AddClip(match, p + ".bgreward", {20, 166, 240, 196});
    AddText(match, p + ".bgreward.txtnumber", {24, 168, 80, 194});
    AddText(match, p + ".bgreward.text", {84, 168, 236, 194});
    for (const char* boss : {".bgboss", ".bgboss01"}) {
        const std::string b = p + boss;
        AddClip(match, b, {300, 96, 660, 150});
        AddExpBar(match, b, {310, 136, 650, 148});
        AddBossBar(match, b + ".bgbos", {310, 100, 650, 130});
        AddBossBar(match, b + ".bgbos01", {310, 100, 650, 114});
        AddBossBar(match, b + ".bgbos02", {310, 116, 650, 130});
    }
    AddLevelTarget(match, p);
}

} // namespace match_goal_kit

void AddMatchGoalClips(ScreenMovieSpec& match)
{
    match_goal_kit::AddPveTargets(match);
    match_goal_kit::AddScoreTable(match);
    match_goal_kit::AddTargetPanel(match);
}

} // namespace kit
