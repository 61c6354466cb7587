#pragma once
// What the tutorial's steps ask of the screens: the tutorial manager's current tutorial, the
// overlay's tips, arrows and masks, the menus' characters the steps point at and the screens they
// drive. Each call is named for what changed or what to show; the default bodies show nothing.
#include "eng/core/vector2d.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <cstdint>
#include <string>

class BaseMenu;
struct ItemPrototype;
namespace fplayer {
class character;
}

namespace ui {
// The area a step responds to or masks: its scale, its form and where it sits.
struct TutorialArea {
    eng::core::vector2d<float> scale;
    bool circle = true;
    bool useOffset = false;
    eng::core::vector2d<float> offset;
    bool useFixedPos = false;
    eng::core::vector2d<float> fixedPos;
};
} // namespace ui

class ITutorialScreens {
public:
    virtual ~ITutorialScreens() = default;

    // ---- the tutorial manager ----
    // The running tutorial is of that type; false without the manager.
    virtual bool IsCurrentTutorial(int /*type*/) { return false; }
    // The running tutorial moves to its next step, or finishes.
    virtual void NextTutorialStep() {}
    virtual void FinishTutorial() {}
    // The tutorial of that id is registered and done.
    virtual bool TutorialDone(int /*id*/) { return false; }
    // The running tutorial's step of that index counts as valid or not.
    virtual void StepValid(int /*step*/, bool /*valid*/) {}
    // The step responds to the area over the character when a screen of that menu holds it.
    virtual void RespondOn(int /*type*/, BaseMenu* /*menu*/, fplayer::character* /*ch*/, const ui::TutorialArea& /*area*/)
    {
    }
    // The step's mask over the character, found in the lobby's, the match's or the overlay's
    // screens; at the area's fixed point when none holds it.
    virtual void MaskOn(int /*type*/, fplayer::character* /*ch*/, const ui::TutorialArea& /*area*/) {}

    // ---- the menus' characters ----
    // The character of that name in the movie of the menu of that prefix ("LGM", "IGM", "CGM");
    // menu is set to the menu when it has a movie. Null without one.
    virtual fplayer::character* FindInMenu(const std::string& /*prefix*/, const char* /*name*/, BaseMenu** /*menu*/)
    {
        return nullptr;
    }
    // The character's centre in movie units.
    virtual eng::core::vector2d<float> CentreOf(fplayer::character* /*ch*/) { return {}; }
    // The cursor lies on the character.
    virtual bool CursorOn(fplayer::character* /*ch*/, const RoradeVO::Cursor& /*cursor*/) { return false; }
    // The cell of that key in the lobby list of that target (5 to 8 and 10); null without it.
    virtual fplayer::character* ListCell(uint32_t /*target*/, int /*key*/) { return nullptr; }

    // ---- the overlay ----
    virtual bool HasTutorialOverlay() { return false; }
    // Everything the overlay shows hides: the step is done.
    virtual void HideTutorialOverlay() {}
    virtual void ShowCatchButton() {}
    virtual void ShowBackgroundMask(bool /*visible*/) {}
    // The rotating light circle around that point.
    virtual void ShowLightCircle(eng::core::vector2d<float> /*at*/, float /*radius*/) {}
    virtual void ShowTipBox(const std::string& /*t1*/, const std::string& /*t2*/, const std::string& /*t3*/) {}
    // The bubble over a fish (side 0 to 2) that closes after delay ms (-1: on a touch).
    virtual void ShowFishBubble(const std::string& /*text*/, bool /*catchButton*/, const char* /*sound*/, int /*param*/,
                                int /*side*/, int /*delay*/)
    {
    }
    // The chat bubble pointing that way from that point.
    virtual void ShowTipBubble(const std::string& /*text*/, bool /*catchButton*/, const char* /*sound*/, int /*dir*/,
                               eng::core::vector2d<float> /*at*/)
    {
    }
    virtual void ShowAnimTipBox(const std::string& /*text*/) {}
    // Where the overlay's animation of that index stands; false without it.
    virtual bool AnimPosition(int /*anim*/, eng::core::vector2d<float>& /*at*/) { return false; }
    virtual void HideArrows() {}
    // The arrow's direction and point towards that target.
    virtual void ArrowTowards(int& /*dir*/, eng::core::vector2d<float>& /*at*/, eng::core::vector2d<float> /*target*/) {}

    // ---- the screens the steps drive ----
    // The home screen, while it shows: its elements hidden (with hideBar its menu bar too), its
    // flexible menu shown in that state.
    virtual void HideHomeElements(bool /*hideBar*/) {}
    virtual void ShowHomeMenu(int /*state*/) {}
    // The home screen's button shakes.
    virtual void ShakeHomeButton(fplayer::character* /*button*/) {}
    // The home screen's menu window is still sliding in.
    virtual bool HomeMenuSliding() { return false; }
    // The ice over the home screen's button is broken; its breaking starts when it is not under way.
    virtual bool HomeIceBroken(fplayer::character* /*button*/) { return false; }
    // The lottery's prize screen is closed; false without the lottery.
    virtual bool LotteryPrizeClosed() { return false; }
    // The shop (or with chest the chest screen) shows at that goods of that tab.
    virtual void LocateInShop(bool /*chest*/, int /*tab*/, int /*id*/) {}
    // The shop's tab of an item; -1 without the shop.
    virtual int StoreTabOf(const ItemPrototype* /*proto*/) { return -1; }
    // The HUD's "well done", while it shows.
    virtual void ShowWellDone() {}
    // The target panel shows the tutorial's target again.
    virtual void TutorialTargetChanged() {}
    // The device-motion prompt; its answer calibrates through the match's options when they are there.
    virtual void AskMotionCalibration() {}
};
