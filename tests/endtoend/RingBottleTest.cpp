// The ring bottle's wedding ring in the real client: the server's marriage rules name the rings;
// a visited tank's bottle carries the ring its owner's record names, the own tank's the ring the
// partner gave.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/engine/3d/Model.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/game/Aquarium/Aquarium.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgFriendList.h"
#include "Game/menu/DlgOtherAquarium.h"
#include "Game/menu/DlgPlayerLink.h"
#include "Game/ui/MarriageConfig.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "base/proto/UserId.h"
#include "eng/core/rect.h"
#include "eng/core/vector2d.h"
#include "eng/core/vector3d.h"
#include "eng/scene/ISceneNode.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

using testkit::EndToEndRun;

// Both runs drive the real client against a local server whose marriage settings are given as
// text, and look at the scene from a per-frame callback. The callback works as a small state
// machine: it returns early until the screens and the tank exist, makes one tap at a time and
// keeps what it saw in locals captured by reference. Callback and stop condition are registered
// before RunClient, which plays the frames. The checks follow it, so a step that was never reached
// fails with its own message.
TEST(EndToEnd, AVisitedTanksBottleCarriesItsOwnersRing)
{
    EndToEndRun run;
    // Coral's ring is of the first kind, whose item is 731.
    ASSERT_TRUE(run.StartInEnglish("visited_ring", "lobby.rings = 10002:1\nmarriage.rings = 731:10:0\n"));
    constexpr uint64_t kLastFrame = 6000;
    // If the home screen first shows at frame 500, nothing is asked of it before frame 520.
    constexpr uint64_t kSettleFrames = 20;
    run.PaceFrames(1, kLastFrame);
    testkit::ClipTap quick, visitTap;
    uint64_t homeFrame = 0;
    bool asked = false, visiting = false, ringShown = false, onMount = false;
    int ringItem = -1;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        quick.Step(now.number, testkit::OfferedQuickLogin());
        auto* home = testkit::LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
        auto* visit = testkit::LobbyDlg<DlgOtherAquarium>(LGM::DLG_OTHER_AQUARIUM);
        auto* card = testkit::OverlayDlg<DlgPlayerLink>(CGM::DLG_PLAYER_LINK);
        Aquarium* tank = Aquarium::s_instance.get();
        // Once the ring was seen the callback does nothing more, so ringItem and onMount keep the
        // values of that one frame.
        if (!home || !visit || !card || !tank || ringShown)
            return;
        // Zero can stand for "not seen yet" because the frames are counted from 1.
        if (!homeFrame && home->IsShow())
            homeFrame = now.number;
        if (!homeFrame || now.number < homeFrame + kSettleFrames)
            return;
        // Coral's card, and from it the visit.
        if (!asked) {
            // The card is asked for again on every frame until it shows; only then is its button
            // looked up.
            if (!card->IsShow()) {
                eng::core::rect<int> at(0, 0, 0, 0);
                CGM::s_instance->AddFriend(at, _UserId("10002"), "Coral", home, true, false);
                return;
            }
            // The card's visit button, once the card shows it enabled.
            fplayer::character* visitButton = testkit::OverlayClip("CGM.dlgPlayerLink.allgroup.btn04");
            // The button's frame is checked only before the press. Checking it afterwards could
            // cut off the Step calls that finish the tap, should the pressed button change its
            // picture.
            if (!visitButton || (!visitTap.pressed && visitButton->get_current_frame() != 0) ||
                !visitTap.Step(now.number, visitButton))
                return;
            asked = true;
            return;
        }
        // Latched: a visit seen once counts even if the overlay hides again before the ring
        // appears.
        visiting = visiting || visit->IsShow();
        const GameUnit* bottle = tank->GetRingBottleNpc3D();
        const Model* ring = tank->GetRingModel();
        // Read before the guard below, so a run in which no ring model appears still reports the
        // last item; -1 means the callback never got this far.
        ringItem = tank->GetCurRingItem();
        if (!visiting || !bottle || !bottle->GetModel() || !bottle->GetModel()->IsVisible() || !ring)
            return;
        ringShown = true;
        const eng::scene::ISceneNode* root = ring->GetRootNode();
        // The ring's root has to hang directly under the mount node; a ring attached deeper or
        // elsewhere does not count.
        onMount = root && root->getParent() == bottle->GetModel()->FindNamedNode("Dummy001");
    });
    run.StopWhen([&] { return ringShown; }, 5);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(homeFrame, 0u) << "the home screen never showed";
    ASSERT_TRUE(asked) << "no player card opened";
    ASSERT_TRUE(visiting) << "the visit overlay never showed; the server's log:\n"
                          << testing::PrintToString(run.ServerLines());
    // Checked ahead of the ring itself, so that missing rules are named as the cause when the ring
    // fails too.
    EXPECT_EQ(731, _iProposalCostItem[0]) << "the marriage rules never came";
    EXPECT_EQ(731, ringItem);
    ASSERT_TRUE(ringShown) << "the visited tank's bottle never carried a ring";
    EXPECT_TRUE(onMount) << "the ring is not on the bottle's mount";
}

// The player is the second spouse: the bottle holds the proposer's ring (kind 0, item 731), not
// the player's own (kind 1, item 732). A tap on the bottle opens the friend list on its friends.
TEST(EndToEnd, TheOwnTanksBottleCarriesTheRingThePartnerGave)
{
    EndToEndRun run;
    // Both ring settings count the entries of marriage.rings from 0: 0 is item 731 and 1 is item
    // 732. The two items differ, so showing the wrong spouse's ring fails the check for 731.
    ASSERT_TRUE(run.StartInEnglish("own_ring", "marriage.married = 1\nmarriage.ring = 0\nmarriage.own_ring = 1\n"
                                               "marriage.rings = 731:10:0,732:10:0\n"));
    constexpr uint64_t kLastFrame = 6000;
    run.PaceFrames(1, kLastFrame);
    testkit::ClipTap quick;
    bool ringShown = false, onMount = false, friends = false;
    int ringItem = -1, friendsTab = -1, taps = 0;
    uint64_t tapFrame = 0;
    float tapX = 0, tapY = 0;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        quick.Step(now.number, testkit::OfferedQuickLogin());
        auto* home = testkit::LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
        auto* list = testkit::OverlayDlg<DlgFriendList>(CGM::DLG_FRIEND_LIST);
        Aquarium* tank = Aquarium::s_instance.get();
        if (!home || !list || !tank || friends)
            return;
        // Looked at before the home screen's own state, so the opened list is noticed even if the
        // home screen is hidden by then.
        if (list->IsShow()) {
            friends = true;
            friendsTab = list->GetCurPage();
            return;
        }
        if (!home->IsShow())
            return;
        const GameUnit* bottle = tank->GetRingBottleNpc3D();
        // The ring is recorded before any tap is made; the first tap comes on a later frame at the
        // earliest.
        if (!ringShown) {
            const Model* ring = tank->GetRingModel();
            ringItem = tank->GetCurRingItem();
            if (!bottle || !bottle->GetModel() || !bottle->GetModel()->IsVisible() || !ring)
                return;
            ringShown = true;
            const eng::scene::ISceneNode* root = ring->GetRootNode();
            onMount = root && root->getParent() == bottle->GetModel()->FindNamedNode("Dummy001");
            return;
        }
        // A tap the tank does not take (a server wait holds touches back) is tapped again.
        if (tapFrame && now.number == tapFrame + 2)
            EndToEndRun::Touch(false, tapX, tapY);
        else if (tapFrame && now.number > tapFrame + 40)
            tapFrame = 0;
        Game* game = Game::s_instance.get();
        SceneMgr* scene = game ? game->GetSceneMgr() : nullptr;
        eng::core::vector2d<float> at;
        // A press at frame 1000 is released at 1002; with no list by 1041, tapFrame is cleared and
        // the same pass may press again. When the point cannot be projected, nothing is pressed
        // and the next frame tries anew. The aim is 1.5 units above the bottle's position.
        if (!tapFrame && bottle && scene &&
            Get2DPointFrom3DPosition(*scene, bottle->GetPosition() + eng::core::vector3d<float>(0, 1.5f, 0), at)) {
            // Touch takes unscaled coordinates: at a scale of 2, a projected x of 600 becomes 300.
            // They are kept so that the release lands where the press did.
            tapX = at.X / Screen_Scale;
            tapY = at.Y / Screen_Scale;
            tapFrame = now.number;
            ++taps;
            EndToEndRun::Touch(true, tapX, tapY);
        }
    });
    run.StopWhen([&] { return friends; }, 5);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    EXPECT_EQ(731, ringItem);
    ASSERT_TRUE(ringShown) << "the own tank's bottle never carried a ring; the server's log:\n"
                           << testing::PrintToString(run.ServerLines());
    EXPECT_TRUE(onMount) << "the ring is not on the bottle's mount";
    // Without a tap of this run, an open friend list would prove nothing about the bottle.
    EXPECT_GT(taps, 0);
    EXPECT_TRUE(friends) << "a tap on the bottle did not open the friend list";
    EXPECT_EQ(1, friendsTab) << "the friend list opens on its friends";
}
