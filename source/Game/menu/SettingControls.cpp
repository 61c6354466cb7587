/*
 * Shows, changes and stores the player's settings: toggles, sliders, volumes and the choice among
 * six control types. The Show functions read the stored value and draw it; the Flip functions
 * invert the value, draw it, store it and, for the movement settings, update the global the game
 * uses. Several hand the value back, and the caller must keep it and pass it to the next flip.
 * CtrlTypeButtons needs Find before its other methods have clips to work on.
 */
#include "Game/menu/SettingControls.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/GameConfig.h"
#include "Game/menu/BaseMenu.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuServices.h"
#include "Game/strings/MenuText.h"
#include "Game/menu/TaskRules.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/TextFiller.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace settings {

// From button index to stored control type. StoredCtrlType returns the type with no mapping back,
// so the two are interchangeable only while each entry equals its index.
const int s_ctrlTypeMap[6] = {0, 1, 2, 3, 4, 5};

namespace {
constexpr int kOnTextId = 86;
constexpr int kOffTextId = 87;
constexpr int kCtrlTitleId = 77;
constexpr int kCtrlTask = 868;
constexpr int kTipLevel = 5;
constexpr int kCalibrationText = 1595;
constexpr int kCalibrationConfirmed = 10;
} // namespace

int LastFrame(fplayer::character* clip)
{
    return clip ? std::max(clip->get_frame_count() - 1, 0) : 0;
}

void ShowFrame(fplayer::character* clip, int frame)
{
    // Frames count from 0, so a clip of 30 ends at 29. LastFrame is at least 0, which keeps the
    // clamp's bounds in order even for an empty clip.
    if (clip)
        RoradeVO::GotoFrame(clip, std::clamp(frame, 0, LastFrame(clip)), false, -1);
}

void ShowToggle(fplayer::character* light, bool on, bool animate)
{
    if (!light)
        return;
    // Only switching on is animated, from the first frame; switching off goes straight to frame 0.
    if (on && animate)
        RoradeVO::GotoFrame(light, 0, true, -1);
    else
        ShowFrame(light, on ? LastFrame(light) : 0);
}

void ShowStoredToggle(fplayer::character* light, int value, bool twoIsOn)
{
    // Values other than these leave the light as it is, including 2 when twoIsOn is false.
    if (value == 1 || (twoIsOn && value == 2))
        ShowFrame(light, LastFrame(light));
    else if (value == 0)
        ShowFrame(light, 0);
}

void HoldFinished(fplayer::character* light)
{
    // With 30 frames the light is held from frame 28 on. The clip needs at least three frames:
    // with two, the off frame 0 would already pass this test and show as on.
    if (light && light->get_current_frame() >= light->get_frame_count() - 2)
        ShowFrame(light, LastFrame(light));
}

void SetStringText(BaseMenu* menu, fplayer::character* text, int id)
{
    if (menu && text)
        menu->SetSWFText(text, CStringManager::GetString(id), eng::video::SColor(0));
}

void SetOperateText(BaseMenu* menu, fplayer::character* light)
{
    if (!light)
        return;
    SetStringText(menu, RoradeVO::Find("txtoperation01", light), kOnTextId);
    SetStringText(menu, RoradeVO::Find("txtoperation02", light), kOffTextId);
}

int SliderFrame(fplayer::character* slider, float ratio)
{
    // A ratio of 1 gives the frame count itself, one past the last frame, which ShowFrame brings
    // back into range.
    return slider ? int(std::clamp(ratio, 0.0f, 1.0f) * slider->get_frame_count()) : 0;
}

float TrackRatio(float cursorX, fplayer::character* lengthRef, fplayer::character* slider)
{
    float left = DlgBase::GetChrSwfX(slider);
    // Without a reference clip the track is taken as 100 units long from the slider's own left
    // edge. With one at 50 that is 4000 twips wide, or 200 units, a cursor at 100 gives 0.25.
    float length = 100;
    if (lengthRef) {
        left = DlgBase::GetChrSwfX(lengthRef);
        length = lengthRef->get_width() / 20.0f;
    }
    if (length <= 0)
        return 0;
    return std::clamp((cursorX - left) / length, 0.0f, 1.0f);
}

int VolumeFrame(fplayer::character* slider, float percent, bool lobby)
{
    if (!slider || percent == 0)
        return 0;
    // At 50 percent of 100 frames this is 50, or 49 in the lobby. A small percentage can give -1
    // there, so the result needs ShowFrame's clamp.
    return int(percent * slider->get_frame_count() / 100) - (lobby ? 1 : 0);
}

bool ReadSetting(const char* key, int& value)
{
    char text[32];
    // A missing key leaves value untouched, which is how callers supply their defaults.
    if (!LGM::GetLocalConfig(key, text))
        return false;
    value = std::atoi(text);
    return true;
}

void StoreSetting(const char* key, int value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    LGM::SetLocalConfig(key, text);
    LGM::_SaveLocalConfig();
}

std::string CtrlTypeKey()
{
    CGameSession* session = CGameSession::s_instance.get();
    const char* id = session ? session->m_client.GetCurUser().m_userId.m_id : "";
    // The key carries the user's id, so accounts on one device keep separate control types.
    return FillText("%s_move_ctrl_type", {id});
}

int StoredCtrlType()
{
    int type = 0;
    ReadSetting(CtrlTypeKey().c_str(), type);
    return type;
}

int InGameTipSetting()
{
    int tip = 2;
    ReadSetting("ingame_tip", tip);
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    // 2 stands for a setting not yet chosen. From level 5 on it is settled as off and saved; below
    // that it stays 2, which ShowInGameTip draws as on. A stored 0 or 1 is kept at every level.
    if (tip == 2 && game && game->GetCurUser() && game->GetCurUser()->m_level >= kTipLevel) {
        Game::SaveInGameTipToConfig(false);
        tip = 0;
    }
    return tip;
}

void SaveVolumes()
{
    if (Game::IsHaveInstance())
        Game::SaveVolumeToConfig();
}

void CtrlTypeButtons::Find(fplayer::character* row)
{
    // A null row clears the four arrays, so clips of an earlier row are not kept.
    for (int n = 0; n < 6; ++n) {
        buttons[n] = row ? RoradeVO::Find(NumberedName("btnoperation%02d", n + 1).c_str(), row) : nullptr;
        highlights[n] = buttons[n] ? RoradeVO::Find("bgoperation", buttons[n]) : nullptr;
        texts[n] = buttons[n] ? RoradeVO::Find("txtoperation", buttons[n]) : nullptr;
        altTexts[n] = buttons[n] ? RoradeVO::Find("txtoperation01", buttons[n]) : nullptr;
    }
}

int CtrlTypeButtons::IndexOf(const fplayer::character* ch) const
{
    for (int n = 0; n < 6; ++n)
        if (ch && buttons[n] == ch)
            return n;
    return -1;
}

void CtrlTypeButtons::Select(int n)
{
    // An index that matches no button, such as the -1 from IndexOf, unlights all six. ShowTexts
    // reads the highlights' frames, so it has to follow.
    for (int i = 0; i < 6; ++i)
        ShowFrame(highlights[i], i == n ? 1 : 0);
    ShowTexts();
}

void CtrlTypeButtons::ShowTexts()
{
    for (int n = 0; n < 6; ++n) {
        const bool lit = highlights[n] && highlights[n]->get_current_frame() == 1;
        SetClipVisible(texts[n], lit);
        SetClipVisible(altTexts[n], !lit);
    }
}

void CtrlTypeButtons::SetTexts(BaseMenu* menu, fplayer::character* row)
{
    SetStringText(menu, row ? RoradeVO::Find("txtgamesettingmode", row) : nullptr, kCtrlTitleId);
    for (int n = 0; n < 6; ++n) {
        // The title is text 77 and the buttons take 78 to 83, the same text in the lit and unlit
        // versions.
        SetStringText(menu, texts[n], kCtrlTitleId + 1 + n);
        SetStringText(menu, altTexts[n], kCtrlTitleId + 1 + n);
    }
}

int FlipInGameTip(BaseMenu* menu, fplayer::character* light, int tip)
{
    // Both 1 and the unchosen 2 become 0, matching a light that shows 2 as on; after a flip the
    // value is 0 or 1.
    tip = !tip;
    ShowToggle(light, tip, true);
    SetOperateText(menu, light);
    if (Game::IsHaveInstance())
        Game::SaveInGameTipToConfig(tip == 1);
    return tip;
}

void FlipAutoMove(BaseMenu* menu, fplayer::character* light)
{
    _g_auto_move = !_g_auto_move;
    ShowToggle(light, _g_auto_move, true);
    SetOperateText(menu, light);
    StoreSetting("ingame_auto_move", _g_auto_move);
}

int FlipAutoSpeed(BaseMenu* menu, fplayer::character* light, int value)
{
    value = !value;
    ShowToggle(light, value, true);
    SetOperateText(menu, light);
    s_bEnableAutoSpeed = value;
    StoreSetting("ingame_move_auto_speed", value);
    return value;
}

int FlipLeftHand(BaseMenu* menu, fplayer::character* light, int value, bool animate)
{
    value = !value;
    ShowToggle(light, value, animate);
    SetOperateText(menu, light);
    g_bLeftHandedness = value;
    StoreSetting("left_handedness", value);
    // Raised on each flip, even one that returns to the former hand, and not lowered here.
    g_bHandednessChanged = true;
    return value;
}

int ShowInGameTip(BaseMenu* menu, fplayer::character* light)
{
    const int tip = InGameTipSetting();
    ShowStoredToggle(light, tip, true);
    SetOperateText(menu, light);
    return tip;
}

void ShowAutoMove(BaseMenu* menu, fplayer::character* light)
{
    int autoMove = 0;
    // With nothing stored the running flag stands; a stored value other than 1 turns it off.
    if (ReadSetting("ingame_auto_move", autoMove))
        _g_auto_move = autoMove == 1;
    ShowToggle(light, _g_auto_move, false);
    SetOperateText(menu, light);
}

int ShowAutoSpeed(BaseMenu* menu, fplayer::character* light, int value)
{
    ReadSetting("ingame_move_auto_speed", value);
    ShowStoredToggle(light, value);
    SetOperateText(menu, light);
    return value;
}

int ShowLeftHand(fplayer::character* light, int value)
{
    ReadSetting("left_handedness", value);
    ShowStoredToggle(light, value);
    return value;
}

// The callback is given up in both cases, to the box or to delete, so the caller must not use it
// afterwards, even on false.
bool AskCalibration(CallbackFuncBase* callback)
{
    CGM* cgm = CGM::s_instance.get();
    auto* box = cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)) : nullptr;
    if (!box) {
        delete callback;
        return false;
    }
    box->ShowMsg(CStringManager::GetString(kCalibrationText), callback, 10, 2, 1, false, false, true, false, false,
                 "", "", false, false);
    return true;
}

bool CalibrationConfirmed(const void* result)
{
    return result && *static_cast<const int*>(result) == kCalibrationConfirmed;
}

// The button must be 0 to 5, since it indexes the table unchecked; a -1 from IndexOf has to be
// dropped first.
int StoreCtrlType(int button)
{
    const int type = s_ctrlTypeMap[button];
    StoreSetting(CtrlTypeKey().c_str(), type);
    CGameSession* session = CGameSession::s_instance.get();
    // Choosing the fourth button also reports the newcomer task, unless it is already complete or
    // there is no session.
    if (button == 3 && session && !IsNewComerTaskCompleted(kCtrlTask))
        session->SendCompleteNewbieQuest(session->m_client.GetCurUser().m_userId, kCtrlTask);
    return type;
}

} // namespace settings
