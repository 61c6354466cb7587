#pragma once
// What the settings screens share: toggle lights, slider knobs, the movement-control buttons and
// the stored switches. A null clip is skipped everywhere.
#include "fplayer/src/fplayer/character.h"

#include <string>

class BaseMenu;
class CallbackFuncBase;

namespace settings {

// The entry a movement-control button stores, by button index.
extern const int s_ctrlTypeMap[6];

// The clip's frame count less one (0 for a null or frameless clip).
int LastFrame(fplayer::character* clip);
// Goes to frame, kept within the clip's frames, and stops there.
void ShowFrame(fplayer::character* clip, int frame);
// A light's "on" look is its last frame, its "off" look frame 0; switching on with animate plays
// it from frame 0.
void ShowToggle(fplayer::character* light, bool on, bool animate);
// A stored switch on its light: 1 (and 2 where twoIsOn) on, 0 off, other values leave it.
void ShowStoredToggle(fplayer::character* light, int value, bool twoIsOn = false);
// Holds a light whose animation reached its end on its last frame.
void HoldFinished(fplayer::character* light);
// Strings 86 and 87 in the light's "txtoperation01" and "txtoperation02".
void SetOperateText(BaseMenu* menu, fplayer::character* light);
// A string of the language pack into a text clip.
void SetStringText(BaseMenu* menu, fplayer::character* text, int id);

// The slider knob's frame for a ratio 0..1 of its track.
int SliderFrame(fplayer::character* slider, float ratio);
// The cursor's place along a track: lengthRef's width and left edge, or 100 pixels from the
// slider's own left edge without one; clamped to 0..1.
float TrackRatio(float cursorX, fplayer::character* lengthRef, fplayer::character* slider);
// A volume's slider frame; the lobby screen shows one frame less than the match's.
int VolumeFrame(fplayer::character* slider, float percent, bool lobby);

// Local setting as an int; false when missing.
bool ReadSetting(const char* key, int& value);
// Stores "%d" and saves the settings at once.
void StoreSetting(const char* key, int value);
// The logged-in user's movement-control key.
std::string CtrlTypeKey();
// The stored movement-control type, 0 when missing.
int StoredCtrlType();
// The in-match tip setting after the level rule: 2 becomes 0 for a user of level 5 or more.
int InGameTipSetting();
// Saves the volumes when the game exists.
void SaveVolumes();

// Six buttons "btnoperationNN" under "bgctrl01": highlights and their two texts.
struct CtrlTypeButtons {
    fplayer::character* buttons[6] = {};
    fplayer::character* highlights[6] = {};
    fplayer::character* texts[6] = {};
    fplayer::character* altTexts[6] = {};

    void Find(fplayer::character* row);
    // The button ch is, or -1.
    int IndexOf(const fplayer::character* ch) const;
    // Highlight n on frame 1, the others on frame 0, then the texts.
    void Select(int n);
    // "txtoperation" shown and "txtoperation01" hidden where the highlight is on frame 1.
    void ShowTexts();
    // "txtgamesettingmode" 77 on the row; button n: 78 + n in both texts.
    void SetTexts(BaseMenu* menu, fplayer::character* row);
};

// The switches both screens share; each flips its value, shows it on its light (played from
// frame 0 when switched on; the lobby's hand jumps), writes the light's texts, sets its flag
// and stores it at once.
int FlipInGameTip(BaseMenu* menu, fplayer::character* light, int tip);
void FlipAutoMove(BaseMenu* menu, fplayer::character* light);
int FlipAutoSpeed(BaseMenu* menu, fplayer::character* light, int value);
int FlipLeftHand(BaseMenu* menu, fplayer::character* light, int value, bool animate);
// The stored switches on their lights (a missing key keeps the value and its light).
int ShowInGameTip(BaseMenu* menu, fplayer::character* light);
void ShowAutoMove(BaseMenu* menu, fplayer::character* light);
int ShowAutoSpeed(BaseMenu* menu, fplayer::character* light, int value);
int ShowLeftHand(fplayer::character* light, int value);

// The device-motion calibration box (string 1595) answering to callback, which it owns; false,
// the callback dropped, when the overlay has no message box.
bool AskCalibration(CallbackFuncBase* callback);
// The box's answer was its confirmation.
bool CalibrationConfirmed(const void* result);

// The movement-control choice both screens make: stores the type, completes newcomer task 868
// for type 3; returns the stored type.
int StoreCtrlType(int button);

} // namespace settings
