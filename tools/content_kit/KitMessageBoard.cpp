#include "KitMessageBoard.h"

#include <cstdio>
#include <string>

namespace kit {

namespace {

const std::string kMsgBoard = "bgMessageSystem";
const std::string kMyMsgBoard = "bgMessageSystem01";
const std::string kVisitOverlay = "bgvisit";
constexpr int kMsgBoardRows = 8;
constexpr int kMsgBoardRowPitch = 124;

// A clipping rectangle: the board clips to the clip's place and size, so its box begins at its
// origin and the clip stands where the box is.
void AddMask(ScreenMovieSpec& spec, const std::string& path, const ScreenBox& box)
{
    AddClearClip(spec, path, {0, 0, box.x1 - box.x0, box.y1 - box.y0});
    spec.offsets[path] = {box.x0, box.y0};
}

// The message rows of a board: portrait, name, time and text, the selection mark and the
// portrait's button; each row a pitch below the one before.
void AddMessageRows(ScreenMovieSpec& spec, const std::string& root, const ScreenBox& area)
{
    const std::string group = root + ".bgplayergroup";
    AddClearClip(spec, group, area);
    const ScreenBox r = {area.x0, area.y0, area.x1, area.y0 + kMsgBoardRowPitch - 8};
    for (int n = 1; n <= kMsgBoardRows; ++n) {
        const std::string row = NumberedChild(group, "bgplayer", n);
        AddClip(spec, row, r);
        spec.offsets[row] = {0, (n - 1) * kMsgBoardRowPitch};
        // Below the row's own label: the selection mark, the portrait and the three texts.
        AddClip(spec, row + ".bgblack", {r.x0 + 4, r.y0 + 36, r.x1 - 4, r.y1 - 4});
        AddSpot(spec, row + ".displaycallback", {r.x0 + 10, r.y0 + 40, r.x0 + 76, r.y0 + 106});
        AddClearClip(spec, row + ".pseudobtn_head", {r.x0 + 10, r.y0 + 40, r.x0 + 76, r.y0 + 106});
        AddText(spec, row + ".txtname", {r.x0 + 90, r.y0 + 40, r.x0 + 240, r.y0 + 70});
        AddText(spec, row + ".txttime", {r.x0 + 250, r.y0 + 40, r.x1 - 10, r.y0 + 70});
        AddText(spec, row + ".txtinfo", {r.x0 + 90, r.y0 + 76, r.x1 - 10, r.y1 - 6});
    }
}

// A button whose state clip shows enabled, pressed and (frame 3) disabled, with its label.
void AddStateButton(ScreenMovieSpec& spec, const std::string& path, const ScreenBox& box)
{
    AddClip(spec, path, box);
    AddTimeline(spec, path + ".bgedit", box, 4);
    AddText(spec, path + ".txtdelete", {box.x0 + 10, box.y0 + 10, box.x1 - 10, box.y1 - 10});
}

void AddTipLines(ScreenMovieSpec& spec)
{
    const ScreenBox area = {40, 170, 440, 540};
    AddClearClip(spec, kMsgBoard + ".bgassistant", area);
    // The tips' tab: out of sight under the messages' tab until chosen.
    spec.hiddenAtStart.insert(kMsgBoard + ".bgassistant");
    const ScreenBox r = {area.x0, area.y0, area.x1, area.y0 + kMsgBoardRowPitch - 8};
    for (int n = 1; n <= kMsgBoardRows; ++n) {
        const std::string line = NumberedChild(kMsgBoard + ".bgassistant", "bgline", n);
        // Frame 0 open, 1 pressed, 2 done.
        AddButton(spec, line, r);
        spec.offsets[line] = {0, (n - 1) * kMsgBoardRowPitch};
        AddClearClip(spec, line + ".btn", r);
        AddSpot(spec, line + ".displaycallback", {r.x0 + 10, r.y0 + 40, r.x0 + 76, r.y0 + 106});
        AddText(spec, line + ".text01", {r.x0 + 90, r.y0 + 40, r.x1 - 10, r.y0 + 70});
        AddText(spec, line + ".text02", {r.x0 + 90, r.y0 + 76, r.x1 - 10, r.y1 - 6});
    }
}

void AddTab(ScreenMovieSpec& spec, const std::string& tab, const ScreenBox& box, const std::string& label)
{
    // The tab's look is its state clip; the label and the count stand right of that clip's name.
    AddClearClip(spec, tab, box);
    AddButton(spec, tab + ".bgtab", box);
    AddFittedText(spec, tab + ".text", {box.x0 + 64, box.y0 + 12, box.x1 - 36, box.y1 - 8}, label);
    AddClearClip(spec, tab + ".bgnewmsgbox", {box.x1 - 34, box.y0 + 12, box.x1 - 4, box.y1 - 8});
    AddText(spec, tab + ".bgnewmsgbox.txtnews", {box.x1 - 32, box.y0 + 12, box.x1 - 4, box.y1 - 8});
}

// The board's own panel draws the background; the sliding panel comes above the lists, so its
// touch area over them takes their taps, and draws only its bottom strip with the buttons.
void AddBoardClips(ScreenMovieSpec& spec)
{
    spec.boxes[kMsgBoard] = {20, 40, 520, 600};
    AddTab(spec, kMsgBoard + ".btntab01", {40, 52, 240, 104}, "Assistant");
    AddTab(spec, kMsgBoard + ".btntab02", {250, 52, 450, 104}, "Visits");
    AddMessageRows(spec, kMsgBoard, {40, 170, 440, 540});
    AddTipLines(spec);
    // Both lists are seen through the board's window (their rows' outlines with them): a row
    // scrolled past it does not draw over the panel's strip or below the board.
    spec.masks[kMsgBoard + ".bgplayergroup"] = {36, 166, 444, 544};
    spec.masks[kMsgBoard + ".bgassistant"] = {36, 166, 444, 544};
    AddScrollBar(spec, kMsgBoard + ".bgScrollbargroup", {446, 170, 466, 540}, 60);
    // Frames 0 to 4 open the panel, 5 holds it open, 5 to 9 close it.
    const std::string panel = kMsgBoard + ".bgmsgboxgroup";
    AddTimeline(spec, panel, {20, 544, 480, 600}, 10);
    AddText(spec, panel + ".text", {40, 112, 460, 160});
    AddButton(spec, panel + ".btn", {480, 280, 520, 360});
    AddClearClip(spec, panel + ".bgnewmsgbox", {484, 240, 516, 272});
    AddText(spec, panel + ".bgnewmsgbox.txtnews", {486, 242, 514, 270});
    AddStateButton(spec, panel + ".btnedit", {320, 548, 460, 592});
    AddStateButton(spec, panel + ".btnfelicitate", {170, 548, 310, 592});
    AddMask(spec, panel + ".msk", {40, 170, 440, 540});
    AddClearClip(spec, panel + ".btnscroll", {40, 170, 440, 540});
    // The input bar of a visited board, with its cover while the edit box is up.
    AddClearClip(spec, kMsgBoard + ".btnover", {0, 0, 960, 640});
    AddClip(spec, kMsgBoard + ".bgEditbox", {20, 556, 940, 632});
    spec.hiddenAtStart.insert(kMsgBoard + ".btnover");
    spec.hiddenAtStart.insert(kMsgBoard + ".bgEditbox");
    // The bar moves above the keyboard by its place, so its box begins at its origin; the
    // input line's box too, since the edit box is laid where the line's origin is.
    const std::string bar = kMsgBoard + ".bggroup";
    AddClip(spec, bar, {0, 0, 920, 76});
    spec.hiddenAtStart.insert(bar);
    spec.offsets[bar] = {20, 556};
    AddButton(spec, bar + ".btninput", {0, 0, 590, 56});
    spec.offsets[bar + ".btninput"] = {10, 10};
    AddText(spec, bar + ".txtinput", {20, 20, 590, 56});
    AddFittedText(spec, bar + ".txtword", {610, 24, 800, 52}, "30 characters at most");
    AddButton(spec, bar + ".btnSend", {804, 10, 910, 66});
    AddText(spec, bar + ".btnSend.textChat", {814, 22, 900, 54});
    AddClip(spec, kMsgBoard + ".btnbottom", {20, 600, 120, 632});
    AddClip(spec, kMsgBoard + ".btn01", {130, 600, 230, 632});
}

void AddMyBoardClips(ScreenMovieSpec& spec)
{
    spec.boxes[kMyMsgBoard] = {120, 40, 840, 620};
    AddClip(spec, kMyMsgBoard + ".bgtop", {120, 40, 840, 100});
    AddText(spec, kMyMsgBoard + ".bgtop.text", {300, 52, 660, 90});
    AddText(spec, kMyMsgBoard + ".bgtop.text01", {680, 52, 760, 90});
    AddClearClip(spec, kMyMsgBoard + ".btn", {120, 40, 840, 620});
    AddMask(spec, kMyMsgBoard + ".mask", {160, 120, 760, 530});
    AddMessageRows(spec, kMyMsgBoard, {160, 120, 760, 530});
    spec.masks[kMyMsgBoard + ".bgplayergroup"] = {156, 116, 764, 534}; // as on the board
    AddClearClip(spec, kMyMsgBoard + ".btnscroll", {160, 120, 760, 530});
    AddScrollBar(spec, kMyMsgBoard + ".bgScrollbargroup", {770, 120, 790, 530}, 60);
    AddStateButton(spec, kMyMsgBoard + ".btnfelicitate", {620, 548, 780, 604});
    AddClip(spec, kMyMsgBoard + ".bggroup", {160, 548, 600, 604});
    AddClip(spec, kMyMsgBoard + ".btnedit", {460, 548, 600, 604});
    // Above the dialog's own touch area, so that it takes its taps.
    AddButton(spec, kMyMsgBoard + ".btnback", {130, 48, 190, 96});
}

// The overlay over a visited aquarium: the owner's card at the top, the board's two entries
// where the home screen has its own, the back button at the top right. The overlay itself
// draws nothing.
void AddVisitClips(ScreenMovieSpec& spec)
{
    spec.boxes[kVisitOverlay] = {16, 16, 944, 530};
    spec.clears.insert(kVisitOverlay);
    const std::string card = kVisitOverlay + ".bgfriendgroup";
    AddClip(spec, card, {380, 16, 640, 96});
    AddSpot(spec, card + ".displaycallbackicon", {388, 22, 452, 86});
    AddClearClip(spec, card + ".btn", {380, 16, 460, 96});
    AddText(spec, card + ".txtplayername", {466, 36, 636, 76});
    AddClip(spec, kVisitOverlay + ".bgMessage", {16, 400, 96, 480});
    AddButton(spec, kVisitOverlay + ".bgMessage.btnzhu", {22, 420, 90, 474});
    AddClip(spec, kVisitOverlay + ".bgMessage.bgnewmsgbox", {70, 400, 96, 420});
    AddButton(spec, kVisitOverlay + ".btnmessage", {16, 490, 96, 530});
    AddText(spec, kVisitOverlay + ".btnmessage.text", {20, 496, 92, 524});
    AddButton(spec, kVisitOverlay + ".btnback", {864, 16, 944, 96});
}

} // namespace

void AddMessageBoardClips(ScreenMovieSpec& spec)
{
    AddBoardClips(spec);
    AddMyBoardClips(spec);
    AddVisitClips(spec);
}

} // namespace kit
