// The solo teaching tutorial: the entry actions of its fifty steps, the conditions that move
// it on each frame, its pointers, and its end that finishes the teaching match.
#include "Game/menu/TuitionSoloTeach.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/game/Game.h"
#include "Game/game/MatchTuning.h"
#include "Game/game/NewbieTasks.h"
#include "Game/game/TuitionParser.h"
#include "Game/game/entities/Actors/GameNPC.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/DlgHUD.h"
#include "Game/menu/DlgInGameMenu.h"
#include "Game/menu/DlgNewGameMode.h"
#include "Game/menu/DlgTeach.h"
#include "Game/menu/DlgTuition.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/TouchStick.h"
#include "Game/menu/TuitionMgr.h"
#include "Game/menu/TuitionOverlay.h"
#include "base/proto/UserId.h"
#include "fplayer/src/fplayer/character.h"

#include <algorithm>
#include <string>
#include <vector>

// Scores the coin steps wait for.
int move_tip_tar_score = 4;
// Reaching this score moves step 13 on to 14. updateEatCoinCondition tests the lower target first,
// so this one must not fall below move_tip_tar_score. A hero with 20 points in step 12 goes to 13
// in one frame and to 14 in the next.
int small_coin_tar_score = 16;
// Compared with the hero's whole score on the board, so points won before step 26 began count as
// well.
int big_coin_tar_score = 140;

namespace {

constexpr float kSoloResWidth = 960.0f;
constexpr float kSoloResHeight = 640.0f;
constexpr int kSoloArrowDown = 3;
// Serves both as the key of g_mapTaskFinish and as the quest EndTutorial reports to the server.
constexpr int kSoloNewcomerQuest = 609;
// TuitionGuide::finish saves under this same id, which lets EndTutorial test whether the guide is
// recorded. The two values must change together.
constexpr int kSoloGuideTutorial = 15;
// The most that updateTeachTargetAnim counts for one frame. A stall of 5000 ms adds 300, so it
// cannot use up the 3000 ms wait by itself.
constexpr int kSoloWellDoneClampMs = 300;
constexpr int kSoloWellDoneMarkMs = 200;
constexpr int kSoloWellDoneMoveMs = 3000;
constexpr int kSoloSpeedingMs = 4000;
constexpr int kSoloNoItemMs = 2000;
constexpr int kSoloBubbleMs = 5000;
constexpr int kSoloEndMs = 3000;

using Point = eng::core::vector2d<float>;

CGameSession* SoloSession() { return CGameSession::s_instance.get(); }

// Without a session the request is dropped, while the step that made it still moves on.
void SoloDungeonScript(int script)
{
    if (CGameSession* session = SoloSession())
        session->SendChangeDungeonScript(script);
}

// Null when the match menu is absent or the slot holds another kind of dialog.
TouchStick* SoloStick()
{
    IGM* igm = IGM::s_instance.get();
    return igm ? dynamic_cast<TouchStick*>(igm->GetDlg(IGM::DLG_TOUCH_STICK)) : nullptr;
}

int SoloGameMode() { return Game::IsHaveInstance() ? Game::getInstance()->GetGameModeID() : 0; }

// Both the match menu and game mode 9 are required. Without a Game, SoloGameMode gives 0 and the
// test fails.
bool SoloInTeachingMatch() { return IGM::s_instance && SoloGameMode() == 9; }

Point SoloCentreOf(fplayer::character* clip) { return {DlgBase::GetChrCenterSwfX(clip), DlgBase::GetChrCenterSwfY(clip)}; }

void SoloShowFish(DlgTuition& overlay, int text) { overlay.ShowFishBubble(true, tuition::Text(text), false, nullptr, 0, 0, 0); }

// Serves steps 9, 16 and 29, for which GetTeachAnimShowId gives 0, 1 and 2.
void SoloShowTeach()
{
    CGM* cgm = CGM::s_instance.get();
    auto* teach = cgm ? dynamic_cast<DlgTeach*>(cgm->GetDlg(CGM::DLG_TEACH)) : nullptr;
    if (!teach)
        return;
    teach->Show(true);
    teach->SetSoloModeTeachBtnVisible();
}

// Showing the overlay hides all its parts: a step shows it before placing any of them.
void SoloOverlayUp(DlgTuition& overlay)
{
    if (!overlay.IsShow())
        overlay.Show(true);
}

// The hero's line of the score board.
bool SoloHeroScore(const Hero& hero, int& score)
{
    // A false return leaves score untouched, so the caller must test the result and not take its
    // own starting 0 for a score.
    PlayGround* ground = tuition::Ground();
    if (!ground)
        return false;
    for (const ScoreBoardMember& member : ground->m_scoreBoard)
        if (member.userId == hero.m_userId) {
            score = member.score;
            return true;
        }
    return false;
}

// The user id keeps the marks of several players on one device apart. Without a session the key is
// the bare suffix.
std::string SoloLogKey()
{
    CGameSession* session = SoloSession();
    const std::string user = session ? session->m_client.GetCurUser().m_userId.c_str() : "";
    return user + "_solo_teach_log";
}

} // namespace

// Testing the type before the cast gives callers null while another tutorial is running.
TuitionSoloTeach* TuitionSoloTeach::Current()
{
    TuitionMgr* tuition = TuitionMgr::s_instance.get();
    return tuition && tuition->IsCurTuitionType(kId) ? dynamic_cast<TuitionSoloTeach*>(tuition->GetCurTuition())
                                                     : nullptr;
}

int TuitionSoloTeach::GetTeachAnimShowId() const
{
    return m_step == 16 ? 1 : m_step == 29 ? 2 : 0;
}

// The flag makes updateStepCondition wait. updateStep clears it on entering the changed step, so
// no later frame tests the new step's conditions before its entry actions have run. A change made
// through the manager does not raise it.
void TuitionSoloTeach::SelfAdvance(int n)
{
    setStep(n);
    m_bSelfAdvanced = true;
}

// The order within a frame matters: end of the match, end of the tutorial, entry actions,
// conditions, pointers. Entry actions zero the timers that the conditions then count, so they must
// run first.
void TuitionSoloTeach::update(int ms)
{
    DlgTuition* overlay = tuition::Overlay();
    if (!overlay)
        return;
    TuitionMgr* manager = TuitionMgr::s_instance.get();
    PlayGround* ground = tuition::Ground();
    // The match can end in the middle of a step. The tutorial is then finished here, so that no
    // further step is entered on a match that is over.
    if (ground && ground->m_gameOver && !isFinish() && manager)
        manager->Finish(true);
    if (isFinish()) {
        tuition::HideOverlay();
        // A step may have left the match paused when the tutorial finished, so the pause is lifted
        // here. After a game over there is nothing to resume.
        if (ground && ground->m_pauseWithSafeRing && !ground->m_gameOver) {
            tuition::ShowHudTarget();
            tuition::SendPause(0);
        }
        return;
    }
    updateStep(ms);
    updateStepCondition(ms);
    updateDrawArrow();
    // The range takes in the steps that set a head tip in EnterStep: 30, 31, 32, 37, 38 and 40. A
    // tip for a step outside 11 to 42 would not be drawn.
    if (manager && SoloInTeachingMatch() && m_step >= 11 && m_step <= 42)
        manager->DrawTipOnFishHead();
}

// Reports each entered step until the last one has been reached once for this user. The code is
// 5100 plus the step, so step 16 sends 5116 and step 49 sends 5149.
void TuitionSoloTeach::SendServerLog(int step)
{
    const std::string key = SoloLogKey();
    char value[16] = "";
    if (LGM::GetLocalConfig(key.c_str(), value))
        return;
    if (CGameSession* session = SoloSession())
        session->SendActionLog(uint32_t(5100 + step));
    // Only the last step writes the mark, so a run broken off earlier is reported again when it is
    // repeated.
    if (step == kSteps - 1) {
        LGM::SetLocalConfig(key.c_str(), "1");
        LGM::_SaveLocalConfig();
    }
}

void TuitionSoloTeach::updateStep(int)
{
    if (!m_bStepChanged)
        return;
    // Both flags are cleared before EnterStep because entry actions may call SelfAdvance or next.
    // Cleared afterwards, they would wipe out the change just made and the new step would not be
    // entered.
    m_bStepChanged = false;
    m_bSelfAdvanced = false;
    SendServerLog(m_step);
    if (m_step >= 8 && m_step <= 43)
        InitIngameTuitionShow();
    // The old head tip ends before EnterStep sets the next one; in the other order the new tip
    // would be ended at once.
    if (TuitionMgr* manager = TuitionMgr::s_instance.get())
        manager->EndDrawTipOnFishHead();
    EnterStep();
}

// Runs once for each step change. Steps without a case, such as 12, 19 and 33, have no entry
// action and are left through updateStepCondition. Steps that only pass on, such as 15 to 17, cost
// a frame each, because the new step is entered at the next update.
void TuitionSoloTeach::EnterStep()
{
    DlgTuition* overlay = tuition::Overlay();
    if (!overlay)
        return;
    Hero* hero = ObjectMgr::FindHero();
    // A pointer, or the overlay itself once the match is over.
    auto point = [overlay](auto pointer) {
        if (tuition::GameOver())
            overlay->Show(true);
        else
            pointer();
    };
    // Takes the first row of this step that has a clip; without one the step shows no arrow.
    auto arrow = [this, overlay](float dy) {
        for (const tuition_data& record : m_tuitionData)
            if (record.step == m_step && record.focus.focusCh) {
                Point pos;
                overlay->GetArrowPos(record.focus.focusCh, kSoloArrowDown, pos);
                overlay->ShowArrow(kSoloArrowDown, pos, {0, dy});
                return;
            }
    };
    auto head = [this](int text) { setDrawTipData(m_step, true, tuition::Text(text)); };
    switch (m_step) {
    case 0:
        // m_step is still 0 when this runs on into the next case, so the arrow uses the row of
        // step 0.
        if (LGM* lgm = LGM::s_instance.get()) {
            if (DlgBase* tasks = lgm->GetDlg(LGM::DLG_TASK); tasks && tasks->IsShow())
                tasks->Show(false);
            if (DlgBase* home = lgm->GetDlg(LGM::DLG_AQUARIUM))
                home->Show(true);
        }
        [[fallthrough]];
    case 1:
        tuition::ShowGroup(*overlay, -1);
        arrow(-30);
        break;
    case 2:
        tuition::ShowGroup(*overlay, -1);
        arrow(-50);
        break;
    case 3:
        SelfAdvance(5);
        break;
    case 4: {
        LGM* lgm = LGM::s_instance.get();
        auto* modes = lgm ? dynamic_cast<DlgNewGameMode*>(lgm->GetDlg(LGM::DLG_NEW_GAME_MODE)) : nullptr;
        // Steps 3 and 4 both go to 5, but only 4 also starts the mode, and only while the mode
        // page is on screen.
        if (modes && modes->IsShow())
            modes->EnterTutorialBall(0);
        SelfAdvance(5);
        break;
    }
    case 6:
        EnterOperationAnimStep();
        break;
    case 7:
        tuition::SendPause(0);
        break;
    case 8:
        // This pause lasts through the script change of step 10 and is lifted by step 11. Step 9
        // is passed over.
        tuition::SendPause(1);
        SelfAdvance(10);
        break;
    case 9:
    case 16:
    case 29:
        SoloShowTeach();
        break;
    case 10:
        SoloDungeonScript(23);
        SelfAdvance(11);
        break;
    case 11:
        tuition::SendPause(0);
        m_stepTimer = 0;
        EnterJoystickStep();
        break;
    case 13:
        SoloShowFish(*overlay, 782);
        m_stepTimer = 0;
        break;
    case 14:
    case 18:
    case 20:
    case 27:
        // m_stepTimer is shared, so it is zeroed before updateTeachTargetAnim counts in steps 14,
        // 20 and 27, and in 18 for the count of step 19. A value of 2900 left over would leave
        // just 100 ms of the 3000 ms wait.
        m_stepTimer = 0;
        break;
    case 15:
        SelfAdvance(17);
        break;
    case 17:
        EnterSpeedUpStep();
        break;
    case 21:
        SelfAdvance(22);
        break;
    case 22:
        SoloShowFish(*overlay, 1378);
        SoloDungeonScript(25);
        SelfAdvance(23);
        break;
    case 23:
        SoloShowFish(*overlay, 1378);
        break;
    case 24:
        next();
        SoloDungeonScript(24);
        break;
    case 25:
        next();
        break;
    case 26:
        // Step 26 points at the same button as step 17, so it reads that row and not one of its
        // own.
        if (const tuition_data* record = FindRecord(17); record && record->focus.focusCh)
            overlay->ShowTipBubbleBasedOnButton(true, tuition::Text(1379), record->focus.focusCh, {0.8f, 0.2f});
        break;
    case 28:
        SelfAdvance(30);
        SoloDungeonScript(26);
        break;
    case 30:
    case 31:
        head(788);
        tuition::SendPause(0);
        if (m_step == 30)
            SoloShowFish(*overlay, 786);
        if (hero)
            point([hero] { hero->DrawArrowOnNearestManualNPC(); });
        // Only step 30 zeroes the count. Step 31 is entered again after each throw short of the
        // fifth, so zeroing there would keep the lesson from reaching five.
        if (m_step == 30)
            m_throwCount = 0;
        break;
    case 32:
        head(804);
        if (hero)
            point([hero] { hero->DrawArrowOrHandOnAI(-1, false, 2); });
        break;
    case 34:
        m_stepTimer = 0;
        // Goes straight to the closing line, past steps 35 to 47.
        SelfAdvance(48);
        break;
    case 35:
    case 36:
        tuition::ShowMermaid(*overlay, m_step == 35 ? 807 : 795);
        overlay->ShowOtherRes(m_step == 36, m_step == 35, false);
        tuition::ShowGroup(*overlay, 0);
        overlay->ShowBgMask(false);
        overlay->ShowEmptyBtn(true);
        break;
    case 37:
    case 38:
        tuition::SendPause(0);
        head(806);
        if (hero)
            point([hero] { hero->DrawArrowOnNPC(0, {0, 0}); });
        break;
    case 39:
    case 42:
        // The pause of step 39 is lifted when step 40 is entered.
        tuition::SendPause(1);
        tuition::ShowMermaid(*overlay, m_step == 39 ? 797 : 798);
        tuition::ShowBar(*overlay);
        break;
    case 40:
        m_stepTimer = 0;
        tuition::SendPause(0);
        head(805);
        if (hero)
            point([hero] { hero->DrawArrowOrHandOnAI(0, true, 0); });
        break;
    case 41:
        SelfAdvance(42);
        break;
    case 43:
        tuition::SendPause(1);
        break;
    case 44:
    case 45:
        tuition::ShowGroup(*overlay, 0);
        break;
    case 46:
        tuition::ShowGroup(*overlay, -1);
        break;
    case 47:
        tuition::ShowMermaid(*overlay, 792);
        overlay->ShowButtonGroup(0, tuition::Text(863), tuition::Text(187));
        overlay->ShowBgMask(true);
        overlay->ShowEmptyBtn(true);
        break;
    case 48:
        // updateTimers moves to step 49 once this passes 3000 ms, which is the time the closing
        // line stays readable.
        m_stepTimer = 0;
        SoloShowFish(*overlay, 1393);
        break;
    case 49:
        EndTutorial();
        break;
    default:
        break;
    }
}

void TuitionSoloTeach::EnterOperationAnimStep()
{
    // Used without a test, because EnterStep has already returned if there is no overlay.
    DlgTuition* overlay = tuition::Overlay();
    tuition::SendPause(1);
    // Clip 6 needs a touch stick and a control type other than 1; type 1 or a missing stick gets
    // clip 7.
    const int anim = SoloStick() && TouchStick::GetCtrlType() != 1 ? 6 : 7;
    fplayer::character* clip = overlay->GetTuitionAnimCh(anim);
    if (!clip) {
        // Without the clip there would be nothing to press, so the step moves on, and step 7 lifts
        // the pause asked for above.
        next();
        return;
    }
    // Shown later, it would hide the one button that leads on, and the match would stay paused.
    SoloOverlayUp(*overlay);
    overlay->ShowBgMask(false);
    overlay->ShowEmptyBtn(true);
    const float w = GetClipMember(clip, "_width"), h = GetClipMember(clip, "_height");
    // The position is the clip's corner, so half its size is taken off the centre: a clip of 200
    // by 100 goes to {380, 270}.
    overlay->ShowTuitionAnim(true, anim, {kSoloResWidth * 0.5f - w * 0.5f, kSoloResHeight * 0.5f - h * 0.5f});
    overlay->InitBtnTotalToNext();
}

// Teaches moving in two ways. For control types other than 1 the response area, bubble and
// animation hang on the direct pad's clip. For type 1 no clip is used and a fixed point takes its
// place.
void TuitionSoloTeach::EnterJoystickStep()
{
    DlgTuition* overlay = tuition::Overlay();
    TuitionMgr* manager = TuitionMgr::s_instance.get();
    if (!IGM::s_instance || !manager)
        return;
    TouchStick* stick = SoloStick();
    if (TouchStick::GetCtrlType() != 1) {
        fplayer::character* pad = stick ? stick->FindChildCharacter("directpad") : nullptr;
        if (DlgHUD* hud = tuition::Hud())
            hud->ShowOrigTouchPad();
        if (pad) {
            // Shown by the animation after it, the overlay would hide the bubble.
            SoloOverlayUp(*overlay);
            const Point centre = SoloCentreOf(pad);
            std::vector<fplayer::character*> responding{pad};
            manager->InitResponseCh(kId, 11, stick, pad, &responding, {4, 4}, true, true, false, {0, 0}, true, true,
                                    centre);
            overlay->ShowTipBubbleBasedOnButton(true, tuition::Text(783), pad, {1.0f, 0.2f});
            overlay->ShowTuitionAnim(true, 0, centre);
        }
    } else {
        // Gives {672, 224} in menu space.
        const Point at{kSoloResWidth * 0.7f, kSoloResHeight * 0.35f};
        manager->InitResponseCh(kId, 11, stick, nullptr, nullptr, {3.2f, 3.2f}, true, true, false, {0, 0}, false, true,
                                at);
        Point pos = at, offset{0, 0};
        if (fplayer::character* clip = overlay->GetTuitionAnimCh(1)) {
            const float w = GetClipMember(clip, "_width"), h = GetClipMember(clip, "_height");
            // The animation is centred on the point and the bubble is pushed off it. A clip of 100
            // by 80 goes to {622, 184} and the bubble's offset is {70, 40}.
            pos = {at.X - w * 0.5f, at.Y - h * 0.5f};
            offset = {w * 0.7f, h * 0.5f};
        }
        overlay->ShowTuitionAnim(true, 1, pos);
        overlay->ShowTipBubbleBasedOnPos(true, tuition::Text(1388), at, offset, true);
    }
    // A hero already moving has done what the step teaches, so the step is left at once. For
    // control type 1 updateStepCondition repeats this test each frame.
    if (Hero* hero = ObjectMgr::FindHero(); hero && hero->IsMoving())
        SelfAdvance(12);
}

// Acts on the first row of step 17 that has a button and then stops. All of it, lifting the pause
// included, depends on finding that button. updateSpeedingCondition ends the step once energy is
// used.
void TuitionSoloTeach::EnterSpeedUpStep()
{
    DlgTuition* overlay = tuition::Overlay();
    TuitionMgr* manager = TuitionMgr::s_instance.get();
    for (const tuition_data& record : m_tuitionData) {
        fplayer::character* button = record.focus.focusCh;
        if (record.step != 17 || !button)
            continue;
        tuition::SendPause(0);
        DlgBase* dlg = record.focus.dlg;
        std::vector<fplayer::character*> responding{button};
        if (manager)
            manager->InitResponseCh(kId, 17, dlg, button, &responding, {3.5f, 3.5f}, true, true, false, {0, 0}, true,
                                    false, {0, 0});
        overlay->ShowTuitionAnim(true, 3, SoloCentreOf(button));
        overlay->ShowTipBubbleBasedOnButton(true, tuition::Text(1208), button, {1.5f, 1.5f});
        return;
    }
}

// Finishing and setting the local quest flag happen even without a session; only the reports below
// need one.
void TuitionSoloTeach::EndTutorial()
{
    tuition::ShowHudTarget();
    tuition::SendPause(0);
    finish();
    g_mapTaskFinish[kSoloNewcomerQuest] = true;
    CGameSession* session = SoloSession();
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    GameRoomUser* user = game ? game->GetCurUser() : nullptr;
    if (!session)
        return;
    if (user && !IsTaskDone(kSoloNewcomerQuest))
        session->SendCompleteNewbieQuest(user->m_userId, kSoloNewcomerQuest);
    // Sent whether or not the user is known, so the match ends in both cases.
    session->SendFinishGame(1);
    // Saved only for a user below level 3 who has the guide recorded but not yet this tutorial. A
    // level 2 user with both recorded sends nothing here.
    if (user && user->m_level < 3 && TuitionParser::HasTuitionLoad(kSoloGuideTutorial) && !TuitionParser::HasTuitionLoad(kId))
        session->SendAccountSaveLoadSave(0, kId);
}

void TuitionSoloTeach::updateStepCondition(int ms)
{
    // A step that moved itself on is not tested further until updateStep has entered the new one.
    if (m_bSelfAdvanced)
        return;
    updateTeachTargetAnim(ms);
    if (m_step == 11 && SoloStick() && TouchStick::GetCtrlType() == 1)
        if (Hero* hero = ObjectMgr::FindHero(); hero && hero->IsMoving())
            SelfAdvance(12);
    updateSpeedingCondition(ms);
    updateThrowItemCondition(ms);
    updateEatByLevel();
    updateEatCoinCondition(ms);
    updateTimers(ms);
}

// Shows the well-done mark and then leaves the step. At a steady 100 ms a frame the timer reaches
// 200 in the second frame, when the mark appears, and 3000 in the thirtieth, when the step
// changes.
void TuitionSoloTeach::updateTeachTargetAnim(int ms)
{
    if (m_step != 14 && m_step != 20 && m_step != 27 && m_step != 33)
        return;
    DlgHUD* hud = tuition::Hud();
    IGM* igm = IGM::s_instance.get();
    // The mark belongs to the HUD, so an open in-match menu is closed and the HUD brought back.
    if (DlgBase* options = igm ? igm->GetDlg(IGM::DLG_IN_GAME_MENU) : nullptr; options && options->IsShow()) {
        options->ShowNotEffect(false);
        if (hud)
            hud->Show(true);
    }
    const int frame = std::min(ms, kSoloWellDoneClampMs);
    // Zero means not started. The first frame only stores its time, so the mark comes in the
    // second frame at the earliest.
    if (m_stepTimer == 0) {
        m_stepTimer = frame;
        return;
    }
    if (m_stepTimer < 1)
        return;
    const int before = m_stepTimer;
    m_stepTimer += frame;
    if (m_stepTimer < kSoloWellDoneMarkMs)
        return;
    // Comparing the time before this frame tells whether the mark's moment was crossed just now,
    // so the mark is switched on once and not in each later frame.
    if (before < kSoloWellDoneMarkMs) {
        if (hud)
            hud->SetWellDoneVisible(true);
    } else if (m_stepTimer >= kSoloWellDoneMoveMs) {
        if (TuitionMgr* manager = TuitionMgr::s_instance.get()) {
            if (m_step == 27)
                manager->SetStep(48);
            else
                manager->Next();
        }
        m_stepTimer = 0;
    }
}

// Steps 17 to 19 form a chain: 17 waits for the speed-up, 18 shows the fish's line and 19 holds it
// for 4000 ms. The else-if branches keep a change from 17 to 18 from being handled twice in one
// call.
void TuitionSoloTeach::updateSpeedingCondition(int ms)
{
    TuitionMgr* manager = TuitionMgr::s_instance.get();
    Hero* hero = ObjectMgr::FindHero();
    if (m_step == 19) {
        m_stepTimer += ms;
        if (m_stepTimer > kSoloSpeedingMs) {
            m_stepTimer = 0;
            SelfAdvance(20);
        }
    } else if (m_step == 17) {
        // Energy below the full amount for the hero's tuning level is taken as the sign of a
        // speed-up.
        if (hero && manager && hero->m_energy < float(_fishEnergyMax[GameUnit::TuningLevel(hero->GetLevel())]))
            manager->SetStep(18);
    } else if (m_step == 18 && hero) {
        SelfAdvance(19);
        const tuition_data* record = FindRecord(17);
        if (DlgTuition* overlay = tuition::Overlay(); overlay && record && record->focus.focusCh)
            SoloShowFish(*overlay, 785);
    }
}

void TuitionSoloTeach::updateThrowItemCondition(int ms)
{
    Hero* hero = ObjectMgr::FindHero();
    if (!hero)
        return;
    const bool holdsThrowable = IsManualHitItem(hero->GetItemTypeInUI(0));
    if ((m_step == 30 || m_step == 31) && holdsThrowable) {
        SelfAdvance(32);
        m_throwTimer = 0;
    } else if (m_step == 32 && !holdsThrowable) {
        // An empty slot does not send the step back at once. More than 2000 ms must add up, which
        // leaves a throw time to take effect and be counted by addThrewItemCount.
        m_throwTimer += ms;
        if (m_throwTimer > kSoloNoItemMs) {
            SelfAdvance(31);
            m_throwTimer = 0;
        }
    }
}

// Level 1 sends step 40 back to 38, and a higher level brings 38 on to 40. Once eatFishSuccess has
// counted three fish, m_eatCount is 3 and the steps no longer swap.
void TuitionSoloTeach::updateEatByLevel()
{
    Hero* hero = ObjectMgr::FindHero();
    if (!hero || m_eatCount > 2)
        return;
    if (m_step == 40 && hero->GetLevel() == 1)
        SelfAdvance(38);
    else if (m_step == 38 && hero->GetLevel() > 1)
        SelfAdvance(40);
}

void TuitionSoloTeach::updateEatCoinCondition(int)
{
    if (m_step != 12 && m_step != 13 && m_step != 26)
        return;
    Hero* hero = ObjectMgr::FindHero();
    int score = 0;
    if (!hero || !SoloHeroScore(*hero, score))
        return;
    TuitionMgr* manager = TuitionMgr::s_instance.get();
    if (m_step == 12 && score >= move_tip_tar_score)
        SelfAdvance(13);
    else if ((m_step == 12 || m_step == 13) && score >= small_coin_tar_score && manager)
        manager->SetStep(14);
    else if (m_step == 26 && score >= big_coin_tar_score && manager)
        manager->SetStep(27);
}

// m_stepTimer has two uses here. In steps 31 and 32 zero means no bubble is up, and the entry
// actions of both leave the timer alone, so the bubble's 5000 ms run on across them. In step 48 it
// counts from the zero set at entry.
void TuitionSoloTeach::updateTimers(int ms)
{
    if ((m_step == 31 || m_step == 32) && m_stepTimer >= 1) {
        m_stepTimer += ms;
        if (m_stepTimer > kSoloBubbleMs) {
            m_stepTimer = 0;
            if (DlgTuition* overlay = tuition::Overlay())
                overlay->ShowFishBubble(false, tuition::Text(1380), false, nullptr, 0, 0, 0);
        }
    } else if (m_step == 48) {
        m_stepTimer += ms;
        if (m_stepTimer > kSoloEndMs) {
            m_stepTimer = 0;
            SelfAdvance(49);
        }
    }
}

// Redraws the pointers each frame because the hero and the targets move. The arguments repeat
// those in EnterStep and must stay the same, or a pointer would change after its first frame. Step
// 23 gets its pointer only here.
void TuitionSoloTeach::updateDrawArrow()
{
    if (!SoloInTeachingMatch())
        return;
    DlgTuition* overlay = tuition::Overlay();
    if (tuition::GameOver()) {
        if (overlay)
            overlay->Show(true);
        return;
    }
    Hero* hero = ObjectMgr::FindHero();
    if (!hero)
        return;
    switch (m_step) {
    case 23: hero->DrawArrowOnNPC(11, {0, 0}); break;
    case 30:
    case 31: hero->DrawArrowOnNearestManualNPC(); break;
    case 32: hero->DrawArrowOrHandOnAI(-1, false, 2); break;
    case 37:
    case 38: hero->DrawArrowOnNPC(0, {0, 0}); break;
    case 40: hero->DrawArrowOrHandOnAI(0, true, 0); break;
    default: break;
    }
}

void TuitionSoloTeach::eatFishSuccess(GameUnit* unit)
{
    if (!unit || !SoloInTeachingMatch())
        return;
    if (m_step == 37 && unit->GetItemType() == 0) {
        SelfAdvance(39);
        m_eatCount = 0;
    } else if (m_step == 40 && dynamic_cast<GameNPC*>(unit) && IsKindOf(unit->GetUInt32Value(0), KIND_NPC)) {
        // The computer-controlled fish the step points at.
        if (m_eatCount++ > 1)
            SelfAdvance(41);
    }
}

// Throws 1 to 4 go back to step 31 for another item; the fifth goes to 33 and takes the counter
// off the HUD.
void TuitionSoloTeach::addThrewItemCount()
{
    ++m_throwCount;
    DlgHUD* hud = tuition::Hud();
    if (hud)
        hud->ShowSoloTeachThrewItemInfo(true, kThrowsToDo, m_throwCount);
    TuitionMgr* manager = TuitionMgr::s_instance.get();
    if (m_throwCount < kThrowsToDo) {
        if (manager)
            manager->SetStep(31);
        if (m_throwCount == 1) {
            if (DlgTuition* overlay = tuition::Overlay())
                SoloShowFish(*overlay, 1380);
            // Starting at 1 and not 0 tells updateTimers that a bubble is up. Only the first throw
            // shows one.
            m_stepTimer = 1;
        }
    } else if (m_throwCount == kThrowsToDo) {
        if (manager)
            manager->SetStep(33);
        if (hud)
            hud->ShowSoloTeachThrewItemInfo(false, kThrowsToDo, m_throwCount);
    }
}
