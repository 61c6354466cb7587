#pragma once
// An open/close effect a dialog may own. While it runs it calls the dialog's
// ShowEffectUpdate, and ShowEffectFinish when it ends.
#include "eng/core/SColor.h"

#include <algorithm>
#include <vector>

class DlgBase;

class DlgShowEffect {
public:
    virtual ~DlgShowEffect() {}
    virtual void update(int ms) = 0;
    virtual void begin(bool show) = 0;
    // A running effect meets Show(true) again.
    virtual void restart() = 0;
    virtual bool isIdle() const = 0;

    void RemoveDlg(DlgBase* dlg) { m_dlgs.erase(std::remove(m_dlgs.begin(), m_dlgs.end(), dlg), m_dlgs.end()); }

    // The colour the dialog's display callbacks draw with.
    eng::video::SColor m_color;
    std::vector<DlgBase*> m_dlgs;
};
