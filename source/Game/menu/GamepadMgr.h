#pragma once
// The game-controller focus: focusable controls as nodes with four neighbours, a scroll
// container and a rectangle, one node focused. Navigation itself is dormant here (update and
// drawing do nothing, registering adds nothing); what stays is the bookkeeping the dialogs
// use: removing a node with its neighbours relinked, the default focus, the scroll
// membership test, and the stack of open dialogs.
#include "Game/menu/NeighborOfCtl.h"
#include "base/thread/Singleton.h"

#include <boost/shared_ptr.hpp>

#include <vector>

class DlgBase;
namespace fplayer {
class character;
}

class GamepadMgr : public Singleton<GamepadMgr> {
public:
    typedef boost::shared_ptr<NeighborOfCtl> Ctl;

    GamepadMgr();
    ~GamepadMgr() override;

    void Update(int) {}
    void Render() {}
    void AddCtlToCtls(std::vector<Ctl>&) {}
    // Gives the focus to the first node when none has it.
    void settleNeighOfCtls(bool);
    void RemoveCtlFromCtls(Ctl ctl);
    // Removes a node: links to it close over the gap, a deleted container lets its nodes go,
    // and with dropFocus the focus leaves it.
    void DeleteACtl(Ctl ctl, bool dropFocus);
    // Whether ctl lies inside the clip that holds scroll, looking no higher than dlg's clip.
    bool IsCtlInScroll(fplayer::character* ctl, fplayer::character* scroll, DlgBase* dlg);
    // The open dialogs, most recent last.
    void RemoveOpenDlg(DlgBase* dlg);

    Ctl m_focus;
    Ctl m_default;
    std::vector<Ctl> m_ctls;
    std::vector<DlgBase*> m_openDlgs;
};
