#pragma once
// Movement and hand options the settings screens and the HUD read; set from the local settings.
extern bool _g_auto_move;
extern bool s_bEnableAutoSpeed;
extern bool g_bLeftHandedness;
// Set whenever the hand is switched; the HUD lays its controls out again and clears it.
extern bool g_bHandednessChanged;

// "hide_share_weibo_tip" = value; saved at once.
void SaveCameraTipConfig(int value);
// Takes the device's attitude as the reference of the motion control and saves it in degrees.
void SetDeviceMotion();
