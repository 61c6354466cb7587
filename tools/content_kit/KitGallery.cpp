/*
 * Lays out the gallery screen of the lobby movie as named clips with boxes, and supplies the data
 * rows behind its fish names and ratings. AddGalleryClips sets the root box, then the top bar, the
 * tabs and three lists that share one area, and last the pop-up, which has its own root. Boxes are
 * in screen units whatever the parent, so the parts of a repeated row all use the first row's
 * position and only the row's holder gets an offset. GalleryTables is independent of the layout:
 * it builds its tables on the first call and returns the same ones afterwards.
 */
#include "KitGallery.h"

#include "KitFiles.h"
#include "KitMenuBar.h"

#include <string>

namespace kit {

namespace {

// Path prefix of the gallery's clips. The pop-up below has a root name without this prefix, so it
// stands beside the gallery and not inside it.
const std::string kGallery = "modelcollection";
const std::string kInfo = "bgfishinfo";
// A row is 210 high, so this leaves a gap of 5: row 1 covers y 112 to 322 and row 2 covers y 327
// to 537, above the lists' bottom edge of 556.
constexpr int kRowPitch = 215;
// A card row is 100 high. The fourth is moved down by 3 * 105 = 315 to y 455 to 555, just inside
// the list's 556; a larger pitch would push it out.
constexpr int kCardRowPitch = 105;
// The first row's box; the others are copies of it, each a pitch lower (two show at once).
constexpr ScreenBox kRow = {70, 112, 880, 322};
constexpr ScreenBox kCardRow = {70, 140, 890, 240};
constexpr uint32_t kStarGold = 0xF0C030FF;

// Turns offsets from the row's top left corner into screen units: Part(kRow, 10, 6, 420, 30) gives
// {80, 118, 490, 142}. The row's right and bottom edges are not read, so a part may reach beyond
// its row.
ScreenBox Part(const ScreenBox& row, int x0, int y0, int x1, int y1)
{
    return {row.x0 + x0, row.y0 + y0, row.x0 + x1, row.y0 + y1};
}

void Clear(ScreenMovieSpec& s, const std::string& path, const ScreenBox& box)
{
    AddClip(s, path, box);
    s.clears.insert(path);
}

// Nine star slots, each a frame in five colours with a half and a full star on it.
void AddStars(ScreenMovieSpec& s, const std::string& group, int x, int y)
{
    // Nine steps of 14 make the strip 126 wide. Each star is 12 wide, which leaves 2 between
    // neighbours; the ninth covers x + 112 to x + 124.
    Clear(s, group, {x, y, x + 9 * 14, y + 12});
    for (int k = 1; k <= 9; ++k) {
        const std::string star = NumberedChild(group, "bgstar", k);
        const int sx = x + (k - 1) * 14;
        Clear(s, star, {sx, y, sx + 12, y + 12});
        AddTimeline(s, star + ".bgstar", {sx, y, sx + 12, y + 12}, 5);
        // The two gold parts meet at sx + 6: the left one alone makes a half star, both make a
        // full one. Nine slots can thus show up to 18 half stars, the highest rating in the race
        // rows below.
        AddClip(s, star + ".bgstar01", {sx + 1, y + 1, sx + 6, y + 11});
        AddClip(s, star + ".bgstar02", {sx + 6, y + 1, sx + 11, y + 11});
        s.colours[star + ".bgstar01"] = kStarGold;
        s.colours[star + ".bgstar02"] = kStarGold;
    }
}

// A row of the series list or of the exchange list: the title, the reward or product, six slots.
void AddGroupRow(ScreenMovieSpec& s, const std::string& r, int i)
{
    AddClip(s, r, kRow);
    // i counts from 1, so the first row stays in place and the third moves down by 430. The parts
    // below keep the first row's coordinates and rely on this offset; adding it to their boxes too
    // would move them twice.
    s.offsets[r] = {0, (i - 1) * kRowPitch};
    // Rows start hidden, so a list with fewer than six entries has no empty rows to clear away.
    s.hiddenAtStart.insert(r);
    AddClearClip(s, r + ".bgtitle", Part(kRow, 0, 0, 810, 210));
    AddText(s, r + ".bgtitle.txtseries", Part(kRow, 10, 6, 420, 30));
    AddText(s, r + ".bgtitle.txtname", Part(kRow, 600, 6, 800, 30));
    // Trophy and lock share one box, so showing both would draw one over the other.
    AddSpot(s, r + ".bgtitle.bgtrophy", Part(kRow, 430, 6, 456, 30));
    AddSpot(s, r + ".bgtitle.bglock", Part(kRow, 430, 6, 456, 30));
    AddText(s, r + ".bgtitle.txtexplain", Part(kRow, 10, 180, 420, 204));
    AddSpot(s, r + ".displaycallback", Part(kRow, 640, 40, 800, 170));
    Clear(s, r + ".bgreward", Part(kRow, 640, 36, 804, 176));
    Clear(s, r + ".bggroup", Part(kRow, 40, 36, 580, 176));
    // The mask has the same box as the slots' holder. It is 540 wide, which is three slots at
    // their pitch of 180.
    Clear(s, r + ".scissor_mask01", Part(kRow, 40, 36, 580, 176));
    Clear(s, r + ".bgitemgroup", Part(kRow, 40, 36, 580, 176));
    // The two arrows flank the slot window, which runs from 40 to 580 within the row.
    AddButton(s, r + ".btn01", Part(kRow, 6, 80, 34, 130));
    AddButton(s, r + ".btn02", Part(kRow, 586, 80, 614, 130));
    for (int k = 1; k <= 6; ++k) {
        const std::string item = NumberedChild(r, "bgitems", k);
        // Slots 1 to 3 start at 44, 224 and 404 and end by 554, inside the window. Slot 4 starts
        // at 584, so slots 4 to 6 lie to the right of it until they are moved.
        const int x = 44 + (k - 1) * 180;
        AddClip(s, item, Part(kRow, x, 40, x + 150, 172));
        AddSpot(s, item + ".displaycallback", Part(kRow, x + 10, 44, x + 140, 134));
        Clear(s, item + ".btn", Part(kRow, x, 40, x + 150, 172));
        AddClip(s, item + ".blaze", Part(kRow, x, 40, x + 150, 44));
        AddText(s, item + ".text", Part(kRow, x + 4, 136, x + 146, 154));
        AddText(s, item + ".textnumber", Part(kRow, x + 4, 154, x + 146, 170));
        AddClearText(s, item + ".textdate", Part(kRow, x + 4, 136, x + 146, 154));
        // Sits in the 30 units between two slots: this one ends at x + 150 and the next starts at
        // x + 180.
        AddClip(s, item + ".bgadd01", Part(kRow, x + 152, 96, x + 176, 116));
    }
    AddButton(s, r + ".bgchange", Part(kRow, 630, 180, 800, 206));
    AddText(s, r + ".bgchange.text", Part(kRow, 640, 182, 790, 204));
    // Takes the same corner as "bgreward" above. One builder serves both lists, so each row
    // carries both sets of parts and the unwanted one has to be kept out of sight.
    Clear(s, r + ".bgduihuananniu", Part(kRow, 620, 36, 804, 176));
    AddSpot(s, r + ".bgduihuananniu.bgreward", Part(kRow, 640, 40, 800, 170));
    Clear(s, r + ".bgduihuananniu.btn", Part(kRow, 640, 40, 800, 170));
    AddSpot(s, r + ".bgduihuananniu.btnduihuan", Part(kRow, 640, 40, 660, 60));
}

void AddTabs(ScreenMovieSpec& s)
{
    for (int i = 1; i <= 4; ++i) {
        const std::string tab = NumberedChild(kGallery, "btnToptab", i);
        // The tabs start at 70, 230, 390 and 550. The last ends at 700, which leaves room for the
        // counter at 720.
        const int x = 70 + (i - 1) * 160;
        const ScreenBox box = {x, 62, x + 150, 104};
        AddButton(s, tab, box);
        AddButton(s, tab + ".bg", box);
        AddText(s, tab + ".text", {x + 8, 72, x + 142, 94});
        AddClearText(s, tab + ".text01", {x + 8, 72, x + 142, 94});
    }
}

// The collection, the card list and the exchange list have the same box, so each starts hidden and
// they are meant to be shown one at a time.
void AddCollection(ScreenMovieSpec& s)
{
    const std::string c = kGallery + ".bgcollectgroup";
    Clear(s, c, {60, 108, 900, 556});
    s.hiddenAtStart.insert(c);
    Clear(s, c + ".bgcollectiongroup", {60, 108, 900, 556});
    Clear(s, c + ".scissor_mask", {60, 108, 900, 556});
    AddSpot(s, c + ".bgline", {60, 108, 900, 110});
    for (int i = 1; i <= 6; ++i)
        AddGroupRow(s, NumberedChild(c, "bggroup", i), i);
    // Added after the rows and as large as the whole list, so it also covers the gaps between
    // rows.
    Clear(s, c + ".btnscroll", {60, 108, 900, 556});
}

void AddCardList(ScreenMovieSpec& s)
{
    const std::string l = kGallery + ".bgManualgroup";
    Clear(s, l, {60, 108, 900, 556});
    s.hiddenAtStart.insert(l);
    AddText(s, l + ".txttitle", {70, 112, 500, 136});
    Clear(s, l + ".bgcollectiongroup", {60, 140, 900, 556});
    for (int r = 1; r <= 4; ++r) {
        const std::string row = NumberedChild(l, "bgitemgroup", r);
        AddClearClip(s, row, kCardRow);
        s.offsets[row] = {0, (r - 1) * kCardRowPitch};
        for (int c = 1; c <= 4; ++c) {
            const std::string card = NumberedChild(row, "bgitems", c);
            // Four cards start at 4, 209, 414 and 619; the last ends at 817, within the row's
            // width of 820.
            const int x = 4 + (c - 1) * 205;
            AddClearClip(s, card, Part(kCardRow, x, 0, x + 198, 98));
            AddTimeline(s, card + ".bgcard", Part(kCardRow, x, 0, x + 198, 98), 5);
            AddSpot(s, card + ".displaycallback", Part(kCardRow, x + 6, 6, x + 86, 92));
            AddClip(s, card + ".bgname", Part(kCardRow, x + 90, 10, x + 196, 40));
            // Light, so that the dark rarity colours of the names read.
            s.colours[card + ".bgname"] = 0xE8E0C8FF;
            // The sample is the longest name in the String_Creature_en table below. If a longer
            // fish name is added there, change it here too.
            AddFittedText(s, card + ".bgname.text", Part(kCardRow, x + 92, 12, x + 194, 38), "Great white");
            AddSpot(s, card + ".blaze", Part(kCardRow, x, 0, x + 4, 4));
            // AddStars needs only a top left corner, so the zeros for the far corner have no
            // effect. For the first card this gives x 164 and y 200.
            AddStars(s, card + ".bgstargroup", Part(kCardRow, x + 90, 60, 0, 0).x0, Part(kCardRow, x + 90, 60, 0, 0).y0);
            Clear(s, card + ".btn", Part(kCardRow, x, 0, x + 198, 98));
        }
    }
    Clear(s, l + ".btnscroll", {60, 140, 900, 556});
}

void AddExchangeList(ScreenMovieSpec& s)
{
    const std::string e = kGallery + ".bgcollectgroup01";
    Clear(s, e, {60, 108, 900, 556});
    s.hiddenAtStart.insert(e);
    Clear(s, e + ".bgcollectiongroup", {60, 108, 900, 556});
    // These are the same rows as the collection's under another holder, so a change to AddGroupRow
    // alters both lists.
    for (int i = 1; i <= 6; ++i)
        AddGroupRow(s, NumberedChild(e, "bggroup", i), i);
    Clear(s, e + ".btnscroll", {60, 108, 900, 556});
    // The tip buttons belong to the gallery and not to the exchange list, so hiding that list does
    // not cover them. They sit at y 560 to 600, below the lists' edge of 556.
    const std::string tip = kGallery + ".tip";
    Clear(s, tip, {60, 560, 560, 600});
    for (int i = 1; i <= 4; ++i) {
        const std::string b = NumberedChild(tip, "btntip", i);
        const int x = 70 + (i - 1) * 120;
        AddButton(s, b, {x, 562, x + 112, 598});
        AddText(s, b + ".text", {x + 6, 570, x + 106, 590});
    }
}

void AddInfoPanel(ScreenMovieSpec& s)
{
    const std::string& p = kInfo;
    s.boxes[p] = {230, 100, 730, 540};
    Clear(s, p + ".background", {230, 100, 730, 540});
    Clear(s, p + ".btn", {230, 100, 730, 540});
    Clear(s, p + ".bg01", {230, 100, 730, 540});
    AddText(s, p + ".txtname", {250, 110, 650, 140});
    AddButton(s, p + ".btnWindowClose", {680, 106, 722, 146});
    // Fish and avatar use the same place, so only one of them should be filled at a time.
    AddSpot(s, p + ".displaycallback_fish", {250, 150, 470, 370});
    AddSpot(s, p + ".displaycallback_avatar", {250, 150, 470, 370});
    AddText(s, p + ".txthp", {480, 160, 720, 186});
    AddText(s, p + ".txthp01", {480, 192, 720, 218});
    const std::string attributes = p + ".bgfishattribute";
    Clear(s, attributes, {480, 150, 720, 330});
    for (int k = 1; k <= 4; ++k) {
        const int y = 156 + (k - 1) * 40;
        const std::string group = NumberedChild(attributes, "bgattributegroup", k);
        AddClip(s, group, {480, y, 720, y + 34});
        AddText(s, group + ".txtnumber01", {600, y + 6, 712, y + 28});
    }
    AddStars(s, p + ".bgstargroup", 480, 340);
    AddSpot(s, p + ".bgskillsball01", {250, 380, 260, 390});
    AddSpot(s, p + ".bgskillsball02", {260, 380, 270, 390});
    const char* const buttons[] = {"btnshop", "btnlottery", "btnachievement", "btnother"};
    // Matched to the buttons by index, and the numbers do not run in order: "btnachievement" goes
    // with "txtway03". Both arrays need an entry for each of the loop's four steps.
    const char* const labels[] = {"txtway04", "txtway05", "txtway03", "txtway06"};
    for (int i = 0; i < 4; ++i) {
        const int x = 250 + i * 118;
        AddButton(s, p + "." + buttons[i], {x, 420, x + 110, 470});
        AddText(s, p + "." + labels[i], {x, 474, x + 110, 496});
    }
    AddText(s, p + ".txtstate", {250, 380, 720, 410});
    // Hidden at first and added last, so that once shown it lies over the middle of the pop-up.
    const std::string done = p + ".bg02";
    AddClip(s, done, {280, 200, 680, 440});
    s.hiddenAtStart.insert(done);
    AddText(s, done + ".txtstate01", {300, 300, 660, 330});
    AddButton(s, done + ".btn01", {400, 380, 560, 424});
    AddText(s, done + ".text", {410, 390, 550, 414});
}

} // namespace

void AddGalleryClips(ScreenMovieSpec& lobby)
{
    const std::string& g = kGallery;
    lobby.boxes[g] = {40, 20, 920, 620};
    Clear(lobby, g + ".background", {40, 20, 920, 620});
    AddClearClip(lobby, g + ".bgtop", {360, 26, 600, 54});
    AddText(lobby, g + ".bgtop.text", {360, 26, 600, 54});
    AddClearText(lobby, g + ".bgtop.text01", {360, 26, 600, 54});
    // These three get only a small spot in the corner, so that their paths exist without taking
    // room on the screen.
    AddSpot(lobby, g + ".bgcollectgroup02", {40, 20, 50, 30});
    AddSpot(lobby, g + ".bgtab", {40, 20, 50, 30});
    AddSpot(lobby, g + ".bginformation01", {40, 20, 50, 30});
    // The back label's panel is the way back: a clear touch area (the dialog base's "btnback")
    // covers it, so that the panel's own label is the button's.
    AddClip(lobby, g + ".bgback", {50, 26, 170, 54});
    AddButton(lobby, g + ".bgback.btnback", {50, 26, 170, 54});
    lobby.clears.insert(g + ".bgback.btnback");
    AddText(lobby, g + ".bgback.txtopenroom", {56, 30, 164, 50});
    // Wide enough for its caption: a button too narrow for one is drawn as an empty frame.
    Clear(lobby, g + ".bgcamera", {858, 22, 922, 62});
    AddButton(lobby, g + ".bgcamera.btncamera", {858, 22, 922, 62});
    Clear(lobby, g + ".bgopen01", {640, 26, 856, 58});
    AddFittedText(lobby, g + ".bgopen01.txtopenroom", {640, 30, 856, 54}, "Take a photo to share");
    AddSpot(lobby, g + ".displaycallback_bg", {40, 20, 920, 620});
    AddTabs(lobby);
    // Below the strip where the update's panel floats over every lobby screen.
    Clear(lobby, g + ".bgtotal", {720, 80, 900, 106});
    // Starts at y 99, one unit below the counter's texts, which end at 98.
    AddTimeline(lobby, g + ".bgtotal.bgprogress", {720, 99, 900, 105}, 11);
    AddFittedText(lobby, g + ".txttotal", {720, 80, 810, 98}, "Collected");
    AddText(lobby, g + ".txtcomplete", {810, 80, 900, 98});
    AddClearText(lobby, g + ".txttotal01", {720, 80, 810, 98});
    // Shares the box of "txttotal" and so is given the same longest text.
    lobby.longestTexts[g + ".txttotal01"] = "Collected";
    AddClearText(lobby, g + ".txtcomplete01", {800, 80, 900, 98});
    AddCollection(lobby);
    AddCardList(lobby);
    AddExchangeList(lobby);
    // Stands just right of the lists, which end at x 900, and has their height. It starts hidden
    // like them, so whatever shows a list that scrolls must show the bar as well.
    AddScrollBar(lobby, g + ".bgScrollbargroup", {904, 108, 918, 556}, 52);
    lobby.clears.insert(g + ".bgScrollbargroup");
    lobby.hiddenAtStart.insert(g + ".bgScrollbargroup");
    AddScreenMenuBarClips(lobby, g + ".bghallbar", {540, 600, 920, 620});
    AddInfoPanel(lobby);
}

} // namespace kit

namespace kit {

namespace {

// One letter stands for one column, so eight letters allow the columns 0 to 7 and Race fills the
// last of them.
constexpr const char* kGalleryRaceFormat = "uuuuuuuu";
constexpr const char* kGalleryFamilyFormat = "uuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuuu";

// Builds one fish row from the columns the kit needs. The name is an id that String_Creature_en
// resolves: Race(8, 8808, 18) is "Great white" with nine full stars.
std::vector<std::string> Race(int id, int name, int halfStars)
{
    return KitSparseRow(kGalleryRaceFormat, {{0, std::to_string(id)},
                                             {3, std::to_string(KitGalleryFishDisplay(id))},
                                             {5, std::to_string(name)},
                                             {7, std::to_string(halfStars)}});
}

} // namespace

// The rows are tied by ids: a family row holds its own id, its name's id and then its races, and
// the name ids must have an entry in String_Creature_en. The static table is built once, so the
// reference stays valid until the program ends.
const std::vector<KitTable>& GalleryTables()
{
    // The kit's fish families: 1 the reef fish (race 1, listed by the account's family row), 2
    // the sharks (races 6 to 8, rated 9, 14 and 18 half stars) and 3 the jellies (race 9, 3 half
    // stars). The collection's entries are named by their own ids.
    static const std::vector<KitTable> tables = {
        {"character_race", kGalleryRaceFormat, {Race(6, 8806, 9), Race(7, 8807, 14), Race(8, 8808, 18), Race(9, 8809, 3)}},
        {"race_group",
         kGalleryFamilyFormat,
         {KitSparseRow(kGalleryFamilyFormat, {{0, "2"}, {1, "8802"}, {2, "6"}, {3, "7"}, {4, "8"}}),
          KitSparseRow(kGalleryFamilyFormat, {{0, "3"}, {1, "8803"}, {2, "9"}})}},
        {"String_Creature_en",
         "us",
         {{"8801", "Reef fish"},
          {"8802", "Sharks"},
          {"8803", "Jellies"},
          {"8806", "Reef shark"},
          {"8807", "Hammerhead"},
          {"8808", "Great white"},
          {"8809", "Moon jelly"}}},
        {"String_Achievement_en",
         "us",
         {{"9001", "Reef starters"},
          {"9101", "Coral fish"},
          {"9102", "Clownfish"},
          {"9201", "Coral fish"},
          {"9206", "Reef shark"},
          {"9207", "Hammerhead"},
          {"9208", "Great white"},
          {"9209", "Moon jelly"},
          {"9301", "Coral crown"}}},
        // The exchange recipes' names (column 5 of their spell rows).
        {"spell_new",
         kKitSpellFormat,
         {KitSparseRow(kKitSpellFormat, {{0, "7001"}, {5, "7001"}}),
          KitSparseRow(kKitSpellFormat, {{0, "7002"}, {5, "7002"}})}},
        {"String_Spell_en", "us", {{"7001", "Fins for a fish"}, {"7002", "Shells for a crate"}}},
    };
    return tables;
}

} // namespace kit
