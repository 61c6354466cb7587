// The home screen's answers to tutorial steps about its flexible menu.
#include "Game/menu/CFlexibleMenu.h"
#include "Game/menu/DlgAquarium.h"

// Without a flexible menu the answer is false, the same as for a menu at rest.
bool DlgAquarium::IsMenuIceAnimPlaying() const { return m_pFlexibleMenu && m_pFlexibleMenu->IsMenuIceAnimPlaying(); }

bool DlgAquarium::IsMenuWindowAnimPlaying() const { return m_pFlexibleMenu && m_pFlexibleMenu->IsWindowAnimPlaying(); }

// False can mean "not yet played" or "no flexible menu"; a caller cannot tell the two apart.
bool DlgAquarium::IsMenuIceAnimPlayed(fplayer::character* btn) const
{
    return m_pFlexibleMenu && m_pFlexibleMenu->IsMenuIceAnimPlayed(btn);
}

// Does nothing without a flexible menu, so a tutorial step may call it at any time.
void DlgAquarium::PlayMenuIceAnimForTuition(fplayer::character* btn)
{
    if (m_pFlexibleMenu)
        m_pFlexibleMenu->PlayMenuIceAnimForTution(btn);
}

void DlgAquarium::SetMenuShake(fplayer::character* btn)
{
    if (m_pFlexibleMenu)
        m_pFlexibleMenu->SetMenuShake(btn);
}
