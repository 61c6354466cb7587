/*
 * Builds the enhancement screen's clips, its pictures and its two particle effects.
 * AddEnhancementClips lays out a carousel of eight items, a strip of ten attribute slots, the
 * money groups and, over all that, a roll window that starts hidden. Carousel items and slots
 * share one box for their kind and are spread by offsets, and BoxWithin places their parts from
 * the item's corner. The other functions append files to a DataFiles list, and both effects draw
 * with the one spot texture written beside them.
 */
#include "KitEnhancement.h"

#include "authoring/BeffWriter.h"
#include "authoring/PngWriter.h"

#include <cstdio>
#include <string>

namespace kit {

namespace {

const std::string kEnhanceScreen = "modelGrowup";
// An item is 170 wide and a slot 210, so either pitch leaves a gap of 20. Keep the pitch above the
// item's width or neighbours overlap.
constexpr int kEnhanceCarouselPitch = 190;
constexpr ScreenBox kEnhanceCarouselItem = {20, 60, 190, 230};
constexpr int kEnhanceSlotPitch = 230;
constexpr ScreenBox kEnhanceSlotItem = {20, 390, 230, 520};

// Carousel item i (1 to 8): frame 0 in the middle, 1 elsewhere; the fish drawn into its
// callback, its choose button and its chosen mark.
void AddEnhanceCarouselItem(ScreenMovieSpec& lobby, int i)
{
    const std::string item = Numbered(kEnhanceScreen + ".bggroup01.group.anim.bg", i);
    const ScreenBox& b = kEnhanceCarouselItem;
    AddTimeline(lobby, item, b, 2);
    // The eight items have the same box and differ only in this offset: item 1 stays at x 20, item
    // 2 moves by 190, item 8 by 1330, beyond the 960 wide strip.
    lobby.offsets[item] = {(i - 1) * kEnhanceCarouselPitch, 0};
    AddSpot(lobby, item + ".displaycallback", BoxWithin(b, 10, 10, 160, 120));
    AddButton(lobby, item + ".btnrelease", BoxWithin(b, 20, 124, 150, 164));
    AddText(lobby, item + ".btnrelease.text", BoxWithin(b, 26, 130, 144, 158));
    // Ends at 170, the item's full width, so the chosen mark sits in its top right corner.
    AddTimeline(lobby, item + ".bgchoosestate", BoxWithin(b, 130, 0, 170, 30), 6);
}

// Attribute item j (1 to 10): the slot's name and value, its lock, window, stars and picture.
void AddEnhanceSlotItem(ScreenMovieSpec& lobby, int j)
{
    const std::string item = Numbered(kEnhanceScreen + ".bgattributegroup.group.bgattributeoptions", j);
    const ScreenBox& b = kEnhanceSlotItem;
    AddTimeline(lobby, item, b, 2);
    // As in the carousel, only the offset tells the slots apart: slot 3 moves by 460 and shows
    // from x 480. Slots from the fifth on start right of the strip's edge at 960.
    lobby.offsets[item] = {(j - 1) * kEnhanceSlotPitch, 0};
    AddText(lobby, item + ".text", BoxWithin(b, 10, 8, 200, 34));
    AddText(lobby, item + ".text01", BoxWithin(b, 10, 40, 200, 66));
    AddClip(lobby, item + ".bglock", BoxWithin(b, 160, 40, 196, 76));
    AddClearClip(lobby, item + ".bgsmallwindow01", BoxWithin(b, 10, 72, 120, 100));
    AddClearClip(lobby, item + ".bgstargroup", BoxWithin(b, 10, 104, 130, 124));
    // Stars are 20 wide at a pitch of 24: the first takes 10 to 30 and the fifth 106 to 126,
    // inside the group's edge at 130.
    for (int k = 1; k <= 5; ++k)
        AddTimeline(lobby, Numbered(item + ".bgstargroup.bgstar", k),
                    BoxWithin(b, 10 + (k - 1) * 24, 104, 30 + (k - 1) * 24, 124), 2);
    AddSpot(lobby, item + ".displaycallback", BoxWithin(b, 130, 72, 200, 124));
    // The lock starts hidden in all ten slots.
    lobby.hiddenAtStart.insert(item + ".bglock");
}

void AddEnhanceMoney(ScreenMovieSpec& lobby, const std::string& group, int x)
{
    // The group is 180 wide and its parts count from x, so the two calls differ only in name and
    // place. With x at 560 and 760 the groups stay 20 apart.
    const std::string g = kEnhanceScreen + "." + group;
    AddClearClip(lobby, g, {x, 10, x + 180, 46});
    AddText(lobby, g + ".textgold", {x + 40, 14, x + 140, 42});
    AddButton(lobby, g + ".btngold", {x + 144, 12, x + 178, 44});
    AddTimeline(lobby, g + ".bgadd01", {x + 148, 16, x + 174, 40}, 2);
}

// The roll window over the screen: title, counter, stars, the ball with its highlight and the
// effect's place, current and rolled values, the outcome columns, costs and the two buttons.
void AddEnhanceWindow(ScreenMovieSpec& lobby)
{
    // The prefix ends in a dot and serves the children only; the window's own clip needs the path
    // without it, which is why the next two lines spell that out.
    const std::string w = kEnhanceScreen + ".bgwindow.";
    AddClip(lobby, kEnhanceScreen + ".bgwindow", {120, 60, 840, 600});
    // Hiding the window's root is enough for a closed start; the children need no entry of their
    // own, apart from bglight, which stays hidden when the window opens.
    lobby.hiddenAtStart.insert(kEnhanceScreen + ".bgwindow");
    AddButton(lobby, w + "btnWindowClose", {790, 66, 834, 110});
    AddText(lobby, w + "txttitle", {140, 70, 500, 100});
    AddText(lobby, w + "txttime", {520, 70, 780, 100});
    for (int k = 1; k <= 5; ++k) {
        const std::string star = Numbered(w + "bgstar", k);
        // Stars are 40 wide at a pitch of 44, from 140 to 356, so the fifth ends 4 before the
        // progress clip at 360.
        const int x = 140 + (k - 1) * 44;
        AddClearClip(lobby, star, {x, 110, x + 40, 150});
        AddClip(lobby, star + ".bgstar", {x, 110, x + 40, 150});
        // Two timelines lie on the star: anim is set 4 inside it and has 21 frames, animbigstar
        // covers it fully and has 5.
        AddTimeline(lobby, star + ".anim", {x + 4, 114, x + 36, 146}, 21);
        AddTimeline(lobby, star + ".animbigstar", {x, 110, x + 40, 150}, 5);
    }
    AddClip(lobby, w + "bgprogress", {360, 120, 560, 136});
    // The light lies under the ball, so that the ball's effect shows over it.
    AddClip(lobby, w + "bglight", {280, 150, 540, 390});
    lobby.hiddenAtStart.insert(w + "bglight");
    AddTimeline(lobby, w + "animball", {300, 160, 520, 380}, 5);
    // The highlight and the effect's spot take exactly the ball's box, so both stay centred on it.
    // The light reaches 20 past the ball at the sides and 10 above and below.
    AddTimeline(lobby, w + "animball.bghighlight", {300, 160, 520, 380}, 6);
    AddSpot(lobby, w + "animball.displaycallback_3D", {300, 160, 520, 380});
    // These two texts lie on the ball: their boxes fall inside its 300 to 520 by 160 to 380.
    AddText(lobby, w + "text", {320, 240, 500, 270});
    AddText(lobby, w + "text01", {320, 274, 500, 304});
    AddText(lobby, w + "text04", {560, 160, 820, 186});
    AddText(lobby, w + "text05", {560, 190, 820, 216});
    AddText(lobby, w + "txtmaxtitle", {560, 230, 820, 256});
    AddText(lobby, w + "text02", {560, 260, 690, 380});
    AddText(lobby, w + "text03", {694, 260, 820, 380});
    AddText(lobby, w + "txtresult", {140, 400, 300, 426});
    AddText(lobby, w + "txtattri", {140, 430, 300, 456});
    AddText(lobby, w + "txtconsumption01", {320, 400, 500, 426});
    AddText(lobby, w + "txtconsumption02", {320, 430, 500, 456});
    AddText(lobby, w + "txttip", {320, 460, 500, 486});
    AddText(lobby, w + "txtexplain", {140, 540, 500, 590});
    AddButton(lobby, w + "btn02", {560, 500, 680, 560});
    AddText(lobby, w + "btn02.text", {570, 514, 670, 546});
    AddButton(lobby, w + "btn01", {700, 500, 820, 560});
    AddText(lobby, w + "btn01.text", {710, 514, 810, 546});
}

} // namespace

void AddEnhancementClips(ScreenMovieSpec& lobby)
{
    const std::string s = kEnhanceScreen + ".";
    // The two callback spots reach 10 above and below the carousel's strip, and cover the slots'
    // strip exactly. They come before the items that show over them.
    AddSpot(lobby, s + "displaycallback_bg01", {0, 40, 960, 250});
    AddSpot(lobby, s + "displaycallback_bg02", {0, 380, 960, 540});
    AddText(lobby, s + "txttitle", {20, 10, 400, 44});
    AddClearClip(lobby, s + "bggroup01", {0, 50, 960, 240});
    // Mask, group and scroll area repeat the strip's box, so what is shown and what can be dragged
    // stay the same area.
    AddClearClip(lobby, s + "bggroup01.mask", {0, 50, 960, 240});
    AddClearClip(lobby, s + "bggroup01.group", {0, 50, 960, 240});
    for (int i = 1; i <= 8; ++i)
        AddEnhanceCarouselItem(lobby, i);
    AddClearClip(lobby, s + "bggroup01.btnscroll01", {0, 50, 960, 240});
    // The scroll area was added as a clear clip; entering it in buttons as well makes it a button
    // without a drawn face. The slots' scroll area below is handled the same way.
    lobby.buttons.insert(s + "bggroup01.btnscroll01");
    AddButton(lobby, s + "btnleft", {4, 120, 44, 170});
    AddButton(lobby, s + "btnright", {916, 120, 956, 170});
    // Both arrows start hidden.
    lobby.hiddenAtStart.insert(s + "btnleft");
    lobby.hiddenAtStart.insert(s + "btnright");
    for (int k = 1; k <= 4; ++k) {
        const std::string line = Numbered(s + "bgattribute", k);
        // Four lines, 215 wide at a pitch of 225: they start at 40, 265, 490 and 715, and the last
        // ends at 930.
        const int x = 40 + (k - 1) * 225;
        AddClearClip(lobby, line, {x, 250, x + 215, 290});
        AddText(lobby, line + ".text02", {x + 6, 256, x + 210, 284});
    }
    AddClearClip(lobby, s + "bgattributegroup", {0, 380, 960, 540});
    AddClearClip(lobby, s + "bgattributegroup.mask", {0, 380, 960, 540});
    AddClearClip(lobby, s + "bgattributegroup.group", {0, 380, 960, 540});
    for (int j = 1; j <= 10; ++j)
        AddEnhanceSlotItem(lobby, j);
    AddClearClip(lobby, s + "bgattributegroup.btnscroll", {0, 380, 960, 540});
    lobby.buttons.insert(s + "bgattributegroup.btnscroll");
    AddEnhanceMoney(lobby, "bggold", 560);
    AddEnhanceMoney(lobby, "bgpearl", 760);
    // The way back of the menu framework.
    AddButton(lobby, s + "btnback", {20, 560, 140, 620});
    AddButton(lobby, s + "btn_zhenzhu", {780, 560, 940, 620});
    AddText(lobby, s + "btn_zhenzhu.text", {790, 574, 930, 606});
    AddEnhanceWindow(lobby);
}

std::string PreviewBackground()
{
    // Has its own function outside the unnamed namespace, so that other code can get the same
    // picture that AddEnhancementPictures writes to a file.
    return authoring::PngSolid(64, 64, 0x183C5AFF);
}

void AddEnhancementPictures(DataFiles& out)
{
    out.push_back({"texture/2d/syntheticbg.png", PreviewBackground()});
    out.push_back({"ui/icons/item/stone02.png", authoring::PngSolid(32, 32, 0xA0A0B0FF)});
}

void AddEnhancementEffects(DataFiles& out)
{
    // One particle that never ends nor moves: the resting ball looks the same on every frame.
    authoring::BeffEmitter glow;
    glow.duration = -1;
    // Interval and life are the same huge number, so no second particle is due while the first one
    // lives. A shorter interval would pile up particles and a shorter life would make the ball
    // blink.
    glow.emitInterval = 1000000;
    glow.particle.life = 1000000;
    glow.particle.width = authoring::BeffConstant(2.5f);
    glow.particle.height = authoring::BeffConstant(2.5f);
    glow.particle.colorR = authoring::BeffConstant(255);
    glow.particle.colorG = authoring::BeffConstant(214);
    glow.particle.colorB = authoring::BeffConstant(110);
    // The effect names the texture by its bare file name, while the file itself goes under
    // texture/ below. The sparks use the same name, so a renamed picture means a change in three
    // places.
    glow.particle.texture = "star_roll_spot.png";
    authoring::BeffWriter idle;
    idle.Emitter(glow);
    out.push_back({"Effects/didiver/scene/star_roll_01.beff", idle.Bytes()});
    // White, so the particles take their own colours.
    out.push_back({"texture/star_roll_spot.png", authoring::PngSolid(8, 8, 0xFFFFFFFF)});

    // Short-lived sparks thrown out of the centre for as long as the roll lasts.
    authoring::BeffEmitter sparks;
    sparks.duration = -1;
    // An interval of 2 against a life of 15 lets new sparks start while earlier ones still fly, so
    // the stream has no gaps, the opposite of the glow's equal values.
    sparks.emitInterval = 2;
    sparks.emitCount = authoring::BeffConstant(3.0f);
    // The glow sets no speed; here it is what carries the sparks away from the centre.
    sparks.randomSpeed = authoring::BeffConstant(3.0f);
    sparks.particle.life = 15;
    sparks.particle.width = authoring::BeffConstant(0.6f);
    sparks.particle.height = authoring::BeffConstant(0.6f);
    sparks.particle.colorR = authoring::BeffConstant(200);
    sparks.particle.colorG = authoring::BeffConstant(240);
    sparks.particle.colorB = authoring::BeffConstant(255);
    sparks.particle.texture = "star_roll_spot.png";
    authoring::BeffWriter rolling;
    // A writer of its own keeps the glow out of the second file.
    rolling.Emitter(sparks);
    out.push_back({"Effects/didiver/scene/star_roll_02.beff", rolling.Bytes()});
}

} // namespace kit
