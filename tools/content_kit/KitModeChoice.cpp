#include "KitModeChoice.h"

#include <cstdio>
#include <string>

namespace kit {

namespace {

const std::string kModeScreen = "modelchoosemode01";
constexpr int kModeBalls = 8;
constexpr int kModeBallPitch = 200;
// A ball's box in the list; the balls are copies of it, each a pitch to the right.
constexpr ScreenBox kModeBall = {90, 200, 270, 460};

// A ball's part: the box moved by the ball's place inside the ball's own box.
ScreenBox Part(int x0, int y0, int x1, int y1)
{
    return {kModeBall.x0 + x0, kModeBall.y0 + y0, kModeBall.x0 + x1, kModeBall.y0 + y1};
}

void AddBall(ScreenMovieSpec& spec, int i)
{
    char name[64];
    std::snprintf(name, sizeof name, "%s.bgmodegroup.bgchoosemodel%02d", kModeScreen.c_str(), i);
    const std::string b = name;
    AddClip(spec, b, kModeBall);
    spec.offsets[b] = {(i - 1) * kModeBallPitch, 0};
    AddClip(spec, b + ".displaycallback", Part(30, 30, 150, 150));
    AddClip(spec, b + ".bglight", Part(0, 0, 180, 260));
    AddText(spec, b + ".txtgamemodename", Part(10, 160, 170, 185));
    AddText(spec, b + ".txtgamemodename01", Part(10, 160, 170, 185));
    AddText(spec, b + ".txtgamemodename_subtitle", Part(10, 188, 170, 208));
    AddClip(spec, b + ".bg02", Part(0, 186, 180, 210));
    AddClip(spec, b + ".bg02.bg", Part(0, 186, 180, 210));
    AddText(spec, b + ".txtFrequency01", Part(10, 210, 170, 230));
    AddText(spec, b + ".txtFrequency", Part(10, 232, 120, 252));
    AddText(spec, b + ".txtnumber01", Part(125, 232, 170, 252));
    AddClip(spec, b + ".bgnews", Part(140, 0, 180, 30));
    AddClip(spec, b + ".bgplayernumber", Part(0, 0, 90, 26));
    AddText(spec, b + ".bgplayernumber.txtnumber", Part(4, 2, 88, 24));
    AddClip(spec, b + ".bgblack", Part(0, 0, 180, 260));
    AddClip(spec, b + ".bglock", Part(20, 60, 160, 120));
    AddText(spec, b + ".bglock.txtlock", Part(24, 90, 156, 116));
    AddClip(spec, b + ".bglock.bgblue", Part(70, 62, 110, 88));
    AddClip(spec, b + ".bglock.bgred", Part(70, 62, 110, 88));
    AddClip(spec, b + ".bglock.bggreen", Part(70, 62, 110, 88));
    AddClip(spec, b + ".bgbiglock", Part(20, 40, 160, 140));
    AddClip(spec, b + ".btnmode", Part(0, 0, 180, 260));
    spec.buttons.insert(b + ".btnmode");
    spec.clears.insert(b + ".btnmode");
    spec.clears.insert(b + ".displaycallback");
    // The second glow and the card's rank button, shown by the tabs that rank their modes.
    AddClip(spec, b + ".bglight01", Part(0, 0, 180, 260));
    AddClip(spec, b + ".bg01", Part(130, 4, 176, 40));
    AddButton(spec, b + ".bg01.btnrank", Part(132, 6, 174, 38));
    for (const char* hidden : {"bglight", "bglight01", "bg01", "bgnews", "bgplayernumber", "bgblack", "bglock",
                               "bgbiglock"})
        spec.hiddenAtStart.insert(b + "." + hidden);
}

// The room creation screen: its eight map slots side by side over the carousel, under the
// carousel's window, with the confirm button, the back label and the map's name.
void AddRoomCreationClips(ScreenMovieSpec& lobby)
{
    const std::string s = "moudleCreatehome";
    lobby.boxes[s] = {0, 0, 960, 640};
    AddClip(lobby, s + ".bgmengban", {80, 150, 880, 470});
    lobby.clears.insert(s + ".bgmengban");
    AddClip(lobby, s + ".animmode01", {80, 150, 880, 470});
    AddClip(lobby, s + ".animmode01.btnmode", {80, 150, 880, 470});
    lobby.clears.insert(s + ".animmode01");
    lobby.clears.insert(s + ".animmode01.btnmode");
    for (int i = 1; i <= 8; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "%s.animetmode%02d", s.c_str(), i);
        const std::string slot = name;
        const int x0 = 90 + (i - 1) * 100;
        AddClip(lobby, slot, {x0, 200, x0 + 90, 420});
        AddClip(lobby, slot + ".displaycallback", {x0 + 5, 210, x0 + 85, 330});
        AddClip(lobby, slot + ".bggray", {x0, 200, x0 + 90, 420});
        // A name of two words takes two lines; its longest word fits one.
        AddFittedText(lobby, slot + ".txtgamemodename01", {x0 + 2, 336, x0 + 88, 376}, "Shallows");
        AddClip(lobby, slot + ".btnmode", {x0, 200, x0 + 90, 420});
        lobby.buttons.insert(slot + ".btnmode");
        lobby.clears.insert(slot + ".btnmode");
        lobby.clears.insert(slot + ".displaycallback");
        lobby.hiddenAtStart.insert(slot + ".bggray");
    }
    AddClip(lobby, s + ".btnconfirm", {800, 20, 940, 80});
    lobby.buttons.insert(s + ".btnconfirm");
    AddClip(lobby, s + ".bgback", {20, 20, 260, 80});
    AddText(lobby, s + ".bgback.txtopenroom", {30, 35, 250, 65});
    AddText(lobby, s + ".txtChoosemap", {300, 490, 660, 520});
}

} // namespace

void AddModeChoiceClips(ScreenMovieSpec& lobby)
{
    const std::string& s = kModeScreen;
    lobby.boxes[s] = {0, 0, 960, 640};
    AddClip(lobby, s + ".bgchoosemode01", {300, 20, 660, 80});
    AddClip(lobby, s + ".bgchoosemode02", {300, 20, 660, 80});
    for (int i = 1; i <= 3; ++i) {
        char tab[96];
        std::snprintf(tab, sizeof tab, "%s.bgchoosemode01.bgmodechoosegroup_%02d", s.c_str(), i);
        AddClip(lobby, tab, {300 + (i - 1) * 120, 20, 410 + (i - 1) * 120, 80});
        AddText(lobby, std::string(tab) + ".text", {305 + (i - 1) * 120, 35, 405 + (i - 1) * 120, 60});
        if (i <= 2) {
            std::snprintf(tab, sizeof tab, "%s.bgchoosemode02.bgmodechoosegroup_%02d", s.c_str(), i);
            AddClip(lobby, tab, {300 + (i - 1) * 180, 20, 470 + (i - 1) * 180, 80});
            AddText(lobby, std::string(tab) + ".text", {305 + (i - 1) * 180, 35, 465 + (i - 1) * 180, 60});
        }
    }
    AddClip(lobby, s + ".bgmodegroup", {80, 190, 880, 470});
    for (int i = 1; i <= kModeBalls; ++i)
        AddBall(lobby, i);
    AddClip(lobby, s + ".mask", {80, 190, 880, 470});
    lobby.clears.insert(s + ".mask");
    lobby.hiddenAtStart.insert(s + ".mask");
    AddClip(lobby, s + ".bgnormalmode", {80, 190, 880, 470});
    AddClip(lobby, s + ".bgnormalmode.btnscroll", {80, 190, 880, 470});
    lobby.clears.insert(s + ".bgnormalmode");
    lobby.clears.insert(s + ".bgnormalmode.btnscroll");
    // The mode tip under the cards and the screen's rank button, each shown when the tab has one.
    AddClip(lobby, s + ".bgmodetip", {200, 560, 760, 610});
    AddText(lobby, s + ".bgmodetip.text", {210, 570, 750, 600});
    lobby.hiddenAtStart.insert(s + ".bgmodetip");
    AddButton(lobby, s + ".btnrank", {880, 80, 940, 130});
    lobby.hiddenAtStart.insert(s + ".btnrank");
    AddClip(lobby, s + ".btnpage03", {20, 290, 70, 370});
    AddClip(lobby, s + ".btnpage04", {890, 290, 940, 370});
    lobby.buttons.insert(s + ".btnpage03");
    lobby.buttons.insert(s + ".btnpage04");
    AddClip(lobby, s + ".bgScrollbargroup", {180, 500, 780, 520});
    AddClip(lobby, s + ".bgScrollbargroup.btnBar", {180, 500, 300, 520});
    AddClip(lobby, s + ".bgstar", {700, 90, 940, 150});
    AddClip(lobby, s + ".bgstar.bgForcegroup", {700, 90, 940, 150});
    AddText(lobby, s + ".bgstar.text01", {710, 95, 800, 118});
    AddText(lobby, s + ".bgstar.text02", {810, 95, 900, 118});
    AddClip(lobby, s + ".bgstar.bgForcegroup.btnadd01", {900, 95, 935, 130});
    lobby.buttons.insert(s + ".bgstar.bgForcegroup.btnadd01");
    // The way back to the screen that opened the choice (the dialog base's "btnback").
    AddButton(lobby, s + ".btnback", {16, 16, 76, 76});
    AddClip(lobby, s + ".bgtop", {300, 86, 660, 124});
    AddText(lobby, s + ".bgtop.text", {300, 90, 660, 120});
    AddRoomCreationClips(lobby);
}

} // namespace kit
