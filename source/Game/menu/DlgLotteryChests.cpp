// The lottery screen's 3D parts: the ultimate page's chest, and the display callbacks that draw
// the chests, the goods strip and the ultimate prize slots into their clips.
#include "Game/engine/sound/VurSoundManager.h"
#include "Game/game/Game.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgLottery.h"
#include "Game/menu/DlgMenuBar.h"
#include "fplayer/src/fplayer/character.h"

#include <cstdio>
#include <string>

namespace dlglotterychests {

// Prepares the ultimate page and paints the lottery's clips on request. RegisterDisplayCallback
// ties clips to id numbers and displayCallback turns an id back into what to draw, so both must
// use the same id ranges. InitUltimateLottoPageShow clears the previous draw and starts the chest
// falling or idle; the reveal count it zeroes decides how many prize slots are painted. A chest
// with a box is drawn as a model, one without as its prize's picture.
constexpr const char* kFallSound = "sound/sfxchestfall.wav";
constexpr const char* kIconDir = "ui/icons/item/";
const eng::core::vector3d<float> kCamPos(0, 6.3f, 13.5f);
const eng::core::vector3d<float> kCamTarget(0, 0.9f, 0);

// A chest without a box shows its prize's picture in its place; "" when it has none.
std::string PrizePicture(const LotteryChest& chest)
{
    // The empty name is caught first, as the folder alone would look like a valid path to the
    // callers, which test the result for emptiness.
    return chest.m_prize.iconName.empty() ? std::string() : kIconDir + chest.m_prize.iconName;
}

} // namespace dlglotterychests

// Scale of the ultimate chest by zero-based step. Steps 0 to 3 give 1.0, 1.15, 1.3 and 1.45; from
// step 4 the larger rate applies to the whole step, so the size jumps to 1.8 and then 2.0.
float DlgLottery::UltimateChestFactor(int step)
{
    return step < 4 ? 1.0f + float(step) * 0.15f : 1.0f + float(step) * 0.2f;
}

void DlgLottery::InitUltimateLottoPageShow(bool fallIn)
{
    m_drawnPrize = -1;
    m_revealRunning = false;
    m_revealTime = 0;
    // With a count of zero displayCallback paints none of the prize slots, so the last draw's
    // prizes vanish at once.
    m_revealCount = 0;
    m_ultimateChest.Reset();
    Game* game = Game::getInstance();
    // m_ultimateStep counts from zero: with ultimateStepNum 5, step 4 is the top one and gets the
    // top chest's animations.
    const bool top = game && game->m_lottoAskInfo.ultimateStepNum == m_ultimateStep + 1;
    const int first = top ? (fallIn ? LotteryChest::FALL_TOP : LotteryChest::IDLE_TOP)
                          : (fallIn ? LotteryChest::FALL : LotteryChest::IDLE);
    if (fallIn)
        if (VurSoundManager* sounds = VurSoundManager::s_instance.get())
            sounds->Play2D(dlglotterychests::kFallSound, 0, false, 2, 0, false);
    m_ultimateChest.InitChestModel(m_chestEntry, first, false);
    for (const char* name : {"bgnewbox.btnback", "bgnewbox.btncontinue", "bgnewbox.bglight"})
        SetClipVisible(FindUnder(name), false);
    for (fplayer::character* slot : m_ultimateSlots) {
        if (!slot)
            continue;
        SetClipVisible(FindUnder("bgname", slot), false);
        SetClipVisible(FindUnder("bglight", slot), false);
        SetText(FindUnder("text", slot), "");
        if (fplayer::character* ball = FindUnder("bgball", slot))
            setAnimFrame(ball, 0);
        SetClipVisible(FindUnder("bgsign", slot), true);
    }
    // Lets BackToLastDlg leave the page again, which it refuses while a draw is running.
    m_drawing = false;
}

void DlgLottery::RenderUltimateChest(eng::core::rect<int>& rect)
{
    m_ultimateChest.RenderScaled(rect, dlglotterychests::kCamPos, dlglotterychests::kCamTarget,
                                 UltimateChestFactor(m_ultimateStep));
}

// Gives the clips the ids that displayCallback sorts by. Chest clips take 0 to kChestClips - 1,
// which doubles as the index into m_chests, while their clip names count from 01.
void DlgLottery::RegisterDisplayCallback(SwfDisplayCallback callback)
{
    char path[64];
    for (int k = 0; k < kChestClips; ++k) {
        std::snprintf(path, sizeof path, "bgcallbackgroup.displaycallback%02d", k + 1);
        AddDisplayCallback(callback, FindUnder(path), k);
    }
    for (int k = 0; k < kGoodsSlots; ++k)
        AddDisplayCallback(callback, m_goodsDraw[k], kGoodsIdFirst + k);
    RegisterBgMask(callback, kMaskId, nullptr, nullptr);
    if (m_pMenuBar)
        m_pMenuBar->RegisterDisplayCallback(callback, m_displayCallbacks, kMenuBarIdFirst);
    AddDisplayCallback(callback, FindUnder("bgnewbox.displaycallback_box"), kUltimateChestId);
    for (int k = 0; k < kUltimateSlots; ++k)
        AddDisplayCallback(callback, m_ultimateSlots[k] ? FindUnder("displaycallback", m_ultimateSlots[k]) : nullptr,
                           kUltimateSlotIdFirst + k);
}

void DlgLottery::displayCallback(int x, int y, int w, int h, int id, eng::video::SColor* colour)
{
    eng::core::rect<int> rect(x, y, x + w, y + h);
    // The mask is registered with an id of its own but has nothing to paint here.
    if (id == kMaskId)
        return;
    // The menu bar is asked before the lottery's own ranges are tested, so an id it claims goes no
    // further.
    if (m_pMenuBar && m_pMenuBar->isCallbackInThis(id)) {
        m_pMenuBar->displayCallback(x, y, w, h, id, colour);
        return;
    }
    if (id >= 0 && id < kChestClips) {
        LotteryChest& chest = m_chests[id];
        eng::core::vector3d<float> unused;
        if (chest.m_box)
            chest.RenderChest(rect, dlglotterychests::kCamPos, dlglotterychests::kCamTarget, unused);
        else if (!dlglotterychests::PrizePicture(chest).empty())
            DrawImage(dlglotterychests::PrizePicture(chest).c_str(), x, y, w, h, colour);
    } else if (id >= kGoodsIdFirst && id < kGoodsIdFirst + kGoodsSlots) {
        const int k = id - kGoodsIdFirst;
        DlgChestShop::RenderModel(m_goodsPreviews[k], x, y, w, h, colour, m_goodsDraw[k], 1.0f, 0.75f, nullptr, false,
                                  1.0f, true);
    } else if (id == kUltimateChestId) {
        if (m_ultimateChest.m_box)
            RenderUltimateChest(rect);
        else if (!dlglotterychests::PrizePicture(m_ultimateChest).empty())
            DrawImage(dlglotterychests::PrizePicture(m_ultimateChest).c_str(), x, y, w, h, colour);
    } else if (id >= kUltimateSlotIdFirst && id < kUltimateSlotIdFirst + kUltimateSlots) {
        const int k = id - kUltimateSlotIdFirst;
        // Slots are painted from the first up to the reveal count: with a count of 2, slots 0 and
        // 1 show their prize and the rest stay empty.
        if (k < m_revealCount)
            DlgChestShop::RenderModel(m_ultimatePreviews[k], x, y, w, h, colour,
                                      m_ultimateSlots[k] ? FindUnder("displaycallback", m_ultimateSlots[k]) : nullptr,
                                      0.65f, 0.4f, nullptr, false, 1.0f, true);
    }
}
