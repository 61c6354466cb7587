/*
 * Lays out the fish gallery, its panel for one fish and three separate windows as clips of the
 * lobby movie, and supplies the table rows for the fish recipes. AddFishGalleryClips runs one
 * helper per part, and they all write into the same ScreenMovieSpec, where a clip is keyed by its
 * dotted path and a child's path begins with its parent's. Boxes are left, top, right, bottom in
 * stage coordinates, for nested clips too, so moving a parent means moving its children's boxes as
 * well. FishGalleryTables does not depend on the clips; it builds its recipe rows with FishRecipe.
 */
#include "KitFishGallery.h"

#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace kit {

namespace {

const std::string kFishGal = "hecheng";
// Repeats the gallery's root path as a prefix, which nests this panel inside the gallery; a change
// to kFishGal has to be made here too. The three paths below are roots of their own.
const std::string kFishShow = "hecheng.hechengka8";
const std::string kFishSure = "hechengtanchu";
const std::string kFishBreak = "ModeBreakFish";
const std::string kFishBreed = "modelsynthetic";
// Name stems of the bar clips, in the order of the attribute lines from the top: AddFishShow gives
// line k the entry k - 1.
const char* const kFishGalBars[4] = {"bghp", "bgSpeed", "bgEndurance", "bgAnger"};
// The tabs by rating, from the rarest.
const char* const kFishGalTabLabels[4] = {"8 stars+", "5.5 - 7.5", "3 - 5", "2.5 and less"};
// A card is 220 high, so this leaves a gap of 10 between rows.
constexpr int kFishCardRowPitch = 230;

void AddFishGalTabs(ScreenMovieSpec& s)
{
    AddClearClip(s, kFishGal + ".tab", {60, 60, 680, 104});
    // The tab clips are numbered from 2, so the label and the position both use t - 2: tab 2
    // starts at x = 70 with the first label, tab 5 at 520 with the last and ends at 660, inside
    // the bar.
    for (int t = 2; t <= 5; ++t) {
        const std::string tab = Numbered(kFishGal + ".tab.btntab", t);
        const int x = 70 + (t - 2) * 150;
        AddButton(s, tab, {x, 62, x + 140, 102});
        AddTimeline(s, tab + ".bgicon", {x + 6, 72, x + 26, 92}, 4);
        AddText(s, tab + ".txt", {x + 30, 72, x + 136, 94});
        s.initialTexts[tab + ".txt"] = kFishGalTabLabels[t - 2];
        AddClip(s, tab + ".jiaobiao", {x + 116, 56, x + 140, 76});
        s.colours[tab + ".jiaobiao"] = 0xD03030FF;
        AddText(s, tab + ".jiaobiao.txt", {x + 118, 58, x + 138, 74});
    }
}

// Card c of row r: its state frames, colour frames, model, name, stars and the tag.
void AddFishCard(ScreenMovieSpec& s, const std::string& row, int c)
{
    const std::string card = Numbered(row + ".hechengka", c);
    // y is the same for each row, because the row's own offset moves its cards down. Five cards at
    // a step of 166 start at 66 to 730, and the last ends at 888, within the list's right edge of
    // 900.
    const int x = 66 + (c - 1) * 166, y = 144;
    AddButton(s, card, {x, y, x + 158, y + 220});
    AddTimeline(s, card + ".hechengka2", {x + 4, y + 4, x + 154, y + 216}, 5);
    AddSpot(s, card + ".displaycallback", {x + 10, y + 30, x + 148, y + 160});
    AddText(s, card + ".txt", {x + 8, y + 164, x + 150, y + 186});
    for (int k = 1; k <= 5; ++k) {
        // Five icons of 22 at a step of 26 span x + 12 to x + 138, inside the card's width of 158.
        const int sx = x + 12 + (k - 1) * 26;
        AddTimeline(s, Numbered(card + ".bgicon", k), {sx, y + 192, sx + 22, y + 212}, 4);
        s.colours[Numbered(card + ".bgicon", k)] = 0xF0C030FF;
    }
    AddClip(s, card + ".biaoqian", {x + 4, y + 4, x + 90, y + 26});
    s.colours[card + ".biaoqian"] = 0x30A050FF;
    AddText(s, card + ".biaoqian.txt", {x + 8, y + 6, x + 88, y + 24});
    AddSpot(s, card + ".xingnew", {x + 140, y + 4, x + 150, y + 14});
    AddClearClip(s, card + ".btn", {x, y, x + 158, y + 220});
}

void AddFishGalList(ScreenMovieSpec& s)
{
    AddClip(s, kFishGal + ".hechengbiaotou", {60, 108, 420, 138});
    AddText(s, kFishGal + ".hechengbiaotou.txt", {70, 110, 410, 136});
    AddClearClip(s, kFishGal + ".animka", {60, 140, 900, 604});
    AddClearClip(s, kFishGal + ".animka.animka", {60, 140, 900, 604});
    for (int r = 1; r <= 4; ++r) {
        const std::string row = Numbered(kFishGal + ".animka.animka.hechengkazu", r);
        AddClearClip(s, row, {60, 140, 900, 370});
        // Row r keeps the first row's box and is shifted as a whole. Rows 1 and 2 fill the list's
        // height; row 3, shifted by 460, has its cards start at 604, exactly the list's lower
        // edge, so it comes into view by scrolling only.
        s.offsets[row] = {0, (r - 1) * kFishCardRowPitch};
        // The rows start hidden, so an unfilled row does not show empty cards; whoever fills a row
        // has to show it.
        s.hiddenAtStart.insert(row);
        for (int c = 1; c <= 5; ++c)
            AddFishCard(s, row, c);
    }
    AddClearClip(s, kFishGal + ".btnscroll", {60, 140, 900, 604});
}

void AddFishMaterialSlot(ScreenMovieSpec& s, const std::string& slot, int x, int y)
{
    AddClip(s, slot, {x, y, x + 104, y + 140});
    AddSpot(s, slot + ".callbackyu", {x + 4, y + 4, x + 100, y + 92});
    AddClearClip(s, slot + ".btn", {x, y, x + 104, y + 96});
    AddText(s, slot + ".txt", {x + 4, y + 96, x + 100, y + 116});
    AddFittedText(s, slot + ".text", {x + 2, y + 118, x + 102, y + 138}, "Energy shell");
    // Lies outside the slot, in the gap before the next one: slots are 104 wide and stand 130
    // apart, which leaves 26 for this clip of 18.
    AddClip(s, slot + ".jiahao", {x + 108, y + 36, x + 126, y + 54});
    AddButton(s, slot + ".btntanhao", {x + 80, y + 4, x + 100, y + 24});
    // Opens above the slot, outside its box, and starts hidden; its text is nested in it and so
    // needs no entry of its own in hiddenAtStart.
    AddClip(s, slot + ".tanchu", {x, y - 34, x + 104, y - 4});
    s.hiddenAtStart.insert(slot + ".tanchu");
    AddText(s, slot + ".tanchu.txt", {x + 4, y - 30, x + 100, y - 8});
}

void AddFishShow(ScreenMovieSpec& s)
{
    const std::string& p = kFishShow;
    AddClearClip(s, p, {40, 100, 920, 620});
    AddTimeline(s, p + ".hechengka", {70, 110, 370, 600}, 5);
    AddSpot(s, p + ".hechengka.displaycallback", {80, 150, 360, 520});
    AddText(s, p + ".hechengka.txt2", {90, 120, 350, 146});
    AddClearClip(s, p + ".hechengka.btn", {70, 110, 370, 600});
    for (int k = 1; k <= 4; ++k) {
        const int y = 114 + (k - 1) * 40;
        const std::string line = Numbered(p + ".bgline", k);
        AddClearClip(s, line, {400, y, 900, y + 34});
        AddTimeline(s, line + ".bgattribute", {400, y + 6, 422, y + 28}, 4);
        AddFittedText(s, line + ".text", {428, y + 6, 560, y + 28}, "Endurance");
        AddText(s, line + ".txthp", {566, y + 6, 660, y + 28});
        for (int b = 1; b <= 5; ++b) {
            const int x = 666 + (b - 1) * 22;
            // The stem differs from line to line, so the bars of the first line are found under
            // "bghp" and those of the second under "bgSpeed", not under one shared name.
            AddTimeline(s, Numbered(line + "." + kFishGalBars[k - 1], b), {x, y + 10, x + 18, y + 24}, 2);
        }
    }
    // Two layouts for one place: three slots starting at x = 470, or four starting at 410. Both
    // groups have the same box and would overlap if shown together.
    for (int k = 1; k <= 3; ++k)
        AddFishMaterialSlot(s, Numbered(p + ".hechengyujia02.hechengyu", k), 470 + (k - 1) * 130, 290);
    for (int k = 1; k <= 4; ++k)
        AddFishMaterialSlot(s, Numbered(p + ".hechengyujia01.hechengyu", k), 410 + (k - 1) * 130, 290);
    AddClearClip(s, p + ".hechengyujia02", {400, 290, 920, 430});
    AddClearClip(s, p + ".hechengyujia01", {400, 290, 920, 430});
    AddButton(s, p + ".btnhechenganniu", {560, 520, 800, 580});
    AddText(s, p + ".btnhechenganniu.txt", {580, 524, 780, 550});
    AddText(s, p + ".btnhechenganniu.text", {580, 552, 780, 576});
}

void AddFishSure(ScreenMovieSpec& s)
{
    const std::string& p = kFishSure;
    s.boxes[p] = {200, 110, 760, 540};
    AddText(s, p + ".txt01", {220, 120, 740, 146});
    AddText(s, p + ".txt02", {220, 150, 740, 176});
    AddClearClip(s, p + ".yudazu", {220, 180, 740, 470});
    for (int g = 1; g <= 4; ++g)
        for (int k = 1; k <= 4; ++k) {
            const std::string item = Numbered(Numbered(p + ".yudazu.yuyuyuzu", g) + ".yuyuyu", k);
            // Unlike the gallery's rows, each group has its real position here, with no offset.
            // Groups start at y = 184, 326, 468 and 610, so the first two fit the window of 180 to
            // 470 and the others are reached by scrolling.
            const int x = 226 + (k - 1) * 128, y = 184 + (g - 1) * 142;
            AddClip(s, item, {x, y, x + 120, y + 136});
            AddSpot(s, item + ".callbackyu", {x + 10, y + 4, x + 110, y + 90});
            AddClearClip(s, item + ".btn", {x, y, x + 120, y + 136});
            AddText(s, item + ".txt", {x + 4, y + 92, x + 116, y + 112});
            AddFittedText(s, item + ".text", {x + 4, y + 114, x + 116, y + 134}, "Energy shell");
            AddSpot(s, item + ".tanhao", {x + 100, y + 4, x + 116, y + 20});
        }
    AddClearClip(s, p + ".btnscroll", {220, 180, 740, 470});
    const char* const buttons[3] = {"btnanniu01", "btnquxiao", "btnanniu02"};
    for (int b = 0; b < 3; ++b) {
        // The first and third buttons share the left place and are alternatives to each other; the
        // second stands alone on the right. Showing both left ones would stack them.
        const int x = b == 1 ? 500 : 260;
        const std::string button = p + "." + buttons[b];
        AddButton(s, button, {x, 480, x + 200, 530});
        AddTimeline(s, button + ".animSure", {x, 480, x + 200, 530}, 2);
        s.clears.insert(button + ".animSure");
        AddText(s, button + ".txt", {x + 20, 492, x + 180, 518});
    }
}

void AddFishBreak(ScreenMovieSpec& s)
{
    const std::string& p = kFishBreak;
    s.boxes[p] = {140, 90, 820, 560};
    AddClearClip(s, p + ".btn", {140, 90, 820, 560});
    AddText(s, p + ".txttitle", {160, 100, 760, 150});
    s.multilineTexts.insert(p + ".txttitle");
    // Two columns of 290, from 170 to 460 and from 500 to 790, which leaves a margin of 30 on both
    // sides of the window.
    const int xs[2] = {170, 500};
    for (int i = 0; i < 2; ++i) {
        const std::string item = Numbered(p + ".bgitem", i + 1);
        const int x = xs[i];
        AddClip(s, item, {x, 160, x + 290, 470});
        AddFittedText(s, item + ".txttitle", {x + 10, 166, x + 280, 190}, "Obtained");
        AddSpot(s, item + ".displaycallback", {x + 20, 196, x + 270, 420});
        AddText(s, item + ".txtname", {x + 10, 430, x + 280, 460});
        AddTimeline(s, item + ".animlight", {x + 4, 192, x + 24, 212}, 10);
        AddTimeline(s, item + ".animbonus", {x + 190, 196, x + 280, 240}, 14);
        // Hiding the parent hides the coloured clip inside it as well, so the bonus mark appears
        // only once `animbonus` is shown.
        s.hiddenAtStart.insert(item + ".animbonus");
        AddTimeline(s, item + ".animbonus.bgbonus", {x + 194, 200, x + 276, 236}, 2);
        s.colours[item + ".animbonus.bgbonus"] = 0x30C050FF;
    }
    AddButton(s, p + ".btnok", {380, 490, 580, 544});
    AddText(s, p + ".btnok.text", {400, 502, 560, 530});
    AddButton(s, p + ".btnWindowClose", {770, 96, 812, 138});
    AddTimeline(s, p + ".anim", {470, 300, 490, 320}, 10);
    s.clears.insert(p + ".anim");
}

void AddFishBreed(ScreenMovieSpec& s)
{
    const std::string& p = kFishBreed;
    s.boxes[p] = {40, 20, 920, 620};
    AddClearClip(s, p + ".btn", {40, 20, 920, 620});
    AddClip(s, p + ".tanchu", {300, 200, 660, 440});
    AddSpot(s, p + ".tanchu.callback", {320, 220, 400, 300});
    AddText(s, p + ".tanchu.txt", {320, 310, 640, 340});
    const char* const tipButtons[3] = {"btnanniu01", "btnanniu02", "btnquxiao"};
    for (int b = 0; b < 3; ++b) {
        const std::string button = p + ".tanchu." + tipButtons[b];
        // These three stand side by side, at x = 320, 430 and 540, so all of them can be shown at
        // once, unlike the buttons of AddFishSure.
        const int x = 320 + b * 110;
        AddButton(s, button, {x, 380, x + 100, 420});
        AddTimeline(s, button + ".animSure", {x, 380, x + 100, 420}, 2);
        s.clears.insert(button + ".animSure");
        AddText(s, button + ".txt", {x + 6, 388, x + 94, 412});
    }
    for (int b = 1; b <= 2; ++b) {
        const std::string ball = Numbered(p + ".btnsyntheticball", b);
        // The two balls mirror each other about x = 480, the middle of the window: 220 to 400 and
        // 560 to 740. The side popups below keep the same symmetry, so move both sides together.
        const int x = b == 1 ? 220 : 560;
        AddTimeline(s, ball, {x, 160, x + 180, 340}, 20);
        AddSpot(s, ball + ".bglight", {x, 160, x + 180, 340});
        AddClip(s, ball + ".bgarrow", {x + 70, 130, x + 110, 156});
        AddSpot(s, ball + ".qingmidu", {x + 60, 344, x + 120, 364});
        AddSpot(s, ball + ".displaycallback", {x + 10, 170, x + 170, 330});
        AddTimeline(s, ball + ".qiuqiu", {x + 20, 180, x + 160, 320}, 2);
    }
    const struct {
        const char* name;
        ScreenBox box;
    } popups[2] = {{"zuocetanchu", {50, 100, 210, 460}}, {"youcetanchu", {750, 100, 910, 460}}};
    for (const auto& pop : popups)
        AddTimeline(s, p + "." + pop.name, pop.box, 20);
    const std::string left = p + ".zuocetanchu";
    AddText(s, left + ".txt", {60, 110, 200, 134});
    AddTimeline(s, left + ".timeqiu.anim", {80, 150, 180, 250}, 2);
    AddClearClip(s, left + ".timeqiu", {80, 150, 180, 250});
    AddClearClip(s, left + ".btnanim", {60, 380, 200, 440});
    AddButton(s, left + ".btnanim.btn", {60, 380, 200, 440});
    AddText(s, left + ".btnanim.txtshouyu", {70, 392, 190, 420});
    AddTimeline(s, left + ".btnanim.anim", {60, 380, 200, 440}, 2);
    const std::string right = p + ".youcetanchu";
    // Three clips of 90 at a step of 100 end at y = 400, just above `shiwudaizi`, which starts at
    // 410; a fourth would cover it.
    for (int k = 1; k <= 3; ++k)
        AddClip(s, Numbered(right + ".shiwu", k), {760, 110 + (k - 1) * 100, 900, 200 + (k - 1) * 100});
    AddTimeline(s, right + ".shiwudaizi", {760, 410, 900, 450}, 2);
    AddText(s, right + ".shiwudaizi.txt", {770, 418, 890, 442});
    AddText(s, right + ".txt", {760, 104, 900, 128});
    AddTimeline(s, p + ".animliebiao", {60, 480, 900, 610}, 2);
    for (int k = 1; k <= 9; ++k) {
        const std::string e = Numbered(p + ".animliebiao.bgelement", k);
        // Nine entries of 88 at a step of 92 run from x = 64 to 888, which fills the strip of 60
        // to 900; a tenth would not fit.
        const int x = 64 + (k - 1) * 92;
        AddClip(s, e, {x, 484, x + 88, 606});
        AddClearClip(s, e + ".btn", {x, 484, x + 88, 606});
        AddSpot(s, e + ".displaycallback", {x + 4, 488, x + 84, 568});
        AddSpot(s, e + ".qingmidu", {x + 4, 570, x + 84, 580});
        AddText(s, e + ".text", {x + 2, 582, x + 86, 604});
    }
}

} // namespace

void AddFishGalleryClips(ScreenMovieSpec& lobby)
{
    lobby.boxes[kFishGal] = {40, 20, 920, 620};
    AddClearClip(lobby, kFishGal + ".background", {40, 20, 920, 620});
    AddButton(lobby, kFishGal + ".btnback", {50, 26, 170, 56});
    AddFishGalTabs(lobby);
    AddFishGalList(lobby);
    AddFishShow(lobby);
    AddFishSure(lobby);
    AddFishBreak(lobby);
    AddFishBreed(lobby);
}

namespace {

constexpr const char* kFishCreateInfoFormat = "uuuuuuffffuuuuuuuuuuu";
constexpr const char* kFishRecipeFormat = "uuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuu";

// A recipe of (id, count, kind) materials and a gold price that makes one fish of a race.
std::vector<std::string> FishRecipe(int id, std::vector<std::vector<int>> materials, int gold, int race)
{
    // Material j takes columns 1 + 3j to 3 + 3j, so there is room for six before column 19; a
    // seventh would be partly overwritten by the cells set below. Each material must have its
    // three values, as they are read unchecked. For recipe 7004, columns 1 to 3 hold 7, 2, 1 and
    // columns 4 to 6 hold 462, 1, 0, with 900 in column 20 and race 8 in column 29.
    std::map<size_t, std::string> cells = {{0, std::to_string(id)}};
    for (size_t j = 0; j < materials.size(); ++j)
        for (size_t k = 0; k < 3; ++k)
            cells[1 + 3 * j + k] = std::to_string(materials[j][k]);
    cells[19] = "0";
    cells[20] = std::to_string(gold);
    cells[29] = std::to_string(race);
    cells[30] = "1";
    cells[32] = "1";
    return KitSparseRow(kFishRecipeFormat, cells);
}

} // namespace

// Built on the first call and kept for the rest of the run, so the returned reference stays valid.
// In a material, kind 1 makes the id a fish race and kind 0 an item: {7, 2, 1} is two fish of race
// 7. The recipes form a chain, as the fish that 7003 makes is a material of 7004, so a new id for
// that race must be changed in both and in the playercreateinfo row.
const std::vector<KitTable>& FishGalleryTables()
{
    // The hammerhead (race 7) from two coral fins and a reef fish (race 1); the great white
    // (race 8) from two hammerheads and an energy shell; the moon jelly (race 9) from a fin and
    // a shell.
    static const std::vector<KitTable> tables = {
        // The hammerhead's base speed, endurance, anger and hp (columns 12, 13, 14 and 16), as the
        // synthesis panel shows them.
        {"playercreateinfo",
         kFishCreateInfoFormat,
         {KitSparseRow(kFishCreateInfoFormat, {{0, "7"}, {1, "7"}, {12, "150"}, {13, "110"}, {14, "90"}, {16, "1200"}})}},
        {"spell_creation",
         kFishRecipeFormat,
         {FishRecipe(7003, {{316, 2, 0}, {1, 1, 1}}, 300, 7), FishRecipe(7004, {{7, 2, 1}, {462, 1, 0}}, 900, 8),
          FishRecipe(7005, {{316, 1, 0}, {462, 1, 0}}, 50, 9)}},
    };
    return tables;
}

} // namespace kit
