/*
 * Runs tutorials whose steps come from the tutorial script, teachings that start by themselves on
 * the home screen, and a three-step guide that draws its own bubbles. Starting a scripted one sets
 * its type in the shared TuitionParser and takes the step count from it; each update then hands
 * the frame to that parser. The guide does not use the parser's Update and acts only when a step
 * has changed. Once finished, both kinds just keep the overlay hidden.
 */
#include "Game/menu/Tuitions.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/app/GameThread.h"
#include "Game/game/Game.h"
#include "Game/game/TuitionParser.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/DlgNewGameMode.h"
#include "Game/menu/DlgTuition.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuStore.h"
#include "Game/menu/TuitionMgr.h"
#include "Game/menu/TuitionOverlay.h"
#include "Game/strings/StringManager.h"
#include "fplayer/src/fplayer/character.h"

namespace {

bool LobbyDialogShown(unsigned slot)
{
    LGM* lgm = LGM::s_instance.get();
    DlgBase* dlg = lgm ? lgm->GetDlg(slot) : nullptr;
    return dlg && dlg->IsShow();
}

} // namespace

void TuitionManualStart::init()
{
    resetEditTuition();
    m_bSaveConfig = false;
    TuitionParser* parser = TuitionParser::instance();
    // The parser is shared, so the type is set before the search that finds the first row and
    // counts the steps.
    parser->SetTuitionType(getTEId());
    m_stepCount = parser->FindFirstTuitionAndSumStep();
}

void TuitionManualStart::start()
{
    init();
    BaseTuition::start();
}

void TuitionManualStart::reset()
{
    BaseTuition::reset();
    resetEditTuition();
}

void TuitionManualStart::update(int ms)
{
    if (isFinish()) {
        tuition::HideOverlay();
        return;
    }
    TuitionParser::instance()->Update(ms);
}

// Reached from the inherited start through the virtual call.
void TuitionDress::init()
{
    m_bSaveConfig = false;
    TuitionParser* parser = TuitionParser::instance();
    parser->SetTuitionType(getTEId());
    m_stepCount = parser->FindFirstTuitionAndSumStep();
}

void TuitionTask::start()
{
    init();
    reset();
    BaseTuition::start();
}

void TuitionTask::update(int ms)
{
    // Finished here, it still hides its page: the manager forgets it after this frame.
    if (!isFinish() && STOREM::s_instance.get())
        finish();
    TuitionManualStart::update(ms);
}

// Gives 1 only if no listed dialog is open, no match is on, this teaching is not recorded and the
// user's level is exactly the listed one.
int TuitionFuncTeach::isCanTrigger()
{
    Game* game = Game::s_instance.get();
    if ((game && game->m_vecNewbieReward.empty()) || g_showReefGemPlus)
        return 0;
    if (CGM* cgm = CGM::s_instance.get())
        for (unsigned slot : {unsigned(CGM::DLG_MSGBOX), unsigned(CGM::DLG_OBTAIN_GOODS), unsigned(CGM::DLG_REWARD),
                              unsigned(CGM::DLG_NEWBIE_REWARD), unsigned(CGM::DLG_MSG_VIP_BOX),
                              unsigned(CGM::DLG_NOTICE_BOARD)})
            if (DlgBase* dlg = cgm->GetDlg(slot); dlg && dlg->IsShow())
                return 0;
    if (LGM* lgm = LGM::s_instance.get()) {
        auto* home = dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM));
        if (LobbyDialogShown(LGM::DLG_TASK) || !home || !home->IsShow() || home->IsPopUpWIndowsShow())
            return 0;
    }
    if (TuitionParser::HasTuitionLoad(getType()))
        return 0;
    CGameSession* session = CGameSession::s_instance.get();
    if (session && session->IsCurUserInGame())
        return 0;
    TuitionMgr* manager = TuitionMgr::s_instance.get();
    if (!manager)
        return 0;
    int level = -1;
    // The list sets an order as well as levels: teachings listed earlier must be recorded first.
    // With {20, 3} and {21, 5}, id 21 waits for 20 and starts at level 5, but no longer at 6. An
    // id that is not listed keeps level -1.
    for (const auto& [id, needed] : manager->m_funcTeachList) {
        if (id == getType()) {
            level = needed;
            break;
        }
        if (!TuitionParser::HasTuitionLoad(id))
            return 0;
    }
    const GameRoomUser* user = game ? game->GetCurUser() : nullptr;
    if (!user)
        return 0;
    if (level != user->m_level || user->m_level > auto_trigger_tuition_level_limit)
        return 0;
    return 1;
}

void TuitionGuide::init()
{
    m_stepCount = 3;
    m_bSaveConfig = false;
}

void TuitionGuide::start()
{
    BaseTuition::start();
    init();
}

void TuitionGuide::reset()
{
    BaseTuition::reset();
    resetEditTuition();
}

void TuitionGuide::finish()
{
    // Saved through the session, and only while the guide is the current tutorial, since
    // m_bSaveConfig is off.
    TuitionMgr* manager = TuitionMgr::s_instance.get();
    if (manager && manager->IsCurTuitionType(15))
        if (CGameSession* session = CGameSession::s_instance.get())
            session->SendAccountSaveLoadSave(0, 15);
    BaseTuition::finish();
}

void TuitionGuide::update(int)
{
    if (isFinish()) {
        tuition::HideOverlay();
        return;
    }
    if (!m_bStepChanged)
        return;
    // Sends 5000 to 5002, once for each step change.
    if (m_step >= 0 && m_step <= 2)
        if (CGameSession* session = CGameSession::s_instance.get())
            session->SendActionLog(uint32_t(5000 + m_step));
    m_bStepChanged = false;
    // Step 2 is logged but has no bubble or pointer.
    if (m_step == 2)
        return;
    if (m_step == 0)
        g_start_tuition_as_newcomer = true;
    const tuition_data* record = FindRecord(m_step);
    fplayer::character* ch = record ? record->focus.focusCh : nullptr;
    DlgTuition* overlay = tuition::Overlay();
    if (!ch || !overlay)
        return;
    const float x = DlgBase::GetChrCenterSwfX(ch), y = DlgBase::GetChrCenterSwfY(ch);
    const float w = GetClipMember(ch, "_width"), h = GetClipMember(ch, "_height");
    if (m_step == 1) {
        overlay->ShowTipBubbleBasedOnButton(true, CStringManager::GetString(2050), ch, {1.0f, -0.6f});
        // For a button of 100 by 40 centred at {480, 600} this gives {510, 580}; the formula for
        // step 0 would give {480, 588}.
        overlay->ShowTuitionAnim(true, 24, {x + w * 0.3f, y - h * 0.5f});
    } else {
        overlay->ShowTipBubbleBasedOnButton(true, CStringManager::GetString(1465), ch, {1.0f, -1.0f});
        overlay->ShowTuitionAnim(true, 25, {x, y - h * 0.3f});
    }
}
