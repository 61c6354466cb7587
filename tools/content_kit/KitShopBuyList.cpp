#include "KitShopBuyList.h"

#include <cstdio>
#include <string>

namespace kit {

namespace {

const std::string kBuyListPopup = "modelshopbuy";
constexpr int kBuyListRowPitch = 60;
constexpr int kBuyListSlotPitch = 86;

// A small clip the popup only moves through its frames; its look is its parent's.
void AddBuyListMark(ScreenMovieSpec& lobby, const std::string& path, int x, int y)
{
    AddSpot(lobby, path, {x, y, x + 8, y + 8});
}

// One price row, in the row's own place: the goods or coupon text, the price, the money marks and
// the buy button with its label.
void AddBuyListRow(ScreenMovieSpec& lobby, int n)
{
    const std::string r = Numbered(kBuyListPopup + ".list", n);
    AddClip(lobby, r, {0, 0, 280, 50});
    lobby.clears.insert(r);
    lobby.offsets[r] = {10, 40 + (n - 1) * kBuyListRowPitch};
    AddText(lobby, r + ".txtday01", {4, 2, 190, 24});
    AddText(lobby, r + ".txtprice", {24, 26, 110, 48});
    AddText(lobby, r + ".txtday", {120, 26, 190, 48});
    AddSpot(lobby, r + ".bggold", {6, 30, 20, 44});
    AddSpot(lobby, r + ".bgreefgem", {6, 30, 20, 44});
    AddBuyListMark(lobby, r + ".animbuy", 198, 6);
    AddButton(lobby, r + ".btnbuy", {196, 4, 276, 46});
    AddText(lobby, r + ".txtbuy", {202, 14, 272, 38});
}

// The gift form: titles, the goods with its preview, the receiver's name, the message, and the
// send and close buttons.
void AddBuyListGiftForm(ScreenMovieSpec& lobby)
{
    const std::string f = kBuyListPopup + ".bgsendgroup";
    AddClip(lobby, f, {200, 70, 760, 450});
    AddClip(lobby, f + ".bgblack", {0, 0, 960, 640});
    lobby.clears.insert(f + ".bgblack");
    AddClip(lobby, f + ".btn", {0, 0, 960, 640});
    lobby.clears.insert(f + ".btn");
    AddText(lobby, f + ".txttitle", {216, 110, 380, 134});
    AddText(lobby, f + ".txttitle01", {390, 110, 740, 134});
    AddClip(lobby, f + ".btninput01", {386, 106, 744, 138});
    lobby.clears.insert(f + ".btninput01");
    AddSpot(lobby, f + ".displaycallback", {216, 146, 376, 266});
    AddText(lobby, f + ".txtitem", {390, 150, 740, 174});
    AddText(lobby, f + ".txtitem01", {390, 180, 740, 204});
    AddText(lobby, f + ".txtname", {390, 214, 500, 238});
    AddText(lobby, f + ".txtname01", {510, 214, 740, 238});
    AddText(lobby, f + ".txtmessage", {216, 276, 380, 300});
    AddText(lobby, f + ".txtinfo", {216, 306, 740, 350});
    AddClip(lobby, f + ".btninput", {212, 302, 744, 354});
    lobby.clears.insert(f + ".btninput");
    for (const auto& [name, x] : {std::pair<const char*, int>{"btneditor", 500}, {"btnok", 630}}) {
        const std::string b = f + "." + name;
        AddButton(lobby, b, {x, 372, x + 116, 442});
        AddBuyListMark(lobby, b + ".animSure", x + 2, 374);
        AddText(lobby, b + ".txtSure", {x + 10, 416, x + 106, 438});
    }
}

// The receiver panel below the form: its title, the ten slots on the list that moves sideways,
// and the touch area over them.
void AddBuyListReceivers(ScreenMovieSpec& lobby)
{
    const std::string p = kBuyListPopup + ".bgHallfriend";
    AddTimeline(lobby, p, {40, 456, 920, 636}, 20);
    AddText(lobby, p + ".txtfirendorhome", {160, 462, 400, 486});
    AddText(lobby, p + ".txtfamily", {410, 462, 700, 486});
    AddBuyListMark(lobby, p + ".bgsign", 44, 462);
    AddBuyListMark(lobby, p + ".btnpull", 900, 462);
    const std::string list = p + ".listfriend";
    AddClip(lobby, list, {0, 0, 880, 130});
    lobby.clears.insert(list);
    lobby.offsets[list] = {60, 492};
    for (int n = 1; n <= 10; ++n) {
        const std::string slot = Numbered(list + ".bg", n);
        AddClip(lobby, slot, {0, 0, 80, 130});
        lobby.clears.insert(slot);
        lobby.offsets[slot] = {(n - 1) * kBuyListSlotPitch, 0};
        AddButton(lobby, slot + ".bgItem", {0, 0, 80, 130});
        AddSpot(lobby, slot + ".displaycallback", {8, 8, 72, 72});
        AddSpot(lobby, slot + ".bgvip", {2, 2, 12, 12});
        AddText(lobby, slot + ".txtname", {2, 98, 78, 122});
    }
    AddClip(lobby, p + ".modeHallfriend", {60, 492, 920, 622});
    lobby.clears.insert(p + ".modeHallfriend");
    AddClip(lobby, p + ".modeHallfriend.btnscroll_f", {60, 492, 920, 622});
    lobby.clears.insert(p + ".modeHallfriend.btnscroll_f");
    // The sideways scroll bar under the slots, shown past five receivers: the track, and the thumb
    // in three pieces that the bar stretches to the share of the list shown.
    const std::string bar = p + ".bgScrollbargroup";
    AddScrollBar(lobby, bar, {60, 626, 920, 634}, 140, true);
}

} // namespace

void AddShopBuyListClips(ScreenMovieSpec& lobby)
{
    const std::string& d = kBuyListPopup;
    // Drawn at the stage's corner: the shop places it beside a cell, the gift form uses it as it is.
    AddClip(lobby, d, {0, 0, 300, 390});
    lobby.clears.insert(d);
    lobby.hiddenAtStart.insert(d);
    AddClip(lobby, d + ".btn", {0, 0, 300, 390});
    AddClip(lobby, d + ".bgshopmid", {0, 30, 300, 280});
    lobby.clears.insert(d + ".bgshopmid");
    AddClip(lobby, d + ".bglist", {0, 30, 300, 280});
    lobby.clears.insert(d + ".bglist");
    AddClip(lobby, d + ".bgshopunder", {0, 280, 300, 330});
    lobby.clears.insert(d + ".bgshopunder");
    for (int n = 1; n <= 4; ++n)
        AddBuyListRow(lobby, n);
    AddButton(lobby, d + ".btnback", {256, 2, 296, 28});
    const std::string g = d + ".bgbuygroup";
    AddClip(lobby, g, {0, 334, 300, 386});
    lobby.clears.insert(g);
    for (const auto& [name, x] : {std::pair<const char*, int>{"btnbuy", 4}, {"btnsend", 154}}) {
        const std::string b = g + "." + name;
        AddButton(lobby, b, {x, 338, x + 142, 382});
        AddBuyListMark(lobby, b + ".bgbuy", x + 2, 340);
        AddText(lobby, b + ".txtprice", {x + 10, 348, x + 132, 372});
    }
    AddSpot(lobby, g + ".btnsend.bggold", {160, 340, 170, 350});
    AddSpot(lobby, g + ".btnsend.bgreefgem", {160, 340, 170, 350});
    AddBuyListGiftForm(lobby);
    AddBuyListReceivers(lobby);
}

} // namespace kit
