#include "KitRankHome.h"

#include "authoring/PngWriter.h"

#include <string>

namespace kit {

namespace {

const std::string kRankPage = "paihangbang";
const char* const kGroups[4] = {"Rankingtz", "Ranking01", "Ranking02", "Rankingrongyu"};
// Cards of a carousel stand a stage's width apart: only the card shown is on the stage.
constexpr int kCardPitch = 1000;
constexpr int kCards = 3;
constexpr int kDots = 10;

// One card in the group's box g: title and name on top, the icon at the left, the three rows.
void AddCard(ScreenMovieSpec& spec, const std::string& card, const ScreenBox& g)
{
    const ScreenBox c = {g.x0 + 10, g.y0 + 10, g.x1 - 10, g.y1 - 40};
    AddClip(spec, card, c);
    AddText(spec, card + ".txttitle", {c.x0 + 10, c.y0 + 6, c.x0 + 200, c.y0 + 30});
    AddText(spec, card + ".txt", {c.x0 + 10, c.y0 + 34, c.x1 - 10, c.y0 + 58});
    AddClearClip(spec, card + ".rongyutubiao", {c.x0 + 10, c.y0 + 70, c.x0 + 110, c.y0 + 170});
    AddSpot(spec, card + ".rongyutubiao.callback", {c.x0 + 10, c.y0 + 70, c.x0 + 110, c.y0 + 170});
    for (int r = 1; r <= 3; ++r) {
        const std::string row = NumberedChild(card, "paihangrwt", r);
        const int y = c.y0 + 64 + (r - 1) * 50;
        AddClearClip(spec, row, {c.x0 + 124, y, c.x1 - 10, y + 46});
        AddTimeline(spec, row + ".paibingsz", {c.x0 + 126, y + 10, c.x0 + 150, y + 34}, 3);
        AddSpot(spec, row + ".callback", {c.x0 + 156, y + 2, c.x0 + 198, y + 44});
        AddText(spec, row + ".txt", {c.x0 + 206, y + 10, c.x1 - 14, y + 36});
    }
}

void AddGroup(ScreenMovieSpec& spec, const std::string& group, const ScreenBox& g)
{
    AddClip(spec, group, g);
    AddSpot(spec, group + ".anim", {g.x0, g.y0, g.x0 + 4, g.y0 + 4});
    const std::string list = group + ".animgroup";
    AddClearClip(spec, list, g);
    for (int s = 1; s <= kCards; ++s) {
        const std::string card = NumberedChild(list, "item", s);
        AddCard(spec, card, g);
        spec.offsets[card] = {(s - 1) * kCardPitch, 0};
    }
    AddClearClip(spec, group + ".btn", {g.x0 + 10, g.y0 + 10, g.x1 - 10, g.y1 - 40});
    // A dot's first frame is the lit one: its light slides off the stage on the second.
    for (int j = 1; j <= kDots; ++j) {
        const std::string dot = NumberedChild(group, "hechengdian", j);
        const int x = g.x0 + (g.x1 - g.x0) / 2 - kDots * 11 + (j - 1) * 22;
        AddTimeline(spec, dot, {x, g.y1 - 30, x + 16, g.y1 - 14}, 2);
        AddClip(spec, dot + ".lit", {x + 3, g.y1 - 27, x + 13, g.y1 - 17});
        spec.colours[dot + ".lit"] = 0xF0E060FFu;
        spec.slides[dot] = {"lit", 4000};
    }
}

} // namespace

void AddRankHomeClips(ScreenMovieSpec& lobby)
{
    lobby.boxes[kRankPage] = {20, 10, 940, 630};
    AddClip(lobby, kRankPage + ".bgtop", {20, 10, 940, 70});
    AddText(lobby, kRankPage + ".bgtop.text", {260, 24, 700, 56});
    AddButton(lobby, kRankPage + ".btnback", {30, 16, 90, 64});
    AddSpot(lobby, kRankPage + ".bisaishijian", {20, 70, 24, 74});
    const ScreenBox boxes[4] = {{40, 80, 470, 350}, {490, 80, 920, 350}, {40, 360, 470, 620}, {490, 360, 920, 620}};
    for (int g = 0; g < 4; ++g)
        AddGroup(lobby, kRankPage + "." + kGroups[g], boxes[g]);
}

void AddRankHomePictures(DataFiles& out)
{
    // The cards' icons by the leaderboard class the local server gives them.
    const uint32_t colours[4] = {0x40A0E0FFu, 0xE06040FFu, 0x60C060FFu, 0xD0B030FFu};
    for (int k = 1; k <= 4; ++k)
        out.push_back({"ui/icons/rank/board" + std::to_string(k) + ".png", authoring::PngSolid(64, 64, colours[k - 1])});
}

} // namespace kit
