/*
 * Shows two rows of paired buttons and keeps one choice per row. A click writes the row's global
 * flag at once, while the stored setting is written only in BackToLastDlg. Flag and setting have
 * opposite senses: a true flag means reduced, a stored 1 means on or full. Show reads the stored
 * values again and lights the matching buttons, with button 0 standing for 1 and button 1 for 0.
 */
#include "Game/menu/DlgSettingPerformance.h"

#include "Game/app/DeviceInfo.h"
#include "Game/engine/3d/Display.h"
#include "Game/menu/ClipMember.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/SettingControls.h"

#include <cstdio>

using namespace settings;

const char DlgSettingPerformance::s_performaceSaveString[2][32] = {"option_env_effect", "option_video_quality"};

namespace {

constexpr int kPerformanceTitleText = 50;
constexpr int kPerformanceRowTexts[2] = {53, 50};
constexpr int kPerformanceButtonTexts[2][2] = {{86, 87}, {51, 52}};

// The flag each row sets: environment effects off marks a lower device, reduced quality draws
// to the small texture.
bool& RowFlag(int row) { return row == 0 ? g_isLowerDevice : s_enableRender2SmallTexture; }

} // namespace

DlgSettingPerformance::DlgSettingPerformance(BaseMenu* menu, const char* clipName) : DlgBase(menu, clipName) {}

bool DlgSettingPerformance::Init()
{
    DlgBase::Init();
    for (int r = 0; r < 2; ++r) {
        m_rows[r] = FindUnder(NumberedName("bgctrl%02d", r + 1).c_str());
        for (int b = 0; b < 2; ++b) {
            // Both rows use the same button names, so the search must start at the row's own clip.
            m_buttons[r][b] =
                m_rows[r] ? FindUnder(NumberedName("btnoperation%02d", b + 1).c_str(), m_rows[r]) : nullptr;
            m_lights[r][b] = m_buttons[r][b] ? FindUnder("bgoperation", m_buttons[r][b]) : nullptr;
        }
    }
    // Needs the rows and buttons found above, since the texts are set on clips beneath them.
    _InitText();
    RegisterChNewPos(FindUnder("bgtop"), ADJUST_TOP);
    SetClipVisible(m_pDlgChr, false);
    return true;
}

void DlgSettingPerformance::_InitText()
{
    SetStringText(m_pMenu, FindUnder("txtnovicetask"), kPerformanceTitleText);
    for (int r = 0; r < 2; ++r) {
        SetStringText(m_pMenu, m_rows[r] ? FindUnder("txtgamesettingmode", m_rows[r]) : nullptr, kPerformanceRowTexts[r]);
        for (int b = 0; b < 2; ++b)
            SetStringText(m_pMenu, m_buttons[r][b] ? FindUnder("txtoperation", m_buttons[r][b]) : nullptr,
                          kPerformanceButtonTexts[r][b]);
    }
}

void DlgSettingPerformance::Show(bool show)
{
    if (show) {
        _InitText();
        DisplaySetting();
    }
    DlgBase::Show(show);
}

void DlgSettingPerformance::Highlight(int row, int button)
{
    ShowFrame(m_lights[row][button], 1);
    ShowFrame(m_lights[row][1 - button], 0);
}

void DlgSettingPerformance::DisplaySetting()
{
    for (int r = 0; r < 2; ++r) {
        // Starts at 1, so a read that leaves it unchanged shows the row as on.
        int stored = 1;
        ReadSetting(s_performaceSaveString[r], stored);
        m_values[r] = stored != 0;
        Highlight(r, m_values[r] ? 0 : 1);
    }
}

// The out parameters double as loop counters. When nothing matches, both end at 2, past the
// arrays, so a caller must not index with them after false.
bool DlgSettingPerformance::ButtonOf(const fplayer::character* ch, int& row, int& button) const
{
    for (row = 0; row < 2; ++row)
        for (button = 0; button < 2; ++button)
            if (ch && m_buttons[row][button] == ch)
                return true;
    return false;
}

bool DlgSettingPerformance::onPressed(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    if (EffectRunning())
        return false;
    int row, button;
    // A press moves only the highlight; the flag waits for the click.
    if (ButtonOf(ch, row, button))
        Highlight(row, button);
    return true;
}

bool DlgSettingPerformance::onClicked(char*, const fplayer::character* ch, int, const RoradeVO::Cursor&)
{
    int row, button;
    if (!ButtonOf(ch, row, button))
        return true;
    // Clicking button 1 of row 0 sets g_isLowerDevice to true and m_values[0] to 0.
    RowFlag(row) = button == 1;
    m_values[row] = button == 0;
    return true;
}

bool DlgSettingPerformance::BackToLastDlg()
{
    for (int r = 0; r < 2; ++r) {
        // The flag decides what is stored: with s_enableRender2SmallTexture true, row 1 stores 0,
        // and the next Show lights button 1.
        m_values[r] = !RowFlag(r);
        StoreSetting(s_performaceSaveString[r], m_values[r]);
    }
    DlgBase::BackToLastDlg();
    return true;
}

void DlgSettingPerformance::PlayClickSfx(fplayer::character* ch, int, const RoradeVO::Cursor*)
{
    if (ch && ch == GetCommonBtn(2))
        PlayClickCloseSound(ch);
}
