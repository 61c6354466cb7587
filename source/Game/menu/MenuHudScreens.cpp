// The screens as the game core's notifications of this area reach them.
#include "Game/game/Game.h"
#include "Game/game/GameLevelMgr.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ButtonSwitch.h"
#include "Game/menu/CHudTargetMgr.h"
#include "Game/menu/ChatBubbleGroup.h"
#include "Game/menu/DlgDeathAndReborn.h"
#include "Game/menu/DlgHUD.h"
#include "Game/menu/DlgHudTarget.h"
#include "Game/menu/DlgTuition.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuScreens.h"
#include "Game/menu/ScreenLookup.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/menu/TouchStick.h"
#include "Game/menu/TuitionMgr.h"
#include "Game/menu/TuitionSoloTeach.h"
#include "Game/menu/TuitionsMatch.h"
#include "Game/ui/IHudScreens.h"
#include "fplayer/src/fplayer/character.h"

namespace {

// Implements IHudScreens by turning each notification into a call on the dialog that should show
// it. MenuHud has no data members: dialogs are looked up again on every use, match dialogs through
// IGM, the lesson dialog through CGM and the target panel through CHudTargetMgr. Where a lookup
// comes back null, the call is dropped or answers with a fallback such as false, null or -1, so
// the core may call before the menus exist or after they are gone. A few handlers also read or
// advance the current lesson through TuitionMgr.
constexpr int kSpeedUpSound = 67;
// The player-versus-creature lesson's step that the hero's first meal moves it to.
constexpr int kPveTuition = 9;
constexpr int kPveEatenStep = 7;
// The solo lesson teaches the speed-up at its step 17; before it the fish may not sprint.
constexpr int kSoloTuition = 5;
constexpr int kSoloSpeedUpStep = 17;

// Null both when the manager does not exist and when it has no panel, so callers test only this
// result.
DlgHudTarget* TargetPanel()
{
    const CHudTargetMgr* router = CHudTargetMgr::s_instance.get();
    return router ? router->GetPanel() : nullptr;
}

// The lesson dialog belongs to CGM rather than IGM, so it can be found even with no match menu.
// The dynamic_cast turns a missing dialog and one of another type into the same null.
DlgTuition* Lesson()
{
    CGM* overlay = CGM::s_instance.get();
    return overlay ? dynamic_cast<DlgTuition*>(overlay->GetDlg(CGM::DLG_TUITION)) : nullptr;
}

ChatBubbleGroup* Bubbles()
{
    return screens::MatchDlg<ChatBubbleGroup>(IGM::DLG_CHAT_BUBBLE);
}

// The lessons that wait for a thrown item or for one of the first pick-ups.
void ItemLessonHooks(int item)
{
    // This gate covers the whole function: without a tutorial manager even the mode 16 branch is
    // skipped, although that branch never uses it.
    TuitionMgr* tutorial = TuitionMgr::s_instance.get();
    if (!tutorial)
        return;
    // With no game the mode becomes 0, which matches neither 9 nor 16, so a throw then counts for
    // nothing. The pick-up test at the end does not look at the mode.
    const int mode = Game::IsHaveInstance() ? Game::getInstance()->GetGameModeID() : 0;
    if (IsManualHitItem(item) && IGM::s_instance) {
        // All three must match: mode 9, lesson 5 and exactly step 32. A throw at step 31 or 33
        // adds nothing to the count.
        if (mode == 9 && tutorial->IsCurTuitionType(5) && tutorial->GetCurTuitionStep() == 32) {
            if (TuitionSoloTeach* solo = TuitionSoloTeach::Current())
                solo->addThrewItemCount();
        } else if (mode == 16) {
            // In mode 16 a throw counts only while no level is running and the lesson dialog is on
            // screen. A missing level manager is treated as no level running.
            GameLevelMgr* levels = Game::IsHaveInstance() ? Game::getInstance()->GetGameLevelMgr() : nullptr;
            const bool levelRuns = levels && levels->GetCurGameLevel();
            DlgTuition* lesson = Lesson();
            if (!levelRuns && lesson && lesson->IsShow())
                lesson->ThrowItemSuccessAndSaveConfig();
        }
    }
    // Checked separately from the throw above. Since it needs step 23 exactly, the first of items
    // 11 or 62 moves the lesson to 24 and a later one leaves it alone.
    if ((item == 11 || item == 62) && tutorial->IsCurTuitionType(5) && tutorial->GetCurTuitionStep() == 23)
        tutorial->SetStep(24);
}

// Dialog pointers are used only within the call that fetched them. Keep it that way when adding
// methods, because a stored pointer could outlive its dialog.
class MenuHud final : public IHudScreens {
public:
    // The result is the bubble number that ShowChatBubble and HideChatBubble take; -1 means there
    // is no bubble group at all.
    int ChatBubbleFor(uint64_t unitGuid) override
    {
        ChatBubbleGroup* group = Bubbles();
        return group ? group->GetChatBubble(unitGuid) : -1;
    }

    // The text is set before the bubble is made visible, so it does not appear with its previous
    // words. The result tells only whether the group exists; the bubble number is passed on
    // unchecked.
    bool ShowChatBubble(int bubble, const char* text) override
    {
        ChatBubbleGroup* group = Bubbles();
        if (!group)
            return false;
        group->SetBubbleText(bubble, text);
        group->SetBubbleVisible(bubble, true);
        return true;
    }

    void HideChatBubble(int bubble) override
    {
        if (ChatBubbleGroup* group = Bubbles())
            group->SetBubbleVisible(bubble, false);
    }

    // Takes the unit's guid, unlike HideChatBubble, which takes a bubble number and only changes
    // visibility.
    void ReleaseChatBubble(uint64_t unitGuid) override
    {
        if (ChatBubbleGroup* group = Bubbles())
            group->RemoveChatBubble(unitGuid);
    }

    void ShowTopLevelTimer(bool show) override
    {
        if (DlgHUD* hud = screens::MatchHud())
            hud->ShowHeroLevel5Timer(show);
    }

    void RankScoreChanged(int rank, int members, int score) override
    {
        if (DlgHUD* hud = screens::MatchHud())
            hud->SetRankScore(rank, members, score);
    }

    // True as soon as IGM exists, which does not promise a HUD; HasHud answers that.
    bool MatchScreensUp() override { return IGM::s_instance != nullptr; }

    bool HasHud() override { return screens::MatchHud() != nullptr; }

    void DrawInk(bool on) override
    {
        if (IGM* igm = IGM::s_instance.get())
            igm->SetDrawInk(on);
    }

    void SkillBarChanged() override
    {
        if (auto* bar = screens::MatchDlg<ButtonSwitch>(IGM::DLG_BUTTON_SWITCH))
            bar->RefreshSpell();
    }

    void ShowLevelExp(int level, int exp) override
    {
        if (auto* target = screens::MatchDlg<DlgHudTarget>(IGM::DLG_HUD_TARGET))
            target->SetExpInLevel(level, exp);
    }

    // Goes further than DrawInk: switching ink on also hides the chat bubbles. Switching it off
    // does not bring them back.
    void InkChanged(bool on) override
    {
        IGM* igm = IGM::s_instance.get();
        if (!igm)
            return;
        igm->SetDrawInk(on);
        if (!on)
            return;
        // Hides numbers 0 to 7 without asking which are in use.
        if (ChatBubbleGroup* group = Bubbles())
            for (int i = 0; i < 8; ++i)
                group->SetBubbleVisible(i, false);
    }

    bool ItemTipsShown() override
    {
        IGM* igm = IGM::s_instance.get();
        return igm && igm->IsDisplayTip();
    }

    void PlayBombRainTip(bool play) override
    {
        if (auto* target = screens::MatchDlg<DlgHudTarget>(IGM::DLG_HUD_TARGET))
            target->PlayBombRainTipAnim(play);
    }

    void ItemTriggered(int item) override { ItemLessonHooks(item); }

    void ItemsChanged() override
    {
        if (IGM* igm = IGM::s_instance.get())
            igm->RefreshItemDlg();
    }

    void HeroEntered() override
    {
        if (IGM* igm = IGM::s_instance.get())
            igm->InitIGM();
    }

    void SpecialItemKeyPressed() override
    {
        if (DlgHUD* hud = screens::MatchHud())
            hud->useSpecialItem();
    }

    void HeroSteered() override
    {
        if (DlgHUD* hud = screens::MatchHud())
            hud->TimerCountDownFinish();
    }

    void OverTimeComing(int interval) override
    {
        if (DlgHUD* hud = screens::MatchHud())
            hud->EnterIntervalBeforeOverTime(interval);
    }

    void OverTimeBegan() override
    {
        if (DlgHUD* hud = screens::MatchHud())
            hud->EnterOverTimeState();
    }

    void MatchBegan() override
    {
        if (DlgHUD* hud = screens::MatchHud())
            hud->StartGame();
    }

    // The result says that a banner exists and was told to show; false lets the caller know
    // nothing will appear.
    bool ShowGameOverBanner() override
    {
        IGM* igm = IGM::s_instance.get();
        DlgBase* banner = igm ? igm->GetDlg(IGM::DLG_GAME_OVER) : nullptr;
        if (banner)
            banner->Show(true);
        return banner != nullptr;
    }

    // The two managers are closed independently, so CGM dialogs close even when there is no IGM.
    void CloseMatchMenus() override
    {
        if (IGM* igm = IGM::s_instance.get())
            igm->CloseAllDlg(nullptr);
        if (CGM* cgm = CGM::s_instance.get())
            cgm->CloseAllDlg(nullptr);
    }

    // Either manager can hold rendering by switching its 3D flag off. Without LGM the answer is
    // false whatever CGM says, and a missing CGM holds nothing.
    bool RenderHeld() override
    {
        LGM* lgm = LGM::s_instance.get();
        if (!lgm)
            return false;
        const CGM* overlay = CGM::s_instance.get();
        return !lgm->Is3dRenderEnable() || (overlay && !overlay->Is3dRenderEnable());
    }

    void ShowCannotEat() override
    {
        if (DlgHUD* hud = screens::MatchHud())
            hud->ShowCanNotEatIcon();
    }

    void ShowCombo(bool visible, int score) override
    {
        if (DlgHUD* hud = screens::MatchHud())
            hud->SetComboVisible(visible, score);
    }

    void ShowRescueHint(bool show, GameUnit* unit, float fraction) override
    {
        if (DlgHUD* hud = screens::MatchHud())
            hud->ShowRecuseHint(show, unit, fraction);
    }

    void ShowSpeedState(bool show, int state, int extra) override
    {
        if (DlgHUD* hud = screens::MatchHud())
            hud->ShowSpeedState(show, state, extra);
    }

    void ShowSpeedUp(bool on) override
    {
        if (DlgHUD* hud = screens::MatchHud())
            hud->StartHUDSpeedUp(on);
    }

    // The sound needs only IGM, so it plays even if the HUD is absent; ShowSpeedUp makes its own
    // HUD check.
    void SpeedUpStarted() override
    {
        if (!IGM::s_instance)
            return;
        SfxUI::Play2DSfx(SfxUI::UI_SOUND_INDEX(kSpeedUpSound), nullptr, 0);
        ShowSpeedUp(true);
    }

    // A meal goes to the solo lesson if one is current, otherwise to lesson 6. The
    // player-versus-creature check that follows runs in either case.
    void HeroAte(GameUnit* other) override
    {
        if (TuitionSoloTeach* solo = TuitionSoloTeach::Current()) {
            solo->eatFishSuccess(other);
        } else if (TuitionMgr* tuition = TuitionMgr::s_instance.get(); tuition && tuition->IsCurTuitionType(6)) {
            if (auto* ffa = dynamic_cast<TuitionFFA*>(tuition->GetCurTuition()))
                ffa->eatFishSuccess(other);
        }
        // The step only moves forward: a meal at step 3 jumps to 7, while one at step 7 or 8
        // changes nothing.
        if (TuitionMgr* tuition = TuitionMgr::s_instance.get();
            tuition && tuition->IsCurTuitionType(kPveTuition) && tuition->GetCurTuitionStep() < kPveEatenStep)
            tuition->SetStep(kPveEatenStep);
    }

    // Held at step 16, free from step 17 on. Without a tutorial manager, or in any other lesson,
    // the sprint is not held.
    bool SpeedUpHeld() override
    {
        const TuitionMgr* tuition = TuitionMgr::s_instance.get();
        return tuition && tuition->IsCurTuitionType(kSoloTuition) && tuition->GetCurTuitionStep() < kSoloSpeedUpStep;
    }

    // Null means the touch is free for steering: either no control captured it or the capture is a
    // skill bar slot. For a touch that has ended, pass released as true so the release record is
    // consulted instead of the live capture.
    const char* TouchOwner(int touch, bool released) override
    {
        fplayer::character* ch = released ? BaseMenu::GetCaptureReleased(touch) : BaseMenu::GetCapture(touch);
        // The skill bar trails the fish and takes no touches: a swipe begun on it steers.
        const auto* bar = screens::MatchDlg<ButtonSwitch>(IGM::DLG_BUTTON_SWITCH);
        if (!ch || (bar && bar->IsSlotButton(ch)))
            return nullptr;
        return ch->get_name().c_str();
    }

    void ShowForceMoveTip(bool show, int ms) override
    {
        if (DlgHUD* hud = screens::MatchHud())
            hud->ShowForceMoveTip(show, ms);
    }

    void ShowPullPadAt(float x, float y) override
    {
        if (TouchStick* stick = screens::MatchDlg<TouchStick>(IGM::DLG_TOUCH_STICK))
            stick->SetPullPadPos(x, y);
    }

    void HidePullPad() override
    {
        if (TouchStick* stick = screens::MatchDlg<TouchStick>(IGM::DLG_TOUCH_STICK))
            stick->HidePullPad();
    }

    // The leading :: picks the free function; without it the method would call itself without end.
    bool IsManualHitItem(int itemType) override { return ::IsManualHitItem(itemType); }

    // Not a plain query: while the options menu is open it also shows the lesson dialog. The
    // result depends on the menu alone, so it is true even when there is no lesson dialog.
    bool LessonWaitsForOptions() override
    {
        DlgBase* options = screens::MatchDlg<DlgBase>(IGM::DLG_IN_GAME_MENU);
        if (!options || !options->IsShow())
            return false;
        if (DlgTuition* lesson = Lesson())
            lesson->Show(true);
        return true;
    }

    void ShowLessonArrow(int direction, eng::core::vector2d<float> point, eng::core::vector2d<float> offset) override
    {
        if (DlgTuition* lesson = Lesson())
            lesson->ShowArrow(direction, point, offset);
    }

    void ShowLessonAnim(int anim, eng::core::vector2d<float> point) override
    {
        if (DlgTuition* lesson = Lesson())
            lesson->ShowTuitionAnim(true, anim, point);
    }

    // The braces fill LevelTarget by position, so their order must follow its declaration. Without
    // a manager the caller gets an empty target.
    ui::LevelTarget StoryTarget() override
    {
        const CHudTargetMgr* router = CHudTargetMgr::s_instance.get();
        if (!router)
            return {};
        return {router->m_levelTargetType, router->m_levelTargetValue, router->m_keyUnits};
    }

    // Clears slots 0 to slots - 1. True means the HUD was there, even if slots is 0 and nothing
    // was cleared.
    bool HideTargetTips(int slots) override
    {
        DlgHUD* hud = screens::MatchHud();
        if (!hud)
            return false;
        for (int slot = 0; slot < slots; ++slot)
            hud->DisplayTargetTip(slot, false, nullptr, {});
        return true;
    }

    void ShowTargetTip(int slot, bool visible, GameUnit* unit, eng::core::vector2d<float> at) override
    {
        if (DlgHUD* hud = screens::MatchHud())
            hud->DisplayTargetTip(slot, visible, unit, at);
    }

    void ShowTemper(GameUnit* unit, int slot) override
    {
        if (DlgHUD* hud = screens::MatchHud())
            hud->SetAnimTemper(unit, slot);
    }

    void ShowUnitBar(int slot, bool visible, bool smallRow, GameUnit* unit, eng::core::vector2d<float> at) override
    {
        if (DlgHUD* hud = screens::MatchHud())
            hud->DisplayEnemyHp(slot, visible, smallRow, unit, at);
    }

    void ShowTowerHp(uint64_t guid, eng::core::vector2d<float> at) override
    {
        if (DlgHUD* hud = screens::MatchHud())
            hud->DisplayTowerHp(true, guid, at);
    }

    bool HasTargetPanel() override { return TargetPanel() != nullptr; }

    // Reaches the panel through CHudTargetMgr, as HasTargetPanel does, while ShowLevelExp and
    // PlayBombRainTip find theirs through IGM.
    void ShowBossHp(const GameUnit* unit) override
    {
        if (DlgHudTarget* panel = TargetPanel())
            panel->SetBossHp(unit);
    }

    // Takes down the ghost mark along with the egg marks, so a ghost mark that should stay must be
    // shown again afterwards.
    void HideEggMarks() override
    {
        if (DlgHUD* hud = screens::MatchHud()) {
            hud->SetEggInfoVisible(false);
            hud->DisplayGhostMark({}, false);
        }
    }

    void ShowEggMark(bool blue, eng::core::vector2d<float> at, float angle) override
    {
        if (DlgHUD* hud = screens::MatchHud())
            hud->DisplayEggInfo(blue, at, angle, false, false, false);
    }

    void ShowGhostMark(eng::core::vector2d<float> at) override
    {
        if (DlgHUD* hud = screens::MatchHud())
            hud->DisplayGhostMark(at, true);
    }

    // The eat mark and the hand indicator are indexed separately, so the guid is resolved once for
    // each.
    void HideUnitMarks(uint64_t unitGuid) override
    {
        if (DlgHUD* hud = screens::MatchHud()) {
            hud->SetEatInfoVisible(hud->GetEatInfoIndexByGuid(unitGuid), false);
            hud->SetHandIndicatorVisible(hud->GetHandIndicatorIndexByGuid(unitGuid), false);
        }
    }

    void OverlayPlaced() override
    {
        if (DlgHUD* hud = screens::MatchHud()) {
            hud->UpdatePlayerNames();
            hud->RenderMoveLine();
        }
    }

    bool OverlayIndicatorsShown() override
    {
        DlgBase* hud = screens::MatchDlg<DlgBase>(IGM::DLG_HUD);
        if (!hud || !hud->IsShow())
            return false;
        // Lesson 6 keeps the marks hidden through its first steps.
        const TuitionMgr* tutorial = TuitionMgr::s_instance.get();
        // Step 8 of lesson 6 still hides the marks and step 9 shows them. With no tutorial manager
        // they are shown.
        return !(tutorial && tutorial->IsCurTuitionType(6) && tutorial->GetCurTuitionStep() <= 8);
    }

    // Starts only while the dialog is hidden, so a repeated call does not restart a countdown
    // already on screen.
    void StartRebirthCountDown(int ms) override
    {
        if (auto* dialog = screens::MatchDlg<DlgDeathAndReborn>(IGM::DLG_DEATH_AND_REBORN))
            if (!dialog->IsShow())
                dialog->StartCountDown(ms);
    }

    void StopRebirthCountDown() override
    {
        if (auto* dialog = screens::MatchDlg<DlgDeathAndReborn>(IGM::DLG_DEATH_AND_REBORN))
            dialog->StopCountDown();
    }
};

} // namespace

// The one instance is built on the first call and lasts until the program ends. Callers share it
// and must not delete it.
IHudScreens* MenuHudScreens()
{
    static MenuHud screens;
    return &screens;
}
