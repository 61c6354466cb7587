/*
 * Finds the popup's clips, starts hidden, and turns a click into closing or opening the aquarium
 * dialog's mode page. Both entries lead to the same tab.
 */
#include "Game/menu/SubDlgCreatMode.h"

#include "Game/menu/BaseMenu.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/MenuText.h"
#include "fplayer/src/fplayer/character.h"

#include <cstdio>

bool SubDlgCreatMode::Init()
{
    DlgBase::Init();
    m_title = FindUnder("txtabout");
    m_btnClose = FindUnder("btnWindowClose");
    for (int i = 0; i < kEntries; ++i) {
        m_entries[i] = FindUnder(NumberedName("bgmodel%02d", i + 1).c_str());
    }
    Show(false);
    return true;
}

bool SubDlgCreatMode::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (!ch)
        return false;
    if (ch == m_btnClose) {
        Show(false);
        return true;
    }
    for (fplayer::character* entry : m_entries) {
        if (!entry || !BaseMenu::IsChildOf(entry, ch))
            continue;
        LGM* lgm = LGM::s_instance.get();
        // Without that dialog the click is still consumed, so it does not count as unhandled.
        if (auto* home = lgm ? dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM)) : nullptr)
            home->EnterGameModePage(this, true, false, kCreateTab);
        return true;
    }
    return false;
}
