/*
 * Fills a caller's ScreenMovieSpec with the clips of the reward screens, each entry keyed by a
 * dotted path whose parent part names the clip it hangs from. Boxes are left, top, right, bottom
 * on the 960 by 640 stage, and a child's box is not relative to its parent's. The public functions
 * keep nothing between calls: they pass the spec down to the local helpers, and the entries left
 * in it are the result. Short rows compute a position for each item, while long strips give all
 * items one box and spread them through the spec's offsets.
 */
#include "KitTopUpRewards.h"

#include <cstdio>
#include <string>

namespace kit {

namespace {

// These two root names are built at program start, so AddTopUpRewardClips must not be called from
// another file's static initialiser, which could run before them.
const std::string kGift = "bgshouchong";
const std::string kLadder = "bgchongzhi";
// Language frames of the regional title art: one per UI language.
constexpr int kTopUpLanguageFrames = 11;

// Pads the number to two digits, so 3 gives "03". The buffer holds 95 characters and the
// terminator, so a prefix may have at most 93: a longer one is cut without an error, and numbered
// siblings could then end up with the same path.
std::string TopUpNumbered(const std::string& prefix, int n)
{
    char name[96];
    std::snprintf(name, sizeof name, "%s%02d", prefix.c_str(), n);
    return name;
}

// A holder drawn as nothing: only its children show (and, on top, it takes the touches).
void AddTopUpHolder(ScreenMovieSpec& spec, const std::string& path, const ScreenBox& box)
{
    AddClip(spec, path, box);
    // Just this exact path is cleared, so a child that should draw nothing needs its own entry.
    spec.clears.insert(path);
}

// Lays the panel out from top to bottom: close button and titles, the goods slots, a row of seven
// small rewards, then the top-up button over its light. The clip names must stay as spelled, since
// the path is the key of each entry.
void AddGiftPanel(ScreenMovieSpec& overlay)
{
    const std::string& g = kGift;
    overlay.boxes[g] = {120, 60, 840, 580};
    AddButton(overlay, g + ".btnWindowClose", {780, 70, 830, 120});
    AddTimeline(overlay, g + ".bgtitle01", {140, 70, 500, 110}, 2);
    // The three reward titles share one box and so lie on top of each other, each with a frame for
    // every language.
    for (int n = 1; n <= 3; ++n)
        AddTimeline(overlay, TopUpNumbered(g + ".bgtitlereward", n), {520, 70, 760, 110}, kTopUpLanguageFrames);
    AddText(overlay, g + ".text", {140, 120, 820, 160});
    // Only the holder of a text the panel hides: nothing of it shows.
    AddClearClip(overlay, g + ".bgtitle", {140, 165, 400, 195});
    AddText(overlay, g + ".bgtitle.text", {145, 168, 395, 192});
    // Goods slots 7 and 8 show the goods; 1 to 6 lie under them, never shown.
    for (int n = 1; n <= 8; ++n) {
        // Slots 1 to 7 all land at 180 and slot 8 at 420, so the two slots in use stand side by
        // side, at 180 to 360 and 420 to 600.
        const int x = n == 8 ? 420 : 180;
        const std::string s = TopUpNumbered(g + ".bgwupinlan", n);
        AddClip(overlay, s, {x, 200, x + 180, 340});
        AddSpot(overlay, s + ".displayCallback", {x + 30, 205, x + 150, 310});
        AddText(overlay, s + ".text", {x + 10, 312, x + 170, 336});
    }
    // All three marks share one place, centred at 390 in the gap from 360 to 420 between the two
    // goods slots.
    for (int n = 1; n <= 3; ++n)
        AddClip(overlay, TopUpNumbered(g + ".bgjiahao", n), {375, 255, 405, 285});
    for (int n = 1; n <= 7; ++n) {
        // With a step of 96 and a width of 90, neighbours stay 6 apart; the seventh runs from 716
        // to 806, inside the panel's right edge at 840.
        const int x = 140 + (n - 1) * 96;
        const std::string s = TopUpNumbered(g + ".bgshuzhi", n);
        AddClip(overlay, s, {x, 360, x + 90, 460});
        AddSpot(overlay, s + ".displayCallback", {x + 15, 365, x + 75, 425});
        AddText(overlay, s + ".text", {x + 5, 428, x + 85, 452});
        AddClip(overlay, s + ".bgnumber", {x + 60, 362, x + 88, 380});
    }
    AddTimeline(overlay, g + ".bglight", {320, 480, 640, 570}, 4);
    AddTimeline(overlay, g + ".btnchongzhi", {360, 495, 600, 555}, 4);
    AddText(overlay, g + ".btnchongzhi.text", {370, 510, 590, 540});
}

// Builds a column of eight tabs inside three nested holders of the same box. The holders are
// cleared, so the tabs alone are seen.
void AddLadderTabs(ScreenMovieSpec& overlay)
{
    const std::string t = kLadder + ".bgtab";
    constexpr int kTabPitch = 64;
    AddTopUpHolder(overlay, t, {70, 110, 280, 590});
    AddTopUpHolder(overlay, t + ".bgtabtab", {70, 110, 280, 590});
    AddTopUpHolder(overlay, t + ".bgtabtab.animtabtab", {70, 110, 280, 590});
    for (int n = 1; n <= 8; ++n) {
        const std::string s = TopUpNumbered(t + ".bgtabtab.animtabtab.bgtab", n);
        AddClip(overlay, s, {80, 120, 270, 176});
        // The tab and its children are all boxed at the first tab's place, and this offset moves
        // them down together. Tab 3 shifts by 128 and starts at 248. Adding the shift to a child's
        // box as well would move it twice.
        overlay.offsets[s] = {0, (n - 1) * kTabPitch};
        AddTimeline(overlay, s + ".btnanniu", {84, 124, 266, 172}, 2);
        AddText(overlay, s + ".text", {94, 134, 256, 162});
    }
    // The area ends at 370, between the fourth tab (312 to 368) and the fifth, which starts at
    // 376.
    AddTopUpHolder(overlay, t + ".btnscroll", {70, 110, 280, 370});
}

// Builds two horizontal strips of six, large rewards above small ones, each in nested holders with
// a scroll area of the strip's full size.
void AddLadderRewards(ScreenMovieSpec& overlay)
{
    const std::string big = kLadder + ".bgchongzhitu";
    constexpr int kBigPitch = 260;
    AddClip(overlay, big, {300, 160, 830, 380});
    AddTopUpHolder(overlay, big + ".bgchongzhigun", {300, 160, 830, 380});
    AddTopUpHolder(overlay, big + ".bgchongzhigun.animchongzhigun", {300, 160, 830, 380});
    for (int n = 1; n <= 6; ++n) {
        const std::string s = TopUpNumbered(big + ".bgchongzhigun.animchongzhigun.bgzairu", n);
        AddClip(overlay, s, {320, 170, 520, 370});
        // The second reward starts at 580 and ends at 780; the third starts at 840, past the
        // strip's right edge at 830, so two fit at rest.
        overlay.offsets[s] = {(n - 1) * kBigPitch, 0};
        AddSpot(overlay, s + ".displayCallback", {340, 180, 500, 330});
        // This mark lies outside its reward's own box, in the gap between 520 and the next reward
        // at 580. It is still a child, so it moves with the reward.
        AddClip(overlay, s + ".bgjiahao", {530, 255, 560, 285});
        AddText(overlay, s + ".text1", {330, 335, 510, 365});
    }
    AddTopUpHolder(overlay, big + ".btnscroll", {300, 160, 830, 380});

    const std::string line = kLadder + ".rewardline";
    constexpr int kSmallPitch = 120;
    AddClip(overlay, line, {300, 390, 830, 500});
    AddTopUpHolder(overlay, line + ".group", {300, 390, 830, 500});
    AddTopUpHolder(overlay, line + ".group.anim", {300, 390, 830, 500});
    for (int n = 1; n <= 6; ++n) {
        const std::string s = TopUpNumbered(line + ".group.anim.bgshuzhi", n);
        AddClip(overlay, s, {310, 395, 410, 495});
        // The fourth item spans 670 to 770, and the fifth, from 790 to 890, crosses the strip's
        // right edge at 830.
        overlay.offsets[s] = {(n - 1) * kSmallPitch, 0};
        AddSpot(overlay, s + ".displayCallback", {325, 400, 395, 460});
        AddText(overlay, s + ".text", {320, 465, 400, 490});
    }
    AddTopUpHolder(overlay, line + ".btnscroll", {300, 390, 830, 500});
}

void AddLadder(ScreenMovieSpec& overlay)
{
    // The root's box is set here before the tabs and rewards, which add their clips under the same
    // root name.
    const std::string& l = kLadder;
    overlay.boxes[l] = {60, 40, 900, 600};
    AddButton(overlay, l + ".btnWindowClose", {840, 50, 890, 100});
    AddText(overlay, l + ".text", {300, 60, 830, 100});
    AddClip(overlay, l + ".bgchongzhikuang", {300, 110, 830, 150});
    AddText(overlay, l + ".bgchongzhikuang.text", {310, 115, 820, 145});
    AddLadderTabs(overlay);
    AddLadderRewards(overlay);
    // The claim button's look is its "bgSure" (normal, pressed, dimmed).
    AddTimeline(overlay, l + ".btnqu", {560, 520, 720, 580}, 3);
    AddTimeline(overlay, l + ".btnqu.bgSure", {562, 522, 718, 578}, 3);
    AddText(overlay, l + ".btnqu.textqu", {570, 535, 710, 565});
    AddTimeline(overlay, l + ".btnSure", {740, 520, 890, 580}, 4);
    AddText(overlay, l + ".btnSure.textqu", {750, 535, 880, 565});
}

// Four tier titles a cell; the second cell waits off the stage, a page to the right.
void AddRechargeTierTitles(ScreenMovieSpec& lobby, const std::string& d)
{
    const std::string t = d + ".bgtab";
    constexpr int kTierTitlePitch = 210;
    AddTopUpHolder(lobby, t, {14, 396, 946, 440});
    AddTopUpHolder(lobby, t + ".bgtabtab", {50, 398, 910, 438});
    AddTopUpHolder(lobby, t + ".bgtabtab.animtabtab", {50, 398, 910, 438});
    for (int g = 1; g <= 2; ++g) {
        const std::string cell = TopUpNumbered(t + ".bgtabtab.animtabtab.bgadd", g);
        AddTopUpHolder(lobby, cell, {50, 398, 910, 438});
        // The first cell stays in place and the second moves by 912, so its first title starts at
        // 967, beyond the stage's width of 960.
        lobby.offsets[cell] = {(g - 1) * 912, 0};
        for (int k = 1; k <= 4; ++k) {
            // Both cells use the same four positions, 55, 265, 475 and 685, because the cell's
            // offset does the paging. The last title ends at 885, inside the holder's edge at 910.
            const int x = 55 + (k - 1) * kTierTitlePitch;
            const std::string e = TopUpNumbered(cell + ".bgtab", k);
            AddClip(lobby, e, {x, 400, x + 200, 436});
            // Frames by the tier's state (open, reached, claimed), each unselected then selected.
            AddTimeline(lobby, e + ".btnanniu", {x + 2, 402, x + 198, 434}, 6);
            // The sample text stands for a long title, so that the font is fitted to the box's
            // width and not to its height alone.
            AddFittedText(lobby, e + ".text", {x + 4, 406, x + 196, 432}, "Top-up rewards Pearl");
        }
    }
    AddTopUpHolder(lobby, t + ".btnscroll", {50, 398, 910, 438});
}

// Two large rewards in view on the right (the others follow off the stage), a line of six small
// ones on the left (its second cell waits off the stage).
void AddRechargeTierRewards(ScreenMovieSpec& lobby, const std::string& d)
{
    const std::string big = d + ".bgchongzhitu";
    constexpr int kTierBigPitch = 210;
    AddTopUpHolder(lobby, big, {520, 470, 940, 634});
    AddTopUpHolder(lobby, big + ".bgchongzhigun", {520, 470, 940, 634});
    AddTopUpHolder(lobby, big + ".bgchongzhigun.animchongzhigun", {520, 470, 940, 634});
    for (int n = 1; n <= 6; ++n) {
        const std::string s = TopUpNumbered(big + ".bgchongzhigun.animchongzhigun.bgzairu", n);
        AddClip(lobby, s, {530, 472, 720, 632});
        // The second reward spans 740 to 930, and the third starts at 950, past the holder's right
        // edge at 940.
        lobby.offsets[s] = {(n - 1) * kTierBigPitch, 0};
        AddSpot(lobby, s + ".displayCallback", {560, 476, 690, 590});
        // The mark is 16 wide to fit the 20 between one reward's end at 720 and the next one's
        // start at 740.
        AddClip(lobby, s + ".bgjiahao", {722, 540, 738, 560});
        AddText(lobby, s + ".text1", {536, 596, 714, 626});
    }
    AddTopUpHolder(lobby, big + ".btnscroll", {520, 470, 940, 634});

    const std::string line = d + ".rewardline";
    constexpr int kTierSmallPitch = 79;
    AddTopUpHolder(lobby, line, {20, 470, 500, 610});
    AddTopUpHolder(lobby, line + ".group", {20, 470, 500, 610});
    AddTopUpHolder(lobby, line + ".group.anim", {20, 470, 500, 610});
    for (int g = 1; g <= 2; ++g) {
        const std::string cell = TopUpNumbered(line + ".group.anim.bgreward", g);
        AddTopUpHolder(lobby, cell, {20, 470, 500, 610});
        // A whole stage width, so nothing of the second cell shows while the first is in place.
        lobby.offsets[cell] = {(g - 1) * 960, 0};
        for (int k = 1; k <= 6; ++k) {
            // Six items of 74 at a step of 79 just fit: the last runs from 421 to 495, and the
            // line ends at 500.
            const int x = 26 + (k - 1) * kTierSmallPitch;
            const std::string e = TopUpNumbered(cell + ".bgshuzhi", k);
            AddClip(lobby, e, {x, 476, x + 74, 566});
            AddSpot(lobby, e + ".displayCallback", {x + 10, 480, x + 64, 534});
            AddText(lobby, e + ".text", {x + 2, 538, x + 72, 564});
        }
    }
    AddTopUpHolder(lobby, line + ".btnscroll", {20, 470, 500, 610});
}

} // namespace

// Adds clips under a root that gets no box here, unlike the gift panel and the ladder, which set
// their own.
void AddRechargeTierClips(ScreenMovieSpec& lobby)
{
    const std::string d = "moduleprepaidgold";
    AddRechargeTierTitles(lobby, d);
    AddRechargeTierRewards(lobby, d);
    const std::string r = d + ".bgreward";
    // The holder covers the title line alone. The explanation and the arrows are its children by
    // path but lie outside its box, fitted around the tier rows.
    AddTopUpHolder(lobby, r, {60, 442, 900, 468});
    AddText(lobby, r + ".txttitle", {60, 442, 900, 468});
    AddText(lobby, r + ".txtexplain", {20, 612, 500, 636});
    // The page arrows: the tiers' at the title row's ends (the right one just below it, clear of the
    // chat icon on the right edge), the large rewards' beside them.
    AddTimeline(lobby, r + ".btnjump01", {16, 400, 46, 436}, 2);
    AddTimeline(lobby, r + ".btnpage04", {914, 442, 944, 478}, 2);
    // This arrow stands in the narrow gap between the small rewards, which end at 500, and the
    // large ones, which start at 520; the next one takes the strip right of 940.
    AddTimeline(lobby, r + ".btnpage01", {500, 520, 518, 580}, 2);
    AddTimeline(lobby, r + ".btnpage02", {940, 520, 958, 580}, 2);
    // Shown while the portal offers a next gift package: beside the top-up rewards' button.
    AddClip(lobby, d + ".bggiftgroup", {914, 308, 944, 338});
}

void AddTopUpRewardClips(ScreenMovieSpec& overlay)
{
    AddGiftPanel(overlay);
    AddLadder(overlay);
}

void AddFirstTopUpButton(ScreenMovieSpec& lobby)
{
    const std::string o = "moduleaquarium.bgtopup";
    // The holder and the clip inside it share this box; the button is inset by 4 on each side, and
    // its label covers the button's lower part.
    AddTopUpHolder(lobby, o, {16, 100, 96, 180});
    AddClip(lobby, o + ".bgshouchongci", {16, 100, 96, 180});
    AddButton(lobby, o + ".bgshouchongci.btnshouchong", {20, 104, 92, 176});
    AddText(lobby, o + ".bgshouchongci.text", {20, 150, 92, 176});
}

} // namespace kit
