/*
 * Reads the client's live dialogs frame by frame and answers with touches, the way a player would
 * get from the first screens to the home screen and its menus. The lookups give a clip only while
 * its screen is in the state they test for, and null otherwise, so their result can go straight
 * into a tap, which waits while it gets null. The step structs keep their progress in their own
 * fields, with frame 0 standing for "not yet", so frames must be counted from 1 and the steps
 * called again until they report done. Work on the text view and the browser view goes through
 * UiDispatcher.
 */
#include "StartRoadSteps.h"

#include "EndToEndRun.h"
#include "ScreenLookups.h"

#include "Game/Network/GameSessionGlobals.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/app/ApplicationImpl.h"
#include "Game/app/UiDispatcher.h"
#include "Game/app/TextViewHost.h"
#include "Game/platform/linux/NotificationBridge.h"
#include "Game/platform/linux/TextInput.h"
#include "Common/web/WebView.h"
#include "Game/menu/CFlexibleMenu.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/DlgLoginNew.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgReward.h"
#include "Game/menu/DlgSubmenu.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "fplayer/src/fplayer/character.h"

#include <initializer_list>
#include <vector>

namespace testkit {

// The point is measured once, at the press, so the release lands there even if the clip has moved
// or gone since. Pressed on frame 10, the tap is released by the first call from frame 12 on. A
// finished tap stays finished; tapping again takes a new ClipTap.
bool ClipTap::Step(uint64_t frame, fplayer::character* clip)
{
    if (released)
        return true;
    if (!pressed) {
        if (!clip)
            return false;
        EndToEndRun::ScreenPointOf(clip, x, y);
        EndToEndRun::Touch(true, x, y);
        pressed = frame;
    } else if (frame >= pressed + 2) {
        EndToEndRun::Touch(false, x, y);
        released = true;
    }
    return released;
}

// The path is measured once, at the press, so clips that scroll under the finger do not bend it.
// With a press on frame 10 and `frames` 4, calls on frames 11 to 14 move the finger and the call
// on frame 15 lets go.
bool ClipSwipe::Step(uint64_t frame, fplayer::character* area, fplayer::character* from, fplayer::character* to,
                     uint64_t frames)
{
    if (released)
        return true;
    if (!pressed) {
        if (!area || !from || !to)
            return false;
        float unused = 0;
        EndToEndRun::ScreenPointOf(area, x, unused);
        EndToEndRun::ScreenPointOf(from, unused, fromY);
        EndToEndRun::ScreenPointOf(to, unused, toY);
        EndToEndRun::Touch(true, x, fromY);
        pressed = frame;
        return false;
    }
    const uint64_t step = frame - pressed;
    if (step <= frames) {
        // From y 200 to y 100 over 4 frames, the second step is at 150. The last step lands
        // exactly on toY, so the release adds no jump.
        EndToEndRun::TouchMoved(x, fromY + (toY - fromY) * float(step) / float(frames));
        return false;
    }
    EndToEndRun::Touch(false, x, toY);
    released = true;
    return true;
}

namespace {
// The frame the feature menu's window rests on when it is fully open.
constexpr int kFeatureMenuOpenFrame = 18;
} // namespace

bool FeatureMenuTap::Step(uint64_t frame, CFlexibleMenu& menu, int index)
{
    constexpr int kOpenFrame = kFeatureMenuOpenFrame, kMaxToggleTaps = 3;
    // A pressed button is followed through before the window is looked at; a moving window would
    // otherwise hold back the release. Null will do here, since the tap already has its point.
    if (button.pressed)
        return button.Step(frame, nullptr);
    // The toggle sets the window moving, so its release must also come before the animation check
    // below, or the finger would stay down.
    if (toggle.pressed && !toggle.released) {
        toggle.Step(frame, menu.GetToggle());
        return false;
    }
    fplayer::character* window = menu.GetWindow();
    if (menu.IsWindowAnimPlaying() || !window)
        return false;
    if (window->get_current_frame() != kOpenFrame) {
        if (toggleTaps < kMaxToggleTaps) {
            // The earlier tap is spent once released, so each try starts a fresh one. After the
            // third try the step only waits.
            toggle = ClipTap();
            toggle.Step(frame, menu.GetToggle());
            ++toggleTaps;
        }
        return false;
    }
    // `index` must lie within the menu's button list.
    return button.Step(frame, menu.GetButtons()[size_t(index)].btn);
}

// Only the first matching frame is kept. With `fish` 3, a tank seen holding 1, 2 and then 3 fish
// is noted at the third sight; an empty tank does not count, even when `fish` is 0.
void TankBuilt::Step(uint64_t now, int fish)
{
    Aquarium* tank = Aquarium::s_instance.get();
    const int held = tank ? tank->GetFishNum(false) : 0;
    if (!frame && held > 0 && (!fish || held == fish))
        frame = now;
}

// True means that the login screen exists, not that the login has gone through; it stays true
// after the tap is done.
bool QuickLoginHome::Login(uint64_t frame)
{
    LGM* lgm = LGM::s_instance.get();
    if (!lgm || !dynamic_cast<DlgLoginNew*>(lgm->GetDlg(LGM::DLG_LOGIN)))
        return false;
    quick.Step(frame, OfferedQuickLogin());
    return true;
}

// The first sight is kept even if the home screen hides later. Seen on frame 100 with
// `settleFrames` 30, it gives true from frame 130 on.
bool QuickLoginHome::AtHome(uint64_t frame, uint64_t settleFrames, int fish, bool ready)
{
    if (!homeFrame && ready) {
        LGM* lgm = LGM::s_instance.get();
        DlgBase* home = lgm ? lgm->GetDlg(LGM::DLG_AQUARIUM) : nullptr;
        Aquarium* tank = Aquarium::s_instance.get();
        if (home && home->IsShow() && (!fish || (tank && tank->GetFishNum(false) == fish)))
            homeFrame = frame;
    }
    return homeFrame && frame >= homeFrame + settleFrames;
}

fplayer::character* OfferedEnglishButton()
{
    LGM* lgm = LGM::s_instance.get();
    DlgBase* language = lgm ? lgm->GetDlg(LGM::DLG_LANGUAGE) : nullptr;
    // Without a lobby `language` is null too, so lgm can be used unchecked after this test.
    if (g_gotProperLang || !language || !language->IsShow())
        return nullptr;
    // The buttons run Chinese, English, traditional Chinese, Vietnamese.
    return lgm->GetMovie()->Find("LGM.modulemenulanguage.btn02");
}

namespace {

// The dialog being there is not enough: the global flag and the dialog's own state must both say
// that the choice is up.
fplayer::character* OfferedLoginButton(int button)
{
    LGM* lgm = LGM::s_instance.get();
    auto* login = lgm ? dynamic_cast<DlgLoginNew*>(lgm->GetDlg(LGM::DLG_LOGIN)) : nullptr;
    if (!login || !g_bShowHasChooseLoginMode || !login->IsChooseLoginModeShown())
        return nullptr;
    return login->GetLoginButton(button);
}

} // namespace

fplayer::character* OfferedQuickLogin()
{
    return OfferedLoginButton(DlgLoginNew::BTN_QUICK);
}

fplayer::character* OfferedOldUserLogin()
{
    return OfferedLoginButton(DlgLoginNew::BTN_OLD_USER);
}

bool OnPortalView(const std::function<void(LocalWebView&)>& op)
{
    return UiDispatcher::Instance().RunAndWait(
        [&op] {
            // A view that exists already is kept, along with the list of pages it was asked to
            // load.
            if (!g_webView.GetController())
                g_webView.Create(nullptr);
            op(*g_webView.GetController()->webView());
        },
        3000);
}

std::string PortalPageLoaded()
{
    std::string url;
    // Asked first because OnPortalView makes the view when there is none, and a mere query should
    // not do that.
    if (!g_inReefGemPlus.load())
        return url;
    OnPortalView([&url](LocalWebView& view) {
        if (!view.Loads().empty())
            url = view.Loads().front().url;
    });
    return url;
}

namespace {

// The first visible of the buttons while the message box shows a message, else null.
fplayer::character* ShownBoxButton(std::initializer_list<const char*> names)
{
    CGM* cgm = CGM::s_instance.get();
    auto* box = cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)) : nullptr;
    if (!box || !box->IsShow() || box->GetQueue().empty())
        return nullptr;
    // The order of the names is the order of preference: with btnok and btnYes both visible, the
    // one named first is taken.
    for (const char* name : names)
        if (fplayer::character* button = box->FindChildCharacter(name); button && button->m_visible)
            return button;
    return nullptr;
}

} // namespace

fplayer::character* ShownMessageButton()
{
    return ShownBoxButton({"btnok", "btnYes"});
}

fplayer::character* ShownYesButton()
{
    return ShownBoxButton({"btnYes"});
}

bool TypeAndReturn(const char* text, int clearUnits)
{
    bool typed = false;
    UiDispatcher::Instance().RunAndWait([text, clearUnits, &typed] {
        auto* view = dynamic_cast<platform::TextInputView*>(g_sharedInstanceUIView.load());
        if (!view || !view->IsEditing())
            return;
        // Tells that a view was editing; it is set before any text goes in.
        typed = true;
        for (int n = 0; n < clearUnits; ++n)
            view->OnBackspace();
        view->OnTextInput(text);
        view->OnTextInput("\n");
    });
    return typed;
}

bool TypeOnly(const char* text)
{
    bool typed = false;
    UiDispatcher::Instance().RunAndWait([text, &typed] {
        auto* view = dynamic_cast<platform::TextInputView*>(g_sharedInstanceUIView.load());
        if (!view || !view->IsEditing())
            return;
        typed = true;
        view->OnTextInput(text);
    });
    return typed;
}

bool HomeAtRest()
{
    auto* home = LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
    Aquarium* tank = Aquarium::s_instance.get();
    CFlexibleMenu* menu = home ? home->GetFlexibleMenu() : nullptr;
    return home && home->IsShow() && NoServerWait() && tank && tank->GetFishNum(false) >= 1 && menu &&
           !menu->IsWindowAnimPlaying();
}

CFlexibleMenu* HomeFeatureMenu()
{
    auto* home = LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
    return home ? home->GetFlexibleMenu() : nullptr;
}

fplayer::character* FeatureMenuToggle()
{
    CFlexibleMenu* menu = HomeFeatureMenu();
    return menu ? menu->GetToggle() : nullptr;
}

fplayer::character* OpenFeatureMenuButton(size_t index)
{
    CFlexibleMenu* menu = HomeFeatureMenu();
    fplayer::character* window = menu ? menu->GetWindow() : nullptr;
    // `open` implies a menu, since the window is null without one; the next line relies on that.
    const bool open = window && !menu->IsWindowAnimPlaying() && window->get_current_frame() == kFeatureMenuOpenFrame;
    return open && menu->GetButtons().size() > index ? menu->GetButtons()[index].btn : nullptr;
}

fplayer::character* FeatureMenuButtonAtRest(size_t index)
{
    CFlexibleMenu* menu = HomeFeatureMenu();
    if (!menu || menu->IsWindowAnimPlaying() || menu->GetButtons().size() <= index)
        return nullptr;
    return menu->GetButtons()[index].btn;
}

fplayer::character* ShownGamesButton()
{
    auto* home = LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
    CFlexibleMenu* menu = home ? home->GetFlexibleMenu() : nullptr;
    if (!menu || menu->GetButtons().size() < 2)
        return nullptr;
    fplayer::character* games = menu->GetButtons()[1].btn;
    return ClipShown(games) ? games : nullptr;
}

bool RewardsCentreByGift::Step(uint64_t frame, int slot, uint64_t settleFrames)
{
    auto* centre = OverlayDlg<DlgReward>(CGM::DLG_REWARD);
    auto* submenu = LobbyDlg<DlgSubmenu>(DlgAquarium::kSubmenuSlot);
    if (!centre || !submenu)
        return false;
    if (centre->IsShow())
        return true;
    if (!gift.released) {
        gift.Step(frame, LobbyClip("LGM.moduleaquarium.btngift"));
        return false;
    }
    if (!submenu->IsShow())
        return false;
    // The wait counts from the first frame the submenu is seen: seen on 200 with `settleFrames`
    // 30, the entry is pressed on 230 and released on 232.
    if (!submenuFrame)
        submenuFrame = frame;
    if (frame >= submenuFrame + settleFrames)
        entry.Step(frame, submenu->GetSlot(slot).btn);
    return false;
}

fplayer::character* ShownSubmenuButton(int id)
{
    auto* submenu = LobbyDlg<DlgSubmenu>(DlgAquarium::kSubmenuSlot);
    if (!submenu || !submenu->IsShow())
        return nullptr;
    const std::vector<st_submenu_data>& entries = submenu->GetEntries();
    for (int i = 0; i < DlgSubmenu::kSlots; ++i) {
        const st_item& slot = submenu->GetSlot(i);
        // A slot shows the entry its dataIndex names, not the one at its own position, so both
        // bounds are tested before the entry's id is compared.
        if (slot.dataIndex >= 0 && size_t(slot.dataIndex) < entries.size() && entries[size_t(slot.dataIndex)].id == id &&
            ClipShown(slot.btn))
            return slot.btn;
    }
    return nullptr;
}

} // namespace testkit
