/*
 * Builds the teaching dialog as a full-screen 960 by 640 clip, with everything else placed under
 * its path in the overlay movie. Tabs run along the top, pictures stand on the left with their
 * texts on the right, and buttons line the bottom. Numbered parts come from loops whose counts and
 * name patterns must match the paths used elsewhere, as with the hand inside the third animation.
 */
#include "KitTeach.h"

#include <string>

namespace kit {

namespace {

// Pads the number to two digits, so 3 after ".anim" gives ".anim03" and 12 gives ".anim12".
std::string TeachNumbered(const char* prefix, int n)
{
    return prefix + std::string(n < 10 ? "0" : "") + std::to_string(n);
}

// A button with its caption field ("text") inside.
void AddTeachLabelledButton(ScreenMovieSpec& overlay, const std::string& path, const ScreenBox& box)
{
    AddButton(overlay, path, box);
    // The caption is inset by 8 on each side: the {600, 480, 760, 526} button gets a text box of
    // {608, 488, 752, 518}.
    AddText(overlay, path + ".text", {box.x0 + 8, box.y0 + 8, box.x1 - 8, box.y1 - 8});
}

} // namespace

void AddTeachClips(ScreenMovieSpec& overlay)
{
    const std::string t = "DlgTeach";
    overlay.boxes[t] = {0, 0, 960, 640};
    overlay.clears.insert(t);
    AddSpot(overlay, t + ".displaycallback_bg", {0, 0, 960, 640});
    AddClip(overlay, t + ".bgback", {90, 40, 870, 600});
    AddClip(overlay, t + ".bgtop", {90, 40, 870, 96});
    AddText(overlay, t + ".bgtop.text", {300, 50, 660, 88});
    overlay.centredTexts.insert(t + ".bgtop.text");
    AddButton(overlay, t + ".btnback", {100, 48, 200, 88});
    // The control-type tabs: a look per state (1 selected), the label and the catch button.
    AddClip(overlay, t + ".bgtabgroup", {110, 104, 850, 152});
    for (int i = 1; i <= 6; ++i) {
        // Tabs are 118 wide and 4 apart; the sixth spans 724 to 842, just inside the group's right
        // edge at 850.
        const int x = 114 + (i - 1) * 122;
        const std::string tab = t + TeachNumbered(".bgoperatetab", i);
        AddTimeline(overlay, tab, {x, 108, x + 118, 148}, 2);
        AddText(overlay, tab + ".text", {x + 6, 116, x + 112, 142});
        overlay.centredTexts.insert(tab + ".text");
        AddClip(overlay, tab + ".btnoperatetab", {x, 108, x + 118, 148});
        overlay.clears.insert(tab + ".btnoperatetab");
    }
    // The animations, each a picture of its gesture; only one shows at a time.
    for (int i = 1; i <= 12; ++i) {
        const std::string anim = t + TeachNumbered(".anim", i);
        AddClip(overlay, anim, {130, 170, 520, 470});
        overlay.hiddenAtStart.insert(anim);
        AddClip(overlay, anim + TeachNumbered(".bgteachanim", i), {150, 190, 500, 450});
    }
    AddSpot(overlay, t + ".anim03.hand03", {300, 300, 340, 340});
    AddText(overlay, t + ".txtteachinfo01", {545, 180, 850, 330});
    overlay.multilineTexts.insert(t + ".txtteachinfo01");
    AddText(overlay, t + ".txtteachinfo03", {545, 350, 850, 470});
    overlay.multilineTexts.insert(t + ".txtteachinfo03");
    // The swipe area lies under the arrows and marks.
    AddClip(overlay, t + ".btnDrag", {130, 170, 850, 470});
    overlay.clears.insert(t + ".btnDrag");
    // Both arrow buttons overlap the swipe area, this one from 130 to 150, so they are added after
    // it to stay on top.
    AddButton(overlay, t + ".btntab01", {100, 290, 150, 350});
    AddClip(overlay, t + ".btntab01.bgarrowleft", {104, 296, 146, 344});
    AddButton(overlay, t + ".btntab02", {810, 290, 860, 350});
    AddClip(overlay, t + ".btntab02.bgarrowright", {814, 296, 856, 344});
    for (int i = 1; i <= 3; ++i) {
        // The three marks span 440 to 520, centred on the screen's middle at 480.
        const int x = 440 + (i - 1) * 30;
        AddTimeline(overlay, t + TeachNumbered(".bgtab", i), {x, 490, x + 20, 510}, 2);
    }
    AddTeachLabelledButton(overlay, t + ".btnotherset", {140, 530, 320, 585});
    AddTeachLabelledButton(overlay, t + ".btnoption01", {640, 530, 820, 585});
    const std::string onOff = t + ".btnonoff";
    AddTimeline(overlay, onOff, {390, 530, 570, 585}, 2);
    // The label and the two state texts stand side by side in separate boxes, so none covers
    // another in either state.
    AddText(overlay, onOff + ".text", {396, 534, 480, 580});
    AddText(overlay, onOff + ".txtstopon", {486, 534, 526, 580});
    AddText(overlay, onOff + ".txtstopoff", {528, 534, 566, 580});
    AddTeachLabelledButton(overlay, t + ".btnSure", {600, 480, 760, 526});
}

} // namespace kit
