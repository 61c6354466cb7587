/*
 * Builds the three-card page and the reveal window as entries in the lobby's movie spec, and makes
 * the model, animation, pictures and glows as file bytes. AddLotteryCardClips puts in the page
 * tip, then the cards, then the window; AddLotteryCardFiles shares no state with it. A clip is
 * known by its dotted path, and traits such as hidden, centred or coloured sit in the spec's own
 * tables under that same path, so the two must be changed together. The model and its animation
 * are joined only by the node name "card".
 */
#include "KitLotteryCards.h"

#include "authoring/PngWriter.h"
#include "authoring/ShapeModels.h"

#include <string>
#include <vector>

namespace kit {

namespace lottery_cards_kit {

const std::string kPage = "modellottery.bggroup.bgcardgroup.bgchoose01";
const std::string kWindow = "modellottery.bgwindow";
// Cards stand 264 apart, width plus gap, so they begin at x 104, 368 and 632 and the last one ends
// at 872. The offsets in AddCard are written for this size; a narrower or shorter card needs them
// worked out again.
constexpr int kCardW = 240, kCardGap = 24, kCardX = 104, kCardTop = 122, kCardBottom = 444;
constexpr int kLuckFrames = 11;

// One card of the page: name, face, price and countdown, the draw and help buttons, the luck bar
// and the tip above it, and the lock over it all.
void AddCard(ScreenMovieSpec& lobby, int number)
{
    const int x = kCardX + (number - 1) * (kCardW + kCardGap);
    const std::string c = kPage + "." + Numbered("bgcard", number);
    AddTimeline(lobby, c, {x, kCardTop, x + kCardW, kCardBottom}, 2);
    AddClearClip(lobby, c + ".bgcard", {x, kCardTop, x + kCardW, kCardBottom});
    AddText(lobby, c + ".txtcardname", {x + 8, kCardTop + 6, x + kCardW - 8, kCardTop + 30});
    lobby.centredTexts.insert(c + ".txtcardname");
    AddSpot(lobby, c + ".displaycallback_card", {x + 50, kCardTop + 36, x + kCardW - 50, kCardTop + 176});
    AddText(lobby, c + ".txtreward", {x + 8, kCardTop + 180, x + kCardW - 8, kCardTop + 200});
    AddText(lobby, c + ".txtinfo", {x + 8, kCardTop + 202, x + kCardW - 8, kCardTop + 226});
    lobby.centredTexts.insert(c + ".txtinfo");
    // The countdown changes every second: it never shows in a picture.
    AddClearText(lobby, c + ".txttime", {x + 8, kCardTop + 228, x + kCardW - 8, kCardTop + 250});
    AddButton(lobby, c + ".btn", {x + 60, kCardTop + 254, x + kCardW - 60, kCardTop + 284});
    // Only the button's own path is listed as hidden. Its text, added next, is a child of it and
    // gets no entry.
    lobby.hiddenAtStart.insert(c + ".btn");
    AddText(lobby, c + ".btn.text", {x + 64, kCardTop + 258, x + kCardW - 64, kCardTop + 280});
    AddButton(lobby, c + ".btnhelp", {x + kCardW - 36, kCardTop + 36, x + kCardW - 6, kCardTop + 66});
    // A strip along the top edge that sticks out 4 on either side. Its top, y 118, is just where
    // the page's tip line ends, so a higher strip would run into that text.
    AddClip(lobby, c + ".bglight", {x - 4, kCardTop - 4, x + kCardW + 4, kCardTop + 2});
    lobby.colours[c + ".bglight"] = 0xFFE070FFu;
    AddClearClip(lobby, c + ".bgluck", {x + 8, kCardTop + 290, x + kCardW - 8, kCardTop + 316});
    AddFittedText(lobby, c + ".bgluck.txtluck", {x + 8, kCardTop + 290, x + 60, kCardTop + 314}, "LUCK");
    lobby.initialTexts[c + ".bgluck.txtluck"] = "LUCK";
    const std::string bar = c + ".bgluck.bgline";
    // The bar begins at x + 64, clear of the LUCK text that ends at x + 60; for card 1 it runs
    // from 168 to 336. The light strip below is its child and touches its upper edge.
    AddTimeline(lobby, bar, {x + 64, kCardTop + 296, x + kCardW - 8, kCardTop + 310}, kLuckFrames);
    lobby.fills.insert(bar);
    AddClip(lobby, bar + ".bglight", {x + 64, kCardTop + 292, x + kCardW - 8, kCardTop + 296});
    lobby.colours[bar + ".bglight"] = 0xFFF0A0FFu;
    // The tip straddles the card's lower edge, from y 440 to 464, so the space just under the
    // cards has to stay free.
    AddTimeline(lobby, c + ".bgtip", {x + 8, kCardBottom - 4, x + kCardW - 8, kCardBottom + 20}, 5);
    AddText(lobby, c + ".bgtip.text", {x + 10, kCardBottom - 2, x + kCardW - 10, kCardBottom + 18});
    AddClip(lobby, c + ".bglock", {x + 70, kCardTop + 70, x + kCardW - 70, kCardTop + 150});
    lobby.hiddenAtStart.insert(c + ".bglock");
    AddText(lobby, c + ".bglock.txtlock", {x + 72, kCardTop + 120, x + kCardW - 72, kCardTop + 144});
}

// One revealed card: its model or preview, its rarity frame, name and nine stars.
void AddRevealCard(ScreenMovieSpec& lobby, const std::string& c, const ScreenBox& b, bool stars)
{
    AddClearClip(lobby, c, b);
    AddTimeline(lobby, c + ".bgcard", {b.x0, b.y0, b.x1, b.y1}, 5);
    AddSpot(lobby, c + ".displaycallback", b);
    AddSpot(lobby, c + ".displaycallback02", b);
    AddClearClip(lobby, c + ".btnss", b);
    // The name hangs under the box b, from 4 to 28 below it, and the caller must leave that room.
    // In the grid of ten, the first row ends at y 286, its names at 314, and the second row starts
    // at 326.
    AddClearClip(lobby, c + ".bgname", {b.x0, b.y1 + 4, b.x1, b.y1 + 28});
    AddText(lobby, c + ".bgname.text", {b.x0, b.y1 + 4, b.x1, b.y1 + 28});
    lobby.centredTexts.insert(c + ".bgname.text");
    if (!stars) {
        // The group's path exists for both kinds of card; without stars it covers the whole card
        // and has no children.
        AddClearClip(lobby, c + ".bgstargroup", b);
        return;
    }
    // Whole-number division: the large card is 240 wide, so a star is 26 and nine take 234,
    // leaving 6 over at the right. A box narrower than 9 would give stars of no width.
    const int starW = (b.x1 - b.x0) / 9;
    AddClearClip(lobby, c + ".bgstargroup", {b.x0, b.y1 - starW - 4, b.x1, b.y1 - 4});
    for (int k = 1; k <= 9; ++k) {
        const std::string s = c + ".bgstargroup." + Numbered("bgstar", k);
        const ScreenBox star = {b.x0 + (k - 1) * starW, b.y1 - starW - 4, b.x0 + k * starW, b.y1 - 4};
        AddTimeline(lobby, s, star, 6);
        lobby.blankFirstFrames.insert(s);
        AddTimeline(lobby, s + ".bgstar", star, 5);
        AddClearClip(lobby, s + ".bgstarsize", star);
        // One part covers the left half of the star and the other the whole of it: for the first
        // star, 360 to 373 and 360 to 386.
        AddClip(lobby, s + ".bgstarsize.bgstarsize01", {star.x0, star.y0, (star.x0 + star.x1) / 2, star.y1});
        AddClip(lobby, s + ".bgstarsize.bgstarsize02", star);
        for (const char* part : {".bgstarsize.bgstarsize01", ".bgstarsize.bgstarsize02"}) {
            lobby.stars.insert(s + part);
            lobby.colours[s + part] = 0xFFD040FFu;
        }
    }
}

void AddRevealWindow(ScreenMovieSpec& lobby)
{
    const std::string w = kWindow;
    AddClip(lobby, w, {200, 70, 760, 600});
    lobby.hiddenAtStart.insert(w);
    AddText(lobby, w + ".txttitle", {220, 80, 740, 108});
    lobby.centredTexts.insert(w + ".txttitle");
    AddButton(lobby, w + ".btn", {620, 548, 740, 588});
    // The window's close button says what it does in the art itself: the client writes no text there.
    AddFittedText(lobby, w + ".btn.text", {628, 554, 732, 582}, "OK");
    lobby.initialTexts[w + ".btn.text"] = "OK";
    lobby.centredTexts.insert(w + ".btn.text");
    AddSpot(lobby, w + ".displaycallback_bg", {330, 130, 630, 480});
    AddRevealCard(lobby, w + ".bgcardgroup", {360, 130, 600, 480}, true);
    // The grid of ten takes the same middle of the window as the single card and would overlap it,
    // so it starts hidden.
    AddClearClip(lobby, w + ".bgcardgroup01", {220, 120, 740, 540});
    lobby.hiddenAtStart.insert(w + ".bgcardgroup01");
    for (int k = 1; k <= 10; ++k) {
        // Five to a row: the remainder of k - 1 gives the column, the quotient the row. Card 5
        // stands at 634, 126 and card 6 goes back to 226, 326.
        const int x = 226 + ((k - 1) % 5) * 102, y = 126 + ((k - 1) / 5) * 200;
        AddRevealCard(lobby, w + ".bgcardgroup01." + Numbered("bgcard", k), {x, y, x + 96, y + 160}, false);
    }
}

// The card: a thin slab on one node, its back facing the camera until "open" turns it over.
std::string CardModel()
{
    authoring::ShapeModelSpec card;
    card.textured = true;
    card.material = "_card_back";
    authoring::ShapeBox back;
    back.node = "card";
    back.size[0] = 4.0f;
    back.size[1] = 6.0f;
    back.size[2] = 0.04f;
    back.offset[2] = 0.03f;
    card.boxes.push_back(back);
    // Copied from the back, so node and size stay equal and only depth and material differ. One
    // shared node makes both faces turn together.
    authoring::ShapeBox front = back;
    front.offset[2] = -0.03f;
    front.material = "_card_front";
    card.boxes.push_back(front);
    return authoring::ShapeModelBytes(card);
}

std::string OpenAnimation()
{
    constexpr int kLengthMs = 700;
    authoring::KeyTrack turn;
    // This has to be the node name that CardModel gives its boxes, or the turn has nothing to
    // move.
    turn.target = "card";
    turn.type = 5;
    turn.times = {0, kLengthMs / 2, kLengthMs};
    // One pose for each time, in the same order: 0 degrees at 0 ms, 90 at 350, 180 at 700. The
    // middle pose settles the direction, since a half turn between two poses alone could go either
    // way. The poses are joined into one flat list, so a time added above needs an angle here.
    for (float degrees : {0.0f, 90.0f, 180.0f}) {
        const std::vector<float> q = TurnAbout(1, degrees);
        turn.values.insert(turn.values.end(), q.begin(), q.end());
    }
    return authoring::KeyTracksFileBytes({turn}, kLengthMs);
}

// A card face: a frame of one colour around a lighter middle.
std::string Face(uint32_t edge, uint32_t middle)
{
    constexpr uint32_t kW = 48, kH = 64;
    // Pixels lie row by row, with x, y at y * 48 + x. They all start in the middle colour; the
    // loop repaints a border 4 wide and leaves 40 by 56 of it.
    std::vector<uint32_t> rgba(kW * kH, middle);
    for (uint32_t y = 0; y < kH; ++y)
        for (uint32_t x = 0; x < kW; ++x)
            if (x < 4 || y < 4 || x >= kW - 4 || y >= kH - 4)
                rgba[y * kW + x] = edge;
    return authoring::PngRgba(kW, kH, rgba);
}

} // namespace lottery_cards_kit

void AddLotteryCardClips(ScreenMovieSpec& lobby)
{
    const std::string tip = lottery_cards_kit::kPage + ".bgtip.text";
    AddClearClip(lobby, lottery_cards_kit::kPage + ".bgtip", {100, 98, 860, 118});
    AddText(lobby, tip, {100, 98, 860, 118});
    lobby.centredTexts.insert(tip);
    for (int number = 1; number <= 3; ++number)
        lottery_cards_kit::AddCard(lobby, number);
    lottery_cards_kit::AddRevealWindow(lobby);
}

void AddLotteryCardFiles(DataFiles& out)
{
    using lottery_cards_kit::Face;
    out.push_back({"model/item/card/card.bdae", lottery_cards_kit::CardModel()});
    out.push_back({"model/item/card/anim/open.bdae", lottery_cards_kit::OpenAnimation()});
    out.push_back({"texture/2d/card/card06.png", Face(0x203C78FFu, 0x4070C0FFu)});
    out.push_back({"texture/2d/card/card02.png", Face(0xC89820FFu, 0xFFF4D0FFu)});
    // The three cards' faces: bronze, silver and gold.
    out.push_back({"ui/icons/card/card01.png", Face(0xC89820FFu, 0xFFE070FFu)});
    out.push_back({"ui/icons/card/card02.png", Face(0x9098A8FFu, 0xE8ECF4FFu)});
    out.push_back({"ui/icons/card/card03.png", Face(0x8A5A2EFFu, 0xD8B060FFu)});
    out.push_back({"Effects/didiver/item/card_blue.beff", GlowEffectBytes(90, 150, 255, -1)});
    out.push_back({"Effects/didiver/item/card_green.beff", GlowEffectBytes(110, 230, 120, -1)});
    out.push_back({"Effects/didiver/item/card_golden.beff", GlowEffectBytes(255, 210, 80, -1)});
    out.push_back({"Effects/didiver/item/card_purple.beff", GlowEffectBytes(200, 110, 255, -1)});
}

} // namespace kit
