#pragma once
// Two small tip records of the home screen: `_tip_pop`, a speech bubble beside an anchor clip
// that remembers in the local configuration whether the player dismissed it (each owner with its
// own key), and `st_green_tip`, the green function-unlock tip.
#include <string>

class BaseMenu;
namespace fplayer {
class character;
}

struct _tip_pop {
    fplayer::character* root = nullptr; // set by the owner before init
    fplayer::character* text = nullptr;
    fplayer::character* top = nullptr;
    fplayer::character* mid = nullptr;
    fplayer::character* tailRight = nullptr;
    fplayer::character* tailLeft = nullptr;
    BaseMenu* menu = nullptr;
    std::string key;

    void init(BaseMenu* owner, const char* configKey);
    void SetText(const char* line);
    // Beside the anchor: to its right, or to its left; kept inside the stage.
    void SetPos(fplayer::character* anchor, bool rightSide);
    void Show(bool show, fplayer::character* anchor, const char* line, bool rightSide);
    void SaveConfig(int value);
    bool hadConfigSaved() const;
};

struct st_green_tip {
    fplayer::character* root = nullptr; // set by the owner before init
    fplayer::character* bg01 = nullptr;
    fplayer::character* bg02 = nullptr;
    fplayer::character* text = nullptr;
    BaseMenu* menu = nullptr;

    void init(BaseMenu* owner);
    void Hide();
};
