#include "KitMatchEnd.h"

#include <cstdio>
#include <string>

namespace kit {

namespace match_end_kit {

// The result animation runs this many frames; its sound plays from frame 9 on.
constexpr int kResultFrames = 24;
// The settlement's marks and backgrounds, its experience bar's fill steps and its buttons' looks
// (normal, pressed, two spare, disabled on frame 3).
constexpr int kMarkFrames = 8;
constexpr int kBarFrames = 21;
constexpr int kButtonFrames = 4;
// One frame per language the client knows.
constexpr int kLanguageFrames = 2;

void AddBanner(ScreenMovieSpec& match)
{
    const std::string s = "modulegameover";
    match.boxes[s] = {0, 0, 960, 640};
    match.clears.insert(s);
    AddClip(match, s + ".animeresult", {330, 120, 630, 220});
    match.timelines[s + ".animeresult"] = kResultFrames;
    const std::string tip = s + ".bgtip";
    AddClip(match, tip, {180, 250, 780, 390});
    match.clears.insert(tip);
    for (const char* background : {"bgwin", "bglost", "bgend"})
        AddClip(match, tip + "." + background, {180, 250, 780, 390});
    AddClip(match, tip + ".bgend.bglanguage", {200, 260, 360, 290});
    match.timelines[tip + ".bgend.bglanguage"] = kLanguageFrames;
    AddClip(match, tip + ".text", {220, 305, 740, 345});
    match.texts.insert(tip + ".text");
}

// The settlement's pictures and lines beyond the score: the mode icon, the item the match gave,
// the first two contest rewards and the double-gain marks.
void AddSettlementRewards(ScreenMovieSpec& match, const std::string& bg)
{
    const auto picture = [&](const std::string& name, const ScreenBox& box) { AddSpot(match, bg + "." + name, box); };
    picture("displaycallback_mode", {460, 130, 490, 160});
    picture("displaycallback02", {150, 376, 180, 406});
    AddText(match, bg + ".txttitle02", {190, 378, 400, 404});
    AddText(match, bg + ".txtinfo02", {410, 378, 560, 404});
    picture("displaycallback03", {150, 412, 180, 442});
    AddText(match, bg + ".txttitle04", {190, 414, 300, 440});
    AddText(match, bg + ".txtinfo04", {300, 414, 400, 440});
    picture("displaycallback01", {410, 412, 440, 442});
    AddText(match, bg + ".txttitle03", {450, 414, 560, 440});
    AddText(match, bg + ".txtinfo03", {560, 414, 690, 440});
    const struct {
        const char* name;
        ScreenBox box;
    } marks[] = {{"animtwogold", {510, 240, 560, 270}}, {"animtwoexp", {510, 340, 560, 370}}};
    for (const auto& mark : marks) {
        AddClip(match, bg + "." + mark.name, mark.box);
        match.timelines[bg + "." + mark.name] = kMarkFrames;
    }
}

// The share button and the bubble that points at it until a photo was shared once.
void AddShareTip(ScreenMovieSpec& match, const std::string& bg)
{
    AddClip(match, bg + ".btncamera", {770, 376, 830, 410});
    match.buttons.insert(bg + ".btncamera");
    const std::string tip = bg + ".chatbubble";
    AddClip(match, tip, {560, 330, 770, 372});
    AddText(match, tip + ".txtpopwaitchat", {570, 336, 760, 366});
    AddClip(match, tip + ".chatpanel", {560, 330, 770, 372});
    match.clears.insert(tip + ".chatpanel");
    AddClip(match, tip + ".chatpanel.chat_top", {560, 330, 770, 336});
    AddClip(match, tip + ".chatpanel.chat_mid", {560, 336, 770, 366});
    AddClip(match, tip + ".chatpanel.chat_bot01", {740, 366, 760, 372});
    AddClip(match, tip + ".chatpanel.chat_bot02", {570, 366, 590, 372});
}

// The settlement: the result animation with its group of texts, bars and marks, the result
// background, the buttons below "result" and the count-down of the compact set.
// The trophy explanation panel: five trophies with their names and rank bands, its title, a
// close and a play button.
void AddTrophyPanelClips(ScreenMovieSpec& match, const std::string& panel)
{
    // The touch blocker the panel fits to the screen lies under the panel's buttons: on top, it
    // took their taps and the panel could not be closed.
    AddClip(match, panel + ".btn", {200, 100, 760, 460});
    match.clears.insert(panel + ".btn");
    AddText(match, panel + ".txttitle", {300, 110, 660, 140});
    AddButton(match, panel + ".btnWindowClose", {710, 104, 754, 148});
    AddButton(match, panel + ".btnplaygame", {400, 400, 560, 450});
    AddText(match, panel + ".btnplaygame.text", {410, 412, 550, 440});
    for (int n = 1; n <= 5; ++n) {
        const std::string slot = panel + ".quyu0" + std::to_string(n);
        const int x = 210 + (n - 1) * 108;
        AddClip(match, slot, {x, 160, x + 100, 390});
        AddSpot(match, slot + ".displaycallback01", {x + 10, 170, x + 90, 250});
        AddFittedText(match, slot + ".text01", {x + 4, 260, x + 96, 290}, "Platinum");
        AddText(match, slot + ".txtsh01", {x + 4, 296, x + 96, 326});
    }
    AddText(match, panel + ".quyu05.textdes", {210, 340, 750, 380});
}

void AddSettlement(ScreenMovieSpec& match)
{
    const std::string s = "modulesettlement";
    match.boxes[s] = {0, 0, 960, 640};
    match.clears.insert(s);
    AddClip(match, s + ".bgtop", {0, 0, 960, 60});
    AddText(match, s + ".bgtop.text", {360, 14, 600, 46});
    // The result background, behind the result animation's group of numbers.
    AddClip(match, s + ".bgresult", {120, 70, 840, 470});
    match.timelines[s + ".bgresult"] = kMarkFrames;
    AddClip(match, s + ".animeresult", {120, 70, 840, 470});
    match.clears.insert(s + ".animeresult");
    AddText(match, s + ".animeresult.animetgameover.txtgameover", {360, 80, 600, 110});
    const std::string bg = s + ".animeresult.bg";
    AddClip(match, bg, {120, 120, 840, 470});
    AddText(match, bg + ".txtmode", {150, 130, 450, 160});
    AddText(match, bg + ".txtscore", {150, 180, 300, 210});
    AddText(match, bg + ".txtscore01", {310, 180, 500, 210});
    AddText(match, bg + ".txtrank", {520, 180, 650, 210});
    AddText(match, bg + ".txtrank01", {660, 180, 820, 210});
    for (const char* mark : {"bgnewrecord01", "bgnewrecord02"}) {
        AddClip(match, bg + "." + mark, {650, 130, 820, 170});
        match.timelines[bg + "." + mark] = kMarkFrames;
    }
    AddText(match, bg + ".txttitle01", {150, 240, 300, 270});
    AddText(match, bg + ".txtinfo01", {310, 240, 500, 270});
    AddClip(match, bg + ".bgexp", {150, 300, 700, 330});
    AddClip(match, bg + ".animlv", {150, 300, 700, 330});
    match.timelines[bg + ".animlv"] = kBarFrames;
    AddClip(match, bg + ".animlv.fill", {150, 300, 160, 330});
    match.slides[bg + ".animlv"] = {"fill", 540};
    AddClip(match, bg + ".bghead", {710, 290, 820, 340});
    AddText(match, bg + ".txtnowlv", {720, 300, 810, 330});
    AddText(match, bg + ".txtinfo05", {150, 340, 500, 370});
    // The level-up burst: nothing until the screen plays it.
    AddClip(match, bg + ".animlvup", {600, 230, 820, 290});
    match.timelines[bg + ".animlvup"] = kMarkFrames;
    match.blankFirstFrames.insert(bg + ".animlvup");
    AddClip(match, bg + ".bgtime", {700, 420, 830, 460});
    AddText(match, bg + ".bgtime.txttime", {710, 425, 820, 455});
    AddSettlementRewards(match, bg);
    AddShareTip(match, bg);
    const std::string result = s + ".result";
    AddClip(match, result, {120, 480, 840, 620});
    match.clears.insert(result);
    // The player's head beside the buttons, and the trophy panel that opens over the screen.
    AddClip(match, result + ".bg", {780, 485, 830, 535});
    match.clears.insert(result + ".bg");
    AddClip(match, result + ".bg.bghead", {780, 485, 830, 535});
    AddSpot(match, result + ".bg.bghead.displaycallbackicon", {784, 489, 826, 531});
    AddClip(match, result + ".bg.bghead.bgvip", {810, 485, 830, 500});
    AddClip(match, result + ".bgtrophyexplain", {200, 100, 760, 460});
    AddTrophyPanelClips(match, result + ".bgtrophyexplain");
    AddClip(match, result + ".bggroup", {120, 480, 840, 620});
    match.clears.insert(result + ".bggroup");
    // The gold line's backdrop lies over the group's gold line: only a frame of it is drawn.
    AddClip(match, result + ".bggold", {140, 236, 500, 274});
    match.clears.insert(result + ".bggold");
    AddClip(match, result + ".bgtime", {700, 490, 830, 530});
    AddText(match, result + ".bgtime.txttime", {710, 495, 820, 525});
    // The leave buttons belong to the group; the score table's stands alone.
    const char* buttons[] = {"bggroup.btnnextgame01", "bggroup.btnnextgame02", "bggroup.btnnextgame03",
                             "btnnextgame05"};
    for (int i = 0; i < 4; ++i) {
        const std::string button = result + "." + buttons[i];
        const ScreenBox box = {140 + i * 170, 550, 290 + i * 170, 610};
        AddClip(match, button, box);
        match.clears.insert(button);
        AddClip(match, button + ".bg", box);
        match.timelines[button + ".bg"] = kButtonFrames;
        AddText(match, button + ".txtnextgame", {box.x0 + 10, box.y0 + 18, box.x1 - 10, box.y0 + 42});
    }
}

// One podium place: its stand, the name below and the spot its fish is drawn into.
void AddPodiumPlace(ScreenMovieSpec& match, const std::string& podium, int place, const ScreenBox& box)
{
    char name[16];
    std::snprintf(name, sizeof name, ".Item%02d", place);
    const std::string item = podium + name;
    AddClip(match, item, box);
    AddSpot(match, item + ".displaycallback", {box.x0 + 10, box.y0 + 10, box.x1 - 10, box.y1 - 50});
    AddText(match, item + ".txtname", {box.x0 + 5, box.y1 - 40, box.x1 - 5, box.y1 - 10});
}

// The podium: the free-for-all's three places (the winner in the middle, highest) and the
// winning team's four, the count-down, the next button and the photo button with its hint.
void AddPodium(ScreenMovieSpec& match)
{
    const std::string s = "dlgpodium";
    match.boxes[s] = {0, 0, 960, 640};
    match.clears.insert(s);
    AddClip(match, s + ".bgtop", {0, 0, 960, 60});
    AddText(match, s + ".bgtop.text", {360, 14, 600, 46});
    const std::string free = s + ".bgfree";
    AddClip(match, free, {150, 90, 810, 500});
    match.clears.insert(free);
    const ScreenBox freeBoxes[] = {{380, 110, 580, 480}, {170, 190, 370, 480}, {590, 250, 790, 480}};
    for (int i = 0; i < 3; ++i)
        AddPodiumPlace(match, free, i + 1, freeBoxes[i]);
    const std::string team = s + ".bgteam";
    AddClip(match, team, {60, 90, 900, 500});
    match.clears.insert(team);
    for (int i = 0; i < 4; ++i)
        AddPodiumPlace(match, team, i + 1, {80 + i * 205, 150 + (i % 2) * 40, 265 + i * 205, 480});
    AddClip(match, s + ".bgtime", {820, 70, 940, 110});
    AddText(match, s + ".bgtime.txttime", {830, 75, 930, 105});
    AddClip(match, s + ".bgcamera", {20, 500, 240, 540});
    AddText(match, s + ".bgcamera.text", {30, 505, 230, 535});
    AddClip(match, s + ".btncamera", {20, 550, 120, 620});
    match.timelines[s + ".btncamera"] = kButtonFrames;
    AddClip(match, s + ".bgopen01", {130, 560, 480, 610});
    AddText(match, s + ".bgopen01.txtopenroom", {140, 565, 470, 605});
    const std::string next = s + ".btnnextgame01";
    AddClip(match, next, {760, 550, 940, 620});
    match.clears.insert(next);
    AddClip(match, next + ".bg", {760, 550, 940, 620});
    match.timelines[next + ".bg"] = kButtonFrames;
    AddText(match, next + ".txtnextgame", {770, 570, 930, 600});
}

// The observer's result: the two heads with their icons and names, the score panels, the watched
// team's outcome, the count-down, the photo button and the four buttons.
void AddObserverResult(ScreenMovieSpec& match)
{
    const std::string s = "moudelobserveresult";
    match.boxes[s] = {0, 0, 960, 640};
    match.clears.insert(s);
    AddClip(match, s + ".bgtop", {0, 0, 960, 60});
    AddText(match, s + ".bgtop.text", {360, 14, 600, 46});
    for (int k = 0; k < 2; ++k) {
        const std::string head = s + (k == 0 ? ".bghead01" : ".bghead02");
        const int x = 200 + k * 320;
        AddClip(match, head, {x, 90, x + 240, 250});
        AddSpot(match, head + ".displaycallback", {x + 10, 100, x + 90, 180});
        AddText(match, head + ".txtname", {x + 100, 110, x + 230, 140});
        AddClip(match, head + ".bgvip", {x + 100, 150, x + 160, 175});
        AddText(match, s + (k == 0 ? ".txtscore01" : ".txtscore02"), {x + 10, 200, x + 230, 240});
    }
    AddText(match, s + ".txtscore", {200, 270, 400, 300});
    AddClip(match, s + ".pvpscore", {200, 300, 760, 350});
    AddText(match, s + ".pvpscore.txtsettlementscoreinfo", {210, 305, 480, 345});
    AddText(match, s + ".pvpscore.txtsettlementscoreinfo01", {490, 305, 750, 345});
    AddClip(match, s + ".pvescore", {200, 300, 760, 350});
    AddText(match, s + ".pvescore.txtadd", {330, 305, 360, 345});
    AddText(match, s + ".pvescore.txtequal", {560, 305, 590, 345});
    AddText(match, s + ".pvescore.txtscore03", {600, 305, 750, 345});
    AddText(match, s + ".txtNicework", {200, 360, 760, 395});
    AddText(match, s + ".txtNicework01", {200, 400, 760, 435});
    AddClip(match, s + ".bggameresult", {200, 360, 760, 440});
    match.clears.insert(s + ".bggameresult");
    AddClip(match, s + ".bgtime", {820, 70, 940, 110});
    AddText(match, s + ".bgtime.txttime", {830, 75, 930, 105});
    AddClip(match, s + ".btncamera", {20, 550, 120, 620});
    match.timelines[s + ".btncamera"] = kButtonFrames;
    const char* buttons[] = {"btnnextgame01", "btnnextgame02", "btnnextgame03", "btnnextgame04"};
    for (int i = 0; i < 4; ++i) {
        const std::string button = s + "." + buttons[i];
        const ScreenBox box = {180 + i * 190, 550, 340 + i * 190, 610};
        AddClip(match, button, box);
        match.clears.insert(button);
        AddClip(match, button + ".bg", box);
        match.timelines[button + ".bg"] = kButtonFrames;
        AddText(match, button + ".txtnextgame", {box.x0 + 10, box.y0 + 18, box.x1 - 10, box.y0 + 42});
    }
}

// The final ranking: eight lines in a list that drags, each with its texts, portrait, like
// buttons and sparkles; the lines' entrance animations; the buttons and the count-down.
void AddRankingLine(ScreenMovieSpec& match, const std::string& list, int k)
{
    char name[32];
    std::snprintf(name, sizeof name, ".bgteamrankline%02d", k + 1);
    const std::string l = list + name;
    const int y = 150 + k * 48;
    AddClip(match, l, {60, y, 900, y + 40});
    match.clears.insert(l);
    AddClip(match, l + ".bgrankline", {60, y, 900, y + 40});
    match.clears.insert(l + ".bgrankline");
    AddSpot(match, l + ".bgAPRaakblueline", {60, y, 66, y + 40});
    AddSpot(match, l + ".bgblue", {66, y, 70, y + 40});
    const struct {
        const char* field;
        int x0, x1;
    } texts[] = {{"txtMatchResultSubRank", 64, 124},  {"txtMatchResultSubName", 180, 380},
                 {"txtlv", 384, 430},                 {"txtMatchResultKillNum", 440, 520},
                 {"txtMatchResultSubScore", 530, 640}, {"txtteamrankbouns", 650, 720},
                 {"txtMatchResultSubGood", 730, 790}};
    for (const auto& t : texts)
        AddText(match, l + "." + t.field, {t.x0, y + 8, t.x1, y + 32});
    AddSpot(match, l + ".displaycallback", {128, y + 4, 160, y + 36});
    AddClip(match, l + ".btnIcon", {128, y + 4, 160, y + 36});
    match.clears.insert(l + ".btnIcon");
    for (const char* mark : {"bgvip", "bglv", "bghand"})
        AddSpot(match, l + "." + mark, {160, y + 4, 176, y + 20});
    for (const char* like : {"btnAddGoodyellow", "btnAddGoodblue"}) {
        AddClip(match, l + "." + like, {800, y + 4, 880, y + 36});
        match.timelines[l + "." + like] = kButtonFrames;
        AddText(match, l + "." + like + ".txtadd", {810, y + 8, 870, y + 32});
    }
    for (const char* star : {"bgstar01", "bgstar02"}) {
        AddClip(match, l + "." + star, {792, y, 808, y + 16});
        match.timelines[l + "." + star] = kMarkFrames;
    }
}

void AddRanking(ScreenMovieSpec& match)
{
    const std::string s = "HUD_PAIMING";
    match.boxes[s] = {0, 0, 960, 640};
    match.clears.insert(s);
    AddClip(match, s + ".bgtop", {0, 0, 960, 60});
    AddText(match, s + ".bgtop.text", {360, 14, 600, 46});
    const std::string team = s + ".teammode";
    AddClip(match, team, {40, 70, 920, 540});
    AddSpot(match, team + ".bgrank", {40, 140, 920, 540});
    const struct {
        const char* field;
        int x0, x1;
    } headers[] = {{"txtMatchResultRank", 64, 124},  {"txtMatchResultName", 180, 380}, {"txtMatchResultKD", 440, 520},
                   {"txtMatchResultScore", 530, 640}, {"txtMatchResultBouns", 650, 720},
                   {"txtMatchResultGood", 730, 790}};
    for (const auto& h : headers)
        AddText(match, team + "." + h.field, {h.x0, 110, h.x1, 138});
    const std::string list = team + ".gameteammoderank";
    AddClip(match, list, {40, 140, 920, 540});
    match.clears.insert(list);
    for (int k = 0; k < 8; ++k)
        AddRankingLine(match, list, k);
    for (int k = 0; k < 8; ++k) {
        char anim[32];
        std::snprintf(anim, sizeof anim, ".anim%02d", k + 1);
        AddSpot(match, team + anim, {40, 140, 41, 141});
        match.timelines[team + anim] = kMarkFrames;
    }
    AddSpot(match, s + ".goldmode", {0, 0, 1, 1});
    AddClip(match, s + ".bgback", {60, 545, 400, 570});
    match.clears.insert(s + ".bgback");
    AddText(match, s + ".bgback.txtopenroom", {60, 545, 400, 570});
    AddText(match, s + ".txtMatchResultCount", {840, 14, 930, 46});
    const char* buttons[] = {"btnmatchresultback", "btnnextgame", "btnbackhall", "btnexit"};
    for (int i = 0; i < 4; ++i) {
        const std::string b = s + "." + buttons[i];
        const ScreenBox box = {200 + i * 180, 572, 360 + i * 180, 626};
        AddClip(match, b, box);
        match.clears.insert(b);
        AddClip(match, b + ".bgMatchResultNext", box);
        match.timelines[b + ".bgMatchResultNext"] = kButtonFrames;
        AddText(match, b + ".txtMatchResultNext", {box.x0 + 10, box.y0 + 14, box.x1 - 10, box.y0 + 40});
    }
    AddClip(match, s + ".btnmatchresultshop", {40, 572, 180, 626});
    match.timelines[s + ".btnmatchresultshop"] = kButtonFrames;
}

} // namespace match_end_kit

void AddMatchEndClips(ScreenMovieSpec& match)
{
    match_end_kit::AddBanner(match);
    match_end_kit::AddSettlement(match);
    match_end_kit::AddPodium(match);
    match_end_kit::AddObserverResult(match);
    match_end_kit::AddRanking(match);
}

} // namespace kit
