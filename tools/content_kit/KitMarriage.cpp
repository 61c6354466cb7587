/*
 * Builds the data for a friend screen's marriage group: movie clips, game tables and two pictures,
 * each handed over through its own public function. The clip builders write into one shared
 * ScreenMovieSpec, where a clip is known by its dotted path and later entries for offsets, start
 * texts and hiding refer to it by that same path. Boxes are given in screen coordinates, also for
 * nested clips, so moving a parent means moving its children's boxes too. The tables tie skills to
 * effects by consecutive ids, and the skill icon's file name joins the tables to the pictures.
 */
#include "KitMarriage.h"

#include "KitEnhancement.h"

#include "authoring/PngWriter.h"

#include <cstdio>
#include <map>
#include <string>

namespace kit {

namespace {

// Every clip path here starts with this prefix, and AddMarriageClips builds the paths it hides
// from it as well.
const std::string kGroup = "DlgFriendList.bgmarrygroup";
// The proposal list's pitch: one proposal fills the view, the next waits to its right.
constexpr int kProposalPitch = 900;

// Used both for column 3 of the skill rows and for the file AddMarriagePictures writes, so the two
// can't drift apart.
constexpr const char* kMarrySkillIcon = "marryskill.png";

// A skill row whose effects are the `count` effect rows from `firstEffect` on.
std::vector<std::string> MarrySkill(int id, int firstEffect, int count)
{
    // The id goes in twice: as the row's own key and, in column 5, as the key of its name in
    // String_Spell_en.
    std::map<size_t, std::string> cells = {{0, std::to_string(id)}, {3, kMarrySkillIcon}, {5, std::to_string(id)}};
    // The effects must have consecutive ids, since only the first is passed. MarrySkill(5202,
    // 7313, 4) puts 7313 to 7316 into columns 32 to 35.
    for (int i = 0; i < count; ++i)
        cells[size_t(32 + i)] = std::to_string(firstEffect + i);
    return KitSparseRow(kKitSpellFormat, cells);
}

// The attribute comes before the amount, and both are ints, so swapped arguments would still
// compile. MarryBonus(7316, 1, 20) means 20 more of attribute 1, not 1 more of attribute 20.
std::vector<std::string> MarryBonus(int id, int attribute, int amount)
{
    return KitSparseRow(kKitSpellEffectFormat, {{0, std::to_string(id)}, {6, "1"}, {7, "4"}, {9, std::to_string(amount)},
                                               {11, std::to_string(attribute)}});
}

// A heart on a clear ground: two round lobes over a point.
std::string HeartPicture(int size, uint32_t colour)
{
    // Zero is the clear ground, and only pixels inside the heart are overwritten. The cast comes
    // before the multiplication so that the product is computed as size_t.
    std::vector<uint32_t> pixels(size_t(size) * size, 0);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Maps the pixel's centre to the curve's plane. At size 48, u runs from about -1.27 to
            // 1.27 across, and v from about 1.17 in the top row down to -1.27 in the bottom one.
            // It falls with y because picture rows count downwards, which keeps the lobes on top
            // and the point below.
            const double u = (x + 0.5) / size * 2.6 - 1.3;
            const double v = 1.2 - (y + 0.5) / size * 2.5;
            // The heart is where (u² + v² - 1)³ - u²v³ is not above zero. The middle, u = v = 0,
            // gives -1 and is painted. The top left corner gives about 8 - 2.6 and stays clear. On
            // the axis u = 0 the edge lies at v = 1 and v = -1, the notch and the point.
            const double a = u * u + v * v - 1;
            if (a * a * a - u * u * v * v * v <= 0)
                pixels[size_t(y) * size + x] = colour;
        }
    return authoring::PngRgba(uint32_t(size), uint32_t(size), pixels);
}

// For pages, rows and slots that mainly group other clips: the path is registered as a clip and
// also marked in clears.
void MarryHolder(ScreenMovieSpec& spec, const std::string& path, const ScreenBox& box)
{
    AddClip(spec, path, box);
    spec.clears.insert(path);
}

// The format must take exactly one int, and the formatted name must fit 31 characters, or snprintf
// cuts it short. With "bgskills%02d" and 3 the result is the parent's path plus ".bgskills03".
// Callers count from 1.
std::string MarryNumbered(const std::string& parent, const char* format, int n)
{
    char name[32];
    std::snprintf(name, sizeof name, format, n);
    return parent + "." + name;
}

// The label is always the child ".text", which is the path AddSinglePage uses for its start texts.
// It is inset by 6 at the sides and 8 above and below, so a box has to be wider than 12 and higher
// than 16. The flirt buttons, 40 high, leave 24 for the label.
void MarryButton(ScreenMovieSpec& spec, const std::string& path, const ScreenBox& box)
{
    AddButton(spec, path, box);
    AddText(spec, path + ".text", {box.x0 + 6, box.y0 + 8, box.x1 - 6, box.y1 - 8});
}

void AddSinglePage(ScreenMovieSpec& spec)
{
    const std::string page = kGroup + ".bgmarry01";
    MarryHolder(spec, page, {30, 96, 930, 570});
    AddText(spec, page + ".bgobject01.text", {60, 106, 460, 134});
    AddText(spec, page + ".bgobject02.text", {60, 330, 460, 358});
    AddClip(spec, page + ".bgsearch", {60, 140, 460, 310});
    AddText(spec, page + ".bgsearch.text", {70, 150, 450, 180});
    AddText(spec, page + ".bgsearch.text01", {70, 190, 450, 220});
    AddClip(spec, page + ".bgtime", {480, 140, 900, 200});
    AddText(spec, page + ".bgtime.text", {490, 146, 640, 176});
    AddText(spec, page + ".bgtime.txttime", {640, 146, 890, 176});
    AddClip(spec, page + ".bgplayer", {480, 206, 900, 310});
    AddSpot(spec, page + ".bgplayer.displaycallback", {490, 216, 570, 296});
    AddText(spec, page + ".bgplayer.txtplayername01", {580, 240, 890, 270});
    // The ring's spot is no child of bgplayer, though it lies within that clip's box. The two have
    // to be moved together.
    AddSpot(spec, page + ".bgring.displaycallback", {760, 216, 890, 300});
    AddClip(spec, page + ".bgno", {60, 366, 460, 430});
    AddClip(spec, page + ".bgnumber", {620, 376, 700, 420});
    AddText(spec, page + ".bgnumber.text", {630, 382, 690, 412});
    AddTimeline(spec, page + ".anim", {710, 376, 760, 420}, 4);
    // The game writes no label into these two: their labels are the movie's own.
    MarryButton(spec, page + ".btn02", {480, 366, 610, 430});
    spec.initialTexts[page + ".btn02.text"] = "Proposals";
    MarryButton(spec, page + ".btn01", {60, 470, 260, 530});
    spec.initialTexts[page + ".btn01.text"] = "Find a partner";
    MarryButton(spec, page + ".btnchat", {480, 470, 680, 530});
    MarryButton(spec, page + ".btncancel", {700, 470, 900, 530});
}

// The portrait spot keeps 10 clear on each side, and the gender badge takes a 30 by 30 square in
// the top right corner. For {60, 106, 200, 246} that gives {70, 116, 190, 236} and {166, 110, 196,
// 140}. The man and woman marks share the badge's box, so either one appears in the same place.
void AddHead(ScreenMovieSpec& spec, const std::string& head, const ScreenBox& r)
{
    AddClip(spec, head, r);
    AddSpot(spec, head + ".displaycallback", {r.x0 + 10, r.y0 + 10, r.x1 - 10, r.y1 - 10});
    MarryHolder(spec, head + ".bggender", {r.x1 - 34, r.y0 + 4, r.x1 - 4, r.y0 + 34});
    AddClip(spec, head + ".bggender.bgman", {r.x1 - 34, r.y0 + 4, r.x1 - 4, r.y0 + 34});
    AddClip(spec, head + ".bggender.bgwomen", {r.x1 - 34, r.y0 + 4, r.x1 - 4, r.y0 + 34});
}

void AddMarriedPage(ScreenMovieSpec& spec)
{
    const std::string page = kGroup + ".bgmarry";
    MarryHolder(spec, page, {30, 96, 930, 570});
    AddHead(spec, page + ".bgplayerhead01", {60, 106, 200, 246});
    // Only the first head gets this part. It covers the head's whole box, so it is a clear holder.
    MarryHolder(spec, page + ".bgplayerhead01.btnplayer", {60, 106, 200, 246});
    AddHead(spec, page + ".bgplayerhead02", {740, 106, 880, 246});
    AddText(spec, page + ".txtplayername01", {60, 250, 320, 278});
    AddText(spec, page + ".txtplayername02", {620, 250, 880, 278});
    AddSpot(spec, page + ".displaycallback_ring", {400, 106, 540, 216});
    AddText(spec, page + ".txtnumber01", {330, 220, 610, 248});
    AddText(spec, page + ".txtnumber02", {330, 252, 450, 278});
    AddText(spec, page + ".txtnumber03", {450, 252, 610, 278});
    AddText(spec, page + ".txtlv", {60, 292, 120, 320});
    AddTimeline(spec, page + ".bgline", {130, 292, 500, 320}, 100);
    AddText(spec, page + ".bgline.text", {136, 294, 250, 318});
    AddText(spec, page + ".bgline.text01", {300, 294, 494, 318});
    AddText(spec, page + ".txttitle", {520, 292, 900, 320});
    AddSpot(spec, page + ".displaycallback_skills", {60, 330, 100, 370});
    AddText(spec, page + ".txtskills", {110, 336, 400, 364});
    const std::string skills = page + ".bgskillsgroup";
    MarryHolder(spec, skills, {60, 372, 600, 540});
    // These two headings share their x ranges with the rows' txtnumber and txtnumber01 below, so a
    // column's heading and values must be moved together.
    AddText(spec, skills + ".txtnow", {200, 374, 300, 398});
    AddText(spec, skills + ".txtnext", {380, 374, 480, 398});
    // Four rows match the most effects a marriage skill has in MarriageTables.
    for (int r = 1; r <= 4; ++r) {
        const std::string row = MarryNumbered(skills, "bgskills%02d", r);
        // Rows are 30 high at a pitch of 34, so the fourth spans 502 to 532 inside the holder's
        // 540. A fifth would end at 566 and needs a taller holder.
        const int y = 400 + (r - 1) * 34;
        MarryHolder(spec, row, {60, y, 600, y + 30});
        AddText(spec, row + ".txtlv", {66, y + 2, 190, y + 28});
        AddText(spec, row + ".txtnumber", {200, y + 2, 300, y + 28});
        AddText(spec, row + ".txtarrow", {310, y + 2, 370, y + 28});
        AddText(spec, row + ".txtnumber01", {380, y + 2, 480, y + 28});
    }
    MarryButton(spec, page + ".btnchat", {620, 372, 900, 420});
    MarryButton(spec, page + ".btn01", {620, 426, 900, 474});
    // The mark is a child of the button and sits in the 20 by 20 square at its top right corner,
    // as it does on btn02.
    AddClip(spec, page + ".btn01.bgnewmsgbox", {880, 426, 900, 446});
    MarryButton(spec, page + ".btn02", {620, 480, 900, 528});
    AddClip(spec, page + ".btn02.bgnewmsgbox", {880, 480, 900, 500});
    AddButton(spec, page + ".btnhelp01", {900, 292, 926, 320});
}

// Each slot is laid out at the same place, that of the first proposal. AddProposalList moves the
// whole slot through spec.offsets, so nothing here may depend on the slot's number.
void AddProposalSlot(ScreenMovieSpec& spec, const std::string& slot)
{
    // The slot spans 50 to 910 across and 110 to 530 down, which leaves a margin of 10 inside the
    // list's mask on all sides.
    constexpr int x = 50, y = 110;
    MarryHolder(spec, slot, {x, y, x + 860, y + 420});
    AddSpot(spec, slot + ".displaycallback", {x + 20, y + 20, x + 120, y + 120});
    AddText(spec, slot + ".txtname", {x + 130, y + 30, x + 420, y + 60});
    AddText(spec, slot + ".text01", {x + 130, y + 70, x + 300, y + 98});
    AddText(spec, slot + ".text02", {x + 300, y + 70, x + 420, y + 98});
    AddSpot(spec, slot + ".displaycallback01", {x + 500, y + 20, x + 640, y + 140});
    AddText(spec, slot + ".txtringname", {x + 460, y + 150, x + 840, y + 178});
    AddText(spec, slot + ".txtinfo", {x + 20, y + 200, x + 840, y + 300});
    MarryButton(spec, slot + ".btnYes", {x + 200, y + 330, x + 400, y + 390});
    MarryButton(spec, slot + ".btnNo", {x + 460, y + 330, x + 660, y + 390});
}

void AddProposalList(ScreenMovieSpec& spec)
{
    // The list itself gets no clip, only its children do, yet AddMarriageClips hides it by this
    // path.
    const std::string list = kGroup + ".bgplayergroup";
    const std::string group = list + ".group";
    MarryHolder(spec, group, {40, 100, 40 + 3 * kProposalPitch, 540});
    for (int k = 1; k <= 3; ++k) {
        const std::string slot = MarryNumbered(group, "bg%02d", k);
        AddProposalSlot(spec, slot);
        // The offsets are 0, 900 and 1800. The second slot therefore starts at 950, past the
        // mask's right edge at 920, and the third ends at 2710, inside the group's 2740.
        spec.offsets[slot] = {(k - 1) * kProposalPitch, 0};
    }
    // The mask and the scroll area share one window, the visible part of the much wider group, and
    // have to change together.
    MarryHolder(spec, list + ".mask", {40, 100, 920, 540});
    MarryHolder(spec, list + ".btnScroll", {40, 100, 920, 540});
    const std::string bars = list + ".bgScrollbargroup";
    AddClip(spec, bars, {40, 546, 920, 562});
    // The track's left end, middle and right end, and the knob's.
    AddClearClip(spec, bars + ".bg02", {40, 546, 46, 562});
    AddClearClip(spec, bars + ".bg01", {46, 546, 914, 562});
    AddClearClip(spec, bars + ".bg03", {914, 546, 920, 562});
    // The knob starts at the track's left end, where the first proposal shows. Its pieces split
    // the 80 across into 6, 68 and 6.
    AddClearClip(spec, bars + ".bgScrollbar", {40, 546, 120, 562});
    AddClip(spec, bars + ".bgScrollbar.bg02", {40, 546, 46, 562});
    AddClip(spec, bars + ".bgScrollbar.bg01", {46, 546, 114, 562});
    AddClip(spec, bars + ".bgScrollbar.bg03", {114, 546, 120, 562});
    // The bar button has exactly the knob's box but is its sibling, so a change to the knob's size
    // or start must be made here too.
    AddButton(spec, list + ".bgScrollbargroup.btnBar", {40, 546, 120, 562});
}

void AddForm(ScreenMovieSpec& spec)
{
    const std::string form = kGroup + ".bgmarrywindow03";
    AddClip(spec, form, {200, 130, 760, 520});
    spec.hiddenAtStart.insert(form);
    AddText(spec, form + ".txttitle01", {220, 140, 700, 170});
    AddButton(spec, form + ".btnWindowClose", {710, 136, 754, 180});
    // The writing step and the confirming step below occupy the same box, with their two buttons
    // at the same places. Neither is hidden by itself at the start, only the form around them is.
    const std::string write = form + ".bgmessage01";
    MarryHolder(spec, write, {210, 180, 750, 510});
    AddText(spec, write + ".txtinfo", {220, 186, 740, 240});
    AddText(spec, write + ".text01", {220, 246, 740, 270});
    // The button fills the whole writing field, and the text over it is inset by 10, so the
    // field's full area belongs to the button.
    AddButton(spec, write + ".btnchatIcon", {220, 276, 740, 420});
    AddText(spec, write + ".text02", {230, 286, 730, 410});
    MarryButton(spec, write + ".btn01", {260, 440, 460, 500});
    MarryButton(spec, write + ".btn02", {500, 440, 700, 500});
    const std::string confirm = form + ".bgmessage02";
    MarryHolder(spec, confirm, {210, 180, 750, 510});
    AddText(spec, confirm + ".txtinfo", {220, 186, 740, 340});
    AddText(spec, confirm + ".txttime", {220, 350, 740, 380});
    MarryButton(spec, confirm + ".btn01", {260, 440, 460, 500});
    MarryButton(spec, confirm + ".btn02", {500, 440, 700, 500});
}

void AddFlirtPopup(ScreenMovieSpec& spec)
{
    const std::string popup = kGroup + ".bgmarrywindow04";
    AddClip(spec, popup, {160, 110, 800, 560});
    spec.hiddenAtStart.insert(popup);
    AddText(spec, popup + ".bgtitle.txttitle", {180, 116, 700, 146});
    AddButton(spec, popup + ".btnWindowClose", {750, 114, 794, 158});
    // The close button's label is written but not drawn: the cross says it.
    AddClearText(spec, popup + ".btnWindowClose.text", {700, 120, 792, 152});
    const std::string group = popup + ".group";
    MarryHolder(spec, group, {180, 160, 540, 160 + 8 * 48});
    for (int k = 1; k <= 8; ++k) {
        const std::string slot = MarryNumbered(group, "bg%02d", k);
        // Unlike the skill rows, all eight slots are laid out at the first one's place and moved
        // by their offset. The eighth, moved by 336, spans 496 to 540 inside the group's 544.
        const int y = 160;
        MarryHolder(spec, slot, {180, y, 540, y + 44});
        spec.offsets[slot] = {0, (k - 1) * 48};
        AddTimeline(spec, slot + ".icon", {184, y + 2, 224, y + 42}, 4);
        AddText(spec, slot + ".txtmoney", {230, y + 8, 330, y + 36});
        AddText(spec, slot + ".text", {330, y + 8, 400, y + 36});
        MarryButton(spec, slot + ".btn01", {410, y + 2, 536, y + 42});
    }
    for (const char* side : {"bgme", "bgpartner"}) {
        // The std::string makes this compare the characters, since comparing two const char* would
        // compare addresses. The boxes span 170 to 330 and 350 to 510, one above the other.
        const int y = std::string(side) == "bgme" ? 170 : 350;
        const std::string box = popup + "." + side;
        MarryHolder(spec, box, {560, y, 790, y + 160});
        AddText(spec, box + ".textplayer", {566, y + 4, 784, y + 30});
        for (int i = 1; i <= 3; ++i) {
            // The three history icons start at 566, 636 and 706, each 60 wide, so the last ends at
            // 766, before the box's edge at 790.
            const int x = 566 + (i - 1) * 70;
            AddTimeline(spec, MarryNumbered(box, "bghistory%02d", i) + ".icon", {x, y + 40, x + 60, y + 100}, 4);
        }
    }
}

void AddRingShop(ScreenMovieSpec& spec)
{
    const std::string shop = kGroup + ".bgringshop";
    AddClip(spec, shop, {30, 96, 930, 570});
    spec.hiddenAtStart.insert(shop);
    AddSpot(spec, shop + ".displaycallback_bg", {30, 96, 930, 570});
    AddText(spec, shop + ".bgtitle.txttitle", {300, 100, 660, 130});
    MarryButton(spec, shop + ".btnback_ringshop", {40, 100, 170, 140});
    for (int k = 1; k <= 6; ++k) {
        // Six columns of 138 at a pitch of 146 leave gaps of 8. The last spans 774 to 912, within
        // the shop's right edge at 930, so a seventh would not fit.
        const int x = 44 + (k - 1) * 146;
        const std::string ring = MarryNumbered(shop, "bgring%02d", k);
        AddClip(spec, ring, {x, 150, x + 138, 540});
        AddText(spec, ring + ".txtname", {x + 6, 156, x + 132, 184});
        AddSpot(spec, ring + ".displaycallback", {x + 10, 190, x + 128, 320});
        AddText(spec, ring + ".txtmoney", {x + 6, 330, x + 132, 358});
        MarryHolder(spec, ring + ".bgnumber", {x + 6, 366, x + 132, 394});
        AddText(spec, ring + ".bgnumber.text", {x + 6, 366, x + 132, 394});
        MarryButton(spec, ring + ".btnbuy", {x + 6, 470, x + 132, 530});
    }
}

} // namespace

// Built once on the first call, and the returned reference stays valid afterwards. Each skill's
// first effect id and count must match the effect rows: 5201 takes 7311 and 7312, for 1 speed and
// 1 endurance, while 5203 takes 7317 to 7320, for 3 speed, 3 endurance, 2 anger and 40 health.
// Inserting an effect in the middle means shifting the ids after it in both tables.
const std::vector<KitTable>& MarriageTables()
{
    // Each skill names its icon (column 3), its name (column 5) and its effects (columns 32 on);
    // an effect adds its amount (column 9) to an attribute (column 11): 26 speed, 27 endurance,
    // 28 anger, 1 health. Columns 6 and 7 (1, 4) make it a flat bonus the married page counts.
    static const std::vector<KitTable> tables = {
        {"String_Item_en", "us", {{"731", "Pearl ring"}}},
        {"String_Store_en", "us", {{"1221", "Pearl ring"}}},
        {"spell_new",
         kKitSpellFormat,
         {MarrySkill(kKitMarriageSkills[0], 7311, 2), MarrySkill(kKitMarriageSkills[1], 7313, 4),
          MarrySkill(kKitMarriageSkills[2], 7317, 4)}},
        {"String_Spell_en",
         "us",
         {{std::to_string(kKitMarriageSkills[0]), "Paired fins"},
          {std::to_string(kKitMarriageSkills[1]), "Shared current"},
          {std::to_string(kKitMarriageSkills[2]), "Reef vow"}}},
        {"spell_effect",
         kKitSpellEffectFormat,
         {MarryBonus(7311, 26, 1), MarryBonus(7312, 27, 1),
          MarryBonus(7313, 26, 2), MarryBonus(7314, 27, 2), MarryBonus(7315, 28, 1), MarryBonus(7316, 1, 20),
          MarryBonus(7317, 26, 3), MarryBonus(7318, 27, 3), MarryBonus(7319, 28, 2), MarryBonus(7320, 1, 40)}},
    };
    return tables;
}

// Appends to the caller's files and leaves those already there in place.
void AddMarriagePictures(DataFiles& out)
{
    out.push_back({std::string("ui/icons/item/") + kMarrySkillIcon, HeartPicture(48, 0xE8506EFFu)});
    // The ring shop names its background with the "data/" folder in front, unlike the enhancement screen.
    out.push_back({"data/texture/syntheticbg.png", PreviewBackground()});
}

// Only the two pages and the proposal list are hidden here. The form, the flirt popup and the ring
// shop enter themselves in hiddenAtStart in their own builders, so a new part has to do one or the
// other to start hidden.
void AddMarriageClips(ScreenMovieSpec& overlay)
{
    AddClearClip(overlay, kGroup + ".bgback", {30, 96, 32, 98});
    // The pages and the proposal list share the friend grid's place; the panel shows one of them.
    for (const char* page : {".bgmarry01", ".bgmarry", ".bgplayergroup"})
        overlay.hiddenAtStart.insert(kGroup + page);
    AddSinglePage(overlay);
    AddMarriedPage(overlay);
    AddProposalList(overlay);
    // The form, the popup and the shop overlap the pages' area and are added after them.
    AddForm(overlay);
    AddFlirtPopup(overlay);
    AddRingShop(overlay);
}

} // namespace kit
