#include "KitLottery.h"

#include "KitMenuBar.h"

#include "authoring/PngWriter.h"
#include "authoring/ShapeModels.h"
#include "authoring/TgaWriter.h"
#include "authoring/WavWriter.h"

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace kit {

namespace lottery_kit {

const std::string kLottery = "modellottery";
constexpr const char* kBoxFile = "model/item/box/box.bdae";
constexpr const char* kBoxAnimDir = "model/item/box/anim/";
// The prize list's pages: fourteen slots in two rows of seven, three pages on screen.
constexpr int kPages = 3;
constexpr int kPerPage = 14;
constexpr int kPerRow = 7;
constexpr int kSlotW = 84, kSlotH = 64, kSlotGapX = 6, kRowPitch = 74;
constexpr int kPagePitch = 2 * kRowPitch + 8;
constexpr int kListX = 150, kListY = 130;

// One prize card: its button, its rarity colour (five frames), its preview spot.
void AddPrizeCard(ScreenMovieSpec& lobby, const std::string& s, const ScreenBox& b)
{
    AddClip(lobby, s, b);
    lobby.timelines[s] = 2;
    AddClearClip(lobby, s + ".btn", b);
    AddClearClip(lobby, s + ".bgcard", b);
    AddTimeline(lobby, s + ".bgcard.bgcard", {b.x0 + 2, b.y0 + 2, b.x1 - 2, b.y0 + 8}, 5);
    AddSpot(lobby, s + ".diaplaycallback", {b.x0 + 4, b.y0 + 8, b.x1 - 4, b.y1 - 4});
}

// A window's backdrop and the tap catcher under its buttons, which the screen stretches over the
// whole display.
void AddCover(ScreenMovieSpec& lobby, const std::string& window, const ScreenBox& box)
{
    AddClearClip(lobby, window + ".background", box);
    AddClearClip(lobby, window + ".btn", box);
}

void AddPrizeList(ScreenMovieSpec& lobby)
{
    const std::string p = kLottery + ".bglottoinfo";
    lobby.boxes[p] = {120, 60, 840, 600};
    lobby.hiddenAtStart.insert(p);
    AddCover(lobby, p, {120, 60, 840, 600});
    AddText(lobby, p + ".txttitle", {140, 72, 780, 104});
    lobby.centredTexts.insert(p + ".txttitle");
    AddButton(lobby, p + ".btnWindowClose", {790, 68, 830, 108});
    AddClearClip(lobby, p + ".btnscroll", {kListX, kListY, 800, 590});
    AddClearClip(lobby, p + ".bgprizesgroup", {kListX, kListY, 800, 590});
    const std::string pages = p + ".bgprizesgroup.amingroup";
    AddClearClip(lobby, pages, {kListX, kListY, 800, 590});
    for (int page = 1; page <= kPages; ++page) {
        const std::string g = pages + ".bgrewardgroup" + TwoDigits(page);
        const int top = kListY + (page - 1) * kPagePitch;
        AddClearClip(lobby, g, {kListX, top, 800, top + kPagePitch});
        for (int s = 1; s <= kPerPage; ++s) {
            const int x = kListX + ((s - 1) % kPerRow) * (kSlotW + kSlotGapX);
            const int y = top + ((s - 1) / kPerRow) * kRowPitch;
            AddPrizeCard(lobby, g + ".bgreward" + TwoDigits(s), {x, y, x + kSlotW, y + kSlotH});
            const std::string name = g + ".bgname" + TwoDigits(s);
            AddClip(lobby, name, {x - 20, y + kSlotH - 18, x + kSlotW + 20, y + kSlotH + 4});
            AddText(lobby, name + ".text", {x - 18, y + kSlotH - 16, x + kSlotW + 18, y + kSlotH + 2});
        }
    }
    // The big prizes stand where the first page would.
    const std::string big = p + ".bgrewardgroup";
    AddClearClip(lobby, big, {kListX, kListY, 800, kListY + kPagePitch});
    for (int j = 1; j <= 5; ++j) {
        const int x = kListX + (j - 1) * 128;
        const std::string s = big + ".bgreward" + TwoDigits(j);
        AddPrizeCard(lobby, s, {x, kListY, x + 116, kListY + 120});
        AddClip(lobby, s + ".bgname", {x, kListY + 124, x + 116, kListY + 148});
        AddText(lobby, s + ".bgname.text", {x + 2, kListY + 126, x + 114, kListY + 146});
    }
    AddClip(lobby, p + ".bgScrollbargroup", {808, kListY, 824, 590});
    // The thumb of three pieces, its middle stretched to the share of the list shown.
    AddClearClip(lobby, p + ".bgScrollbargroup.bgScrollbar", {808, kListY, 824, kListY + 60});
    AddClip(lobby, p + ".bgScrollbargroup.bgScrollbar.bg02", {808, kListY, 824, kListY + 6});
    AddClip(lobby, p + ".bgScrollbargroup.bgScrollbar.bg01", {808, kListY + 6, 824, kListY + 54});
    AddClip(lobby, p + ".bgScrollbargroup.bgScrollbar.bg03", {808, kListY + 54, 824, kListY + 60});
    AddButton(lobby, p + ".bgScrollbargroup.btnBar", {808, kListY, 824, kListY + 60});
}

// The chest page: six chests in two rows, each with its light and its name plate, the goods
// strip along the bottom and the mask behind the screen.
void AddChestPage(ScreenMovieSpec& lobby)
{
    const std::string p = kLottery;
    AddSpot(lobby, p + ".displaycallback_bg", {0, 0, 960, 640});
    AddClearClip(lobby, p + ".bgcallbackgroup", {150, 110, 810, 460});
    AddClearClip(lobby, p + ".bgrewardgroup", {150, 110, 810, 460});
    // The kind page's shadow under its chests; the boxes bring their own, so it draws nothing.
    AddClearClip(lobby, p + ".bgshadow", {150, 110, 810, 460});
    lobby.hiddenAtStart.insert(p + ".bgshadow");
    for (int k = 1; k <= 6; ++k) {
        const int x = 160 + ((k - 1) % 3) * 220, y = 116 + ((k - 1) / 3) * 170;
        const std::string n = TwoDigits(k);
        AddSpot(lobby, p + ".bgcallbackgroup.bglight" + n, {x, y, x + 200, y + 150});
        lobby.colours[p + ".bgcallbackgroup.bglight" + n] = 0xFFF0A060u;
        AddSpot(lobby, p + ".bgcallbackgroup.displaycallback" + n, {x, y, x + 200, y + 150});
        AddClearClip(lobby, p + ".bgcallbackgroup.btn" + n, {x, y, x + 200, y + 150});
        const std::string plate = p + ".bgrewardgroup.bgreward" + n;
        AddClip(lobby, plate, {x + 10, y + 140, x + 190, y + 166});
        // The name and its outline layer, both written with the name: the outline draws nothing
        // here, so the plate shows the name once.
        AddText(lobby, plate + ".text", {x + 12, y + 145, x + 188, y + 161});
        AddClearText(lobby, plate + ".text02", {x + 12, y + 145, x + 188, y + 161});
        lobby.centredTexts.insert(plate + ".text");
    }
    const std::string show = p + ".btnrewardshow";
    // Below the chat icon's caption, right of the strip.
    AddButton(lobby, show, {820, 432, 940, 476});
    lobby.hiddenAtStart.insert(show);
    AddText(lobby, show + ".text", {824, 454, 936, 472});
    for (const char* box : {"bggoldbox", "bgreefgembox", "bgkeybox"})
        AddSpot(lobby, show + "." + box, {850, 434, 910, 452});
    AddClip(lobby, p + ".bggoodslist", {120, 480, 840, 600});
    AddText(lobby, p + ".bggoodslist.text", {130, 484, 830, 502});
    AddClearClip(lobby, p + ".bggoodslist.btn", {130, 506, 830, 594});
    AddClearClip(lobby, p + ".bggoodslist.scissor_mask", {130, 506, 830, 594});
    AddClip(lobby, p + ".bggoodslist.bgScrollbargroup", {130, 594, 830, 600});
    AddClip(lobby, p + ".bggoodslist.bgScrollbargroup.bgScrollbar", {130, 594, 180, 600});
    AddButton(lobby, p + ".bggoodslist.bgScrollbargroup.btnBar", {130, 594, 180, 600});
    AddClearClip(lobby, p + ".bggoodsgroup", {134, 508, 826, 592});
    for (int k = 1; k <= 12; ++k) {
        const int x = 134 + (k - 1) * 58;
        const std::string slot = p + ".bggoodsgroup.bggoodsname" + TwoDigits(k);
        AddClip(lobby, slot, {x, 508, x + 54, 592});
        lobby.timelines[slot] = 2;
        AddClearClip(lobby, slot + ".bg", {x, 508, x + 54, 592});
        AddSpot(lobby, slot + ".displaycallback", {x + 2, 510, x + 52, 570});
        AddText(lobby, slot + ".txtname", {x, 572, x + 54, 590});
    }
}

// The ultimate page: one large chest, its four prize slots and its result buttons.
void AddUltimatePage(ScreenMovieSpec& lobby)
{
    const std::string p = kLottery + ".bgnewbox";
    lobby.boxes[p] = {60, 90, 900, 600};
    lobby.hiddenAtStart.insert(p);
    AddSpot(lobby, p + ".bglight", {330, 130, 630, 430});
    lobby.colours[p + ".bglight"] = 0xFFF0A060u;
    AddSpot(lobby, p + ".displaycallback_box", {330, 130, 630, 430});
    AddClearClip(lobby, p + ".btn_box", {330, 130, 630, 430});
    for (int k = 1; k <= 4; ++k) {
        const int x = 110 + (k - 1) * 190;
        const std::string slot = p + ".bggoodsgroup" + TwoDigits(k);
        AddClip(lobby, slot, {x, 450, x + 170, 590});
        AddSpot(lobby, slot + ".bgsign", {x + 60, 470, x + 110, 520});
        AddSpot(lobby, slot + ".bglight", {x, 450, x + 170, 590});
        AddSpot(lobby, slot + ".displaycallback", {x + 10, 456, x + 160, 560});
        AddTimeline(lobby, slot + ".bgball", {x + 70, 570, x + 100, 586}, 2);
        AddClip(lobby, slot + ".bgname", {x, 560, x + 170, 590});
        AddText(lobby, slot + ".bgname.text", {x + 4, 564, x + 166, 586});
    }
    for (const char* name : {"btnback", "btncontinue"}) {
        const bool back = std::string(name) == "btnback";
        const std::string b = p + "." + name;
        const ScreenBox box = back ? ScreenBox{80, 110, 240, 160} : ScreenBox{720, 110, 880, 160};
        AddButton(lobby, b, box);
        AddText(lobby, b + ".text", {box.x0 + 6, box.y0 + 8, box.x1 - 6, box.y0 + 28});
        AddText(lobby, b + ".text01", {box.x0 + 6, box.y0 + 28, box.x1 - 6, box.y1 - 4});
    }
    // The page's cover lies over everything; the screen keeps it hidden.
    AddClearClip(lobby, p + ".btn", {60, 90, 900, 600});
}

// The box: a body and a lid that turns open about its back edge, a place for the idle glow
// above it and one for the chosen chest's burst inside. The screen's camera sees some twelve
// units from top to bottom and lifts a prize from one unit up to two: the body is wide enough to
// fill its clip and reaches down, so that its top stays at one unit and the prize rises clear of it.
constexpr float kBoxWidth = 6.0f, kBoxDepth = 4.0f, kBoxTop = 1.0f, kBodyHeight = 3.0f, kLidHeight = 0.5f;

std::string BoxModel()
{
    authoring::ShapeModelSpec box;
    authoring::ShapeBox body;
    body.node = "body";
    body.size[0] = kBoxWidth;
    body.size[1] = kBodyHeight;
    body.size[2] = kBoxDepth;
    body.offset[1] = kBoxTop - kBodyHeight / 2;
    box.boxes.push_back(body);
    authoring::ShapeBox lid;
    lid.node = "lid";
    lid.at[1] = kBoxTop;
    lid.at[2] = -kBoxDepth / 2;
    lid.offset[1] = kLidHeight / 2;
    lid.offset[2] = kBoxDepth / 2;
    lid.size[0] = kBoxWidth;
    lid.size[1] = kLidHeight;
    lid.size[2] = kBoxDepth;
    box.boxes.push_back(lid);
    authoring::ShapeDummy star;
    star.node = "star-node";
    star.at[1] = kBoxTop + kLidHeight + 0.3f;
    box.dummies.push_back(star);
    authoring::ShapeDummy bingo;
    bingo.node = "bingo-node";
    bingo.at[1] = kBoxTop;
    box.dummies.push_back(bingo);
    box.textured = true;
    return authoring::ShapeModelBytes(box);
}

struct BoxAnimation {
    const char* name;
    int lengthMs;
    // The lid's opening at the start and the end, degrees; the body's drop from above.
    float lidFrom, lidTo;
    float dropFrom;
    // Degrees the body rocks either way (a shake).
    float rock;
};

const BoxAnimation kBoxAnimations[] = {
    {"down", 500, 0, 0, 3.0f, 0},      {"idle01", 1600, 0, -6, 0, 0}, {"stop", 1000, 0, 0, 0, 0},
    {"wait", 300, 0, 0, 0, 4},         {"open_normal", 600, 0, -100, 0, 0},
    {"open_select", 800, 0, -110, 0, 0}, {"opened", 1000, -100, -100, 0, 0},
};

std::string BoxAnimationBytes(const BoxAnimation& a)
{
    std::vector<authoring::KeyTrack> tracks;
    authoring::KeyTrack lid;
    lid.target = "lid";
    lid.type = 5;
    lid.times = {0, a.lengthMs};
    for (float degrees : {a.lidFrom, a.lidTo}) {
        const std::vector<float> q = TurnAbout(0, degrees);
        lid.values.insert(lid.values.end(), q.begin(), q.end());
    }
    tracks.push_back(lid);
    authoring::KeyTrack body;
    body.target = "body";
    if (a.rock != 0) {
        body.type = 5;
        body.times = {0, a.lengthMs / 2, a.lengthMs};
        for (float degrees : {-a.rock, a.rock, -a.rock}) {
            const std::vector<float> q = TurnAbout(2, degrees);
            body.values.insert(body.values.end(), q.begin(), q.end());
        }
    } else {
        body.type = 1;
        body.times = {0, a.lengthMs};
        body.values = {0, a.dropFrom, 0, 0, 0, 0};
    }
    tracks.push_back(body);
    return authoring::KeyTracksFileBytes(tracks, a.lengthMs);
}

// A short sound: a tone that slides from one pitch to another.
std::string Tone(double fromHz, double toHz, double seconds, double level)
{
    constexpr uint32_t kRate = 22050;
    std::vector<int16_t> samples(size_t(kRate * seconds));
    double phase = 0;
    for (size_t i = 0; i < samples.size(); ++i) {
        const double t = double(i) / double(samples.size());
        phase += 2.0 * 3.14159265358979 * (fromHz + (toHz - fromHz) * t) / kRate;
        samples[i] = int16_t(level * (1.0 - t) * std::sin(phase));
    }
    return authoring::WavPcm(1, kRate, 16, authoring::Pcm16Bytes(samples));
}

// A burst of glowing dots of one colour, looping or ending by itself.
std::string Sparkle(int r, int g, int b, int duration)
{
    return GlowEffectBytes(r, g, b, duration);
}

// What every face of the screen shares: the way back, the menu bar and the price tip.
void AddScreenFrame(ScreenMovieSpec& lobby)
{
    const std::string p = kLottery;
    lobby.boxes[p] = {0, 0, 960, 640};
    AddButton(lobby, p + ".btnback", {16, 16, 116, 60});
    AddScreenMenuBarClips(lobby, p + ".bghallbar", {480, 16, 900, 52});
    AddText(lobby, p + ".txtlottotip", {124, 64, 470, 88});
    // The label the art sets beside its arrow: the kit's way back carries its own caption, so the
    // label is written but draws nothing.
    AddClearClip(lobby, p + ".bgback", {124, 20, 320, 52});
    AddClearText(lobby, p + ".bgback.txtopenroom", {124, 20, 320, 52});
    AddClearClip(lobby, p + ".bgopen01", {330, 604, 630, 632});
    AddText(lobby, p + ".bgopen01.txtopenroom", {330, 604, 630, 632});
    lobby.centredTexts.insert(p + ".bgopen01.txtopenroom");
    lobby.centredTexts.insert(p + ".txtlottotip");
}

// The four chest entries' woods, dark and light: wood, silver, gold and jade, as their boxes wear.
const uint32_t kChestColours[4][2] = {{0x8A5A2E, 0xD8B060}, {0x9098A8, 0xE8ECF4}, {0xC89820, 0xFFE070}, {0x2E8A60, 0xA0F0C0}};

uint32_t Opaque(uint32_t rgb)
{
    return rgb << 8 | 0xFFu;
}

// A chest drawn on an entry: its body, its lid, the band round it and the clasp.
void AddChestPicture(ScreenMovieSpec& lobby, const std::string& at, const ScreenBox& b, const uint32_t (&wood)[2])
{
    const int lidBottom = b.y0 + (b.y1 - b.y0) * 2 / 5, midX = (b.x0 + b.x1) / 2;
    const struct {
        const char* name;
        ScreenBox box;
        uint32_t colour;
    } pieces[] = {
        {"bgchestbody", {b.x0 + 4, lidBottom, b.x1 - 4, b.y1}, Opaque(wood[0])},
        {"bgchestlid", {b.x0, b.y0, b.x1, lidBottom}, Opaque(wood[1])},
        {"bgchestband", {b.x0 + 4, lidBottom + 8, b.x1 - 4, lidBottom + 16}, Opaque(wood[1])},
        {"bgchestclasp", {midX - 9, lidBottom - 10, midX + 9, lidBottom + 14}, 0xF0C040FFu},
    };
    for (const auto& piece : pieces) {
        AddClip(lobby, at + "." + piece.name, piece.box);
        lobby.colours[at + "." + piece.name] = piece.colour;
    }
}

// The kind book: the card page, then the chest page with its four entries, drawn where the card
// page is and placed one page width to the right; the arrows and the touch area that turn it.
void AddKindBook(ScreenMovieSpec& lobby)
{
    const std::string p = kLottery;
    constexpr int kTop = 96, kBottom = 470, kLeft = 60, kRight = 900, kPage = 960;
    AddClearClip(lobby, p + ".bggroup", {kLeft, kTop, kRight, kBottom});
    AddClearClip(lobby, p + ".bggroup.bgcardgroup", {kLeft, kTop, kRight, kBottom});
    AddClip(lobby, p + ".bggroup.bgcardgroup.bgchoose01", {kLeft + 20, kTop + 20, kRight - 20, kBottom - 20});
    const std::string page = p + ".bggroup.bgcardgroup01";
    AddClearClip(lobby, page, {kLeft, kTop, kRight, kBottom});
    lobby.offsets[page] = {kPage, 0};
    const std::string choose = page + ".bgchoose";
    AddClearClip(lobby, choose, {kLeft, kTop, kRight, kBottom});
    AddText(lobby, choose + ".txttitle", {kLeft + 20, kTop + 6, kRight - 20, kTop + 32});
    lobby.centredTexts.insert(choose + ".txttitle");
    AddClip(lobby, choose + ".bgtip", {kLeft + 20, kBottom - 30, kRight - 20, kBottom - 4});
    AddText(lobby, choose + ".bgtip.text", {kLeft + 24, kBottom - 28, kRight - 24, kBottom - 6});
    const char* const entries[] = {"bgshells", "bgsilver", "bggold01", "bggold02"};
    for (int k = 0; k < 4; ++k) {
        const int x = kLeft + 20 + k * 205;
        const std::string e = choose + "." + entries[k];
        AddClip(lobby, e, {x, kTop + 40, x + 195, kBottom - 36});
        AddText(lobby, e + ".txtname", {x + 6, kTop + 46, x + 189, kTop + 70});
        lobby.centredTexts.insert(e + ".txtname");
        AddButton(lobby, e + ".bgshell", {x + 30, kTop + 78, x + 165, kTop + 208});
        AddClearClip(lobby, e + ".bgshell.btn", {x + 30, kTop + 78, x + 165, kTop + 208});
        AddChestPicture(lobby, e + ".bgshell", {x + 42, kTop + 100, x + 153, kTop + 196}, kChestColours[k]);
        // The price and its outline layer, both written with the price: the outline draws nothing
        // here, so the entry shows its price once.
        AddText(lobby, e + ".txtgold01", {x + 6, kTop + 214, x + 189, kTop + 236});
        AddClearText(lobby, e + ".txtgold02", {x + 6, kTop + 214, x + 189, kTop + 236});
        lobby.centredTexts.insert(e + ".txtgold01");
        AddText(lobby, e + ".txtcontent", {x + 6, kTop + 266, x + 189, kTop + 288});
        AddClip(lobby, e + ".bglock", {x + 60, kTop + 110, x + 135, kTop + 176});
        lobby.hiddenAtStart.insert(e + ".bglock");
        AddText(lobby, e + ".bglock.txtlock", {x + 62, kTop + 150, x + 133, kTop + 172});
    }
    AddButton(lobby, p + ".btnpage01", {12, 250, 52, 320});
    AddButton(lobby, p + ".btnpage02", {908, 250, 948, 320});
    AddClearClip(lobby, p + ".kapian", {kLeft, kTop, kRight, kBottom});
    AddClearClip(lobby, p + ".kapian.btnscroll", {kLeft, kTop, kRight, kBottom});
}

// The currency panel beside the price tip, under the menu bar and left of where the update's
// strip floats: the switch, then two counts side by side, the third count standing where the
// second does (they never show together); the camera and the way to the collection.
void AddCurrencyPanel(ScreenMovieSpec& lobby)
{
    const std::string p = kLottery + ".bgmoneygroup";
    AddClearClip(lobby, p, {476, 58, 786, 94});
    AddTimeline(lobby, p + ".btnswitch", {480, 62, 512, 90}, 2);
    const int lefts[] = {516, 651, 651};
    const uint32_t iconColours[] = {0xF0C040FFu, 0xE05080FFu, 0xC0C0D0FFu, 0x60B0E0FFu};
    const char* const icons[] = {"bggold", "bgreefgem", "bgkey", "bgdebris"};
    for (int k = 1; k <= 3; ++k) {
        const int x = lefts[k - 1];
        const std::string item = p + ".bgnumbergroup" + TwoDigits(k);
        AddTimeline(lobby, item, {x, 58, x + 130, 94}, 2);
        for (int i = 0; i < 4; ++i) {
            AddSpot(lobby, item + "." + icons[i], {x + 4, 64, x + 28, 88});
            lobby.colours[item + "." + icons[i]] = iconColours[i];
        }
        AddText(lobby, item + ".textdebris", {x + 32, 66, x + 100, 86});
        AddButton(lobby, item + ".btnadd", {x + 104, 64, x + 126, 88});
    }
    // Wide enough for its caption: a button too narrow for one is drawn as an empty frame.
    AddClearClip(lobby, kLottery + ".bgcamera", {902, 14, 958, 54});
    AddButton(lobby, kLottery + ".bgcamera.btncamera", {902, 14, 958, 54});
    AddButton(lobby, kLottery + ".btncollect", {16, 62, 116, 92});
    AddFittedText(lobby, kLottery + ".btncollect.text", {20, 66, 112, 88}, "Collection");
}

// The ultimate page's title with its help button, the five level boxes under the chest and the
// help window.
void AddUltimateHelp(ScreenMovieSpec& lobby)
{
    const std::string p = kLottery + ".bgnewbox";
    AddClearClip(lobby, p + ".bghelpgroup", {250, 96, 700, 124});
    AddText(lobby, p + ".bghelpgroup.text", {254, 98, 660, 122});
    AddButton(lobby, p + ".bghelpgroup.btnhelp", {664, 96, 696, 124});
    AddClearClip(lobby, p + ".bgprogress", {330, 432, 630, 448});
    for (int k = 1; k <= 5; ++k) {
        const int x = 330 + (k - 1) * 60;
        AddTimeline(lobby, p + ".bgprogress.bgbox" + TwoDigits(k), {x, 432, x + 56, 448}, 2);
        AddClearClip(lobby, p + ".bgprogress.btn" + TwoDigits(k), {x, 432, x + 56, 448});
    }
    const std::string tip = p + ".bgTreasuretip";
    AddClip(lobby, tip, {240, 160, 720, 460});
    lobby.hiddenAtStart.insert(tip);
    AddCover(lobby, tip, {240, 160, 720, 460});
    AddText(lobby, tip + ".txttitle", {250, 170, 710, 196});
    AddText(lobby, tip + ".txtinfo", {250, 204, 710, 400});
    lobby.multilineTexts.insert(tip + ".txtinfo");
    AddButton(lobby, tip + ".btnCancel", {560, 410, 700, 450});
    AddClearClip(lobby, tip + ".btnCancel.animSure", {560, 410, 700, 450});
    AddText(lobby, tip + ".btnCancel.txtSure", {566, 418, 694, 442});
}

} // namespace lottery_kit

void AddLotteryClips(ScreenMovieSpec& lobby)
{
    // The screen's background takes the taps no button does (the one that leaves a result), so
    // it lies under all the others.
    AddClearClip(lobby, lottery_kit::kLottery + ".btn", {0, 0, 960, 640});
    lottery_kit::AddCurrencyPanel(lobby);
    lottery_kit::AddUltimateHelp(lobby);
    lottery_kit::AddScreenFrame(lobby);
    lottery_kit::AddKindBook(lobby);
    lottery_kit::AddChestPage(lobby);
    lottery_kit::AddUltimatePage(lobby);
    lottery_kit::AddPrizeList(lobby);
}

void AddLotteryFiles(DataFiles& out)
{
    out.push_back({lottery_kit::kBoxFile, lottery_kit::BoxModel()});
    for (const lottery_kit::BoxAnimation& a : lottery_kit::kBoxAnimations)
        out.push_back({std::string(lottery_kit::kBoxAnimDir) + a.name + ".bdae", lottery_kit::BoxAnimationBytes(a)});
    // The four chest entries: wood, silver, gold and jade.
    for (int k = 0; k < 4; ++k)
        out.push_back({"texture/box" + TwoDigits(k + 1) + ".tga",
                       authoring::TgaBordered(64, lottery_kit::kChestColours[k][0], lottery_kit::kChestColours[k][1])});
    // The pictures the prize bubbles of the fin and the shells wear (their items' icons).
    out.push_back({"ui/icons/item/item316.png", authoring::PngSolid(32, 32, 0xE07050FFu)});
    out.push_back({"ui/icons/item/item462.png", authoring::PngSolid(32, 32, 0x50B0E0FFu)});
    out.push_back({"Effects/didiver/item/box_top.beff", lottery_kit::Sparkle(255, 230, 120, -1)});
    out.push_back({"Effects/didiver/item/box_star.beff", lottery_kit::Sparkle(200, 230, 255, -1)});
    out.push_back({"Effects/didiver/item/box_up.beff", lottery_kit::Sparkle(255, 250, 200, 16)});
    out.push_back({"sound/sfx_menu_lotto_shake.wav", lottery_kit::Tone(180, 220, 0.3, 1800)});
    out.push_back({"sound/sfx_menu_lotto_open.wav", lottery_kit::Tone(660, 1320, 0.4, 2000)});
    out.push_back({"sound/sfxchestfall.wav", lottery_kit::Tone(300, 120, 0.3, 2200)});
}

} // namespace kit
