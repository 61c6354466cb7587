#include "KitModeChoice.h"

#include "authoring/PngWriter.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace kit {

namespace {

const std::string kModeScreen = "modelchoosemode01";
constexpr int kModeBalls = 8;
constexpr int kModeBallPitch = 200;
// A ball's box in the list; the balls are copies of it, each a pitch to the right.
constexpr ScreenBox kModeBall = {90, 200, 270, 460};

// A card's part: its place inside a ball's box, scaled to the card's box (a room slot's card is
// a narrower copy of a ball's).
ScreenBox CardPart(const ScreenBox& card, int x0, int y0, int x1, int y1)
{
    const int w = card.x1 - card.x0, h = card.y1 - card.y0;
    const int bw = kModeBall.x1 - kModeBall.x0, bh = kModeBall.y1 - kModeBall.y0;
    return {card.x0 + x0 * w / bw, card.y0 + y0 * h / bh, card.x0 + x1 * w / bw, card.y0 + y1 * h / bh};
}

// A mode card's pieces inside the card clip `b`, whose box is `card`: the mode choice's balls and
// the room creation's slots show the same card.
void AddModeCard(ScreenMovieSpec& spec, const std::string& b, const ScreenBox& card)
{
    // The wooden sign under the card's name and its shadow, below everything else of the card.
    AddClip(spec, b + ".bgshadow", CardPart(card, 6, 154, 178, 258));
    AddClip(spec, b + ".bgwood", CardPart(card, 4, 152, 176, 256));
    spec.colours[b + ".bgwood"] = 0x8A5A32FF;
    spec.colours[b + ".bgshadow"] = 0x202830FF;
    // A spot, not a panel: the screen draws the mode's picture where the clip stands.
    AddSpot(spec, b + ".displaycallback", CardPart(card, 30, 30, 150, 150));
    AddClip(spec, b + ".bglight", CardPart(card, 0, 0, 180, 260));
    AddText(spec, b + ".txtgamemodename", CardPart(card, 10, 160, 170, 185));
    AddText(spec, b + ".txtgamemodename01", CardPart(card, 10, 160, 170, 185));
    AddText(spec, b + ".txtgamemodename_subtitle", CardPart(card, 10, 188, 170, 208));
    // The subtitle's holder: its back "bg" shows only with a subtitle.
    AddClearClip(spec, b + ".bg02", CardPart(card, 0, 186, 180, 210));
    AddClip(spec, b + ".bg02.bg", CardPart(card, 0, 186, 180, 210));
    AddClip(spec, b + ".bg02.bg01", CardPart(card, 0, 186, 180, 210));
    AddText(spec, b + ".txtFrequency01", CardPart(card, 10, 210, 170, 230));
    AddText(spec, b + ".txtFrequency", CardPart(card, 10, 232, 120, 252));
    AddText(spec, b + ".txtnumber01", CardPart(card, 125, 232, 170, 252));
    AddClip(spec, b + ".bgnews", CardPart(card, 140, 0, 180, 30));
    AddClip(spec, b + ".bgplayernumber", CardPart(card, 0, 0, 90, 26));
    AddText(spec, b + ".bgplayernumber.txtnumber", CardPart(card, 4, 2, 88, 24));
    AddClip(spec, b + ".bgblack", CardPart(card, 0, 0, 180, 260));
    AddClip(spec, b + ".bglock", CardPart(card, 20, 60, 160, 120));
    AddText(spec, b + ".bglock.txtlock", CardPart(card, 24, 90, 156, 116));
    AddClip(spec, b + ".bglock.bgblue", CardPart(card, 70, 62, 110, 88));
    AddClip(spec, b + ".bglock.bgred", CardPart(card, 70, 62, 110, 88));
    AddClip(spec, b + ".bglock.bggreen", CardPart(card, 70, 62, 110, 88));
    AddClip(spec, b + ".bgbiglock", CardPart(card, 20, 40, 160, 140));
    // The badges the screen shows by the mode: its rank, the level reached, the energy it costs,
    // its medal and the greyed cover of a mode out of reach.
    AddText(spec, b + ".txtrank01", CardPart(card, 6, 30, 126, 48));
    AddText(spec, b + ".txtrank02", CardPart(card, 6, 48, 126, 66));
    AddClip(spec, b + ".bgstar", CardPart(card, 140, 120, 176, 150));
    spec.colours[b + ".bgstar"] = 0xE8B830FF;
    AddClip(spec, b + ".bgcheckpoint", CardPart(card, 4, 126, 120, 150));
    AddText(spec, b + ".bgcheckpoint.text", CardPart(card, 8, 128, 116, 148));
    AddClip(spec, b + ".bgcishunumber", CardPart(card, 120, 30, 176, 56));
    AddText(spec, b + ".bgcishunumber.text", CardPart(card, 122, 32, 174, 54));
    AddClip(spec, b + ".bgpower", CardPart(card, 4, 4, 60, 28));
    AddClip(spec, b + ".bgBattery", CardPart(card, 62, 4, 120, 28));
    AddClip(spec, b + ".bggray", CardPart(card, 0, 0, 180, 260));
    spec.colours[b + ".bggray"] = 0x606468FF;
    AddClip(spec, b + ".btnmode", CardPart(card, 0, 0, 180, 260));
    spec.buttons.insert(b + ".btnmode");
    spec.clears.insert(b + ".btnmode");
    // The second glow and the card's rank button, shown by the tabs that rank their modes.
    AddClip(spec, b + ".bglight01", CardPart(card, 0, 0, 180, 260));
    AddClip(spec, b + ".bg01", CardPart(card, 130, 4, 176, 40));
    AddButton(spec, b + ".bg01.btnrank", CardPart(card, 132, 6, 174, 38));
    for (const char* hidden : {"bglight", "bglight01", "bg01", "bgnews", "bgplayernumber", "bgblack", "bglock",
                               "bgbiglock", "bgshadow", "bg02.bg01", "bgstar", "bgcheckpoint", "bgcishunumber",
                               "bgpower", "bgBattery", "bggray"})
        spec.hiddenAtStart.insert(b + "." + hidden);
}

void AddBall(ScreenMovieSpec& spec, int i)
{
    char name[64];
    std::snprintf(name, sizeof name, "%s.bgmodegroup.bgchoosemodel%02d", kModeScreen.c_str(), i);
    const std::string b = name;
    AddClip(spec, b, kModeBall);
    spec.offsets[b] = {(i - 1) * kModeBallPitch, 0};
    AddModeCard(spec, b, kModeBall);
}

// A tab of a tab bar: its button under its two labels (the second the selected tab's).
void AddModeTab(ScreenMovieSpec& spec, const std::string& tab, const ScreenBox& box)
{
    AddClip(spec, tab, box);
    AddButton(spec, tab + ".btntab01", box);
    AddText(spec, tab + ".text", {box.x0 + 5, box.y0 + 15, box.x1 - 5, box.y1 - 20});
    AddText(spec, tab + ".text02", {box.x0 + 5, box.y0 + 15, box.x1 - 5, box.y1 - 20});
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
        const ScreenBox card = {x0, 200, x0 + 90, 420};
        AddClip(lobby, slot, card);
        AddModeCard(lobby, slot, card);
        // A name of two words takes two lines on the sign, above the card's bar; its longest word
        // fits one.
        lobby.boxes[slot + ".txtgamemodename01"] = {x0 + 2, 318, x0 + 88, 356};
        lobby.longestTexts[slot + ".txtgamemodename01"] = "Shallows";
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
    // The single mode's place, where the screen centres its focus: the middle of the stage.
    AddSpot(lobby, s + ".solomode", {400, 240, 560, 400});
    AddClip(lobby, s + ".bgchoosemode01", {300, 20, 660, 80});
    AddClip(lobby, s + ".bgchoosemode02", {300, 20, 660, 80});
    for (int i = 1; i <= 3; ++i) {
        char tab[96];
        std::snprintf(tab, sizeof tab, "%s.bgchoosemode01.bgmodechoosegroup_%02d", s.c_str(), i);
        AddModeTab(lobby, tab, {300 + (i - 1) * 120, 20, 410 + (i - 1) * 120, 80});
        if (i <= 2) {
            std::snprintf(tab, sizeof tab, "%s.bgchoosemode02.bgmodechoosegroup_%02d", s.c_str(), i);
            AddModeTab(lobby, tab, {300 + (i - 1) * 180, 20, 470 + (i - 1) * 180, 80});
            // Only the solo tab writes this bar's labels; the other tabs show the art's own.
            const std::string t = tab;
            lobby.initialTexts[t + ".text"] = lobby.initialTexts[t + ".text02"] = i == 1 ? "Play" : "Modes";
        }
    }
    lobby.hiddenAtStart.insert(s + ".bgchoosemode01");
    lobby.hiddenAtStart.insert(s + ".bgchoosemode02");
    // The tab bars of the other kinds of choice and the bomb modes' side choice, shown by their tabs.
    for (int i = 1; i <= 5; ++i) {
        char tab[96];
        std::snprintf(tab, sizeof tab, "%s.bgmodechoosegrouptab%02d", s.c_str(), i);
        AddClip(lobby, tab, {300, 20, 660, 80});
        lobby.hiddenAtStart.insert(tab);
    }
    AddClip(lobby, s + ".bgbomb", {300, 480, 660, 550});
    AddText(lobby, s + ".bgbomb.text", {310, 482, 650, 500});
    AddButton(lobby, s + ".bgbomb.btnleft", {310, 502, 470, 546});
    AddText(lobby, s + ".bgbomb.btnleft.text", {316, 512, 464, 536});
    AddButton(lobby, s + ".bgbomb.btnright", {490, 502, 650, 546});
    AddText(lobby, s + ".bgbomb.btnright.text", {496, 512, 644, 536});
    lobby.hiddenAtStart.insert(s + ".bgbomb");
    // The battery panels at the top right, shown where a mode spends energy.
    AddClip(lobby, s + ".bgBatterygroup", {700, 160, 940, 186});
    lobby.hiddenAtStart.insert(s + ".bgBatterygroup");
    AddClip(lobby, s + ".bgBatterygroup01", {700, 160, 940, 186});
    AddText(lobby, s + ".bgBatterygroup01.text", {704, 162, 800, 184});
    AddText(lobby, s + ".bgBatterygroup01.text01", {804, 162, 890, 184});
    AddButton(lobby, s + ".bgBatterygroup01.btn", {900, 162, 936, 184});
    lobby.hiddenAtStart.insert(s + ".bgBatterygroup01");
    AddText(lobby, s + ".txttip", {200, 524, 760, 552});
    lobby.hiddenAtStart.insert(s + ".txttip");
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
    AddText(lobby, s + ".bgmodetip.text", {300, 570, 660, 600});
    AddText(lobby, s + ".bgmodetip.txtinfo", {300, 566, 660, 584});
    AddText(lobby, s + ".bgmodetip.txtinfo01", {300, 586, 660, 604});
    for (int i = 1; i <= 2; ++i) {
        const std::string button = s + (i == 1 ? ".bgmodetip.btn01" : ".bgmodetip.btn02");
        const int x0 = i == 1 ? 206 : 666;
        AddButton(lobby, button, {x0, 564, x0 + 88, 606});
        AddTimeline(lobby, button + ".anim", {x0 + 2, 566, x0 + 86, 604}, 2);
        lobby.clears.insert(button + ".anim");
        AddText(lobby, button + ".text", {x0 + 4, 574, x0 + 84, 596});
    }
    lobby.hiddenAtStart.insert(s + ".bgmodetip");
    // The rank button keeps to the left edge below the way back and the hall, as its anchor does:
    // at the top right the energy panel covers it.
    AddButton(lobby, s + ".btnrank", {16, 164, 76, 224});
    lobby.hiddenAtStart.insert(s + ".btnrank");
    AddClip(lobby, s + ".btnpage03", {20, 290, 70, 370});
    AddClip(lobby, s + ".btnpage04", {890, 290, 940, 370});
    lobby.buttons.insert(s + ".btnpage03");
    lobby.buttons.insert(s + ".btnpage04");
    AddClip(lobby, s + ".bgScrollbargroup", {180, 500, 780, 520});
    // The bar's knob and the touch area that moves with it.
    AddClip(lobby, s + ".bgScrollbargroup.bgScrollbar", {180, 500, 300, 520});
    AddClip(lobby, s + ".bgScrollbargroup.btnBar", {180, 500, 300, 520});
    AddClip(lobby, s + ".bgstar", {700, 90, 940, 150});
    AddClip(lobby, s + ".bgstar.bgForcegroup", {700, 90, 940, 150});
    AddText(lobby, s + ".bgstar.text01", {710, 95, 800, 118});
    AddText(lobby, s + ".bgstar.text02", {810, 95, 900, 118});
    // The energy bar fills by its frame; the story tabs show the stars won in its place.
    AddClip(lobby, s + ".bgstar.bgstargroup", {704, 120, 732, 148});
    lobby.colours[s + ".bgstar.bgstargroup"] = 0xE8B830FF;
    AddText(lobby, s + ".bgstar.text", {736, 120, 800, 146});
    AddTimeline(lobby, s + ".bgstar.bgline", {806, 128, 896, 138}, 1);
    lobby.colours[s + ".bgstar.bgline"] = 0x40B0E0FF;
    AddClip(lobby, s + ".bgstar.bgForcegroup.btnadd01", {900, 95, 935, 130});
    lobby.buttons.insert(s + ".bgstar.bgForcegroup.btnadd01");
    // The way back to the screen that opened the choice (the dialog base's "btnback").
    AddButton(lobby, s + ".btnback", {16, 16, 76, 76});
    AddButton(lobby, s + ".btnhall", {16, 90, 76, 150});
    AddClip(lobby, s + ".bgtop", {300, 86, 660, 124});
    AddText(lobby, s + ".bgtop.text", {300, 90, 660, 120});
    AddRoomCreationClips(lobby);
}

namespace {

// A map's picture: water darkening with depth over a sand floor with its coral, framed in grey
// glass for a tank.
std::string MapPicture(uint32_t water, uint32_t coral, bool tank)
{
    constexpr int kWidth = 60, kHeight = 80, kSandTop = 62;
    std::vector<uint32_t> pixels(size_t(kWidth) * kHeight);
    const auto shade = [](uint32_t rgba, float light) {
        uint32_t out = 0xFF;
        for (int shift : {24, 16, 8})
            out |= uint32_t(std::min(255.0f, float((rgba >> shift) & 0xFF) * light)) << shift;
        return out;
    };
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const int dx = x % 20 - 10, dy = y - (kSandTop + 2);
            uint32_t colour = shade(water, 1.3f - 0.7f * float(y) / kHeight);
            if (y >= kSandTop + (x % 13 == 0 ? 1 : 0))
                colour = shade(0xD8C088FF, 1.0f - 0.3f * float(y - kSandTop) / (kHeight - kSandTop));
            else if (dy > -14 && dx * dx * 4 + dy * dy < 90 && (x / 20) % 2 == 0)
                colour = shade(coral, 1.0f + 0.02f * float(dy));
            if (tank && (x < 3 || x >= kWidth - 3 || y < 3 || y >= kHeight - 3))
                colour = 0x9AA4ACFF;
            pixels[size_t(y) * kWidth + x] = colour;
        }
    return authoring::PngRgba(kWidth, kHeight, pixels);
}

} // namespace

void AddMapPictures(DataFiles& out)
{
    out.push_back({"texture/2d/map_reef.png", MapPicture(0x2A78B0FF, 0xE05A4AFF, false)});
    out.push_back({"texture/2d/map_aquarium.png", MapPicture(0x3A9AC0FF, 0x60C060FF, true)});
    out.push_back({"texture/2d/map_teach.png", MapPicture(0x48A8C8FF, 0xF0A040FF, false)});
}

} // namespace kit
