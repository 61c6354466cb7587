// The room, match, HUD and result screens as the session's notifications reach them.
#include "Game/game/Game.h"
#include "Game/menu/ButtonSwitch.h"
#include "Game/menu/CHudTargetMgr.h"
#include "Game/menu/DlgContestList.h"
#include "Game/menu/DlgDeathAndReborn.h"
#include "Game/menu/DlgGamePause.h"
#include "Game/menu/DlgGamePodium.h"
#include "Game/menu/DlgHUD.h"
#include "Game/menu/DlgHelpTips.h"
#include "Game/menu/DlgHudTarget.h"
#include "Game/menu/DlgNewCompetition.h"
#include "Game/menu/DlgWaiting.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuScreens.h"
#include "Game/menu/ScreenLookup.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/menu/TuitionMgr.h"
#include "Game/ui/IMatchScreens.h"
#include "vkrn_client/User.h"

namespace {

// Passes room, match, HUD, tower, tutorial and contest notifications on to the dialogs and
// managers that display them. The class stores nothing; its methods find their target at call time
// and mostly do nothing when it is missing. Methods that return bool report whether a screen or
// value was found, so the session can choose another course. The tower calls share the Pause
// helper, and the dodge-ball, key-unit and target calls feed CHudTargetMgr directly.
// MenuMatchScreens hands out the one shared object.
class MenuMatch final : public IMatchScreens {
public:
    bool LobbyMenuExists() override { return LGM::s_instance != nullptr; }
    bool MatchMenuExists() override { return IGM::s_instance != nullptr; }

    void FriendListsChanged() override
    {
        // The overlay and the lobby keep separate friend lists, so each is refreshed on its own
        // and both are when both exist.
        if (CGM* cgm = CGM::s_instance.get())
            cgm->RefreshFriendList();
        if (LGM* lgm = LGM::s_instance.get())
            lgm->RefreshFriendList();
    }

    void WaitingRoomChanged() override
    {
        if (auto* waiting = screens::LobbyDlg<DlgWaiting>(LGM::DLG_WAITING))
            waiting->RefreshWaitingRoom();
    }

    void WaitingRoomMatchStarted(bool refresh) override
    {
        if (auto* waiting = screens::LobbyDlg<DlgWaiting>(LGM::DLG_WAITING)) {
            // The state is set before the dialog is shown, and the optional refresh comes last, so
            // it works on a room already in state 0.
            waiting->EnterState(0);
            waiting->Show(true);
            if (refresh)
                waiting->RefreshWaitingRoom();
        }
    }

    void RoomMemberJoined(const vkrn::User& user) override
    {
        if (DlgHUD* hud = screens::MatchHud())
            hud->DisplayAddUser(user);
    }

    void RoomMemberLeft(const vkrn::User& user) override
    {
        if (DlgHUD* hud = screens::MatchHud())
            hud->DisplayRemoveUser(user);
    }

    void FollowedPlayerLeft() override
    {
        if (IGM* igm = IGM::s_instance.get())
            if (DlgBase* death = igm->GetDlg(IGM::DLG_DEATH_AND_REBORN); death && death->IsShow())
                death->Show(false);
    }

    // Tries the match menu first and the lobby second, stopping at the first that exists, so only
    // one of them reports the kick. A true result means a menu took it.
    bool PlayerKicked(bool otherDevice) override
    {
        if (IGM* igm = IGM::s_instance.get()) {
            igm->ReceivePlayerKicked(otherDevice);
            return true;
        }
        if (LGM* lgm = LGM::s_instance.get()) {
            lgm->ReceivePlayerKicked(otherDevice);
            return true;
        }
        // With no menu to tell, the reason is left in a static for later: 2 for a kick by another
        // device, 1 otherwise. The false result lets the caller know nothing was displayed.
        LGM::s_msgDelay = otherDevice ? 2 : 1;
        return false;
    }

    void ErrorReported(const char* text) override
    {
        // Only the match menu receives error text; while there is no match menu the text is
        // dropped.
        if (IGM* igm = IGM::s_instance.get())
            igm->ReportError(text);
    }

    void KeepDeviceSetting(const char* key, const char* value) override
    {
        // Set before saving, so that the save includes the new value. Each call saves, which
        // matters if settings are ever changed in a tight loop.
        LGM::SetLocalConfig(key, value);
        LGM::_SaveLocalConfig();
    }

    bool DeviceSetting(const char* key, char* out, std::size_t size) override
    {
        return LGM::GetLocalConfig(key, out, size);
    }

    // A static flag, so it can be set before any HUD exists. MatchTimerStarted, by contrast, needs
    // a live HUD and is lost without one.
    void MatchTimerAllowed(bool allowed) override { DlgHUD::s_bShowMatchTimer = allowed; }

    void MatchTimerStarted() override
    {
        if (DlgHUD* hud = screens::MatchHud())
            hud->ShowMatchTimer();
    }

    void EndCountDownStarted(int time) override
    {
        if (auto* dialog = screens::MatchDlg<DlgDeathAndReborn>(IGM::DLG_DEATH_AND_REBORN))
            dialog->StartCountDown(time);
    }

    void EndCountDownStopped() override
    {
        if (auto* dialog = screens::MatchDlg<DlgDeathAndReborn>(IGM::DLG_DEATH_AND_REBORN))
            dialog->StopCountDown();
    }

    void CoinsChanged(int coins) override
    {
        if (DlgHUD* hud = screens::MatchHud())
            hud->SetHUDCoin(coins);
    }

    void ComboScoreChanged(int combo) override
    {
        if (DlgHUD* hud = screens::MatchHud())
            hud->SetComboScore(combo);
    }

    void RankScoreChanged(int rank, int members, int value) override
    {
        if (DlgHUD* hud = screens::MatchHud())
            hud->SetRankScore(rank, members, value);
    }

    void ScoreBoardChanged() override
    {
        // A hidden podium is skipped, so score changes made while it is closed do not reach it
        // through this call.
        if (auto* podium = screens::MatchDlg<DlgGamePodium>(IGM::DLG_GAME_PODIUM); podium && podium->IsShow())
            podium->ShowPodiumUserName();
    }

    void HelpTipChanged(uint64_t guid, bool down) override
    {
        if (auto* tips = screens::MatchDlg<DlgHelpTips>(IGM::DLG_HELP_TIPS))
            tips->SetTipStatus(guid, down);
    }

    void ExpInLevelChanged(int inLevel, int forLevel) override
    {
        if (auto* target = screens::MatchDlg<DlgHudTarget>(IGM::DLG_HUD_TARGET))
            target->SetExpInLevel(inLevel, forLevel);
    }

    // Replaces the manager's whole list with the given pairs, keeping their order and any repeated
    // guid. Three pairs lead to RefreshDodgeBallInfo(3); an empty vector leaves the list empty and
    // still calls RefreshDodgeBallInfo(0).
    void DodgeBallRatesChanged(std::vector<std::pair<uint64_t, int32_t>> rates) override
    {
        CHudTargetMgr* hud = CHudTargetMgr::s_instance.get();
        if (!hud)
            return;
        // Without this, rates from the previous notification would stay in front of the new ones
        // and the count passed below would grow each time.
        hud->m_dodgeBallRates.clear();
        for (const auto& [guid, value] : rates) {
            st_dodgeball_rate rate;
            rate.guid = guid;
            rate.rate = value;
            hud->m_dodgeBallRates.push_back(rate);
        }
        hud->RefreshDodgeBallInfo(int(hud->m_dodgeBallRates.size()));
    }

    void DodgeBallRoundChanged(int round) override
    {
        if (DlgHUD* hud = screens::MatchHud())
            hud->SetDodgeBallModeRound(round);
    }

    void ThunderStrikeTimeChanged(int time) override
    {
        if (auto* target = screens::MatchDlg<DlgHudTarget>(IGM::DLG_HUD_TARGET))
            target->RefreshThunderStrikeTime(time);
    }

    void TowerRoundChanged(int value1, int value2, int level) override
    {
        // The target manager alone is not enough: the match menu must exist too, or the round is
        // ignored.
        if (IGM::s_instance)
            if (CHudTargetMgr* hud = CHudTargetMgr::s_instance.get())
                hud->SetTowerRound(value1, value2, level);
    }

    // Asks whether the dialog exists, not whether it is open; a hidden pause screen still gives
    // true.
    bool TowerPauseScreenExists() override { return Pause() != nullptr; }

    // Prepares the pause screen for the coming wave. The enemy list is replaced even when the
    // screen is already open, and Show(true) runs only when it is hidden, so an open screen is not
    // shown twice.
    void TowerWaveStarting(bool firstRound, std::map<int, int>& enemies) override
    {
        DlgGamePause* pause = Pause();
        if (!pause)
            return;
        // Resets the round before the list is set. On later waves the number left by
        // TowerWaveEnded stays in place.
        if (firstRound)
            pause->setNumRound(0);
        pause->SetEnemyFishModelList(enemies);
        if (!pause->IsShow())
            pause->Show(true);
    }

    void TowerWaveEnded(int round, int stars) override
    {
        DlgGamePause* pause = Pause();
        // Unlike the wave start, an open screen stops everything here, so its round and stars stay
        // as they were. With the screen hidden, round 3 and 2 stars are stored first and the
        // screen is then shown with them.
        if (!pause || pause->IsShow())
            return;
        pause->setNumRound(round);
        pause->setStarResult(stars);
        pause->Show(true);
    }

    void KeyUnitsChanged(std::vector<uint32_t> ids) override
    {
        if (CHudTargetMgr* hud = CHudTargetMgr::s_instance.get()) {
            // The list is moved, not copied, and takes the place of the old one. InitShow must
            // follow, since it is the call that makes the manager act on the new ids.
            hud->m_keyUnits = std::move(ids);
            hud->InitShow();
        }
    }

    void LevelTargetChanged(int value, int type) override
    {
        if (CHudTargetMgr* hud = CHudTargetMgr::s_instance.get())
            hud->SetTarget(value, type);
    }

    // Writes step only when it returns true, that is, when a tutorial of the given type is the
    // current one. On false the caller's variable keeps its old value and must not be read as a
    // step.
    bool TutorialStep(int type, int& step) override
    {
        TuitionMgr* tuition = TuitionMgr::s_instance.get();
        if (!tuition || !tuition->IsCurTuitionType(type))
            return false;
        step = tuition->GetCurTuitionStep();
        return true;
    }

    void TutorialStepSet(int step) override
    {
        if (TuitionMgr* tuition = TuitionMgr::s_instance.get())
            tuition->SetStep(step);
    }

    void TutorialStepDone() override
    {
        if (TuitionMgr* tuition = TuitionMgr::s_instance.get())
            tuition->Next();
    }

    bool TutorialShown() override
    {
        TuitionMgr* tuition = TuitionMgr::s_instance.get();
        // The null test comes first and short-circuits, so a missing tutorial manager counts as
        // not shown.
        return tuition && tuition->IsShow();
    }

    void BombRainTipShown() override
    {
        if (auto* target = screens::MatchDlg<DlgHudTarget>(IGM::DLG_HUD_TARGET))
            target->PlayBombRainTipAnim(true);
    }

    bool SkillButtonAfterAttack(uint32_t spell) override
    {
        // The game's own manager: the skill button is the running match's.
        IGM* igm = Game::IsHaveInstance() ? Game::getInstance()->GetIGM() : nullptr;
        // A game without a match menu, and a match menu without this button, both end as null
        // here.
        auto* button = igm ? dynamic_cast<ButtonSwitch*>(igm->GetDlg(IGM::DLG_BUTTON_SWITCH)) : nullptr;
        if (button)
            button->AfterAttack(spell);
        // True says that the button was found and told of the spell. It says nothing about the
        // outcome of the attack.
        return button != nullptr;
    }

    void LootListed(Item* const* items, const uint32_t* counts, unsigned count, uint64_t source,
                    uint32_t money) override
    {
        if (IGM* igm = IGM::s_instance.get())
            igm->SetItems2LootDlg(items, counts, count, source, money);
    }

    void LootItemRemoved(int index, uint64_t item) override
    {
        if (IGM* igm = IGM::s_instance.get())
            igm->RemoveLootItem(index, item);
    }

    void ItemCountsChanged() override
    {
        if (IGM* igm = IGM::s_instance.get())
            igm->RefreshItemDlg();
    }

    // The index is cast straight to the sound enum without a range test, so the caller has to pass
    // a value that enum defines.
    void PlayUiSound(int index) override { SfxUI::Play2DSfx(SfxUI::UI_SOUND_INDEX(index), nullptr, 0); }

    void PlayEquipSound(Item* item, bool equip) override { SfxUI::PlayEquipSound(item, equip); }

    void ContestsChanged() override
    {
        // The competition screen and the contest list are separate dialogs, so each is updated if
        // it exists, shown or not. The list goes back to its top level, whatever level it was on
        // before.
        if (auto* screen = screens::LobbyDlg<DlgNewCompetition>(LGM::DLG_NEW_COMPETITION))
            screen->SetData();
        if (auto* list = screens::LobbyDlg<DlgContestList>(LGM::DLG_CONTEST_LIST))
            list->SetContests(DlgContestList::kTopLevel);
    }

private:
    // Tests the match menu before the lookup, so the tower calls may use it at any time and only
    // have to check for null.
    static DlgGamePause* Pause() { return IGM::s_instance ? screens::MatchDlg<DlgGamePause>(IGM::DLG_GAME_PAUSE) : nullptr; }
};

} // namespace

IMatchScreens* MenuMatchScreens()
{
    // Created on first use and alive until the program ends; callers share this object and must
    // not delete it.
    static MenuMatch screens;
    return &screens;
}
