// The match tutorials 9, 4, 6 and 7: their steps' overlay bubbles and pointers, the pauses they
// ask of the server, and the shared steps that lead into the taught mode.
#include "Game/menu/TuitionsMatch.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/DlgHUD.h"
#include "Game/menu/DlgNewGameMode.h"
#include "Game/menu/DlgTuition.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/TuitionMgr.h"
#include "Game/menu/TuitionOverlay.h"
#include "Game/strings/TextFiller.h"
#include "fplayer/src/fplayer/character.h"

#include <string>

namespace {

using Point = eng::core::vector2d<float>;

// With the height below, this puts the text of step 12 in TuitionPVE at {480, 192}.
constexpr float kMtResWidth = 960.0f;
constexpr float kMtResHeight = 640.0f;
constexpr int kNewPveEndMs = 3000;

void MtFinishGame()
{
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendFinishGame(1);
}

TuitionMgr* MtManager() { return TuitionMgr::s_instance.get(); }

// Stopping the hero is a call of its own because a pause is only a request to the server and need
// not take effect at once.
void MtStopHero()
{
    if (Hero* hero = ObjectMgr::FindHero())
        hero->StopMove();
}

// A stop of a match tutorial: pause and hold the hero, then the mermaid's line and the bar.
void MtPausedMermaid(DlgTuition& overlay, int text)
{
    tuition::SendPause(1);
    MtStopHero();
    tuition::ShowMermaid(overlay, text);
    tuition::ShowBar(overlay);
}

// Enemy marks and eggs are found in screen coordinates, while the overlay is placed in menu
// coordinates. A point must pass through here once before it reaches the overlay.
Point MtScreenToMenu(const Point& screen) { return {ScnXToSwfX(screen.X), ScnYToSwfY(screen.Y)}; }

} // namespace

// ---- the player-versus-creature tutorial (9) ----

void TuitionPVE::update(int)
{
    // This tutorial draws its step again in every frame and does not look at m_bStepChanged, so
    // each case must bear being repeated.
    DlgTuition* overlay = tuition::Overlay();
    if (!overlay)
        return;
    if (isFinish()) {
        tuition::HideOverlay();
        return;
    }
    PlayGround* ground = tuition::Ground();
    const bool paused = tuition::Paused();
    // One request per pause state: an unanswered request is not sent again until the flag changes.
    if (m_step != m_askedStep || paused != m_askedWhilePaused)
        m_asked = false;
    // Step 5, for example, asks for a pause once, and the following frames find m_asked set. When
    // the paused flag turns true the request is free again, but step 5 asks only while not paused.
    // Should the pause be lost, it asks anew.
    auto ask = [&](int pause) {
        if (m_asked)
            return;
        tuition::SendPause(pause);
        m_asked = true;
        m_askedStep = m_step;
        m_askedWhilePaused = paused;
    };
    // Points at the clip in the current step's row; without a row or clip there is no arrow.
    auto arrow = [&](int direction, Point offset) {
        const tuition_data* record = FindRecord(m_step);
        if (!record || !record->focus.focusCh)
            return;
        Point pos;
        overlay->GetArrowPos(record->focus.focusCh, direction, pos);
        overlay->ShowArrow(direction, pos, offset);
    };
    switch (m_step) {
    case 0:
        tuition::ShowMermaid(*overlay, 851);
        overlay->ShowButtonGroup(2, tuition::Text(135), tuition::Text(136));
        overlay->ShowBgMask(true);
        overlay->ShowEmptyBtn(true);
        break;
    case 1:
        overlay->AdjustSkipBtnPosX();
        tuition::ShowGroup(*overlay, -1);
        arrow(3, {0, -30});
        tuition::ShowMermaid(*overlay, 852);
        break;
    case 2:
        tuition::ShowGroup(*overlay, -1);
        arrow(0, {0, 0});
        tuition::ShowMermaid(*overlay, 853);
        break;
    case 3:
        tuition::ShowGroup(*overlay, -1);
        arrow(3, {0, -50});
        overlay->ShowMermaidTip(false, false, tuition::Text(854));
        break;
    case 4:
    case 10:
    case 13:
        // Steps that give play back ask only while a pause is in force, so an unpaused match gets
        // no request.
        if (paused)
            ask(0);
        break;
    case 5:
        if (!ground)
            break;
        if (!paused)
            ask(1);
        tuition::ShowMermaid(*overlay, 857);
        tuition::ShowGroup(*overlay, 0);
        overlay->ShowBgMask(false);
        overlay->ShowEmptyBtn(true);
        overlay->ShowOtherRes(true, false, false);
        break;
    case 6:
    case 8:
        if (paused)
            ask(0);
        if (!ground)
            break;
        if (tuition::GameOver())
            overlay->Show(true);
        else if (Hero* hero = ObjectMgr::FindHero())
            hero->DrawArrowOrHandOnAI(0, true, 0);
        break;
    case 7:
    case 9:
        if (!ground)
            break;
        if (!paused)
            ask(1);
        tuition::ShowMermaid(*overlay, m_step == 7 ? 858 : 859);
        if (m_step == 7)
            tuition::ShowBar(*overlay);
        else
            tuition::ShowGroup(*overlay, 0);
        break;
    case 11: {
        tuition::ShowGroup(*overlay, 0);
        // Uses the first line of the score board, or 0 while there is no board or it is empty, so
        // the text has a number to fill in.
        const int score = ground && !ground->m_scoreBoard.empty() ? ground->m_scoreBoard.front().score : 0;
        // The language pack's text is filled, never used as a format.
        overlay->ShowMermaidTip(true, true, FillText(tuition::Text(860).c_str(), {score}, 256));
        break;
    }
    case 12:
        tuition::ShowGroup(*overlay, -1);
        arrow(3, {0, -100});
        overlay->ShowDesTxt(tuition::Text(861), kMtResWidth * 0.5f, kMtResHeight * 0.3f, 2);
        break;
    case 14:
        tuition::ShowMermaid(*overlay, 862);
        overlay->ShowButtonGroup(0, tuition::Text(863), tuition::Text(187));
        overlay->ShowBgMask(true);
        overlay->ShowEmptyBtn(true);
        break;
    default:
        break;
    }
}

// ---- the mode start steps of 4, 6 and 7 ----

int TuitionModeStart::ModeNameText() const
{
    // Type 7 takes the default. Another type sharing these steps would need a case of its own, or
    // its question would name the mode of type 7.
    switch (getType()) {
    case 4: return 360;
    case 6: return 336;
    default: return 342;
    }
}

bool TuitionModeStart::EnterModeStartStep()
{
    // False tells the caller that the step lies outside the shared ones and must be entered by the
    // caller itself. True means it was dealt with here, even if a dialog it needs was absent.
    if (m_step < 0 || m_step > 6)
        return false;
    DlgTuition* overlay = tuition::Overlay();
    LGM* lgm = LGM::s_instance.get();
    auto* home = lgm ? dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM)) : nullptr;
    auto* modes = lgm ? dynamic_cast<DlgNewGameMode*>(lgm->GetDlg(LGM::DLG_NEW_GAME_MODE)) : nullptr;
    switch (m_step) {
    case 0:
        if (home) {
            DlgBase* tasks = lgm->GetDlg(LGM::DLG_TASK);
            const bool fromTasks = tasks && tasks->IsShow();
            if (fromTasks)
                tasks->Show(false);
            // The dialog the player came from, the task page or the home screen, is handed on. The
            // last argument is 1 for type 4 and 3 for types 6 and 7.
            home->EnterGameModePage(fromTasks ? tasks : home, false, true, getType() == 4 ? 1 : 3);
        }
        [[fallthrough]];
    case 3:
        if (overlay) {
            overlay->ShowBgMask(false);
            overlay->ShowEmptyBtn(true);
        }
        // Step 0 arrives here from the case above, takes the mask and button and moves to 1
        // without the question. Only step 3 asks it.
        if (m_step == 0) {
            SelfAdvance(1);
        } else if (overlay) {
            // The language pack's text is filled, never used as a format.
            const std::string question = FillText(tuition::Text(1242).c_str(), {tuition::Text(ModeNameText())}, 512);
            overlay->ShowTeachBeginSure(true, tuition::Text(864).c_str(), question.c_str());
        }
        break;
    case 1:
    case 4:
        // Both steps lead to 6, which enters the mode with the tutorial still running.
        SelfAdvance(6);
        break;
    case 2:
        // Backs out of the mode: the tutorial ends, the mode page closes, and the home screen is
        // shown before the dialog that was open last.
        finish();
        if (modes && modes->IsShow()) {
            modes->Show(false);
            if (home)
                home->Show(true);
            if (DlgBase* opener = modes->GetLastDlg())
                opener->Show(true);
        }
        break;
    case 5:
    case 6:
        // Step 5 ends the tutorial yet still enters the mode, while step 6 enters it and keeps the
        // tutorial going. After that type 4 moves on at once, and types 6 and 7 stay at step 6.
        if (m_step == 5)
            finish();
        if (modes && modes->IsShow()) {
            // Comes before the mode is entered, and only for type 6 at step 6.
            if (getType() == 6 && m_step == 6 && Game::IsHaveInstance())
                Game::getInstance()->SetMatchState(false);
            modes->EnterModeFromClickingModeBall(0, RoradeVO::Cursor{});
            if (getType() == 4 && m_step == 6)
                next();
        }
        break;
    default:
        break;
    }
    return true;
}

DlgTuition* TuitionModeStart::EnterChangedStep()
{
    // The overlay is returned only in the frame that enters a step outside the shared ones; null
    // tells the caller there is nothing to draw. A finished tutorial also lifts a pause it may
    // have left behind, unless the game is over.
    if (isFinish()) {
        tuition::HideOverlay();
        if (tuition::Paused() && !tuition::GameOver())
            tuition::SendPause(0);
        return nullptr;
    }
    if (!m_bStepChanged)
        return nullptr;
    // Cleared before the entry, because EnterModeStartStep can change the step again and that
    // change must last until the next frame.
    m_bStepChanged = false;
    if (TuitionMgr* manager = MtManager())
        manager->EndDrawTipOnFishHead();
    if (EnterModeStartStep())
        return nullptr;
    return tuition::Overlay();
}

// ---- the newer player-versus-creature tutorial (4) ----

void TuitionNewPVE::update(int ms)
{
    // updateStep uses the overlay without a test of its own, so this early return must stay ahead
    // of it.
    DlgTuition* overlay = tuition::Overlay();
    if (!CGM::s_instance || !overlay)
        return;
    // Handles a match that ends in the middle of a step, before any further step is entered.
    if (tuition::GameOver() && !isFinish())
        if (TuitionMgr* manager = MtManager())
            manager->Finish(true);
    if (isFinish()) {
        tuition::HideOverlay();
        if (tuition::Paused() && !tuition::GameOver() && tuition::Hud()) {
            tuition::ShowHudTarget();
            tuition::SendPause(0);
        }
        return;
    }
    updateStep(ms);
    updateStepCondition(ms);
    // The pointers belong to the match steps. They are redrawn each frame because their targets
    // move.
    if (m_step < 8)
        return;
    if (tuition::GameOver())
        overlay->Show(true);
    else if (m_step == 11 || m_step == 13)
        if (Hero* hero = ObjectMgr::FindHero())
            hero->DrawArrowOrHandOnAI(0, true, 0);
}

void TuitionNewPVE::updateStep(int)
{
    if (!m_bStepChanged)
        return;
    m_bStepChanged = false;
    InitIngameTuitionShow();
    if (EnterModeStartStep())
        return;
    DlgTuition* overlay = tuition::Overlay();
    switch (m_step) {
    case 8:
        SelfAdvance(9);
        break;
    case 9:
    case 10:
        tuition::ShowMermaid(*overlay, m_step == 9 ? 807 : 796);
        overlay->ShowOtherRes(m_step == 10, m_step == 9, false);
        tuition::ShowGroup(*overlay, 0);
        overlay->ShowBgMask(false);
        overlay->ShowEmptyBtn(true);
        break;
    case 12:
        tuition::SendPause(1);
        tuition::ShowMermaid(*overlay, 797);
        tuition::ShowBar(*overlay);
        break;
    case 13:
    case 16:
        // Step 13 gives play back after the pause of step 12, and step 16 after that of step 15.
        tuition::SendPause(0);
        break;
    case 14:
        SelfAdvance(15);
        break;
    case 15:
        tuition::SendPause(1);
        tuition::ShowGroup(*overlay, 0);
        tuition::ShowMermaid(*overlay, 859);
        overlay->ShowBgMask(true);
        overlay->ShowEmptyBtn(true);
        break;
    case 17:
        overlay->ShowFishBubble(true, tuition::Text(1346), false, nullptr, 0, 0, 0);
        // Starts the 3000 ms that updateStepCondition counts before it moves to step 18.
        m_stepTimer = 0;
        break;
    case 18:
        tuition::ShowHudTarget();
        tuition::SendPause(0);
        // Finishing comes before the request that ends the match, so the game over that follows
        // finds the tutorial already finished and update does not finish it again through the
        // manager.
        finish();
        MtFinishGame();
        break;
    default:
        break;
    }
}

void TuitionNewPVE::updateStepCondition(int ms)
{
    if (m_step == 11) {
        Hero* hero = ObjectMgr::FindHero();
        if (!tuition::GameOver() && hero && hero->GetLevel() > 1)
            SelfAdvance(12);
    } else if (m_step == 16) {
        DlgHUD* hud = tuition::Hud();
        // A missing HUD holds the step, since no time can be read and that must not pass for time
        // run out.
        if (hud && hud->GetLevel5TimeLeft() <= 0)
            if (TuitionMgr* manager = MtManager())
                manager->SetStep(17);
    } else if (m_step == 17) {
        m_stepTimer += ms;
        // At exactly 3000 the step still waits for one more frame.
        if (m_stepTimer > kNewPveEndMs) {
            m_stepTimer = 0;
            SelfAdvance(18);
        }
    }
}

// ---- the free-for-all tutorial (6) ----

void TuitionFFA::update(int)
{
    updateStep();
    // Tested again here because entering a step may just have finished the tutorial, and then
    // nothing more should be drawn.
    if (isFinish())
        return;
    if (m_step >= 7) {
        Hero* hero = ObjectMgr::FindHero();
        if (tuition::GameOver()) {
            if (DlgTuition* overlay = tuition::Overlay())
                overlay->Show(true);
        } else if (hero && m_step == 11) {
            hero->DrawArrowOnNPC(0, {0, 0});
        } else if (hero && m_step == 14) {
            hero->DrawArrowOrHandOnAI(0, true, 0);
        }
    }
    if (m_step == 16)
        if (DlgHUD* hud = tuition::Hud(); hud && hud->GetLevel5TimeLeft() < 1)
            if (TuitionMgr* manager = MtManager())
                manager->Next();
    // Works the place out anew each frame, so that the bubble stays with the enemy mark. The
    // result is ignored: while no mark is found, the last placing stands.
    if (m_step == 9)
        updateEnemyMark(false);
}

bool TuitionFFA::updateEnemyMark(bool entry)
{
    // With entry true this sets the step up, with its button. With entry false it only moves the
    // response area and the bubble. A false return means nothing was placed, because the ground,
    // HUD, overlay or mark was not there.
    PlayGround* ground = tuition::Ground();
    DlgHUD* hud = tuition::Hud();
    DlgTuition* overlay = tuition::Overlay();
    Point screen;
    if (!ground || !hud || !overlay || !ground->GetFirstEnemyMark(screen))
        return false;
    const Point at = MtScreenToMenu(screen);
    if (TuitionMgr* manager = MtManager())
        manager->InitResponseCh(6, 9, hud, nullptr, nullptr, {15, 15}, true, false, false, {0, 0}, false, true, at);
    overlay->ShowTipBubbleBasedOnPos(true, tuition::Text(1248), at, {20, 20}, entry);
    if (entry) {
        tuition::ShowGroup(*overlay, 0);
        overlay->ShowEmptyBtn(true);
    }
    return true;
}

void TuitionFFA::updateStep()
{
    TuitionMgr* manager = MtManager();
    // Comes before EnterChangedStep so that a match that is over leads to its finished branch and
    // not to a new step.
    if (tuition::GameOver() && !isFinish() && manager)
        manager->Finish(true);
    DlgTuition* overlay = EnterChangedStep();
    if (!overlay)
        return;
    Hero* hero = ObjectMgr::FindHero();
    switch (m_step) {
    case 7:
    case 12:
    case 13:
    case 15:
    case 17: {
        // Only the five steps of these labels get here, so the last text is that of step 17. A
        // label added above needs its own entry, or it would show 1254.
        const int text = m_step == 7 ? 1243 : m_step == 12 ? 1251 : m_step == 13 ? 1252 : m_step == 15 ? 1253 : 1254;
        MtPausedMermaid(*overlay, text);
        break;
    }
    case 8:
        tuition::SendPause(1);
        MtStopHero();
        tuition::ShowGroup(*overlay, 0);
        // The button does not depend on the row's clip, so the player can go on even when the
        // bubble has nothing to hang on.
        overlay->ShowEmptyBtn(true);
        if (const tuition_data* record = FindRecord(8); record && record->focus.focusCh)
            overlay->ShowTipBubbleBasedOnButton(true, tuition::Text(1246), record->focus.focusCh, {1, 1});
        break;
    case 9:
        tuition::SendPause(1);
        MtStopHero();
        // Without a mark there would be neither a bubble nor a button while the match is paused,
        // so the step is passed over.
        if (!updateEnemyMark(true) && manager)
            manager->Next();
        break;
    case 10:
        tuition::SendPause(1);
        MtStopHero();
        tuition::ShowMermaid(*overlay, 795);
        overlay->ShowOtherRes(false, false, true);
        tuition::ShowBar(*overlay);
        break;
    case 11:
    case 14:
        // update draws the same two pointers in each frame, so the arguments in both places must
        // agree.
        tuition::SendPause(0);
        if (tuition::GameOver())
            overlay->Show(true);
        else if (hero && m_step == 11)
            hero->DrawArrowOnNPC(0, {0, 0});
        else if (hero)
            hero->DrawArrowOrHandOnAI(0, true, 0);
        break;
    case 16:
        tuition::SendPause(0);
        break;
    case 18:
        // Lifts the pause of step 17 first, then finishes, and only then asks for the end of the
        // match, as the tutorial above does.
        tuition::SendPause(0);
        finish();
        MtFinishGame();
        break;
    default:
        break;
    }
}

void TuitionFFA::eatFishSuccess(GameUnit* unit)
{
    // Eating anything whose item type is not 0 leaves step 11 as it is.
    if (unit && m_step == 11 && unit->GetItemType() == 0)
        if (TuitionMgr* manager = MtManager())
            manager->Next();
}

// ---- the egg-stealing tutorial (7) ----

void TuitionStealEggs::update(int)
{
    updateStep();
    if (!isFinish() && m_step >= 6)
        updateDrawArrow();
}

bool TuitionStealEggs::TeachEgg(bool own)
{
    // Called in step 8 for the own egg and in step 9 for the other one. m_step goes to
    // InitResponseCh, so it must still be the step being taught. All lookups come first, so a
    // false return has changed nothing on the overlay.
    PlayGround* ground = tuition::Ground();
    DlgHUD* hud = tuition::Hud();
    DlgTuition* overlay = tuition::Overlay();
    Point screen;
    if (!ground || !hud || !overlay || !ground->GetEggScreenPos(screen, own))
        return false;
    const Point at = MtScreenToMenu(screen);
    // The own egg gets a response area of scale 8, moved by {0, -10}; the other gets scale 12 and
    // no shift.
    const float scale = own ? 8.0f : 12.0f;
    if (TuitionMgr* manager = MtManager())
        manager->InitResponseCh(7, m_step, hud, nullptr, nullptr, {scale, scale}, true, true, true,
                                own ? Point{0, -10} : Point{0, 0}, false, true, at);
    if (own)
        tuition::ShowMermaid(*overlay, 1257);
    overlay->ShowTipBubbleBasedOnPos(true, tuition::Text(own ? 1258 : 1259), at, own ? Point{40, 40} : Point{20, 20}, true);
    tuition::ShowGroup(*overlay, 0);
    overlay->ShowEmptyBtn(true);
    return true;
}

void TuitionStealEggs::updateStep()
{
    TuitionMgr* manager = MtManager();
    // Finished directly here and not through the manager, as in the other two. EnterChangedStep
    // then hides the overlay and asks for no resume, because the game is over.
    if (tuition::GameOver() && !isFinish())
        finish();
    DlgTuition* overlay = EnterChangedStep();
    if (!overlay)
        return;
    switch (m_step) {
    case 7:
    case 12:
    case 15:
    case 16:
    case 17: {
        // The last text belongs to step 17, so a label added to this case needs its own entry
        // here.
        const int text = m_step == 7 ? 1256 : m_step == 12 ? 1262 : m_step == 15 ? 1267 : m_step == 16 ? 1268 : 1269;
        MtPausedMermaid(*overlay, text);
        break;
    }
    case 8:
    case 9:
        tuition::SendPause(1);
        MtStopHero();
        // Passes the step over when the egg has no position, because the match would otherwise
        // stay paused without a button to go on.
        if (!TeachEgg(m_step == 8) && manager)
            manager->Next();
        break;
    case 10:
    case 11:
        tuition::SendPause(0);
        if (tuition::GameOver()) {
            overlay->Show(true);
        } else {
            // Only the entry sets this pointer. The arrow to the egg is drawn each frame by
            // updateDrawArrow.
            if (Hero* hero = ObjectMgr::FindHero())
                hero->DrawArrowOnNPC(15, {0, -50});
            overlay->ShowFishBubble(true, tuition::Text(1261), false, nullptr, 0, 0, 0);
        }
        break;
    case 13: {
        tuition::SendPause(1);
        MtStopHero();
        PlayGround* ground = tuition::Ground();
        DlgHUD* hud = tuition::Hud();
        Point screen;
        // Uses the own egg's place with a wider response area than step 8. Without a position the
        // step is passed over, as in steps 8 and 9.
        if (ground && hud && ground->GetEggScreenPos(screen, true)) {
            const Point at = MtScreenToMenu(screen);
            if (manager)
                manager->InitResponseCh(7, 13, hud, nullptr, nullptr, {15, 15}, true, true, false, {0, 0}, false, true,
                                        at);
            overlay->ShowTipBubbleBasedOnPos(true, tuition::Text(1264), at, {20, 20}, true);
            tuition::ShowGroup(*overlay, 0);
            overlay->ShowEmptyBtn(true);
        } else if (manager) {
            manager->Next();
        }
        break;
    }
    case 14:
        tuition::SendPause(0);
        break;
    case 18:
        // The pause left by step 17 is lifted before the tutorial finishes and the match is asked
        // to end.
        tuition::SendPause(0);
        finish();
        MtFinishGame();
        break;
    default:
        break;
    }
}

void TuitionStealEggs::updateDrawArrow()
{
    DlgTuition* overlay = tuition::Overlay();
    if (tuition::GameOver()) {
        if (overlay)
            overlay->Show(true);
        return;
    }
    if (m_step != 10 && m_step != 11 && m_step != 14)
        return;
    PlayGround* ground = tuition::Ground();
    Point screen;
    // Steps 10 and 11 look up the egg that is not the hero's own, and step 14 the own one.
    // GetEggScreenPos stands last in the test, and when it fails screen is not used.
    if (!overlay || !ObjectMgr::FindHero() || !ground || !ground->GetEggScreenPos(screen, m_step == 14))
        return;
    int direction = 0;
    Point pos;
    // Direction and place are both worked out from the egg's menu position in each frame, so the
    // arrow can turn as that position changes.
    overlay->GetArrowDirectAndPos(direction, pos, MtScreenToMenu(screen));
    overlay->ShowArrow(direction, pos, {0, 0});
}
