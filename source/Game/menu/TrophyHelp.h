#pragma once
// The trophy explanation panel a result screen and the trophy showcase embed: five trophies with
// their names and rank ranges (guild week, player week or honour trophies), a close button and a
// play button that opens the board of those trophies.
#include "Game/menu/DlgBase.h"
#include "Game/menu/TrophyDisplay.h"

#include <vector>

class BaseMenu;

struct st_trophy_help {
    static constexpr int kSlots = 5;

    st_trophy_help();
    void reset();
    void clearModel();
    // Binds the panel clip (set by the owner before) and hides it.
    void init(BaseMenu* owner);
    // Mode 0 guild week trophies, 1 player week trophies, 2 honour trophies.
    void show(bool visible, int mode);
    void setTrophyInfo(bool player, bool guild);
    void setTotalTrophyInfo();
    void RegisterDisplayCallback(SwfDisplayCallback callback, std::vector<DlgBase::DisplayCallbackParams*>& list,
                                 int first);
    void displayCallback(int x, int y, int w, int h, int index, eng::video::SColor* colour);
    bool IsVisible() const;
    bool onPressed(const fplayer::character* ch);
    bool onReleased(const fplayer::character* ch);
    bool onClicked(const fplayer::character* ch);

    BaseMenu* menu = nullptr;
    fplayer::character* panel = nullptr;
    fplayer::character* closeButton = nullptr;
    fplayer::character* title = nullptr;
    fplayer::character* playButton = nullptr;
    fplayer::character* nameText[kSlots] = {};
    fplayer::character* secondText[kSlots] = {};
    fplayer::character* descText[kSlots] = {};
    fplayer::character* displayClip[kSlots] = {};
    _st_model_info models[kSlots];
    int firstIndex = 0;
    int mode = 0;

private:
    void SetSlotText(fplayer::character* clip, const char* text);
    void ClearSlotTexts(int slot);
    // The play button is usable (frame 0 or 1).
    bool PlayUsable() const;
    // The board of the shown trophies on the honour screen, back to the home screen.
    void OpenTrophyBoard();
};
