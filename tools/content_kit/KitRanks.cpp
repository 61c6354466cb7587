#include "KitRanks.h"

#include "authoring/PngWriter.h"

#include <string>

namespace kit {

namespace {

const std::string kRankList = "moduleRank";
const std::string kHonour = "gerenpaihang";
const std::string kRankBoard = "modulelist";
constexpr int kRows = 8;
constexpr int kRankRowPitch = 82;
constexpr int kRowHeight = 76;
constexpr int kRewardSlots = 5;
constexpr int kRewardPitch = 44;

// A clipping rectangle: its box begins at its origin and the clip stands where the box is.
void AddRankMask(ScreenMovieSpec& spec, const std::string& path, const ScreenBox& box)
{
    AddClearClip(spec, path, {0, 0, box.x1 - box.x0, box.y1 - box.y0});
    spec.offsets[path] = {box.x0, box.y0};
}

void AddRankStepButton(ScreenMovieSpec& spec, const std::string& path, const ScreenBox& box, const char* text)
{
    AddButton(spec, path, box);
    AddText(spec, path + "." + text, {box.x0 + 8, box.y0 + 8, box.x1 - 8, box.y1 - 8});
}

// One row: its background, rank and score, the medal spot, two members (portrait, gender mark,
// a name each or one name across both) in a row box r.
void AddRankRow(ScreenMovieSpec& spec, const std::string& row, const ScreenBox& r)
{
    AddClearClip(spec, row, r);
    AddClip(spec, row + ".bgdi", r);
    AddSpot(spec, row + ".bgline", {r.x0, r.y1 - 2, r.x1, r.y1});
    AddText(spec, row + ".txtrank", {r.x0 + 10, r.y0 + 24, r.x0 + 80, r.y0 + 52});
    AddSpot(spec, row + ".callback", {r.x0 + 14, r.y0 + 10, r.x0 + 70, r.y0 + 66});
    const int w = r.x1 - r.x0;
    const int member2 = r.x0 + 90 + (w - 250) / 2;
    AddSpot(spec, row + ".displaycallback01", {r.x0 + 90, r.y0 + 8, r.x0 + 150, r.y0 + 68});
    AddSpot(spec, row + ".displaycallback02", {member2, r.y0 + 8, member2 + 60, r.y0 + 68});
    AddTimeline(spec, row + ".bggender01", {r.x0 + 134, r.y0 + 50, r.x0 + 150, r.y0 + 66}, 2);
    AddTimeline(spec, row + ".bggender02", {member2 + 44, r.y0 + 50, member2 + 60, r.y0 + 66}, 2);
    AddText(spec, row + ".txtplayername01", {r.x0 + 156, r.y0 + 24, member2 - 6, r.y0 + 52});
    AddText(spec, row + ".txtplayername02", {member2 + 66, r.y0 + 24, r.x1 - 130, r.y0 + 52});
    AddText(spec, row + ".txtplayername03", {r.x0 + 156, r.y0 + 24, r.x1 - 130, r.y0 + 52});
    AddText(spec, row + ".txtplayername04", {member2 + 66, r.y0 + 24, r.x1 - 130, r.y0 + 52});
    AddText(spec, row + ".txtnumber01", {r.x1 - 120, r.y0 + 24, r.x1 - 10, r.y0 + 52});
}

// A layout of eight rows in a scrolled group, its mask, touch area and scroll bar.
void AddRankLayout(ScreenMovieSpec& spec, const std::string& layout, int x0, int x1, int visible)
{
    const int y0 = 206;
    const int y1 = y0 + visible * kRankRowPitch;
    AddClearClip(spec, layout, {x0, y0, x1 + 30, y1});
    AddRankMask(spec, layout + ".mask", {x0, y0, x1, y1});
    const std::string group = layout + ".bggroup";
    AddClearClip(spec, group, {x0, y0, x1, y1});
    const ScreenBox r = {x0, y0, x1, y0 + kRowHeight};
    for (int n = 1; n <= kRows; ++n) {
        const std::string row = NumberedChild(group, "bgline", n);
        AddRankRow(spec, row, r);
        spec.offsets[row] = {0, (n - 1) * kRankRowPitch};
    }
    AddClearClip(spec, layout + ".btnscroll", {x0, y0, x1, y1});
    AddClip(spec, layout + ".bgScrollbargroup", {x1 + 6, y0, x1 + 26, y1});
    AddClip(spec, layout + ".bgScrollbargroup.bgScrollbar", {x1 + 8, y0 + 2, x1 + 24, y1 - 2});
    AddButton(spec, layout + ".bgScrollbargroup.btnBar", {x1 + 6, y0, x1 + 26, y0 + 60});
}

void AddRankRewardPanel(ScreenMovieSpec& spec, const std::string& panel)
{
    AddClip(spec, panel, {640, 200, 900, 530});
    AddText(spec, panel + ".txt01", {650, 206, 890, 232});
    // The countdown follows the clock: it never shows in a picture.
    AddClearText(spec, panel + ".txt02", {650, 234, 890, 258});
    for (int k = 1; k <= kRewardSlots; ++k) {
        const std::string icon = NumberedChild(panel, "icon", k);
        const int y = 262 + (k - 1) * kRewardPitch;
        AddClearClip(spec, icon, {650, y, 890, y + kRewardPitch - 4});
        AddSpot(spec, icon + ".callback", {652, y + 2, 688, y + 38});
        AddText(spec, icon + ".txt01", {694, y + 8, 790, y + 34});
        AddText(spec, icon + ".txt02", {796, y + 8, 888, y + 34});
    }
    AddText(spec, panel + ".txt03", {650, 486, 890, 526});
}

// The rank detail page under its screen.
void AddRankDetailPage(ScreenMovieSpec& spec, const std::string& page)
{
    AddClearClip(spec, page, {60, 136, 900, 610});
    AddText(spec, page + ".text", {70, 140, 600, 170});
    AddText(spec, page + ".txtrank", {80, 176, 170, 200});
    AddText(spec, page + ".txtplayer", {250, 176, 460, 200});
    AddText(spec, page + ".txtscore", {500, 176, 620, 200});
    AddRankLayout(spec, page + ".paihang02", 70, 860, 4);
    AddRankLayout(spec, page + ".paihang01", 70, 600, 3);
    AddRankRewardPanel(spec, page + ".paihangkuang");
    AddRankRow(spec, page + ".zijixianshi", {70, 540, 860, 540 + kRowHeight - 10});
    // The own row's rank reads "Not ranked" until the board's page holding the player has come:
    // two lines up to the portrait.
    spec.boxes[page + ".zijixianshi.txtrank"] = {74, 548, 158, 600};
}

// The frame both rank screens share: title bar, back, the page's quick buttons and tab button.
void AddRankFrame(ScreenMovieSpec& spec, const std::string& screen, const std::string& tab, const char* tabText)
{
    spec.boxes[screen] = {40, 20, 920, 624};
    AddClip(spec, screen + ".bgtop", {40, 20, 920, 80});
    AddText(spec, screen + ".bgtop.text", {260, 34, 700, 66});
    AddText(spec, screen + ".bgtop.text01", {700, 34, 780, 66});
    AddText(spec, screen + ".bgtop.text02", {200, 24, 760, 78});
    AddButton(spec, screen + ".btnback", {50, 26, 110, 74});
    AddRankStepButton(spec, screen + ".btnbenzhou02", {60, 90, 200, 130}, "text");
    AddRankStepButton(spec, screen + ".btnbenzhou03", {210, 90, 350, 130}, "text");
    // Frames 0 and 1 a board of many, 2 the one board of its view.
    AddButton(spec, tab, {600, 90, 760, 130});
    AddText(spec, tab + "." + tabText, {608, 98, 752, 122});
}

void AddRankListClips(ScreenMovieSpec& spec)
{
    AddRankFrame(spec, kRankList, kRankList + ".btnbenzhou01", "text");
    AddButton(spec, kRankList + ".btnhelp", {860, 26, 910, 74});
    AddSpot(spec, kRankList + ".displaycallback_bg", {40, 80, 920, 624});
    for (const char* hidden : {"shijiantiao", "youbianjiangli", "btn01", "btn02", "btn03", "btn04"})
        AddSpot(spec, kRankList + "." + hidden, {40, 80, 60, 100});
    AddRankDetailPage(spec, kRankList + ".bgplayerrankgroup");
}

void AddHonourClips(ScreenMovieSpec& spec)
{
    AddRankFrame(spec, kHonour, kHonour + ".btnrank", "txt");
    AddButton(spec, kHonour + ".btnhistory", {770, 90, 900, 130});
    AddRankDetailPage(spec, kHonour + ".group");
}

} // namespace

void AddRankClips(ScreenMovieSpec& lobby)
{
    AddRankListClips(lobby);
    AddHonourClips(lobby);
    // The rank board is an empty dialog: its panel draws nothing.
    lobby.clears.insert(kRankBoard);
}

void AddRankPictures(DataFiles& out)
{
    // The medals of the top three: gold, silver, bronze.
    const uint32_t medals[] = {0xE8C040FFu, 0xC0C8D0FFu, 0xC07840FFu};
    for (int r = 1; r <= 3; ++r)
        out.push_back({"ui/icons/number/num" + std::to_string(r) + ".png", authoring::PngSolid(48, 48, medals[r - 1])});
}

} // namespace kit
