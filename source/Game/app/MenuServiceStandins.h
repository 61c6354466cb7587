#pragma once
// Stand-ins for what the menu base uses of services not built yet: the UI click sounds and
// server waits of the menu framework's other share, its game-controller manager and special
// indicator, the tutorial, the feature-unlock manager and the aquarium's target selection.
// Each keeps its callers' contract with the least behaviour; their own code replaces them.
#include "Game/menu/NeighborOfCtl.h"
#include "base/thread/Singleton.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <boost/shared_ptr.hpp>

#include <map>
#include <set>
#include <string>
#include <vector>

class DlgBase;
struct _UserId;
namespace vkrn {
class vkrn_client;
}

// Stands for the UI sound player: records what it is asked to play while UI sounds are on.
class SfxUI {
public:
    enum UI_SOUND_INDEX { UI_SOUND_WINDOW_OPEN = 5, UI_SOUND_CLICK = 8, UI_SOUND_CLOSE = 64 };
    static void EnableUISound(bool on);
    static bool IsUISoundEnabled();
    static void Play2DSfx(UI_SOUND_INDEX index, fplayer::character* ch, unsigned long long delay);
    // The sounds played since the last call, oldest first (game thread).
    static std::vector<int> TakePlayed();
};

// Stands for the server-wait indicator: a set of wait ids.
class UIWaitMgr : public Singleton<UIWaitMgr> {
public:
    void Begin(int id) { m_waits.insert(id); }
    bool IsWaiting() const { return !m_waits.empty(); }
    void Terminate(int id, bool) { m_waits.erase(id); }
    void TerminateAll(bool) { m_waits.clear(); }

private:
    std::set<int> m_waits;
};

// Stands for the game-controller manager: the open dialogs (most recent last), the control
// set and the focused control. Handing controls over keeps nothing, as in the real one.
class GamepadMgr : public Singleton<GamepadMgr> {
public:
    typedef boost::shared_ptr<NeighborOfCtl> Ctl;

    void settleNeighOfCtls(bool) { ++m_settleCount; }
    void RemoveCtlFromCtls(Ctl ctl);
    void AddCtlToCtls(std::vector<Ctl>&) {}
    // The ancestors of ctl below the dialog's clip include the parent of scroll.
    bool IsCtlInScroll(fplayer::character* ctl, fplayer::character* scroll, DlgBase* dlg);
    void RemoveOpenDlg(DlgBase* dlg);

    std::vector<DlgBase*> m_openDlgs;
    std::vector<Ctl> m_ctls;
    Ctl m_focus;
    int m_settleCount = 0;
};

// Stands for the in-match special indicator the managers update each frame.
class SpecialIndicator {
public:
    virtual ~SpecialIndicator() {}
    virtual void UpdateIndicator() { ++m_updates; }
    virtual void UnregistOwner(const fplayer::character* owner, bool) { m_lastUnregistered = owner; }

    int m_updates = 0;
    const fplayer::character* m_lastUnregistered = nullptr;
};

// Stands for the tutorial manager (absent outside a tutorial): switches and a list of the
// characters the running step waits for.
class TuitionMgr : public Singleton<TuitionMgr> {
public:
    bool IsClickForbidden() const { return m_clickForbidden; }
    bool HasResponCh() const { return !m_responseChs.empty(); }
    bool OnClickResponseCh(fplayer::character* ch, const RoradeVO::Cursor&) const { return IsResponse(ch); }
    bool IsResponseClick(fplayer::character* ch, const RoradeVO::Cursor&) const { return IsResponse(ch); }
    int GetCurTuitionType() const { return m_type; }
    bool IsEditedByTE(int) const { return m_editedByTE; }
    void Next() { ++m_nextCount; }
    bool IsDrawFocusMask() const { return m_drawFocusMask; }
    // Forgets the response characters that lie in the dialog's clip.
    void ClearResponseCh(DlgBase* dlg);
    void Finish(bool) { ++m_finishCount; }

    // The tutorial script parser's record of the last click.
    static fplayer::character* s_lastClicked;
    static RoradeVO::Cursor s_lastCursor;

    bool m_clickForbidden = false;
    bool m_drawFocusMask = false;
    bool m_editedByTE = false;
    int m_type = 0;
    int m_nextCount = 0;
    int m_finishCount = 0;
    std::vector<fplayer::character*> m_responseChs;

private:
    bool IsResponse(const fplayer::character* ch) const;
};

// Stands for the feature-unlock manager: forgets nothing it does not hold.
class UnlockFunctionMgr : public Singleton<UnlockFunctionMgr> {
public:
    void ClearData(DlgBase*) {}
};

// Stands for the home aquarium's target selection: -1 while none is pending.
class Aquarium : public Singleton<Aquarium> {
public:
    int GetSelectTargetIndex() const { return m_selectTargetIndex; }
    void FishSwimBack() {}

    int m_selectTargetIndex = -1;
};

// Stands for the game session: its platform client (null until a session exists) and the
// VIP values of the members of its two rooms (-1: a member without VIP); it notes the control
// modes it is asked to send and the reconnects it is told to stop.
class CGameSession : public Singleton<CGameSession> {
public:
    // False when the user is not a member of that room (0 or 1).
    bool GetGameRoomUserVip(int room, const _UserId& user, int& vip) const;
    void DropReconnectMgr() { ++m_droppedReconnects; }
    void SendGameControlModeConfig(int mode) { m_sentControlModes.push_back(mode); }

    int m_droppedReconnects = 0;
    std::vector<int> m_sentControlModes;

    vkrn::vkrn_client* m_client = nullptr;
    std::map<std::string, int> m_roomVip[2];
};

// Stands for the outside channel's login (release region "tw" only): null until one exists.
class ChannelVODere {
public:
    // Forgets the channel's stored login.
    void removeLocalInfo() { ++m_removedLocalInfo; }
    int m_removedLocalInfo = 0;
};
extern ChannelVODere* g_pChannel;
