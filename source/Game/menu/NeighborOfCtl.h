#pragma once
// One control of a dialog as the game-controller focus sees it: the button clip, its
// rectangle in stage units, the container it lies in and its neighbours in the four directions.
#include <boost/shared_ptr.hpp>

namespace fplayer {
class character;
}
class BaseMenu;
class DlgBase;

struct NeighborOfCtl {
    fplayer::character* m_pCtl = nullptr;
    boost::shared_ptr<NeighborOfCtl> m_neighbors[4];
    // left, top, right, bottom
    int m_rect[4] = {0, 0, 0, 0};
    // The container; a container points to itself.
    boost::shared_ptr<NeighborOfCtl> m_scroll;
    BaseMenu* m_pMenu = nullptr;
    DlgBase* m_pDlg = nullptr;
    bool m_bActive = false;

    ~NeighborOfCtl()
    {
        m_scroll.reset();
        for (int i = 3; i >= 0; --i)
            m_neighbors[i].reset();
    }
};
