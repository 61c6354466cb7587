/*
 * Keeps the list of focusable nodes, the focused one and the open dialogs consistent as controls
 * go away. Nodes are shared pointers that refer to each other, so removal has to mend the links in
 * the remaining nodes as well as erase the list entry.
 */
#include "Game/menu/GamepadMgr.h"

#include "Game/menu/DlgBase.h"
#include "fplayer/src/fplayer/character.h"

#include <algorithm>

GamepadMgr::GamepadMgr() : m_default(new NeighborOfCtl)
{
    const int rect[4] = {100, 100, 101, 101};
    std::copy(rect, rect + 4, m_default->m_rect);
    m_default->m_bActive = true;
}

GamepadMgr::~GamepadMgr()
{
    // Links between nodes (a container points to itself) would keep them alive.
    for (const Ctl& ctl : m_ctls) {
        ctl->m_scroll.reset();
        for (Ctl& n : ctl->m_neighbors)
            n.reset();
    }
}

void GamepadMgr::settleNeighOfCtls(bool)
{
    // An existing focus is kept, and an empty list leaves it null.
    if (!m_focus && !m_ctls.empty())
        m_focus = m_ctls.front();
}

void GamepadMgr::RemoveCtlFromCtls(Ctl ctl)
{
    if (std::find(m_ctls.begin(), m_ctls.end(), ctl) != m_ctls.end())
        DeleteACtl(ctl, true);
}

// The pointer is taken by value, which keeps the node alive while its links are read and its list
// entry is erased.
void GamepadMgr::DeleteACtl(Ctl ctl, bool dropFocus)
{
    if (!ctl || !ctl->m_pCtl)
        return;
    auto found = std::find(m_ctls.begin(), m_ctls.end(), ctl);
    if (ctl->m_bActive) {
        // A container is recognised by its scroll link pointing to itself.
        const bool container = ctl->m_scroll == ctl;
        for (const Ctl& node : m_ctls) {
            // Each link takes over the removed node's link in the same direction: if A has B on
            // one side and B has C there, removing B joins A to C.
            for (int dir = 0; dir < 4; ++dir)
                if (node->m_neighbors[dir] == ctl)
                    node->m_neighbors[dir] = ctl->m_neighbors[dir];
            if (container && node->m_scroll == ctl)
                node->m_scroll.reset();
        }
    }
    if (m_focus == ctl && dropFocus)
        m_focus.reset();
    if (found != m_ctls.end())
        m_ctls.erase(found);
}

bool GamepadMgr::IsCtlInScroll(fplayer::character* ctl, fplayer::character* scroll, DlgBase* dlg)
{
    if (!ctl || !scroll)
        return false;
    const fplayer::character* holder = scroll->get_parent();
    const fplayer::character* top = dlg ? dlg->GetDlgCharacter() : nullptr;
    for (fplayer::character* up = ctl->get_parent(); up; up = up->get_parent()) {
        // The holder is tested before the dialog's clip, so a scroll placed directly in that clip
        // still counts.
        if (up == holder)
            return true;
        if (up == top)
            return false;
    }
    return false;
}

void GamepadMgr::RemoveOpenDlg(DlgBase* dlg)
{
    m_openDlgs.erase(std::remove(m_openDlgs.begin(), m_openDlgs.end(), dlg), m_openDlgs.end());
}
