#pragma once
// The unlock tips: the per-user counters of the functions tipped and clicked, and the function
// buttons of the screens (the level gates are the game's, Game/game/FunctionUnlocks.h).
#include "Game/game/FunctionUnlocks.h"
#include "base/proto/UserId.h"
#include "base/thread/Singleton.h"

#include <vector>

class BaseMenu;
class DlgBase;
namespace fplayer {
class character;
}

class UnlockFunctionMgr : public Singleton<UnlockFunctionMgr> {
public:
    // A function button of a screen.
    struct FunctionData {
        DlgBase* m_dlg = nullptr;
        int m_id = 0; // the function kind
        int m_level = 0; // its unlock level
        fplayer::character* m_btn = nullptr;
    };
    // A button that follows a function's lock.
    struct RelatedButton {
        DlgBase* m_dlg = nullptr;
        fplayer::character* m_btn = nullptr;
    };

    void Update(int) {}
    // The screens hand over their function buttons; none is kept yet.
    void InitFunctionData(BaseMenu*, DlgBase*, int, fplayer::character*, fplayer::character*,
                          fplayer::character*, fplayer::character*)
    {
    }
    void InitFunctionRelatedButton(BaseMenu*, DlgBase*, fplayer::character*, int, int) {}

    // The first account record of a user sets its counters; a new user on the device owns every
    // function of its level already, so those raise no tips.
    void InitFuncTipConfig(int level);
    int GetFuncTippedAndClickedConfig() const;
    int GetFuncTippedConfig() const;
    // Only a higher value is stored.
    void SaveFuncTippedConfig(int n);
    // Stored when forced or when the user has the key already.
    void SaveFuncTippedAndClickedConfig(int n, bool force);

    // The next function record whose tip is due, or null.
    const FunctionData* GetButtonDataThatNeedsFunctionTip() const;
    bool SetFunctionTip();
    void SetUpdateFuntionShow(bool update, const _UserId& user)
    {
        m_updateFunctionShow = update;
        m_user = user;
    }
    void SetForceUpdateFunction(bool force) { m_updateFunctionShow = force; }
    void SetForceHideUnlockTip(bool hide) { m_forceHideUnlockTip = hide; }
    bool IsShowFuncTip() const { return m_tipIndex != -1; }
    // Forgets the records of a released dialog.
    void ClearData(DlgBase* dlg);

    std::vector<FunctionData> m_functionData;
    std::vector<RelatedButton> m_relatedButtons;
    _UserId m_user;
    bool m_updateFunctionShow = true;
    bool m_tipPending = false;
    bool m_forceHideUnlockTip = false;
    int m_tipIndex = -1;
};
