#pragma once
// Steps of the start road as a player takes them in the end-to-end runs: taps on the clips
// the screens show.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

class CFlexibleMenu;
class LocalWebView;

namespace fplayer {
class character;
}

namespace testkit {

// A tap on a clip: pressed at its centre on the first frame the clip is given, released two
// frames later (a touch reaches the menu on the frame after it ends).
struct ClipTap {
    uint64_t pressed = 0;
    bool released = false;
    float x = 0, y = 0;

    // `clip` null: not there yet. True once the tap is done.
    bool Step(uint64_t frame, fplayer::character* clip);
};

// A swipe on `area` from the height of `from` to that of `to`, moved a step a frame over `frames`
// frames, then let go. Null clips: not there yet. True once let go.
struct ClipSwipe {
    uint64_t pressed = 0;
    bool released = false;
    float x = 0, fromY = 0, toY = 0;

    bool Step(uint64_t frame, fplayer::character* area, fplayer::character* from, fplayer::character* to,
              uint64_t frames);
};

// A tap on the home screen's feature-menu button `index` once the menu's window rests fully open;
// while it does not, its toggle is tapped (up to three times: a tap the opening took is tried
// again, as a person taps again).
struct FeatureMenuTap {
    ClipTap toggle, button;
    int toggleTaps = 0;

    // True once the button's tap is done.
    bool Step(uint64_t frame, CFlexibleMenu& menu, int index);
};

// The first frame the home tank holds `fish` fish (any fish when 0); 0 until then. The fish swim
// from there, frame by frame, so a frame of the tank is taken a fixed number of frames after it:
// how many frames the network's answers took before it moves no fish.
struct TankBuilt {
    uint64_t frame = 0;

    void Step(uint64_t now, int fish = 0);
};

// The runs' way from the login screen to the home screen: quick login, tapped once the login
// screen offers it, then the first frame the home screen shows.
struct QuickLoginHome {
    ClipTap quick;
    uint64_t homeFrame = 0;

    // Taps quick login once it is offered; false while the lobby's login screen is not built.
    bool Login(uint64_t frame);
    // Notes the first frame the home screen shows while `ready` (and its tank holds `fish` fish,
    // when given); true once `settleFrames` frames have passed since.
    bool AtHome(uint64_t frame, uint64_t settleFrames, int fish = 0, bool ready = true);
};

// The home screen's way into the rewards centre: a tap on its gift button, then, once the gift
// submenu has shown `settleFrames` frames, a tap on the submenu's slot `slot`.
struct RewardsCentreByGift {
    ClipTap gift, entry;
    uint64_t submenuFrame = 0;

    // True once the rewards centre shows.
    bool Step(uint64_t frame, int slot, uint64_t settleFrames);
};

// True while the home screen shows at rest: no server wait, a fish in its tank and the feature
// menu's window still.
bool HomeAtRest();

// The home screen's fold-out feature menu (null while the home screen is not made) and its toggle.
CFlexibleMenu* HomeFeatureMenu();
fplayer::character* FeatureMenuToggle();
// The feature menu's button `index` once the menu's window rests fully open, else null.
fplayer::character* OpenFeatureMenuButton(size_t index);
// The feature menu's button `index` while its window does not move (open or not), else null.
fplayer::character* FeatureMenuButtonAtRest(size_t index);

// The home feature menu's Games button (its second) once it shows, else null.
fplayer::character* ShownGamesButton();

// The home submenu's button of the entry with that id once it shows, else null.
fplayer::character* ShownSubmenuButton(int id);

// The language screen's button of the English language while a first start waits on the
// choice, else null.
fplayer::character* OfferedEnglishButton();

// The quick-login button once the login screen offers the choice of login mode, else null.
fplayer::character* OfferedQuickLogin();

// The old-user button (the portal's login page) once the login screen offers the choice of
// login mode, else null.
fplayer::character* OfferedOldUserLogin();

// Runs `op` on the portal's browser view on the UI thread and waits for it (the view is made
// first when the portal has not made it yet); false when the UI thread did not take the call.
bool OnPortalView(const std::function<void(LocalWebView&)>& op);
// The first page the portal's browser view was asked to load ("" none yet).
std::string PortalPageLoaded();

// Clears the text view being edited (it starts with the field's text) by `clearUnits`
// backspaces, types `text` and presses Return, on the UI thread; false while no view edits.
bool TypeAndReturn(const char* text, int clearUnits);
// Types `text` into the text view being edited without ending the edit; false while no view edits.
bool TypeOnly(const char* text);

// The message box's confirming button while the box shows a message, else null.
fplayer::character* ShownMessageButton();

// The box's yes button while it offers a choice of two (its other button cancels), else null.
fplayer::character* ShownYesButton();

} // namespace testkit
