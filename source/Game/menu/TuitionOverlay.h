#pragma once
// What the coded tutorials' steps reach for: the overlay, its usual bubbles and bar, the match's
// ground and HUD, and the pause asked of the server. Each call copes with a missing part.
#include <string>

class DlgHUD;
class DlgTuition;
class PlayGround;

namespace tuition {

DlgTuition* Overlay();
// Hides the overlay when it shows.
void HideOverlay();
// A language pack text, empty when missing.
std::string Text(int id);
// Asks the server to pause (1) or go on (0).
void SendPause(int pause);
PlayGround* Ground();
bool GameOver();
// The server's pause, as its game-pause message last set it.
bool Paused();
DlgHUD* Hud();
// The next and skip buttons at a place (-1 hides them).
void ShowGroup(DlgTuition& overlay, int pos);
// The buttons over a masked screen that a click anywhere moves on.
void ShowBar(DlgTuition& overlay);
void ShowMermaid(DlgTuition& overlay, int text);
// After the match: the HUD may show the mode's target again.
void ShowHudTarget();

} // namespace tuition
