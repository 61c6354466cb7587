#pragma once
// The overlay's gamepad focus cursor ("focuszu"): four corner clips that would frame the
// focused control. Navigation is dormant, so it is bound and stays hidden.
#include "Game/menu/DlgBase.h"

class DlgGamepadCursor : public DlgBase {
public:
    DlgGamepadCursor(BaseMenu* menu, const char* clip, DlgBase* parent = nullptr);

    // The corners are "focus01" to "focus04" under the dialog's clip.
    bool Init() override;
    bool IsShow() override;
    void RegisterDisplayCallback(SwfDisplayCallback) override {}
    fplayer::character* GetCorner(int i) const { return i >= 0 && i < 4 ? m_pFocus[i] : nullptr; }

private:
    fplayer::character* m_pFocus[4] = {};
};
