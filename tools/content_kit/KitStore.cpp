#include "KitStore.h"

#include "KitTopUpRewards.h"
#include "authoring/PngWriter.h"

#include <cstdint>
#include <cstdio>
#include <utility>

namespace kit {

std::string StorePlatformSection()
{
    return "[store]\n"
           "product1 = com.reef.gem60, 60 Reefgems, A handful of reefgems, 0.99, en_US\n"
           "product2 = com.reef.gem330, 330 Reefgems, A pouch of reefgems, 4.99, en_US\n"
           "product3 = com.reef.gem700, 700 Reefgems, A chest of reefgems, 9.99, en_US\n"
           "product4 = com.reef.card, Monthly card, Reefgems every day for a month, 4.99, en_US\n"
           "outcome = approve\n";
}

namespace {

// The free-reefgem list's ten rows (four in view) with their number, description and action
// button, its touch area and its scroll bar.
void AddFreeReefgemRows(ScreenMovieSpec& lobby, const std::string& list)
{
    constexpr int kFreeGemRowPitch = 120;
    constexpr ScreenBox kFreeGemRow = {70, 110, 890, 222};
    AddClip(lobby, list + ".bggroup", {64, 104, 896, 596});
    lobby.clears.insert(list + ".bggroup");
    for (int n = 1; n <= 10; ++n) {
        char name[24];
        std::snprintf(name, sizeof name, ".bggroup.bgreefgem%02d", n);
        const std::string s = list + name;
        const ScreenBox& r = kFreeGemRow;
        AddClip(lobby, s, r);
        lobby.offsets[s] = {0, (n - 1) * kFreeGemRowPitch};
        AddTimeline(lobby, s + ".btn_choose", {r.x0 + 2, r.y0 + 2, r.x0 + 12, r.y1 - 2}, 2);
        AddTimeline(lobby, s + ".bgnumber", {r.x0 + 20, r.y0 + 30, r.x0 + 70, r.y0 + 80}, 10);
        AddText(lobby, s + ".txtnumber", {r.x0 + 24, r.y0 + 40, r.x0 + 66, r.y0 + 70});
        AddText(lobby, s + ".txtcontent", {r.x0 + 90, r.y0 + 30, r.x0 + 600, r.y0 + 80});
        AddTimeline(lobby, s + ".btnexecution", {r.x0 + 630, r.y0 + 28, r.x0 + 800, r.y0 + 84}, 2);
        AddText(lobby, s + ".btnexecution.text", {r.x0 + 640, r.y0 + 40, r.x0 + 790, r.y0 + 72});
        AddClip(lobby, s + ".btnexecution.blaze", {r.x0 + 632, r.y0 + 78, r.x0 + 798, r.y0 + 82});
    }
    AddClip(lobby, list + ".btnscroll", {64, 104, 880, 596});
    lobby.clears.insert(list + ".btnscroll");
    AddClip(lobby, list + ".bgScrollbargroup", {884, 110, 896, 590});
    AddClip(lobby, list + ".bgScrollbargroup.btnBar", {885, 112, 895, 200});
}

} // namespace

void AddRechargeClips(ScreenMovieSpec& lobby)
{
    const std::string d = "moduleprepaidgold";
    lobby.boxes[d] = {0, 0, 960, 640};
    lobby.hiddenAtStart.insert(d);
    AddClip(lobby, d + ".btnprepaidback", {20, 20, 120, 70});
    AddClip(lobby, d + ".bgtop", {140, 20, 550, 68});
    AddText(lobby, d + ".bgtop.text", {150, 26, 540, 62});
    // The menu bar: the gold and reefgem figures between the title and the guide's button.
    const std::string bar = d + ".bghallbar";
    AddClip(lobby, bar, {560, 10, 770, 86});
    AddClip(lobby, bar + ".bggold", {560, 12, 770, 44});
    AddText(lobby, bar + ".bggold.textgold", {570, 16, 760, 40});
    AddClip(lobby, bar + ".bgreefgem", {560, 50, 770, 82});
    AddText(lobby, bar + ".bgreefgem.textreefgem", {570, 54, 760, 78});
    // Above the strip where the update's panel floats over every lobby screen.
    AddClip(lobby, d + ".btnrecharge", {780, 14, 940, 60});
    AddText(lobby, d + ".btnrecharge.text", {790, 22, 930, 52});
    // The shelf above the reward tiers: four packs a row, the free reefgems' slot (the ninth) first,
    // so that the few packs of a store fill the first rows from the left.
    constexpr int kShelfColumns = 4, kSlotWidth = 138, kSlotPitch = 146, kRowPitch = 100;
    for (int n = 1; n <= 9; ++n) {
        char name[40];
        std::snprintf(name, sizeof name, "%s.moduleprepaidbutton%02d", d.c_str(), n);
        const std::string s = name;
        const int cell = n % 9, w = kSlotWidth;
        const int x = 24 + cell % kShelfColumns * kSlotPitch, y = 96 + cell / kShelfColumns * kRowPitch;
        AddClip(lobby, s, {x, y, x + w, y + 92});
        lobby.timelines[s] = 4;
        AddClip(lobby, s + ".light", {x + 2, y + 2, x + w - 2, y + 6});
        AddSpot(lobby, s + ".displaycallback", {x + 6, y + 10, x + 50, y + 54});
        AddText(lobby, s + ".text01", {x + 54, y + 6, x + w - 4, y + 30});
        AddClip(lobby, s + ".bgditu", {x + 52, y + 34, x + w - 2, y + 58});
        AddFittedText(lobby, s + ".text02", {x + 54, y + 34, x + w - 4, y + 58}, "+100 0 bonus"); // the 0 stands for the reefgem
        AddClip(lobby, s + ".bgcard", {x + w - 40, y + 62, x + w - 4, y + 80});
        lobby.timelines[s + ".bgcard"] = 2;
        // The free slot's price line is two words: its own and the screen's "free" beside it.
        AddText(lobby, s + ".txtmoney", {x + 6, y + 62, n == 9 ? x + 66 : x + w - 44, y + 86});
        AddClip(lobby, s + ".bgtiaoe", {x, y + 88, x + w, y + 92});
        lobby.timelines[s + ".bgtiaoe"] = 2;
    }
    const int freeX = 24, freeY = 96;
    AddText(lobby, d + ".txtprepaid", {freeX + 68, freeY + 62, freeX + kSlotWidth - 4, freeY + 86});
    for (const char* panel : {"bgreefgemshow01", "bgreefgemshow02"}) {
        const std::string p = d + "." + panel;
        AddClip(lobby, p, {620, 96, 930, 250});
        AddSpot(lobby, p + ".displaycallback01", {640, 104, 740, 204});
        AddText(lobby, p + ".text", {640, 210, 760, 244});
    }
    const std::string two = d + ".bgreefgemshow02";
    AddSpot(lobby, two + ".displaycallback02", {790, 104, 890, 204});
    AddText(lobby, two + ".text01", {790, 210, 910, 244});
    AddClip(lobby, two + ".bgcard", {860, 100, 926, 124});
    lobby.timelines[two + ".bgcard"] = 2;
    AddText(lobby, d + ".txtnumber", {620, 254, 930, 296});
    AddClip(lobby, d + ".btnSure", {620, 300, 770, 346});
    AddText(lobby, d + ".btnSure.text", {628, 310, 762, 338});
    AddClip(lobby, d + ".btnintroduce", {778, 300, 908, 346});
    AddFittedText(lobby, d + ".btnintroduce.text", {784, 310, 902, 338}, "Top-up rewards");
    AddText(lobby, d + ".txtbuy", {620, 352, 930, 380});
    AddRechargeTierClips(lobby);
    // The shelf's scroll holder: the screen hides its touch area, and nothing of it is drawn.
    AddClearClip(lobby, d + ".bgshopgroup", {940, 100, 950, 110});
    AddClip(lobby, d + ".bgshopgroup.btnscroll", {940, 100, 950, 110});
    lobby.clears.insert(d + ".bgshopgroup.btnscroll");

    // The guide to free reefgems the recharge button opens: its back and recharge buttons, the
    // title, and the place of its list.
    const std::string g = "modelgetreefgem";
    lobby.boxes[g] = {0, 0, 960, 640};
    lobby.hiddenAtStart.insert(g);
    AddClip(lobby, g + ".btnshopback", {20, 20, 120, 70});
    AddClip(lobby, g + ".bgback", {130, 20, 400, 70});
    AddText(lobby, g + ".bgback.txtopenroom", {140, 26, 390, 64});
    AddText(lobby, g + ".txtlottery", {420, 26, 760, 64});
    AddClip(lobby, g + ".btnrecharge", {780, 20, 940, 70});
    AddText(lobby, g + ".btnrecharge.text", {790, 30, 930, 60});
    AddClip(lobby, g + ".bgguang", {60, 100, 900, 600});
    AddFreeReefgemRows(lobby, g + ".bgguang");
    AddFirstTopUpButton(lobby);
}

void AddRechargePictures(DataFiles& out)
{
    const std::pair<const char*, uint32_t> pictures[] = {
        {"reefgem01.png", 0x40C0E0FF}, {"reefgem02.png", 0x40A0F0FF},   {"reefgem03.png", 0x4060F0FF},
        {"reefgemcard.png", 0xE0A040FF}, {"reefgemfree.png", 0x60E060FF}};
    for (const auto& [name, colour] : pictures)
        out.push_back({std::string("texture/2d/reefgems/") + name, authoring::PngSolid(64, 64, colour)});
    // The top-up rewards' pictures of currency, keys and speakers.
    const std::pair<const char*, uint32_t> rewards[] = {
        {"reefgem9.99.png", 0x40C0E0FF}, {"gold4.99.png", 0xE0C040FF}, {"horn02.png", 0xE06060FF},
        {"keys03.png", 0xC0A060FF}};
    for (const auto& [name, colour] : rewards)
        out.push_back({std::string("ui/icons/item/") + name, authoring::PngSolid(32, 32, colour)});
}

} // namespace kit
