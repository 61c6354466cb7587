#pragma once
// Stands for the trophy explanation panel of the rankings side until it is built: it keeps its
// five empty trophy slots, binds its clip hidden, takes every touch while it is showing and closes
// on a click (the rank detail a trophy opens does not exist yet).
#include "Game/menu/DlgBase.h"
#include "Game/menu/ModelInfo.h"

#include <string>
#include <vector>

struct st_trophy_help {
    static constexpr int kSlots = 5;
    struct Slot {
        ModelInfo preview;
        float scale = 1.0f;
        std::string name;
        int trophyId = -1;
        fplayer::character* displaycallback = nullptr;
    };

    st_trophy_help() = default;
    // Binds the panel clip (set in root by the owner) and hides it.
    void init(BaseMenu* owner);
    void reset();
    void clearModel();
    // Registers the slots' pictures with ids firstId .. firstId + 4.
    void RegisterDisplayCallback(SwfDisplayCallback callback, std::vector<DlgBase::DisplayCallbackParams*>& list,
                                 int firstId);
    void displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour);
    bool IsVisible() const;
    bool onPressed(fplayer::character* ch);
    bool onReleased(fplayer::character* ch);
    bool onClicked(fplayer::character* ch);

    fplayer::character* root = nullptr;
    BaseMenu* menu = nullptr;
    int firstCallbackId = 100;
    Slot slots[kSlots];
};
