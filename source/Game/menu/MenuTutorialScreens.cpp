// The screens as the tutorial's steps reach them.
#include "Game/game/Game.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/CCardLottoPrize.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/DlgCharacterStrengthen.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgHUD.h"
#include "Game/menu/DlgHudTarget.h"
#include "Game/menu/DlgInGameMenu.h"
#include "Game/menu/DlgLottery.h"
#include "Game/menu/DlgNewGameMode.h"
#include "Game/menu/DlgTuition.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuScreens.h"
#include "Game/menu/ScreenLookup.h"
#include "Game/menu/SettingControls.h"
#include "Game/menu/TuitionMgr.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/ui/ITutorialScreens.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"

#include <vector>

namespace {

constexpr unsigned kShopSlot = 35;

DlgTuition* Overlay()
{
    return screens::OverlayDlg<DlgTuition>(CGM::DLG_TUITION);
}

BaseMenu* MatchMenus()
{
    Game* game = Game::s_instance.get();
    return game ? static_cast<BaseMenu*>(game->GetIGM()) : nullptr;
}

BaseMenu* LobbyMenus()
{
    Game* game = Game::s_instance.get();
    return game ? static_cast<BaseMenu*>(game->GetLGM()) : nullptr;
}

// The cast checks what sits in the slot, so an empty slot or a dialog of another class gives null,
// just as missing match menus do.
template <class D>
D* MatchMenuDlg(unsigned slot)
{
    BaseMenu* igm = MatchMenus();
    return igm ? dynamic_cast<D*>(igm->GetDlg(slot)) : nullptr;
}

// The first screen of the menu that holds the character.
DlgBase* DialogHolding(BaseMenu* menu, fplayer::character* ch)
{
    if (!menu || !ch)
        return nullptr;
    // Slots are tried in rising order, so the lowest one wins if several dialogs contain the clip;
    // empty slots are skipped.
    for (unsigned slot = 0; slot < BaseMenu::kDlgs; ++slot)
        if (DlgBase* dlg = menu->GetDlg(slot); dlg && dlg->IsChildOf(ch))
            return dlg;
    return nullptr;
}

// Uses find rather than an index, so a missing key gives null and the map gains no entry.
template <class Map, class Key>
fplayer::character* Lookup(const Map& cells, Key key)
{
    const auto found = cells.find(key);
    return found != cells.end() ? found->second : nullptr;
}

// A shop cell counts only while its centre shows inside the list's window.
fplayer::character* VisibleShopCell(DlgChestShop& shop, int key)
{
    fplayer::character* cell = Lookup(shop.m_iconChars, uint32_t(key));
    fplayer::character* root = shop.GetDlgCharacter();
    fplayer::character* window = root ? RoradeVO::Find("scissor_mask", root) : nullptr;
    // Without the window clip there is nothing to test against, so the cell is returned as found;
    // a missing cell comes back as null here too.
    if (!cell || !window)
        return cell;
    // Only the centre point is tested: a cell partly scrolled out still counts while its centre is
    // inside, and stops counting once the centre crosses the edge.
    RoradeVO::Cursor centre;
    centre.x = DlgBase::GetChrCenterSwfX(cell);
    centre.y = DlgBase::GetChrCenterSwfY(cell);
    return DlgBase::IsCursorOnChr(window, 0, centre) ? cell : nullptr;
}

// Links the tutorial's steps to the tutorial manager and the menus without storing anything.
// Screens are looked up at the call, so a step may run while its screen is absent: commands to
// that screen then do nothing, and queries about it return false or null.
class MenuTutorial final : public ITutorialScreens {
public:
    bool IsCurrentTutorial(int type) override
    {
        const TuitionMgr* manager = TuitionMgr::s_instance.get();
        return manager && manager->GetCurTuitionType() == type;
    }

    void NextTutorialStep() override
    {
        if (TuitionMgr* manager = TuitionMgr::s_instance.get())
            manager->Next();
    }

    void FinishTutorial() override
    {
        if (TuitionMgr* manager = TuitionMgr::s_instance.get())
            manager->Finish(false);
    }

    bool TutorialDone(int id) override
    {
        const TuitionMgr* manager = TuitionMgr::s_instance.get();
        const BaseTuition* tuition = manager ? manager->GetTuition(id) : nullptr;
        return tuition && tuition->isFinish();
    }

    void StepValid(int step, bool valid) override
    {
        const TuitionMgr* manager = TuitionMgr::s_instance.get();
        BaseTuition* tuition = manager ? manager->GetCurTuition() : nullptr;
        // The record is a working copy: it is read, changed and written back, and the tutorial
        // sees nothing before setTuitionData. When the flag already has the wanted value the write
        // is skipped.
        tuition_data record;
        if (!tuition || !tuition->getTuitionData(step, record) || record.valid == valid)
            return;
        record.valid = valid;
        tuition->setTuitionData(step, record);
    }

    // Ties the current step's response to one clip. The clip has to belong to a dialog of the
    // given menu; otherwise the manager is not called and its earlier response stays as it was.
    void RespondOn(int type, BaseMenu* menu, fplayer::character* ch, const ui::TutorialArea& area) override
    {
        TuitionMgr* manager = TuitionMgr::s_instance.get();
        DlgBase* dlg = manager ? DialogHolding(menu, ch) : nullptr;
        if (!dlg)
            return;
        std::vector<fplayer::character*> list{ch};
        manager->InitResponseCh(type, manager->GetCurTuitionStep(), dlg, ch, &list, area.scale, true, area.circle,
                                area.useOffset, area.offset, true, area.useFixedPos, area.fixedPos);
    }

    // Works like RespondOn but finds the menu itself, trying lobby, match and overlay in that
    // order and keeping the first dialog that holds the clip. If none does, or ch is null, it
    // falls back to area.fixedPos, where RespondOn would do nothing.
    void MaskOn(int type, fplayer::character* ch, const ui::TutorialArea& area) override
    {
        DlgBase* dlg = nullptr;
        for (BaseMenu* menu : {LobbyMenus(), MatchMenus(), static_cast<BaseMenu*>(CGM::s_instance.get())})
            if (!dlg)
                dlg = DialogHolding(menu, ch);
        TuitionMgr* manager = TuitionMgr::s_instance.get();
        if (!manager)
            return;
        // Unlike in RespondOn, area.useOffset and area.useFixedPos are not read: the offset is
        // passed as in use in both branches, and the fixed position only when no dialog was found.
        const int step = manager->GetCurTuitionStep();
        if (dlg && ch) {
            std::vector<fplayer::character*> list{ch};
            manager->InitResponseCh(type, step, dlg, ch, &list, area.scale, true, area.circle, true, area.offset, true,
                                    false, {});
        } else {
            manager->InitResponseCh(type, step, nullptr, nullptr, nullptr, area.scale, true, area.circle, true,
                                    area.offset, true, true, area.fixedPos);
        }
    }

    // LGM and IGM pick the lobby and match menus; any other prefix, a misspelt one included, means
    // the overlay. out is written once a menu with a movie is found, so it can be set even though
    // the clip search gives null.
    fplayer::character* FindInMenu(const std::string& prefix, const char* name, BaseMenu** out) override
    {
        BaseMenu* menu = prefix == "LGM" ? LobbyMenus() : prefix == "IGM" ? MatchMenus() : CGM::s_instance.get();
        if (!menu || !menu->GetMovie())
            return nullptr;
        if (out)
            *out = menu;
        return menu->GetMovie()->Find(name);
    }

    eng::core::vector2d<float> CentreOf(fplayer::character* ch) override
    {
        return {DlgBase::GetChrCenterSwfX(ch), DlgBase::GetChrCenterSwfY(ch)};
    }

    bool CursorOn(fplayer::character* ch, const RoradeVO::Cursor& cursor) override
    {
        return DlgBase::IsCursorOnChr(ch, 0, cursor);
    }

    // The target decides how key is read: 5 looks it up among the mode balls, 6 and 8 among the
    // shop's cells, and 10 hands it to the strengthening screen. Null covers an unknown target, a
    // missing screen, a missing cell and a shop cell scrolled out of view, so the caller cannot
    // tell these apart.
    fplayer::character* ListCell(uint32_t target, int key) override
    {
        switch (target) {
        case 5:
            if (auto* modes = screens::LobbyDlg<DlgNewGameMode>(LGM::DLG_NEW_GAME_MODE))
                return Lookup(modes->m_modeBalls, key);
            return nullptr;
        case 6:
        case 8:
            if (auto* shop = screens::LobbyDlg<DlgChestShop>(LGM::DLG_SHOP))
                return VisibleShopCell(*shop, key);
            return nullptr;
        case 10:
            if (auto* strengthen = screens::LobbyDlg<DlgCharacterStrengthen>(LGM::DLG_CHARACTER_STRENGTHEN))
                return strengthen->AttributeClip(uint32_t(key));
            return nullptr;
        default:
            return nullptr;
        }
    }

    bool HasTutorialOverlay() override { return Overlay() != nullptr; }

    void HideTutorialOverlay() override
    {
        if (DlgTuition* overlay = Overlay())
            overlay->SetAllChVisible(false);
    }

    void ShowCatchButton() override
    {
        if (DlgTuition* overlay = Overlay())
            overlay->ShowEmptyBtn(true);
    }

    void ShowBackgroundMask(bool visible) override
    {
        if (DlgTuition* overlay = Overlay())
            overlay->ShowBgMask(visible);
    }

    void ShowLightCircle(eng::core::vector2d<float> at, float radius) override
    {
        if (DlgTuition* overlay = Overlay())
            overlay->ShowRotatingLightCircle(true, at.X, at.Y, radius);
    }

    void ShowTipBox(const std::string& t1, const std::string& t2, const std::string& t3) override
    {
        if (DlgTuition* overlay = Overlay())
            overlay->ShowTipBox(true, t1, t2, t3);
    }

    void ShowFishBubble(const std::string& text, bool catchButton, const char* sound, int param, int side,
                        int delay) override
    {
        if (DlgTuition* overlay = Overlay())
            overlay->ShowFishBubble(true, text, catchButton, sound, param, side, delay);
    }

    void ShowTipBubble(const std::string& text, bool catchButton, const char* sound, int dir,
                       eng::core::vector2d<float> at) override
    {
        if (DlgTuition* overlay = Overlay())
            overlay->ShowChatBubble(true, text, catchButton, sound, dir, at.X, at.Y);
    }

    void ShowAnimTipBox(const std::string& text) override
    {
        if (DlgTuition* overlay = Overlay())
            overlay->ShowAnimTipBox(text, true);
    }

    // at is written only on true; without the overlay or the clip it keeps the caller's value.
    bool AnimPosition(int anim, eng::core::vector2d<float>& at) override
    {
        DlgTuition* overlay = Overlay();
        fplayer::character* clip = overlay ? overlay->GetTuitionAnimCh(anim) : nullptr;
        if (!clip)
            return false;
        at = {GetClipMember(clip, "_x"), GetClipMember(clip, "_y")};
        return true;
    }

    void HideArrows() override
    {
        if (DlgTuition* overlay = Overlay())
            overlay->SetArrowGroupVisible(false);
    }

    // dir and at are passed by reference, so without an overlay they keep the values the caller
    // put in.
    void ArrowTowards(int& dir, eng::core::vector2d<float>& at, eng::core::vector2d<float> target) override
    {
        if (DlgTuition* overlay = Overlay())
            overlay->GetArrowDirectAndPos(dir, at, target);
    }

    void HideHomeElements(bool hideBar) override
    {
        if (DlgAquarium* home = screens::ShownHome())
            home->SetAllElementsVisible(false, false, hideBar);
    }

    void ShowHomeMenu(int state) override
    {
        if (DlgAquarium* home = screens::ShownHome())
            home->SetFlexibleMenuVisible(true, state);
    }

    // Takes the home screen even while it is hidden, unlike the neighbouring methods, which ask
    // for a shown one.
    void ShakeHomeButton(fplayer::character* button) override
    {
        if (auto* home = screens::Home(); home && button)
            home->SetMenuShake(button);
    }

    bool HomeMenuSliding() override
    {
        DlgAquarium* home = screens::ShownHome();
        return home && home->IsMenuWindowAnimPlaying();
    }

    // Has to be asked repeatedly, since nothing here reports the end of the animation. With the
    // home screen shown and no ice animation running, a call starts it and returns false; later
    // calls return true once it has played for this button.
    bool HomeIceBroken(fplayer::character* button) override
    {
        DlgAquarium* home = screens::ShownHome();
        if (!home)
            return false;
        if (home->IsMenuIceAnimPlayed(button))
            return true;
        // An animation already playing, possibly another button's, is not restarted; the start for
        // this button waits for a later call.
        if (!home->IsMenuIceAnimPlaying())
            home->PlayMenuIceAnimForTuition(button);
        return false;
    }

    // No lottery screen gives false, but a lottery screen without a prize dialog gives true,
    // because no prize is left open on it.
    bool LotteryPrizeClosed() override
    {
        auto* lottery = screens::LobbyDlg<DlgLottery>(LGM::DLG_LOTTERY);
        if (!lottery)
            return false;
        DlgBase* prize = lottery->GetCardLottoPrize();
        return !prize || !prize->IsShow();
    }

    // In both branches the target is set before the page is displayed, so it is already in place
    // when the display call runs.
    void LocateInShop(bool chest, int tab, int id) override
    {
        auto* shop = screens::LobbyDlg<DlgChestShop>(kShopSlot);
        if (!shop)
            return;
        if (chest) {
            shop->SetTarLocateItem(id, DlgChestShop::STORE_TAB_TYPE(tab));
            shop->DisplayChest();
        } else {
            shop->SetTarLocateStore(id, DlgChestShop::STORE_TAB_TYPE(tab));
            shop->DisplayShop();
        }
    }

    int StoreTabOf(const ItemPrototype* proto) override { return int(DlgChestShop::GetStoreTabByItemProtoType(proto)); }

    void ShowWellDone() override
    {
        auto* hud = MatchMenuDlg<DlgHUD>(IGM::DLG_HUD);
        if (hud && hud->IsShow())
            hud->SetWellDoneVisible(true);
    }

    void TutorialTargetChanged() override
    {
        if (auto* panel = MatchMenuDlg<DlgHudTarget>(IGM::DLG_HUD_TARGET))
            panel->SetTuitionTarget();
    }

    // Calibration is asked for even without an in-game menu; the callback is then null, so no
    // dialog is called back.
    void AskMotionCalibration() override
    {
        auto* menu = MatchMenuDlg<DlgInGameMenu>(IGM::DLG_IN_GAME_MENU);
        settings::AskCalibration(
            menu ? new CallbackFuncMember<DlgInGameMenu>(&DlgInGameMenu::CalibrationDeviceMotion, menu) : nullptr);
    }
};

} // namespace

// One shared object, built on the first call, so it is available to the registration that runs
// while the program loads. Callers must not delete it.
ITutorialScreens* MenuTutorialScreens()
{
    static MenuTutorial screens;
    return &screens;
}
