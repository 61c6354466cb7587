/*
 * Turns four sliders into the global viewport scale and offset. Dragging a knob writes the global
 * at once, so the globals hold the current state and the screen keeps no copy. Show places the
 * sliders from those globals through the inverse of the drag formula. Saving happens on the way
 * back and again in the destructor.
 */
#include "Game/menu/DlgSettingViewport.h"

#include "Game/engine/3d/Display.h"
#include "Game/game/Game.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgSetting.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/SettingControls.h"

#include <cstdio>

using namespace settings;

namespace {

constexpr int kViewportTitleText = 45;
constexpr int kViewportSliderTexts[4] = {46, 47, 48, 49};

// Reading and writing share this mapping; slider must be 0 to 3.
float* ViewportValue(int slider)
{
    static float* const kValues[4] = {&g_viewportScaleX, &g_viewportScaleY, &g_viewportXOff, &g_viewportYOff};
    return kValues[slider];
}

// The slider's fraction of its range for the value in force.
float FractionOf(int slider)
{
    const float value = *ViewportValue(slider);
    // Must stay the inverse of the formula in onDragged: a scale of 0.9 and an offset of 0 both
    // give 0.5.
    return slider < 2 ? (value - 0.8f) / 0.2f : (value + 1) * 0.5f;
}

void SaveViewportValues()
{
    // The destructor calls this too, so it has to cope with there being no Game instance.
    if (Game::IsHaveInstance())
        Game::SaveViewportSettingsToConfig();
}

} // namespace

DlgSettingViewport::DlgSettingViewport(BaseMenu* menu, const char* clipName) : DlgBase(menu, clipName) {}

DlgSettingViewport::~DlgSettingViewport()
{
    // Keeps dragged values even if the screen is destroyed without going through BackToLastDlg.
    SaveViewportValues();
}

bool DlgSettingViewport::Init()
{
    DlgBase::Init();
    for (int i = 0; i < 4; ++i) {
        m_sliders[i] = FindUnder(NumberedName("animationgamesetsound%02d", i + 1).c_str());
        m_knobs[i] = m_sliders[i] ? FindUnder("btngameset", m_sliders[i]) : nullptr;
    }
    _InitText();
    RegisterChNewPos(FindUnder("bgtop"), ADJUST_TOP);
    SetClipVisible(m_pDlgChr, false);
    return true;
}

void DlgSettingViewport::_InitText()
{
    SetStringText(m_pMenu, FindUnder("txtnovicetask"), kViewportTitleText);
    for (int i = 0; i < 4; ++i)
        SetStringText(m_pMenu, m_sliders[i] ? FindUnder("txtgamesettingsound", m_sliders[i]) : nullptr,
                      kViewportSliderTexts[i]);
}

void DlgSettingViewport::Show(bool show)
{
    if (show) {
        _InitText();
        DisplaySetting();
    }
    DlgBase::Show(show);
}

void DlgSettingViewport::DisplaySetting()
{
    for (int i = 0; i < 4; ++i) {
        const float fraction = FractionOf(i);
        // A value at or below the range's low end goes straight to frame 0: a scale of 0.7 gives
        // -0.5.
        ShowFrame(m_sliders[i], fraction <= 0 ? 0 : SliderFrame(m_sliders[i], fraction));
    }
}

bool DlgSettingViewport::onPressed(char*, const fplayer::character*, int, const RoradeVO::Cursor&)
{
    return !EffectRunning();
}

bool DlgSettingViewport::onReleased(char*, const fplayer::character*, int, const RoradeVO::Cursor&)
{
    return !EffectRunning();
}

bool DlgSettingViewport::onDragged(char*, const fplayer::character* ch, int, const RoradeVO::Cursor& cursor)
{
    for (int i = 0; i < 4; ++i) {
        // The null test keeps a touch on no clip from matching a knob that was not found.
        if (!ch || ch != m_knobs[i])
            continue;
        // A ratio of 0.25 becomes a scale of 0.85 on the first two sliders and an offset of -0.5
        // on the last two.
        const float ratio = DlgSetting::HandleSliderVolume(m_sliders[i], m_pMenu, cursor);
        *ViewportValue(i) = i < 2 ? ratio * 0.2f + 0.8f : ratio * 2 - 1;
        s_needResetViewport = 4;
    }
    return true;
}

bool DlgSettingViewport::BackToLastDlg()
{
    SaveViewportValues();
    DlgBase::BackToLastDlg();
    return true;
}

void DlgSettingViewport::PlayClickSfx(fplayer::character* ch, int, const RoradeVO::Cursor*)
{
    if (ch && ch == GetCommonBtn(2))
        PlayClickCloseSound(ch);
}
