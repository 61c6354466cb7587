/*
 * Runs a five-slot panel inside a clip that its owner supplies. init finds each slot's picture
 * clip, RegisterDisplayCallback ties the clips found to numbered callbacks, and displayCallback
 * turns a number back into a slot and draws its model. The owner sets root before init, and init
 * comes before registration, which skips slots without a clip.
 */
#include "Game/app/TrophyHelpStandins.h"

#include "Game/app/DialogStandins.h"
#include "Game/menu/DlgChestShop.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <cstdio>

void st_trophy_help::init(BaseMenu* owner)
{
    menu = owner;
    reset();
    for (int i = 0; i < kSlots; ++i) {
        char name[40];
        // Clip names count from one: slot 0 looks for bgtrophy01.displaycallback and slot 4 for
        // bgtrophy05.displaycallback.
        std::snprintf(name, sizeof name, "bgtrophy%02d.displaycallback", i + 1);
        slots[i].displaycallback = root ? RoradeVO::Find(name, root) : nullptr;
    }
    if (root)
        root->m_visible = false;
}

void st_trophy_help::reset()
{
    // The clip pointer outlives the reset because only init looks it up; losing it would leave the
    // slot without a picture.
    for (Slot& slot : slots) {
        fplayer::character* clip = slot.displaycallback;
        slot = Slot();
        slot.displaycallback = clip;
    }
}

void st_trophy_help::clearModel()
{
    for (Slot& slot : slots)
        slot.preview = ModelInfo();
}

void st_trophy_help::RegisterDisplayCallback(SwfDisplayCallback callback,
                                             std::vector<DlgBase::DisplayCallbackParams*>& list, int firstId)
{
    firstCallbackId = firstId;
    if (!callback)
        return;
    for (int i = 0; i < kSlots; ++i) {
        // A skipped slot still uses up its number, so id minus firstId remains the slot index.
        if (!slots[i].displaycallback)
            continue;
        auto* params = new DlgBase::DisplayCallbackParams(firstId + i, menu);
        list.push_back(params);
        RoradeVO::RegisterDisplayCallback(slots[i].displaycallback, callback, params);
    }
}

void st_trophy_help::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    const int i = id - firstCallbackId;
    // With firstCallbackId 100, id 103 draws slot 3. A trophyId of -1 marks an empty slot.
    if (i < 0 || i >= kSlots || slots[i].trophyId == -1 || !IsVisible())
        return;
    DlgChestShop::RenderModel(slots[i].preview, x, y, w, h, colour, nullptr, slots[i].scale, slots[i].scale, nullptr,
                              false, 1.0f, false);
}

bool st_trophy_help::IsVisible() const
{
    return root && root->m_visible;
}

bool st_trophy_help::onPressed(fplayer::character*)
{
    return IsVisible();
}

bool st_trophy_help::onReleased(fplayer::character*)
{
    return IsVisible();
}

bool st_trophy_help::onClicked(fplayer::character*)
{
    if (!IsVisible())
        return false;
    root->m_visible = false;
    return true;
}
