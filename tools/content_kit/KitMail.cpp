/*
 * Lays out the mail screen in the lobby's movie spec: the mail list, one opened mail, the letter
 * composer and the contact picker, under one root that starts hidden. AddMailClips makes the root
 * and its backdrop, then the pages, and last the tabs and the top buttons, because what is added
 * later lies above. Boxes are mostly given in screen coordinates; repeated rows keep the first
 * row's box and are moved by an entry in offsets. Nothing here fills in mails or contacts, it only
 * gives them named places.
 */
#include "KitMail.h"

#include <string>

namespace kit {

namespace {

const std::string kMail = "moduleMail";
// Built from kMail, so it must stay below it: strings at file level are set up from top to bottom,
// and the paths that follow depend on this order too.
const std::string kList = kMail + ".bgmaillist";
const std::string kContent = kMail + ".bgmailcontentgroup";
const std::string kWriteGroup = kMail + ".bgcontactgroup";
const std::string kComposer = kWriteGroup + ".bgWroteletter";
const std::string kPicker = kWriteGroup + ".bgchooserecipient";
// Eight rows of 150 make 1200, while the list shows 460 of height, from y 140 to 600, so about
// three rows are in view at once.
constexpr int kMailRows = 8;
constexpr int kMailRowPitch = 150;
// Six rows of 130 make 780 against the 440 that the picker's mask shows, from y 150 to 590.
constexpr int kContactRows = 6;
constexpr int kContactRowPitch = 130;

// A clipping rectangle: its box begins at its origin and the clip stands where the box is.
void AddMailMask(ScreenMovieSpec& spec, const std::string& path, const ScreenBox& box)
{
    // For the mail text, 40, 180, 880, 540 becomes a box of 840 by 360 at the origin plus an
    // offset of 40, 180. Keeping the screen position in the box as well would move the mask twice.
    AddClearClip(spec, path, {0, 0, box.x1 - box.x0, box.y1 - box.y0});
    spec.offsets[path] = {box.x0, box.y0};
}

// A button with a text field set inside its edges. The label is the name of the child field, not
// the words shown, and it differs between buttons, such as "text", "text01" and "text02".
void AddMailButton(ScreenMovieSpec& spec, const std::string& path, const ScreenBox& box, const char* label)
{
    AddButton(spec, path, box);
    AddText(spec, path + "." + label, {box.x0 + 8, box.y0 + 8, box.x1 - 8, box.y1 - 6});
}

// A tab with its highlight, its label, the unread badge and the tip of mail not fetched yet. The
// screen empties the label, so the tab's caption is the art's own text beneath it.
void AddMailTab(ScreenMovieSpec& spec, const std::string& tab, const ScreenBox& box, const char* caption)
{
    AddButton(spec, tab, box);
    AddClip(spec, tab + ".bglight", {box.x0 + 4, box.y1 - 10, box.x1 - 4, box.y1 - 4});
    // The label stops 40 short of the right edge to keep clear of the badge, which starts 34 from
    // it. On the first tab the label ends at 200 and the badge begins at 206.
    const ScreenBox label = {box.x0 + 12, box.y0 + 10, box.x1 - 40, box.y1 - 12};
    AddFittedText(spec, tab + ".bgcaption", label, caption);
    spec.initialTexts[tab + ".bgcaption"] = caption;
    AddText(spec, tab + ".text", label);
    // The badge rises 6 above the tab and ends at y0 + 22; the tip starts at y0 + 24, so the two
    // can show together without touching.
    AddClip(spec, tab + ".jiaobiao", {box.x1 - 34, box.y0 - 6, box.x1 - 2, box.y0 + 22});
    AddText(spec, tab + ".jiaobiao.txtnews", {box.x1 - 32, box.y0 - 4, box.x1 - 4, box.y0 + 20});
    AddClip(spec, tab + ".bgtip", {box.x1 - 34, box.y0 + 24, box.x1 - 2, box.y0 + 48});
    AddText(spec, tab + ".bgtip.txtnews", {box.x1 - 32, box.y0 + 26, box.x1 - 4, box.y0 + 46});
    for (const char* shown : {".jiaobiao", ".bgtip"})
        spec.hiddenAtStart.insert(tab + shown);
}

// The list: eight rows a pitch apart in the list clip, the end-of-list row among them.
void AddListPage(ScreenMovieSpec& spec)
{
    AddClearClip(spec, kList, {20, 130, 940, 630});
    const std::string group = kList + ".bgmailgroup";
    AddClearClip(spec, group, {40, 140, 880, 600});
    // The first row's box, 10 less than the pitch so that a gap stays between rows. The parts of
    // each row are measured from it whatever n is.
    const ScreenBox r = {40, 140, 880, 140 + kMailRowPitch - 10};
    for (int n = 1; n <= kMailRows; ++n) {
        const std::string row = NumberedChild(group, "bgline", n);
        AddClip(spec, row, r);
        // The offset alone moves the row and its children: 0 for row 1, 150 for row 2, 1050 for
        // row 8. Adding the pitch to the children's boxes too would shift them twice.
        spec.offsets[row] = {0, (n - 1) * kMailRowPitch};
        AddButton(spec, row + ".mail", {r.x0 + 4, r.y0 + 4, r.x1 - 4, r.y1 - 4});
        AddTimeline(spec, row + ".bgstate", {r.x0 + 14, r.y0 + 40, r.x0 + 54, r.y0 + 80}, 2);
        AddTimeline(spec, row + ".bgaccessory", {r.x1 - 64, r.y0 + 40, r.x1 - 24, r.y0 + 80}, 2);
        AddText(spec, row + ".txtmailname", {r.x0 + 70, r.y0 + 12, r.x0 + 520, r.y0 + 46});
        AddText(spec, row + ".txttime", {r.x0 + 540, r.y0 + 12, r.x1 - 80, r.y0 + 46});
        AddText(spec, row + ".txtmailsender", {r.x0 + 70, r.y0 + 52, r.x0 + 520, r.y0 + 84});
        AddText(spec, row + ".txtmailinfo", {r.x0 + 70, r.y0 + 90, r.x1 - 80, r.y1 - 8});
    }
    AddClearClip(spec, kList + ".btnscroll", {40, 140, 880, 600});
    AddScrollBar(spec, kList + ".bgScrollbargroup", {900, 140, 920, 600}, 60);
    // Stands above the list's own box, level with the two tabs and to the right of them, which end
    // at x 450.
    AddMailButton(spec, kList + ".btnHide", {700, 80, 930, 124}, "text");
    AddClip(spec, kList + ".btnHide.bgduigou", {704, 88, 732, 116});
}

// One mail: title, sender line, date, the text behind its mask and the buttons below.
void AddContentPage(ScreenMovieSpec& spec)
{
    AddClip(spec, kContent, {20, 70, 940, 630});
    AddText(spec, kContent + ".txtmailtitle", {40, 84, 640, 124});
    AddText(spec, kContent + ".txtmailtitle01", {40, 130, 640, 166});
    AddClearClip(spec, kContent + ".btnname", {40, 130, 640, 166});
    // The date and the time of day on two lines, from the field's top.
    spec.multilineTexts.insert(kContent + ".txtmailtitle02");
    AddText(spec, kContent + ".txtmailtitle02", {660, 84, 920, 166});
    // The text field is a sibling of the mask, not its child, and lies 4 inside it on each side.
    // If one is moved, the other must follow, as must the scroll clip and bar below.
    AddMailMask(spec, kContent + ".mask", {40, 180, 880, 540});
    spec.multilineTexts.insert(kContent + ".txtmailcontent");
    AddText(spec, kContent + ".txtmailcontent", {44, 184, 876, 536});
    AddClearClip(spec, kContent + ".btnScroll", {40, 180, 880, 540});
    AddScrollBar(spec, kContent + ".bgScrollbargroup", {896, 180, 916, 540}, 60);
    // The label is placed by hand here because the star takes x 48 to 88; AddMailButton would
    // start the text at 48, under it.
    AddButton(spec, kContent + ".btnstar", {40, 560, 200, 616});
    AddTimeline(spec, kContent + ".btnstar.bgstar", {48, 568, 88, 608}, 2);
    AddText(spec, kContent + ".btnstar.text", {92, 570, 196, 606});
    // These three buttons and the star button share one line and do not overlap, so any mix of
    // them can be shown at once.
    AddMailButton(spec, kContent + ".btnlingqu01", {220, 560, 400, 616}, "text01");
    AddMailButton(spec, kContent + ".btnlingqu02", {540, 560, 720, 616}, "text02");
    AddMailButton(spec, kContent + ".btnreceive", {740, 560, 920, 616}, "text");
}

void AddComposer(ScreenMovieSpec& spec)
{
    AddClip(spec, kComposer, {20, 70, 940, 630});
    AddText(spec, kComposer + ".txtsearch", {40, 90, 160, 130});
    // The first field stops at 600 to leave room for the button at 620; the second has no button
    // beside it and runs on to 800.
    AddText(spec, kComposer + ".txtsearchplayer", {170, 90, 600, 130});
    AddClearClip(spec, kComposer + ".btnchatIcon", {170, 86, 600, 134});
    AddMailButton(spec, kComposer + ".btnxuanze", {620, 84, 800, 136}, "text");
    AddText(spec, kComposer + ".txtsearch01", {40, 150, 160, 190});
    AddText(spec, kComposer + ".txtsearchplayer01", {170, 150, 800, 190});
    AddClearClip(spec, kComposer + ".btnchatIcon01", {170, 146, 800, 194});
    AddMailMask(spec, kComposer + ".mask", {40, 210, 880, 560});
    spec.multilineTexts.insert(kComposer + ".txtinfo");
    AddText(spec, kComposer + ".txtinfo", {44, 214, 876, 556});
    // Covers the whole masked area, not just the lines written so far, so an empty letter offers
    // the same area as a full one.
    AddClearClip(spec, kComposer + ".btninput", {40, 210, 880, 560});
    AddScrollBar(spec, kComposer + ".bgScrollbargroup", {896, 210, 916, 560}, 60);
    AddMailButton(spec, kComposer + ".btnsend", {740, 572, 920, 624}, "text");
}

// The picker: its two tabs and six rows of two contacts each.
void AddPicker(ScreenMovieSpec& spec)
{
    AddClip(spec, kPicker, {20, 70, 940, 630});
    AddMailButton(spec, kPicker + ".btnplayer01", {40, 84, 240, 132}, "text");
    AddMailButton(spec, kPicker + ".btnplayer02", {250, 84, 450, 132}, "text");
    AddText(spec, kPicker + ".txtsearch", {40, 300, 880, 340});
    AddMailMask(spec, kPicker + ".mask", {40, 150, 880, 590});
    const std::string group = kPicker + ".bglinegroup";
    AddClearClip(spec, group, {40, 150, 880, 590});
    for (int n = 1; n <= kContactRows; ++n) {
        const std::string row = NumberedChild(group, "bggroup", n);
        AddClearClip(spec, row, {40, 150, 880, 150 + kContactRowPitch - 10});
        spec.offsets[row] = {0, (n - 1) * kContactRowPitch};
        for (int k = 1; k <= 2; ++k) {
            // Two entries of 416 with a gap of 8 fill the row exactly: 40 to 456 and 464 to 880.
            const int x0 = 40 + (k - 1) * 424;
            const ScreenBox e = {x0, 150, x0 + 416, 150 + kContactRowPitch - 10};
            const std::string entry = NumberedChild(row, "bgline", k);
            AddClearClip(spec, entry, e);
            AddButton(spec, entry + ".bgline", e);
            AddClearClip(spec, entry + ".btnline", {e.x0 + 4, e.y0 + 4, e.x1 - 4, e.y1 - 4});
            AddSpot(spec, entry + ".displaycallback", {e.x0 + 12, e.y0 + 12, e.x0 + 108, e.y0 + 108});
            // The same 96 by 96 square as the picture spot. It is added after btnline, which it
            // overlaps, so it lies above it.
            AddClearClip(spec, entry + ".btnhead", {e.x0 + 12, e.y0 + 12, e.x0 + 108, e.y0 + 108});
            AddText(spec, entry + ".txtplayername", {e.x0 + 120, e.y0 + 40, e.x1 - 12, e.y0 + 80});
        }
    }
    AddClearClip(spec, kPicker + ".btnscroll", {40, 150, 880, 590});
    AddScrollBar(spec, kPicker + ".bgScrollbargroup", {896, 150, 916, 590}, 60);
}

} // namespace

void AddMailClips(ScreenMovieSpec& lobby)
{
    // The root gets its box directly and covers the full 960 by 640 screen. It is hidden through
    // its own path, while its children keep their own entries.
    lobby.boxes[kMail] = {0, 0, 960, 640};
    lobby.hiddenAtStart.insert(kMail);
    AddClearClip(lobby, kMail + ".bgback", {0, 0, 960, 640});
    AddSpot(lobby, kMail + ".displaycallback_bg", {0, 0, 960, 640});
    AddClip(lobby, kMail + ".bgtop", {0, 0, 960, 64});
    AddText(lobby, kMail + ".bgtop.text", {380, 12, 580, 52});
    AddListPage(lobby);
    AddContentPage(lobby);
    AddComposer(lobby);
    AddPicker(lobby);
    // Above the pages, so that they take their own taps.
    AddMailTab(lobby, kMail + ".btnsysxin", {40, 76, 240, 124}, "System");
    AddMailTab(lobby, kMail + ".btnsixin", {250, 76, 450, 124}, "Players");
    // Both top buttons fit inside the 64 high bar, from y 8 to 56, and come after it so that they
    // lie above it.
    AddMailButton(lobby, kMail + ".btnwrite", {800, 8, 950, 56}, "text");
    AddButton(lobby, kMail + ".btnback", {10, 8, 70, 56});
}

} // namespace kit
