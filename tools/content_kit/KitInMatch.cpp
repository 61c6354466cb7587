/*
 * Registers the panels a match brings up: for each one a root box, then the clips, texts, spots
 * and timelines nested under it, all measured on a 960 by 640 screen. AddInMatchClips runs one
 * builder after another, and each writes straight into the spec it is handed and returns nothing.
 * A part is known by its dotted path, which is the key for its box, frames, offset, colour and
 * flags alike, so one part needs the very same spelling in each table. Repeated parts get a
 * numbered name and a position worked out from the loop counter.
 */
#include "KitInMatch.h"

#include <cstdio>
#include <string>

namespace kit {

namespace in_match_kit {

// A star's reveal and a count-down's progress play through this many frames.
constexpr int kStarFrames = 8;
// Also the length of the experience and level bars, so a change here reaches the story and pair
// results as well as the count-down. From first to last, 21 frames make 20 steps. kStarFrames is
// shared in the same way: the pair result's animtwoexp uses it beside the stars.
constexpr int kProgressFrames = 21;
// Buttons: normal, pressed, disabled (the rebirth's frame 2), and an observer's frame 3.
constexpr int kButtonFrames = 4;

// Registers an ordinary clip and then sets its frame count under the same path. AddStoryResult
// builds its stars with this too, so they carry four frames like the buttons.
void AddButtonClip(ScreenMovieSpec& match, const std::string& path, const ScreenBox& box)
{
    AddClip(match, path, box);
    match.timelines[path] = kButtonFrames;
}

// Stacks the enemy groups, the finish texts and the three stars over the same middle area, between
// the title above and the buttons below.
void AddPause(ScreenMovieSpec& match)
{
    const std::string p = "moudlepause";
    match.boxes[p] = {120, 60, 840, 580};
    AddText(match, p + ".txttitle", {300, 80, 660, 120});
    AddClip(match, p + ".bgstart", {380, 520, 580, 560});
    AddText(match, p + ".bgstart.txtstart", {390, 525, 570, 555});
    // The enemy groups under the round's result: the result covers them while it shows.
    AddClip(match, p + ".bgenemy", {200, 140, 760, 420});
    for (int g = 1; g <= 2; ++g) {
        // Group 1 has four slots and group 2 three, though both groups cover the same box.
        const int slots = g == 1 ? 4 : 3;
        AddClip(match, p + ".bggroup0" + std::to_string(g), {205, 150, 755, 390});
        for (int i = 1; i <= slots; ++i) {
            char slot[64];
            // snprintf cuts a path that outgrows the buffer without failing, and a cut path is a
            // different key. The longest one here, such as moudlepause.bggroup01.bgfish04, takes
            // 30 characters of the 64.
            std::snprintf(slot, sizeof slot, "%s.bggroup0%d.bgfish%02d", p.c_str(), g, i);
            // Slots are 120 wide on a step of 135, which leaves 15 between them. Group 1 starts
            // them at 210, 345, 480 and 615, the last ending at 735; group 2 starts at 270, 405
            // and 540. A fifth slot in group 1 would run from 750 to 870, past the group's edge at
            // 755.
            const int x = (g == 1 ? 210 : 270) + (i - 1) * 135;
            AddClip(match, slot, {x, 155, x + 120, 385});
            AddSpot(match, std::string(slot) + ".displaycallback", {x, 160, x + 120, 340});
            AddText(match, std::string(slot) + ".text", {x, 350, x + 120, 380});
        }
    }
    AddClip(match, p + ".bgfinish", {200, 140, 760, 420});
    AddText(match, p + ".bgfinish.text", {260, 340, 700, 370});
    AddText(match, p + ".bgfinish.text01", {260, 375, 700, 405});
    for (int i = 1; i <= 3; ++i) {
        // The outer clip, this group and its animstar share one box, but the frames belong to the
        // group alone, so the reveal is played on this path. The boxes run from 250 to 370, 410 to
        // 530 and 570 to 690.
        const std::string group = p + ".bgstaredge0" + std::to_string(i) + ".bgstargroup";
        const ScreenBox star = {250 + (i - 1) * 160, 180, 370 + (i - 1) * 160, 300};
        AddClip(match, p + ".bgstaredge0" + std::to_string(i), star);
        AddTimeline(match, group, star, kStarFrames);
        AddClip(match, group + ".animstar", star);
    }
    AddButtonClip(match, p + ".btnstop", {600, 470, 700, 530});
    AddButtonClip(match, p + ".btnplay", {720, 470, 820, 530});
}

void AddCountDown(ScreenMovieSpec& match)
{
    const std::string p = "moduleCountdown";
    match.boxes[p] = {240, 120, 720, 520};
    AddClip(match, p + ".bg", {240, 120, 720, 520});
    AddText(match, p + ".text", {280, 135, 680, 165});
    AddText(match, p + ".txtcountdown", {440, 180, 520, 240});
    // animlife and animdead take the same strip and the same frame count, so either can stand in
    // the other's place.
    AddTimeline(match, p + ".animlife", {280, 250, 680, 270}, kProgressFrames);
    AddTimeline(match, p + ".animdead", {280, 250, 680, 270}, kProgressFrames);
    AddText(match, p + ".txttip01", {280, 280, 680, 305});
    AddSpot(match, p + ".displaycallback_fish", {270, 320, 390, 440});
    // This name has a capital C where the spot above has a small one. Path keys tell the two
    // apart, so keep each spelling as it is.
    AddSpot(match, p + ".displayCallbackvip", {270, 445, 330, 470});
    // The tip of an unlimited match, or the rebirths left above the tip of a limited one.
    AddText(match, p + ".txttip02", {400, 330, 700, 355});
    AddText(match, p + ".txttip03", {400, 330, 700, 355});
    AddText(match, p + ".txttip", {400, 360, 700, 385});
    AddButtonClip(match, p + ".btnEmpty", {420, 450, 560, 505});
}

void AddSlotChoice(ScreenMovieSpec& match)
{
    const std::string p = "modechoose";
    match.boxes[p] = {100, 60, 860, 580};
    AddText(match, p + ".txtguildintroduce", {200, 80, 760, 110});
    const char* options[] = {"btnchoose01", "btnchoose02"};
    for (int i = 0; i < 2; ++i) {
        const std::string button = p + "." + options[i];
        // Each option is 280 wide on a step of 330: the first runs from 160 to 440, the second
        // from 490 to 770. The two texts are measured from this box, so they follow when it moves;
        // for both options they fall at y 180 to 210 and 290 to 320.
        const ScreenBox box = {160 + i * 330, 140, 440 + i * 330, 360};
        AddButtonClip(match, button, box);
        AddText(match, button + ".text", {box.x0 + 20, box.y0 + 40, box.x1 - 20, box.y0 + 70});
        AddText(match, button + ".text01", {box.x0 + 20, box.y0 + 150, box.x1 - 20, box.y0 + 180});
    }
    // Only the first option has this clip, and its box is written out rather than measured from
    // the option, so it has to be moved by hand along with it.
    AddClip(match, p + ".btnchoose01.bg01", {170, 150, 210, 190});
    AddButtonClip(match, p + ".btnset", {780, 70, 840, 130});
    AddText(match, p + ".textcount", {300, 520, 660, 550});
    AddText(match, p + ".textreward", {200, 390, 560, 500});
    AddSpot(match, p + ".displaycallback_model", {600, 380, 760, 500});
}

void AddHelpTips(ScreenMovieSpec& match)
{
    const std::string p = "modelchatbubbleicegroup";
    match.boxes[p] = {0, 0, 960, 640};
    // The root spans the whole screen and is listed as clear, as is each bubble's own clip, so
    // that the match shows around the parts.
    match.clears.insert(p);
    for (int i = 1; i <= 4; ++i) {
        char slot[64];
        std::snprintf(slot, sizeof slot, "%s.chatbubble%02d", p.c_str(), i);
        const std::string s = slot;
        // Bubbles are 70 high on a step of 90, so they start at y 120, 210, 300 and 390 and the
        // last ends at 460.
        const int y = 120 + (i - 1) * 90;
        AddClip(match, s, {20, y, 260, y + 70});
        match.clears.insert(s);
        AddClip(match, s + ".bghead", {20, y, 80, y + 60});
        AddSpot(match, s + ".bghead.displaycallback", {24, y + 4, 76, y + 56});
        AddClip(match, s + ".bghead.bgvip", {60, y, 80, y + 16});
        AddClip(match, s + ".chatbubble", {84, y, 260, y + 60});
        // Both panels fill their parent's box exactly. The text that lies over them hangs from the
        // numbered bubble instead, so its path does not pass through the inner chatbubble.
        AddClip(match, s + ".chatbubble.chatpanel01", {84, y, 260, y + 60});
        AddClip(match, s + ".chatbubble.chatpanel02", {84, y, 260, y + 60});
        AddText(match, s + ".txtpopwaitchat", {92, y + 18, 252, y + 44});
    }
}

// The speech bubbles over the fish: eight bubbles the match moves about, each a top, a middle
// that grows with the text, two bottom pieces with their tails and the text.
void AddChatBubbles(ScreenMovieSpec& match)
{
    const std::string p = "modelchatbubble";
    match.boxes[p] = {0, 0, 960, 640};
    match.clears.insert(p);
    // Splits a placement into a box that starts at 0,0 and an offset that holds its corner, so a
    // part can be moved by its offset alone. The box {0, 30, 180, 57} becomes {0, 0, 180, 27} with
    // the offset {0, 30}. AddClip comes first so that the box set here is the one that stays.
    auto placed = [&match](const std::string& path, const ScreenBox& box) {
        AddClip(match, path, box);
        match.boxes[path] = {0, 0, box.x1 - box.x0, box.y1 - box.y0};
        match.offsets[path] = {box.x0, box.y0};
    };
    for (int i = 1; i <= 8; ++i) {
        char slot[64];
        std::snprintf(slot, sizeof slot, "%s.chatbubble%02d", p.c_str(), i);
        const std::string s = slot;
        // Every bubble starts in the screen's corner, eight on top of each other, as its place is
        // given while the match runs.
        placed(s, {0, 0, 180, 86});
        match.clears.insert(s);
        placed(s + ".chatpanel", {0, 0, 180, 86});
        match.clears.insert(s + ".chatpanel");
        placed(s + ".chatpanel.chat_top", {0, 0, 180, 30});
        // The middle piece has the same height as the text, y 30 to 57, and the bottom pieces
        // begin just under it at 59. Both bottom pieces share one place.
        placed(s + ".chatpanel.chat_mid", {0, 30, 180, 57});
        placed(s + ".chatpanel.chat_bot01", {0, 59, 180, 86});
        placed(s + ".chatpanel.chat_bot02", {0, 59, 180, 86});
        AddText(match, s + ".txtpopwaitchat", {8, 30, 172, 57});
    }
}

// The story level's result: the won and lost panels with the score lines, the stars, the player's
// fish, head, name, level and experience, the reward groups of one to four slots and the button
// that leaves.
void AddStoryResult(ScreenMovieSpec& match)
{
    const std::string p = "moduleSinglesettle";
    match.boxes[p] = {80, 40, 880, 600};
    // The two panels share one box, and the four hidden buttons further down share another.
    for (const char* panel : {"bgwingroup", "bglostgroup"})
        AddClip(match, p + "." + panel, {100, 60, 860, 250});
    // The lost panel's own words; the screen writes none into it.
    AddText(match, p + ".bglostgroup.bgtitle", {140, 130, 520, 180});
    match.initialTexts[p + ".bglostgroup.bgtitle"] = "Level failed";
    // The replay and map buttons the screen hides: it offers neither.
    for (const char* hidden : {"btnreplay", "bglostgroup.btnmap", "bgwingroup.btnmap", "bgwingroup.btnreplay"}) {
        AddButtonClip(match, p + "." + hidden, {740, 200, 840, 240});
        match.hiddenAtStart.insert(p + "." + hidden);
    }
    const char* lines[][2] = {{"txtgame01", "txtscore01"}, {"txtgame02", "txtscore02"}};
    for (int i = 0; i < 2; ++i) {
        const int y = 90 + i * 40;
        AddText(match, p + ".bgwingroup." + lines[i][0], {140, y, 340, y + 30});
        AddText(match, p + ".bgwingroup." + lines[i][1], {360, y, 520, y + 30});
    }
    AddText(match, p + ".bgwingroup.txtscore", {360, 180, 520, 220});
    AddClearClip(match, p + ".bgstargroup", {550, 90, 850, 190});
    for (int i = 1; i <= 3; ++i) {
        const int x = 560 + (i - 1) * 95;
        // A star is one path entered in several tables: the button clip's box and frames, then
        // stars, then colours. The three start at 560, 655 and 750, the last ending at 830 inside
        // the group's edge at 850.
        const std::string star = p + ".bgstargroup.bgstar0" + std::to_string(i);
        AddButtonClip(match, star, {x, 100, x + 80, 180});
        match.stars.insert(star);
        match.colours[star] = 0xF2C230FF;
    }
    AddSpot(match, p + ".displaycallback_fish", {110, 270, 250, 410});
    AddClip(match, p + ".bgplayer02", {270, 270, 560, 350});
    AddSpot(match, p + ".bgplayer02.displaycallback_head", {280, 280, 340, 340});
    AddText(match, p + ".bgplayer02.textlv", {350, 280, 420, 310});
    AddText(match, p + ".bgplayer02.txtname", {350, 312, 550, 342});
    AddClip(match, p + ".bgfishexp", {580, 280, 700, 320});
    AddText(match, p + ".bgfishexp.text", {590, 285, 690, 315});
    AddTimeline(match, p + ".bgexpline", {270, 360, 700, 385}, kProgressFrames);
    // Of the two experience bars only this one is entered in fills; the one under bgplayer is a
    // plain timeline.
    match.fills.insert(p + ".bgexpline");
    // The player's own bar, which the screen keeps hidden.
    AddClip(match, p + ".bgplayer", {270, 390, 700, 410});
    AddClip(match, p + ".bgplayer.bgexp", {270, 390, 400, 410});
    AddTimeline(match, p + ".bgplayer.bgexpline", {400, 390, 700, 410}, kProgressFrames);
    match.hiddenAtStart.insert(p + ".bgplayer");
    AddText(match, p + ".txtrewardtitle", {110, 420, 400, 450});
    // Group g holds g slots, ten in all, and the four groups share one box, so there is a ready
    // layout for each number of rewards from one to four. Slots start at 120, 300, 480 and 660,
    // the last ending at 830.
    for (int g = 1; g <= 4; ++g) {
        const std::string group = p + ".bgcallbackgroup0" + std::to_string(g);
        AddClip(match, group, {110, 455, 860, 545});
        for (int i = 1; i <= g; ++i) {
            const int x = 120 + (i - 1) * 180;
            const std::string slot = group + ".bg0" + std::to_string(i);
            AddClip(match, slot, {x, 460, x + 170, 540});
            AddSpot(match, slot + ".displaycallback", {x + 5, 465, x + 75, 535});
            AddText(match, slot + ".text", {x + 80, 485, x + 165, 515});
        }
    }
    AddButtonClip(match, p + ".btnnext", {700, 550, 860, 595});
    AddText(match, p + ".btnnext.text", {710, 558, 850, 588});
}


// The boss match's result: the ranking list of eight row slots over the touch area that scrolls it,
// its scroll bar, and the button that hands on.
void AddBossResult(ScreenMovieSpec& match)
{
    const std::string p = "modulebosssettle";
    constexpr int kRowPitch = 52;
    constexpr ScreenBox kRow = {120, 80, 800, 126};
    match.boxes[p] = {80, 40, 880, 600};
    AddClip(match, p + ".bgplayerrank", {100, 60, 860, 520});
    AddClip(match, p + ".bgplayerrank.group", {110, 70, 850, 510});
    match.clears.insert(p + ".bgplayerrank.group");
    AddClip(match, p + ".bgplayerrank.group.anim", {110, 70, 850, 510});
    match.clears.insert(p + ".bgplayerrank.group.anim");
    for (int k = 1; k <= 8; ++k) {
        char row[96];
        std::snprintf(row, sizeof row, "%s.bgplayerrank.group.anim.bgitem%02d", p.c_str(), k);
        const std::string s = row;
        const ScreenBox& r = kRow;
        AddClip(match, s, r);
        // All eight rows are registered with the first row's box, and only this offset sets them
        // apart. Row 8 is moved down by 7 * 52 = 364, to y 444 to 490, still inside the list's
        // 510. The columns below are therefore measured from the unshifted row; adding the offset
        // to them as well would move them twice.
        match.offsets[s] = {0, (k - 1) * kRowPitch};
        AddTimeline(match, s + ".bgnumber", {r.x0 + 4, r.y0 + 6, r.x0 + 40, r.y1 - 6}, 8);
        AddSpot(match, s + ".displayCallbackhead", {r.x0 + 46, r.y0 + 3, r.x0 + 86, r.y1 - 3});
        // The column numbers do not follow the screen: from left to right the texts are 04, 01,
        // 03, 02, 05 and 06. Each column starts a little after the one before it ends, so widening
        // one means moving those to its right.
        AddText(match, s + ".text04", {r.x0 + 92, r.y0 + 12, r.x0 + 212, r.y1 - 10});
        AddText(match, s + ".text01", {r.x0 + 216, r.y0 + 12, r.x0 + 276, r.y1 - 10});
        AddText(match, s + ".text03", {r.x0 + 280, r.y0 + 12, r.x0 + 370, r.y1 - 10});
        AddFittedText(match, s + ".text02", {r.x0 + 374, r.y0 + 12, r.x0 + 424, r.y1 - 10}, "Name");
        AddSpot(match, s + ".displayCallback01", {r.x0 + 430, r.y0 + 3, r.x0 + 470, r.y1 - 3});
        AddText(match, s + ".text05", {r.x0 + 474, r.y0 + 12, r.x0 + 544, r.y1 - 10});
        AddSpot(match, s + ".displayCallback02", {r.x0 + 560, r.y0 + 7, r.x0 + 592, r.y1 - 7});
        AddText(match, s + ".text06", {r.x0 + 596, r.y0 + 12, r.x1 - 4, r.y1 - 10});
    }
    // Ends at 810, short of the scroll bar that begins at 820, so the two areas do not overlap.
    AddClip(match, p + ".bgplayerrank.btnscroll", {110, 70, 810, 510});
    match.clears.insert(p + ".bgplayerrank.btnscroll");
    AddClip(match, p + ".bgplayerrank.bgScrollbargroup", {820, 80, 836, 500});
    AddClip(match, p + ".bgplayerrank.bgScrollbargroup.btnBar", {822, 84, 834, 160});
    AddButtonClip(match, p + ".btnanniu", {680, 535, 860, 590});
    AddText(match, p + ".btnanniu.text", {690, 545, 850, 580});
}

// The guild contest's result: the two sides with their guild's logo and name, four heads, the
// honour panel and the win or loss look; the count-down and the button that leads on.
void AddGuildResult(ScreenMovieSpec& match)
{
    const std::string p = "moduleFamilysettlement";
    match.boxes[p] = {80, 40, 880, 600};
    AddClip(match, p + ".bgtop", {300, 50, 660, 90});
    AddText(match, p + ".bgtop.text", {310, 55, 650, 85});
    AddClip(match, p + ".bgtime", {760, 50, 860, 90});
    AddText(match, p + ".bgtime.txtMatchResultCount", {770, 55, 850, 85});
    for (int s = 1; s <= 2; ++s) {
        const std::string g = p + ".bggroup0" + std::to_string(s);
        // Both sides are 370 wide, 100 to 470 and 490 to 860, and everything in a side is measured
        // from x.
        const int x = s == 1 ? 100 : 490;
        AddClip(match, g, {x, 110, x + 370, 520});
        AddSpot(match, g + ".displaycallback01", {x + 10, 120, x + 70, 180});
        AddText(match, g + ".txtfamilyname", {x + 80, 130, x + 360, 165});
        AddClip(match, g + ".bgfamilynumber", {x + 80, 190, x + 250, 230});
        AddText(match, g + ".txtfamilyhonor", {x + 260, 195, x + 360, 225});
        AddClip(match, g + ".bgheadgroup", {x + 10, 260, x + 360, 340});
        for (int h = 1; h <= 4; ++h) {
            // On the left side the heads start at 115, 203, 291 and 379. The last ends at 449,
            // inside the head group's edge at 460.
            const int hx = x + 15 + (h - 1) * 88;
            AddSpot(match, g + ".bgheadgroup.displaycallback0" + std::to_string(h), {hx, 265, hx + 70, 335});
        }
        // The win look holds its mark on the left, the loss look on the right.
        AddTimeline(match, g + ".bgwinlose", {x + 110, 380, x + 260, 440}, 2);
        AddClip(match, g + ".bgwinlose.mark", {x + 115, 385, x + 145, 435});
        // The distance carries the mark from x + 115 to x + 220. Its right edge is then at x +
        // 250, still inside the box that ends at x + 260, so a wider mark or a longer slide has
        // only 10 to spare.
        match.slides[g + ".bgwinlose"] = {"mark", 105};
    }
    AddButtonClip(match, p + ".btnnextgame", {680, 535, 860, 590});
    AddTimeline(match, p + ".btnnextgame.bg", {680, 535, 860, 590}, 2);
    AddText(match, p + ".btnnextgame.txtnextgame", {690, 545, 850, 580});
}

// The pair-mode settlement: rank line, the partners' heads and scores, the player's own head, the
// pair's score, gold and experience lines, the level bar, the stars and the four buttons.
void AddPairResult(ScreenMovieSpec& match)
{
    const std::string p = "modulesettlement01";
    match.boxes[p] = {80, 40, 880, 600};
    AddText(match, p + ".txtsettlement", {300, 50, 660, 85});
    AddText(match, p + ".txtrank", {120, 100, 400, 130});
    AddText(match, p + ".txtrank01", {420, 100, 700, 130});
    for (int k = 1; k <= 2; ++k) {
        const std::string head = p + ".bghead0" + std::to_string(k);
        const int x = 120 + (k - 1) * 200;
        AddClip(match, head, {x, 150, x + 180, 250});
        AddSpot(match, head + ".displaycallback", {x + 5, 155, x + 75, 225});
        AddText(match, head + ".txtname", {x + 80, 160, x + 175, 190});
        AddClip(match, head + ".bgvip", {x + 60, 152, x + 78, 170});
        // The score lies within the head's box but hangs from the panel's root, not from the head,
        // so its path has no bghead part. The third score, below, has a place of its own and is
        // not part of this loop.
        AddText(match, p + ".txtscore0" + std::to_string(k), {x + 80, 200, x + 175, 230});
    }
    AddText(match, p + ".txtscore03", {540, 170, 700, 210});
    AddText(match, p + ".txtscore", {120, 170, 300, 200});
    AddText(match, p + ".txtsettlementscoreinfo", {320, 170, 500, 200});
    AddClip(match, p + ".bghead", {720, 150, 860, 250});
    AddSpot(match, p + ".bghead.displaycallbackicon", {730, 155, 800, 225});
    AddClip(match, p + ".bghead.bgvip", {800, 152, 818, 170});
    AddClip(match, p + ".bggold", {120, 270, 500, 310});
    AddText(match, p + ".txtgold", {130, 275, 250, 305});
    AddText(match, p + ".txtsettlementgoldinfo", {260, 275, 490, 305});
    AddText(match, p + ".txtexp", {130, 320, 250, 350});
    AddText(match, p + ".txtsettlementEXPinfo", {260, 320, 490, 350});
    AddTimeline(match, p + ".animtwoexp", {520, 320, 600, 350}, kStarFrames);
    AddText(match, p + ".txtnowlv", {120, 370, 200, 400});
    AddTimeline(match, p + ".animlv", {210, 375, 700, 395}, kProgressFrames);
    // Covers the same width as the level bar but reaches 15 further above and below it.
    AddTimeline(match, p + ".animlvup", {210, 360, 700, 410}, kProgressFrames);
    for (int i = 1; i <= 3; ++i)
        for (int s = 1; s <= 2; ++s) {
            // Each star is a pair of timelines 45 apart, and the pairs are 100 apart: 560 and 605,
            // 660 and 705, 760 and 805.
            const int x = 560 + (i - 1) * 100 + (s - 1) * 45;
            AddTimeline(match, p + ".animetstar0" + std::to_string(i) + ".bgstar0" + std::to_string(s),
                        {x, 420, x + 40, 460}, kStarFrames);
        }
    for (int b = 1; b <= 3; ++b) {
        const std::string button = p + ".btnnextgame0" + std::to_string(b);
        const int x = 120 + (b - 1) * 190;
        AddButtonClip(match, button, {x, 535, x + 170, 590});
        // The button and its bg each have a timeline, here of equal length. The guild result's bg
        // has two frames only, so a frame number that suits one panel's bg need not suit the
        // other's.
        AddTimeline(match, button + ".bg", {x, 535, x + 170, 590}, kButtonFrames);
        AddText(match, button + ".txtnextgame", {x + 10, 545, x + 160, 580});
    }
    AddButtonClip(match, p + ".btncamera", {700, 535, 760, 590});
    AddClip(match, p + ".bgtime", {780, 535, 860, 590});
    AddText(match, p + ".bgtime.txttime", {790, 545, 850, 580});
}

} // namespace in_match_kit

// Each builder writes under a root of its own, so none relies on what another has added. A new
// panel needs an unused root, a box for it and a call here.
void AddInMatchClips(ScreenMovieSpec& match)
{
    in_match_kit::AddPause(match);
    in_match_kit::AddCountDown(match);
    in_match_kit::AddSlotChoice(match);
    in_match_kit::AddHelpTips(match);
    in_match_kit::AddChatBubbles(match);
    in_match_kit::AddStoryResult(match);
    in_match_kit::AddBossResult(match);
    in_match_kit::AddGuildResult(match);
    in_match_kit::AddPairResult(match);
}

} // namespace kit
