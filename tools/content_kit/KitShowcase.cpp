#include "KitShowcase.h"

#include "KitMatchEnd.h"

#include <string>

namespace kit {

namespace {

const std::string kShowcase = "modeltrophy";
constexpr int kShowcaseSlotWidth = 240;
constexpr int kShowcaseSlotGap = 12;

// One trophy: its kind's title at the top, the model in the middle, its name and caption below,
// the help button in its corner and its play button at the bottom.
void AddShowcaseSlot(ScreenMovieSpec& spec, const std::string& slot, int x0)
{
    const int x1 = x0 + kShowcaseSlotWidth;
    AddClip(spec, slot, {x0, 150, x1, 500});
    AddText(spec, slot + ".txt", {x0 + 12, 158, x1 - 48, 186});
    AddButton(spec, slot + ".btntip01", {x1 - 42, 154, x1 - 8, 188});
    AddSpot(spec, slot + ".displaycallback01", {x0 + 40, 194, x1 - 40, 354});
    AddText(spec, slot + ".txtmedal01", {x0 + 12, 362, x1 - 12, 390});
    AddText(spec, slot + ".txtmedal02", {x0 + 12, 394, x1 - 12, 420});
    AddButton(spec, slot + ".btnplaygame01", {x0 + 60, 436, x1 - 60, 484});
}

// A group of `count` trophies centred on the screen.
void AddShowcaseGroup(ScreenMovieSpec& spec, const std::string& group, int count)
{
    const int width = count * kShowcaseSlotWidth + (count - 1) * kShowcaseSlotGap;
    const int left = (960 - width) / 2;
    AddClearClip(spec, group, {left, 150, left + width, 500});
    for (int n = 1; n <= count; ++n)
        AddShowcaseSlot(spec, NumberedChild(group, "jiangbei", n), left + (n - 1) * (kShowcaseSlotWidth + kShowcaseSlotGap));
}

} // namespace

void AddShowcaseClips(ScreenMovieSpec& lobby)
{
    lobby.boxes[kShowcase] = {60, 40, 900, 600};
    // The dark cover and the button group fill the screen: the showcase is fitted to it.
    AddClip(lobby, kShowcase + ".bgblack", {0, 0, 960, 640});
    lobby.colours[kShowcase + ".bgblack"] = 0x00000060;
    AddClearClip(lobby, kShowcase + ".btn", {0, 0, 960, 640});
    AddText(lobby, kShowcase + ".txttitle", {300, 56, 660, 92});
    lobby.centredTexts.insert(kShowcase + ".txttitle");
    AddText(lobby, kShowcase + ".txttop", {100, 104, 860, 136});
    lobby.centredTexts.insert(kShowcase + ".txttop");
    AddButton(lobby, kShowcase + ".btnWindowClose", {840, 50, 892, 100});
    AddShowcaseGroup(lobby, kShowcase + ".sange", 3);
    AddShowcaseGroup(lobby, kShowcase + ".liangge", 2);
    AddButton(lobby, kShowcase + ".btnplaygame", {380, 520, 580, 580});
    AddText(lobby, kShowcase + ".btnplaygame.text", {390, 532, 570, 568});
    lobby.centredTexts.insert(kShowcase + ".btnplaygame.text");
    // The explanation panel opens over the trophies.
    AddClip(lobby, kShowcase + ".bgtrophyexplain", {200, 100, 760, 460});
    lobby.hiddenAtStart.insert(kShowcase + ".bgtrophyexplain");
    match_end_kit::AddTrophyPanelClips(lobby, kShowcase + ".bgtrophyexplain");
}

} // namespace kit
