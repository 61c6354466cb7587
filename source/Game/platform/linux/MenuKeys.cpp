#include "Game/platform/linux/MenuKeys.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/app/Application.h"
#include "Game/app/ApplicationImpl.h"
#include "Game/app/GameThread.h"
#include "Game/app/UiDispatcher.h"
#include "Game/game/Game.h"
#include "Game/menu/BaseMenu.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/IGM.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/MenuWGM.h"
#include "Game/menu/WebViewDelegate.h"
#include "Game/platform/linux/OfferWallBridge.h"
#include "Game/platform/linux/TouchInput.h"
#include "base/thread/Logger.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"

#include <cctype>
#include <initializer_list>
#include <string>
#include <vector>

namespace platform {

namespace {

// The touch the keys make: apart from the mouse's and the fingers', so a held mouse button stays held.
constexpr int kKeyTouchId = -27;

bool KeyClipShown(const fplayer::character* clip)
{
    for (const fplayer::character* c = clip; c; c = c->get_parent())
        if (!c->m_visible)
            return false;
    return clip != nullptr;
}

// Controls that leave their screen under another name: the message board's sliding panel button
// closes the board.
struct NamedWayBack {
    const char* parent;
    const char* name;
};
constexpr NamedWayBack kOtherWaysBack[] = {{"bgmsgboxgroup", "btn"}};

bool IsOtherWayBack(const fplayer::character* clip)
{
    const fplayer::character* parent = clip->get_parent();
    for (const NamedWayBack& w : kOtherWaysBack)
        if (parent && clip->get_name() == w.name && parent->get_name() == w.parent)
            return true;
    return false;
}

// The last drawn (so the front) shown back or close control of a movie that a tap reaches.
fplayer::character* FrontControlOf(RoradeVO* movie)
{
    fplayer::character* root = movie ? movie->GetRootMovie() : nullptr;
    if (!root)
        return nullptr;
    // The collector's list is shared: copy the candidates before the hit tests.
    std::vector<fplayer::character*> controls;
    const auto& found =
        RoradeVO::FindCharacters(root, "btn", RoradeVO::COLLECT_VISIBLE | RoradeVO::COLLECT_ENABLED);
    for (int i = 0; i < found.size(); ++i)
        if (IsBackOrCloseName(found[i]->get_name().c_str()) || IsOtherWayBack(found[i]))
            controls.push_back(found[i]);
    for (auto it = controls.rbegin(); it != controls.rend(); ++it)
        if (KeyClipShown(*it) && TapReaches(*movie, *it))
            return *it;
    return nullptr;
}

DlgMsgBox* KeyMessageBox()
{
    CGM* cgm = CGM::s_instance.get();
    auto* box = cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)) : nullptr;
    return box && box->IsShow() && !box->GetQueue().empty() ? box : nullptr;
}

fplayer::character* KeyFirstShownOf(DlgBase& dlg, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (fplayer::character* button = dlg.FindChildCharacter(name); KeyClipShown(button))
            return button;
    return nullptr;
}

void KeyTouchAt(TouchPhase phase, float x, float y)
{
    DeliverTouches(ApplicationImpl::Instance(), {{kKeyTouchId, phase, x, y}});
}

} // namespace

bool TapReaches(RoradeVO& movie, fplayer::character* clip)
{
    fplayer::character* top = movie.GetTopCharacter();
    if (!top || !clip)
        return false;
    const float x = DlgBase::GetChrCenterSwfX(clip) * 20.0f, y = DlgBase::GetChrCenterSwfY(clip) * 20.0f;
    return top->get_topmost_mouse_entity(x, y) == clip;
}

bool IsBackOrCloseName(const char* name)
{
    std::string lower = name ? name : "";
    for (char& c : lower)
        c = (char)std::tolower((unsigned char)c);
    if (lower.rfind("btn", 0) != 0 || lower.find("background") != std::string::npos ||
        lower.find("pageback") != std::string::npos)
        return false;
    return lower.find("back") != std::string::npos || lower.find("close") != std::string::npos;
}

fplayer::character* FrontBackControl()
{
    // The message box takes every touch while it shows.
    if (DlgMsgBox* box = KeyMessageBox())
        return KeyFirstShownOf(*box, {"btnNo", "btnWindowClose"});
    Game* game = Game::IsHaveInstance() ? Game::getInstance() : nullptr;
    LGM* lgm = game ? game->GetLGM() : nullptr;
    // Front to back, as the frame draws them.
    BaseMenu* menus[] = {CGM::s_instance.get(), lgm ? WGM::s_instance.get() : nullptr, lgm,
                         game ? game->GetIGM() : nullptr};
    for (BaseMenu* menu : menus)
        if (fplayer::character* control = menu ? FrontControlOf(menu->GetMovie()) : nullptr)
            return control;
    return nullptr;
}

fplayer::character* MessageBoxConfirmControl()
{
    DlgMsgBox* box = KeyMessageBox();
    return box ? KeyFirstShownOf(*box, {"btnok", "btnYes"}) : nullptr;
}

struct MenuKeyTaps::Press {
    bool held = false; // the key (window thread)
    bool touching = false; // its touch (game thread)
    float x = 0, y = 0;
};

MenuKeyTaps::MenuKeyTaps() : m_press{std::make_shared<Press>(), std::make_shared<Press>()} {}

bool MenuKeyTaps::FromSdlEvent(const SDL_Event& event)
{
    if (event.type != SDL_KEYDOWN && event.type != SDL_KEYUP)
        return false;
    const SDL_Keycode key = event.key.keysym.sym;
    const bool escape = key == SDLK_ESCAPE;
    if (!escape && key != SDLK_RETURN && key != SDLK_KP_ENTER)
        return false;
    std::shared_ptr<Press> press = m_press[escape ? 0 : 1];
    const bool down = event.type == SDL_KEYDOWN;
    // The key's repeats are no new taps.
    if (press->held == down)
        return true;
    press->held = down;
    // An offer wall lies over the suspended game: Escape closes it as its own close does.
    if (escape && down && g_bInAdWall.load()) {
        if (!UiDispatcher::Instance().Post(&CloseAdWallByPlayer))
            LOG_W("the offer wall cannot be closed: the UI thread is gone");
        return true;
    }
    Application::PostCallToMainThread([press, down, escape] {
        if (!down) {
            if (press->touching)
                KeyTouchAt(TouchPhase::Ended, press->x, press->y);
            press->touching = false;
            return;
        }
        // The portal's page lies over every screen: Escape leaves it as its close does.
        if (escape && g_inReefGemPlus.load()) {
            g_webViewDelegate.Close(g_pWebView);
            return;
        }
        fplayer::character* control = escape ? FrontBackControl() : MessageBoxConfirmControl();
        // A box without a back or close button of its own is answered as its back key answers it.
        if (DlgMsgBox* box = escape && !control && !press->touching ? KeyMessageBox() : nullptr) {
            box->BackToLastDlg();
            return;
        }
        if (!control || press->touching)
            return;
        press->x = (DlgBase::GetChrCenterSwfX(control) * scaling_X_swf + res_2_screen_offset_X_swf) / Screen_Scale;
        press->y = (DlgBase::GetChrCenterSwfY(control) * scaling_Y_swf + res_2_screen_offset_Y_swf) / Screen_Scale;
        press->touching = true;
        KeyTouchAt(TouchPhase::Began, press->x, press->y);
    });
    return true;
}

} // namespace platform
