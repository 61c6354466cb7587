#pragma once
// Two two-way choices, environment effects and video quality; stored when the page is left.
#include "Game/menu/DlgBase.h"

class DlgSettingPerformance : public DlgBase {
public:
    // The two settings' keys, in row order.
    static const char s_performaceSaveString[2][32];

    DlgSettingPerformance(BaseMenu* menu, const char* clipName);

    bool Init() override;
    void _InitText() override;
    void Show(bool show) override;
    bool onPressed(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool onReleased(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return true; }
    bool onDragged(char*, const fplayer::character*, int, const RoradeVO::Cursor&) override { return true; }
    bool onClicked(char* path, const fplayer::character* ch, int controller, const RoradeVO::Cursor& cursor) override;
    bool BackToLastDlg() override;
    void PlayClickSfx(fplayer::character* ch, int controller, const RoradeVO::Cursor* cursor) override;

    void DisplaySetting();
    int GetValue(int row) const { return m_values[row]; }

private:
    // Row and button (0 or 1) of ch; false when it is neither.
    bool ButtonOf(const fplayer::character* ch, int& row, int& button) const;
    void Highlight(int row, int button);

    fplayer::character* m_rows[2] = {};
    fplayer::character* m_buttons[2][2] = {};
    fplayer::character* m_lights[2][2] = {};
    // Environment effects, video quality: 1 on or full.
    int m_values[2] = {1, 1};
};
