/*
 * Gives tutorial steps short calls that look up a singleton, fetch the dialog or ground they need
 * from it and act on it. The lookup is repeated on each call and nothing is cached, so a menu or
 * match that comes or goes between two steps is noticed.
 */
#include "Game/menu/TuitionOverlay.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/menu/DlgHUD.h"
#include "Game/menu/DlgTuition.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "Game/strings/StringManager.h"

namespace tuition {

DlgTuition* Overlay()
{
    CGM* cgm = CGM::s_instance.get();
    return cgm ? dynamic_cast<DlgTuition*>(cgm->GetDlg(CGM::DLG_TUITION)) : nullptr;
}

void HideOverlay()
{
    if (DlgTuition* overlay = Overlay(); overlay && overlay->IsShow())
        overlay->Show(false);
}

std::string Text(int id)
{
    const char* text = CStringManager::GetString(id);
    // Building a std::string from a null pointer is undefined, so a missing text becomes an empty
    // one.
    return text ? text : "";
}

void SendPause(int pause)
{
    if (CGameSession* session = CGameSession::s_instance.get())
        session->SendPauseGame(pause);
}

PlayGround* Ground()
{
    ObjectServer* server = ObjectServer::s_instance.get();
    return server ? server->GetPlayGround() : nullptr;
}

// Without a ground this is false, so false does not prove that a match is running. Paused answers
// the same way.
bool GameOver()
{
    PlayGround* ground = Ground();
    return ground && ground->m_gameOver;
}

bool Paused()
{
    PlayGround* ground = Ground();
    return ground && ground->m_pauseWithSafeRing;
}

DlgHUD* Hud()
{
    IGM* igm = IGM::s_instance.get();
    return igm ? dynamic_cast<DlgHUD*>(igm->GetDlg(IGM::DLG_HUD)) : nullptr;
}

void ShowGroup(DlgTuition& overlay, int pos) { overlay.ShowButtonGroup(pos, Text(823), Text(187)); }

void ShowBar(DlgTuition& overlay)
{
    ShowGroup(overlay, 0);
    overlay.ShowBgMask(true);
    overlay.ShowEmptyBtn(true);
}

void ShowMermaid(DlgTuition& overlay, int text) { overlay.ShowMermaidTip(true, true, Text(text)); }

void ShowHudTarget()
{
    if (DlgHUD* hud = Hud()) {
        hud->m_tutorialTip = true;
        hud->ShowTarget();
    }
}

} // namespace tuition
