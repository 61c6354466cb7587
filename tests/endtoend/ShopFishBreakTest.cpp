// The bag's fish tab in the real client, opened by the profile's pearl button: the first of three
// fish is checked and broken for pearls through the server's offer (227 -> 228) and the window's
// yes (229 -> 230), whose result the message box tells; then the lock switch locks the selected
// fish (239 -> 240) and its cell shows the lock.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "ShopSteps.h"
#include "StartRoadSteps.h"

#include "Game/game/Aquarium/Aquarium.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgChestShop.h"
#include "Game/menu/DlgMenuBar.h"
#include "Game/menu/DlgMyInformation.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "fplayer/src/fplayer/character.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using testkit::EndToEndRun;

namespace shopbreake2e {

// Frame limit handed to WalkRoad. The road covers two screens before the bag, then two server
// exchanges for the break, a message box and the lock.
constexpr uint64_t kBreakLastFrame = 3000;
// Ends with a dot so that clip names can be appended directly; kBreakCell is built from it and so
// has to be defined after it.
const std::string kBreakShop = "LGM.moduleshop.";
const std::string kBreakCell = kBreakShop + "bgshopgroup.bgshopitem01.bgshop01.";

// A clip that is not there counts as hidden. The clip's own flag is read, not those of its
// parents.
bool BreakClipShown(const std::string& path)
{
    const fplayer::character* clip = testkit::LobbyClip(path);
    return clip && clip->m_visible;
}

// Returns -1 for a missing clip, which cannot be mistaken for frame 0, the one the lock check
// waits for.
int BreakClipFrame(const std::string& path)
{
    fplayer::character* clip = testkit::LobbyClip(path);
    return clip ? clip->get_current_frame() : -1;
}

// Step starts again from the top on each frame and returns at the first gate that is not passed
// yet. Later steps are reached because taps and settled gates already passed keep answering true,
// even once their screen is gone; the members hold that progress, so one object serves one walk.
struct FishBreakRoad {
    testkit::ClipTap quick, portrait, pearls, check, breakButton, yes, ok, lockSwitch;
    uint64_t homeFrame = 0, profileFrame = 0, tabFrame = 0, offerFrame = 0, resultFrame = 0, doneFrame = 0,
             lockedFrame = 0;
    bool checked = false, windowCaptured = false, lockCaptured = false;
    bool openedOnFirstFish = false; // the tab came with its first fish selected and its lock switch
    std::string offer, result, lockText, state;
    testkit::RgbaImage windowFrame, lockFrame;

    // The shop once it takes touches again, else null.
    static DlgChestShop* IdleShop()
    {
        auto* shop = testkit::LobbyDlg<DlgChestShop>(LGM::DLG_SHOP);
        return shop && shop->IsShow() && !shop->InputBlocked() ? shop : nullptr;
    }
    // A control of the shop, offered only while the shop takes touches.
    static fplayer::character* Idle(const std::string& path)
    {
        // A null clip while the shop blocks input makes the tap wait instead of being spent on a
        // shop that would ignore it.
        return IdleShop() ? testkit::LobbyClip(path) : nullptr;
    }

    void Step(EndToEndRun::Frame& now)
    {
        LGM* lgm = LGM::s_instance.get();
        if (!lgm)
            return;
        // The result is not used: the home screen showing up below is what proves the login.
        quick.Step(now.number, testkit::OfferedQuickLogin());
        auto* home = testkit::LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
        Aquarium* tank = Aquarium::s_instance.get();
        MenuBar* homeBar = home ? home->GetMenuBar() : nullptr;
        // Three fish are the scenario's two extra ones and the one already there. Waiting for the
        // count keeps the road from opening the bag before the tank is filled.
        if (!testkit::ShopSettled(homeFrame, homeBar && home->IsShow() && tank && tank->GetFishNum(false) == 3, now.number))
            return;
        // The profile's pearl button opens the bag on its fish tab.
        auto* profile = dynamic_cast<DlgMyInformation*>(lgm->GetDlg(73));
        if (!profile || !portrait.Step(now.number, homeBar->GetPlayerButton()))
            return;
        MenuBar* profileBar = profile->GetMenuBar();
        if (!testkit::ShopSettled(profileFrame, profile->IsShow() && profileBar, now.number))
            return;
        if (!pearls.Step(now.number, profileBar ? profileBar->GetMoneySlot(MONEY_PEARLS).addButton : nullptr))
            return;
        // Null while input is blocked, so state keeps the last idle reading for the failure
        // message.
        DlgChestShop* shop = IdleShop();
        if (shop)
            state = "face " + std::to_string(shop->m_isShopFace) + " tab " + std::to_string(shop->m_curTab) +
                    " entries " + std::to_string(shop->GetCurListNum());
        // The bag side of the dialog, on its fish tab, with the three fish listed.
        const bool listed = shop && !shop->m_isShopFace && shop->m_curTab == 3 && shop->GetCurListNum() == 3;
        // Sampled while tabFrame is still zero, so it has to stand before the ShopSettled call
        // that sets it, and before the tap on the check box can change the selection.
        if (listed && !tabFrame)
            openedOnFirstFish = shop->m_selectedFishIndex == 0 && BreakClipShown(kBreakShop + "modelshow.btnsuo");
        if (!testkit::ShopSettled(tabFrame, listed, now.number))
            return;
        if (!check.Step(now.number, Idle(kBreakCell + "btn01")))
            return;
        // Looked up without the input test, so the selection is seen even while the shop is
        // blocked. The flag stays set because the selection need not outlast the break.
        auto* live = testkit::LobbyDlg<DlgChestShop>(LGM::DLG_SHOP);
        if (!checked && live && live->m_selectedFish.size() == 1)
            checked = true;
        if (!checked || !breakButton.Step(now.number, Idle(kBreakShop + "modelshow.btn01")))
            return;
        if (!testkit::ShopSettled(offerFrame, BreakClipShown(kBreakShop + "bgchuang"), now.number))
            return;
        // The text and the picture are taken before yes is tapped, while the window is still up.
        // If the read fails, both are taken again on the next frame.
        if (!windowCaptured) {
            offer = testkit::LobbyFieldText((kBreakShop + "bgchuang.txt01").c_str());
            windowCaptured = now.read(windowFrame);
            return;
        }
        if (!yes.Step(now.number, Idle(kBreakShop + "bgchuang.btnSure")))
            return;
        auto* box = testkit::OverlayDlg<DlgMsgBox>(CGM::DLG_MSGBOX);
        const bool told = box && box->IsShow() && !box->GetQueue().empty();
        // Kept from the first frame that has a message, since the queue is emptied once the box is
        // closed.
        if (told && result.empty())
            result = box->GetQueue().back().text;
        if (!testkit::ShopSettled(resultFrame, told, now.number))
            return;
        if (!ok.Step(now.number, testkit::ShownMessageButton()))
            return;
        // The box must be gone and the shop idle again before the lock switch is tapped.
        if (!testkit::ShopSettled(doneFrame, IdleShop() && !(box && box->IsShow()), now.number))
            return;
        if (!lockSwitch.Step(now.number, Idle(kBreakShop + "modelshow.btnsuo")))
            return;
        // Both signs are required: the mark on the cell and the switch on frame 0, so a
        // half-updated screen does not pass.
        const bool locked = BreakClipShown(kBreakCell + "bgsuo") && BreakClipFrame(kBreakShop + "modelshow.btnsuo") == 0;
        // Once the picture is taken, later frames stop here and leave it alone.
        if (!testkit::ShopSettled(lockedFrame, locked && IdleShop(), now.number) || lockCaptured)
            return;
        lockText = testkit::LobbyFieldText((kBreakShop + "modelshow.btn02.text").c_str());
        lockCaptured = now.read(lockFrame);
    }
};

} // namespace shopbreake2e

TEST(EndToEnd, TheBagBreaksAFishForPearlsAndLocksOne)
{
    using namespace shopbreake2e;
    EndToEndRun run;
    // Breaking a fish unlocks at level 13.
    ASSERT_TRUE(run.StartInEnglish("shop_break", "game.extra_fish = 2\naccount.level = 13\n"));
    FishBreakRoad road;
    // The lock picture is the road's last act, so having it ends the walk.
    ASSERT_EQ(run.WalkRoad(road, kBreakLastFrame, [&] { return road.lockCaptured; }), 0);

    const std::vector<std::string> lines = run.ServerLines();
    // The checks follow the order of the road, so the first fatal one names the step where it
    // stopped. A frame number still at zero means that its gate was not reached.
    ASSERT_NE(road.profileFrame, 0u) << "the profile never opened";
    ASSERT_NE(road.tabFrame, 0u) << "the bag's fish tab never listed the three fish: " << road.state;
    EXPECT_TRUE(road.openedOnFirstFish) << "the tab did not open on its first fish";
    ASSERT_TRUE(road.checked) << "the newest fish's box did not check it";
    ASSERT_NE(road.offerFrame, 0u) << "no breaking window";
    EXPECT_NE(testkit::LineWith(lines, {"GET_CHARACTER_RESOLVE_RESULT", "count=1"}), "");
    // The server offers 10 pearls a fish.
    EXPECT_EQ("Break 1 fish for \x12img src='texture/2d/symbol/pearl.png'/\x13x10?", road.offer);
    const std::string window = testkit::matchReference(testkit::cropImage(road.windowFrame, 150, 100, 180, 120),
                                                       testkit::ReferencePath("shop_fish_break.png"),
                                                       "shop_fish_break", 8, 0.01);
    EXPECT_TRUE(window.empty()) << window;
    // The request repeats the offer: one fish at 10 pearls gives value=10.
    EXPECT_NE(testkit::LineWith(lines, {"GET_CHARACTER_DO_RESOLVE", "count=1", "value=10"}), "");
    EXPECT_EQ("The fish gave 10 pearls.", road.result);

    ASSERT_TRUE(road.lockCaptured) << "the selected fish was not shown locked";
    EXPECT_NE(testkit::LineWith(lines, {"QUERY_CHARACTER_STATE", "flag=0", "lock=1", "count=1"}), "");
    // The button names the action now possible, so a locked fish offers to unlock.
    EXPECT_EQ("Unlock", road.lockText);
    // The first fish's cell beside its preview: the lock mark and the box on its locked frame.
    const std::string lock = testkit::matchReference(testkit::cropImage(road.lockFrame, 220, 38, 80, 126),
                                                     testkit::ReferencePath("shop_fish_lock.png"), "shop_fish_lock", 8,
                                                     0.01);
    EXPECT_TRUE(lock.empty()) << lock;
}
