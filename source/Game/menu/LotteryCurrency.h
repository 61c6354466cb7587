#pragma once
// The lottery screen's currency panel: up to three money counts (gold, reefgem, keys or lottery
// fragments) and the switch that shows whether a draw is paid with fragments. Game thread only.
class BaseMenu;
namespace fplayer {
class character;
}

// One count of the panel: its icons, its figure and the button that buys more.
struct _st_lotto_currency_item {
    static constexpr int kIcons = 4;
    BaseMenu* menu = nullptr;
    fplayer::character* clip = nullptr;
    // "bggold", "bgreefgem", "bgkey", "bgdebris": money types 0 to 3.
    fplayer::character* icons[kIcons] = {};
    fplayer::character* count = nullptr;
    fplayer::character* add = nullptr;
    int type = 0;
    // Binds the parts under clip; the item starts hidden at frame 0.
    void init(BaseMenu* owner);
    // Shows the icon of that money type only.
    void SetType(int moneyType);
};

struct _st_lotto_currency {
    static constexpr int kItems = 3;
    BaseMenu* menu = nullptr;
    fplayer::character* clip = nullptr;
    fplayer::character* switchBtn = nullptr;
    _st_lotto_currency_item items[kItems];
    // Binds the panel under clip; the panel and its switch start hidden.
    void init(BaseMenu* owner);
    // single: the third item alone shows type; else the first shows fragments and the second type.
    void showCurrencyItem(bool single, int type);
};
