#include "KitShop.h"

#include <cstdio>
#include <string>

namespace kit {

namespace {

// One tab row of `count` buttons across the top, each with its two labels.
void AddShopTabRow(ScreenMovieSpec& lobby, const std::string& row, int count)
{
    constexpr int kLeft = 300, kRight = 940;
    AddClip(lobby, row, {kLeft, 10, kRight, 66});
    lobby.clears.insert(row);
    const int width = (kRight - kLeft) / count;
    for (int n = 1; n <= count; ++n) {
        const std::string b = Numbered(row + ".btnshoptab", n);
        const int x = kLeft + (n - 1) * width;
        AddButton(lobby, b, {x + 2, 14, x + width - 2, 62});
        AddFittedText(lobby, b + ".text", {x + 6, 24, x + width - 6, 52}, "Mobile");
        AddFittedText(lobby, b + ".txtshoptab01", {x + 6, 24, x + width - 6, 52}, "Mobile");
    }
}

// One goods cell: its touch area, preview, name and price, the highlight strips and the buy
// animation.
void AddShopCell(ScreenMovieSpec& lobby, const std::string& c, const ScreenBox& r)
{
    AddClip(lobby, c, r);
    AddClip(lobby, c + ".bgshop", {r.x0 + 2, r.y0 + 2, r.x1 - 2, r.y0 + 8});
    AddClip(lobby, c + ".light", {r.x0 + 2, r.y0 + 2, r.x1 - 2, r.y0 + 8});
    AddClip(lobby, c + ".bgdianjixuan", {r.x0 + 2, r.y1 - 8, r.x1 - 2, r.y1 - 2});
    AddClip(lobby, c + ".bgdianji", {r.x0 + 2, r.y1 - 8, r.x1 - 2, r.y1 - 2});
    AddClip(lobby, c + ".blaze", {r.x0 + 2, r.y0 + 10, r.x0 + 10, r.y1 - 10});
    AddSpot(lobby, c + ".displaycallback", {r.x0 + 14, r.y0 + 14, r.x0 + 134, r.y0 + 134});
    AddTimeline(lobby, c + ".animebuy", {r.x0 + 14, r.y0 + 14, r.x0 + 134, r.y0 + 134}, 4);
    lobby.clears.insert(c + ".animebuy");
    AddText(lobby, c + ".txtname", {r.x0 + 140, r.y0 + 20, r.x1 - 8, r.y0 + 60});
    // The price button holds everything that tells a price (its caption, the prices and their
    // currency marks): the bag, which lists what the player owns, hides it whole.
    const std::string price = c + ".btnprice";
    AddClip(lobby, price, {r.x0 + 14, r.y0 + 80, r.x1 - 8, r.y0 + 180});
    lobby.clears.insert(price);
    AddText(lobby, price + ".txtprice", {r.x0 + 146, r.y0 + 88, r.x1 - 14, r.y0 + 122});
    AddText(lobby, price + ".txtcostprice", {r.x0 + 14, r.y0 + 150, r.x1 - 8, r.y0 + 180});
    AddTimeline(lobby, c + ".bgottom01", {r.x0 + 2, r.y1 - 20, r.x0 + 120, r.y1 - 10}, 2);
    AddTimeline(lobby, c + ".bgottom02", {r.x1 - 120, r.y1 - 20, r.x1 - 2, r.y1 - 10}, 2);
    AddText(lobby, c + ".txtprepaidbuy", {r.x0 + 14, r.y0 + 186, r.x1 - 8, r.y0 + 214});
    AddText(lobby, c + ".txtattribute", {r.x0 + 140, r.y0 + 60, r.x1 - 8, r.y0 + 80});
    AddClip(lobby, c + ".bgbloodgroup", {r.x0 + 14, r.y0 + 136, r.x0 + 134, r.y0 + 148});
    lobby.clears.insert(c + ".bgbloodgroup");
    AddText(lobby, c + ".bgbloodgroup.text", {r.x0 + 16, r.y0 + 136, r.x0 + 132, r.y0 + 148});
    // The sale label, the level limit and the VIP mark, shown when they apply.
    AddTimeline(lobby, c + ".bglabel", {r.x1 - 90, r.y0 + 4, r.x1 - 4, r.y0 + 30}, 2);
    AddText(lobby, c + ".txtlabel", {r.x1 - 88, r.y0 + 6, r.x1 - 6, r.y0 + 28});
    AddClip(lobby, c + ".bglvlimit", {r.x0 + 14, r.y0 + 110, r.x0 + 134, r.y0 + 134});
    AddText(lobby, c + ".txtlvlimit", {r.x0 + 16, r.y0 + 112, r.x0 + 132, r.y0 + 132});
    AddClip(lobby, c + ".bgv", {r.x0 + 140, r.y0 + 124, r.x0 + 160, r.y0 + 134});
    // The fish tab's check box (three frames: open, pressed, locked), its mark and the lock mark.
    AddTimeline(lobby, c + ".btn01", {r.x1 - 112, r.y1 - 62, r.x1 - 8, r.y1 - 26}, 3);
    AddText(lobby, c + ".btn01.text", {r.x1 - 108, r.y1 - 56, r.x1 - 12, r.y1 - 32});
    AddClip(lobby, c + ".btnduigou", {r.x1 - 140, r.y1 - 58, r.x1 - 116, r.y1 - 30});
    AddClip(lobby, c + ".bgsuo", {r.x1 - 44, r.y0 + 34, r.x1 - 8, r.y0 + 66});
    // The currency marks beside the prices (gold, or gems on their second frame), the VIP price,
    // the count held, the model's place and the cell's own buy button and badge, which the shop
    // keeps hidden and the bag shows.
    AddTimeline(lobby, price + ".bgmoney01", {r.x1 - 34, r.y0 + 92, r.x1 - 12, r.y0 + 114}, 2);
    AddTimeline(lobby, price + ".bgmoney02", {r.x1 - 34, r.y0 + 154, r.x1 - 12, r.y0 + 176}, 2);
    lobby.colours[price + ".bgmoney01"] = lobby.colours[price + ".bgmoney02"] = 0xE8B830FF;
    AddText(lobby, price + ".txtpricevip", {r.x0 + 164, r.y0 + 122, r.x1 - 8, r.y0 + 142});
    AddText(lobby, c + ".txtprepaidbuy01", {r.x0 + 14, r.y0 + 186, r.x1 - 8, r.y0 + 214});
    AddText(lobby, c + ".txtattribute01", {r.x0 + 140, r.y0 + 60, r.x1 - 8, r.y0 + 80});
    AddText(lobby, c + ".textdate", {r.x0 + 16, r.y0 + 16, r.x0 + 76, r.y0 + 36});
    AddSpot(lobby, c + ".displaycallback_model", {r.x0 + 14, r.y0 + 14, r.x0 + 134, r.y0 + 134});
    AddSpot(lobby, c + ".animebuy.displaycallback", {r.x0 + 14, r.y0 + 14, r.x0 + 134, r.y0 + 134});
    AddTimeline(lobby, c + ".bgbuy", {r.x1 - 90, r.y1 - 60, r.x1 - 8, r.y1 - 26}, 2);
    AddButton(lobby, c + ".btnshopbuy", {r.x1 - 112, r.y1 - 62, r.x1 - 8, r.y1 - 26});
    // The currency marks too: the shop shows them beside a price it writes, so an empty cell has none.
    for (const char* hidden : {".bgbuy", ".btnshopbuy", ".btnprice.bgmoney01", ".btnprice.bgmoney02"})
        lobby.hiddenAtStart.insert(c + hidden);
    AddClip(lobby, c + ".btnshop", r);
    lobby.clears.insert(c + ".btnshop");
}

} // namespace

void AddShopClips(ScreenMovieSpec& lobby)
{
    const std::string d = "moduleshop";
    lobby.boxes[d] = {0, 0, 960, 640};
    lobby.hiddenAtStart.insert(d);
    AddText(lobby, d + ".bgtop.text", {20, 80, 280, 110});
    AddButton(lobby, d + ".btnshopchest", {20, 14, 140, 62});
    AddText(lobby, d + ".btnshopchest.txtDress", {26, 24, 134, 52});
    lobby.centredTexts.insert(d + ".btnshopchest.txtDress");
    AddClip(lobby, d + ".bgshop", {150, 14, 280, 62});
    AddButton(lobby, d + ".bgshop.btn", {154, 18, 276, 58});
    AddText(lobby, d + ".bgshop.text", {158, 24, 272, 52});
    lobby.centredTexts.insert(d + ".bgshop.text");
    // The way back to the screen that opened the shop or the bag: its labelled panel under the
    // preview, where neither face's list reaches, with the dialog base's "btnback" a clear touch
    // area over it.
    AddClip(lobby, d + ".bgback", {20, 602, 280, 638});
    AddButton(lobby, d + ".bgback.btnback", {20, 602, 280, 638});
    lobby.clears.insert(d + ".bgback.btnback");
    AddText(lobby, d + ".bgback.txtopenroom", {26, 608, 274, 632});
    AddShopTabRow(lobby, d + ".bgtabseven", 7);
    AddShopTabRow(lobby, d + ".bgtabeight", 8);
    AddShopTabRow(lobby, d + ".bgtabfive", 6);

    // The preview: the fish turned by a drag, with the buy, give and clear buttons under it.
    const std::string m = d + ".modelshow";
    AddClip(lobby, m, {20, 116, 280, 600});
    // The deep water behind the model.
    AddClip(lobby, m + ".bg", {26, 122, 274, 380});
    lobby.colours[m + ".bg"] = 0x1A4A6AFF;
    AddSpot(lobby, m + ".displaycallback", {30, 126, 270, 376});
    AddClip(lobby, m + ".btnviewmodel", {30, 126, 270, 376});
    lobby.clears.insert(m + ".btnviewmodel");
    AddButton(lobby, m + ".btnclear", {228, 126, 268, 166});
    AddText(lobby, m + ".txtinfodate", {30, 380, 270, 404});
    AddButton(lobby, m + ".btn01", {30, 540, 145, 590});
    AddText(lobby, m + ".btn01.text", {36, 550, 139, 580});
    AddButton(lobby, m + ".btn02", {155, 540, 270, 590});
    AddText(lobby, m + ".btn02.text", {161, 550, 264, 580});
    // The fish tab's lock switch (frame 0 locked, 1 open) and its batch break button.
    AddButton(lobby, m + ".btnsuo", {30, 130, 76, 170});
    AddButton(lobby, m + ".btnpiliang", {30, 490, 145, 535});
    AddText(lobby, d + ".txtinfo", {30, 410, 270, 440});
    AddClip(lobby, d + ".bgfishattribute", {30, 444, 270, 530});
    AddText(lobby, d + ".bgfishattribute.txthp", {30, 444, 148, 530});
    AddText(lobby, d + ".bgfishattribute.txtspeed", {152, 444, 270, 530});
    AddText(lobby, d + ".txtiintroduce", {30, 444, 270, 530});
    // A fish's rating under the preview: nine stars, each of a half and a full, framed in the
    // rating's colour.
    AddClip(lobby, d + ".bgstargroup", {80, 340, 224, 360});
    for (int k = 1; k <= 9; ++k) {
        const std::string star = Numbered(d + ".bgstargroup.bgstar", k);
        const int x = 80 + (k - 1) * 16;
        AddClip(lobby, star, {x, 340, x + 15, 358});
        AddTimeline(lobby, star + ".bgstar", {x, 340, x + 15, 358}, 5);
        AddClip(lobby, star + ".bgstar01", {x + 2, 342, x + 7, 356});
        AddClip(lobby, star + ".bgstar02", {x + 7, 342, x + 13, 356});
    }
    AddButton(lobby, d + ".btnpage03", {30, 330, 70, 370});
    AddButton(lobby, d + ".btnpage04", {230, 330, 270, 370});

    // Six rows of two cells, two rows in sight; the touch area above them scrolls the list.
    constexpr int kRowPitch = 256;
    const std::string g = d + ".bgshopgroup";
    AddClip(lobby, g, {300, 76, 900, 588});
    lobby.clears.insert(g);
    // The rows below the two in sight stay out of the gold and gems line.
    lobby.masks[g] = {296, 72, 904, 590};
    for (int row = 1; row <= 6; ++row) {
        const std::string r = Numbered(g + ".bgshopitem", row);
        AddClip(lobby, r, {300, 76, 900, 328});
        lobby.clears.insert(r);
        lobby.offsets[r] = {0, (row - 1) * kRowPitch};
        AddShopCell(lobby, r + ".bgshop01", {304, 80, 598, 324});
        AddShopCell(lobby, r + ".bgshop02", {602, 80, 896, 324});
    }
    AddClip(lobby, d + ".btnscroll", {300, 76, 900, 588});
    lobby.clears.insert(d + ".btnscroll");
    AddClip(lobby, d + ".bgScrollbargroup", {906, 80, 922, 584});
    AddClip(lobby, d + ".bgScrollbargroup.bgScrollbar", {907, 84, 921, 160});
    AddClip(lobby, d + ".bgScrollbargroup.btnBar", {907, 84, 921, 160});
    AddText(lobby, d + ".txtshopplayergold", {300, 600, 500, 632});
    AddText(lobby, d + ".txtshopplayerreefgem", {520, 600, 720, 632});
    AddButton(lobby, d + ".btnrecharge", {770, 598, 940, 638});

    // Panels the shop hides until used: the purchase notice, the intimacy help, the coupon
    // choice and the fish-breaking window.
    AddClip(lobby, d + ".bgshow", {320, 180, 640, 460});
    AddButton(lobby, d + ".bgshow.btnCancel", {560, 190, 630, 230});
    AddTimeline(lobby, d + ".bgshow.btnCancel.animSure", {564, 194, 626, 226}, 2);
    lobby.clears.insert(d + ".bgshow.btnCancel.animSure");
    AddText(lobby, d + ".bgshow.textname", {340, 250, 620, 290});
    AddText(lobby, d + ".bgshow.text01", {340, 300, 620, 420});
    AddText(lobby, d + ".bgshow.txttitle", {340, 196, 550, 236});
    AddText(lobby, d + ".bgshow.text", {340, 420, 620, 450});
    AddText(lobby, d + ".bgshow.btnCancel.txtSure", {564, 196, 626, 224});
    AddClip(lobby, d + ".bgclose", {280, 160, 680, 480});
    AddText(lobby, d + ".bgclose.txttitle", {300, 170, 600, 200});
    AddButton(lobby, d + ".bgclose.btnWindowClose", {620, 170, 670, 210});
    for (int k = 0; k < 4; ++k)
        AddText(lobby, d + ".bgclose.txtinfo" + (k ? Numbered("", k) : std::string()),
                {300, 216 + k * 60, 660, 266 + k * 60});
    AddClip(lobby, d + ".bgcoupongroup", {300, 200, 660, 440});
    AddClip(lobby, d + ".bgchuang", {300, 200, 660, 440});
    AddButton(lobby, d + ".bgchuang.btnWindowClose", {610, 206, 654, 246});
    AddText(lobby, d + ".bgchuang.txt01", {320, 250, 640, 310});
    AddText(lobby, d + ".bgchuang.txt02", {320, 316, 640, 360});
    for (const char* button : {"btnSure", "btnCancel"}) {
        const std::string b = d + ".bgchuang." + button;
        const int x = button[3] == 'S' ? 330 : 480;
        AddButton(lobby, b, {x, 380, x + 130, 426});
        AddTimeline(lobby, b + ".animSure", {x + 4, 384, x + 126, 422}, 2);
        AddText(lobby, b + ".txtSure", {x + 8, 390, x + 122, 418});
        lobby.centredTexts.insert(b + ".txtSure");
    }
}

} // namespace kit
