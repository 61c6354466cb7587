// The player card as a person meets it on his own flower page: a giver's row opens the giver's
// card; its help button shows the intimacy help, its close control and Escape lead back to the
// flower page, and the confirmation its friend button asks for lies above the card, where Enter
// answers it.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"

#include "Game/Network/CGameSession.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgPlayerLink.h"
#include "Game/menu/DlgSendFlowers.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "base/proto/UserId.h"
#include "vkrn_client/vkrn_client.h"

#include <SDL2/SDL_keycode.h>
#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {
namespace test_PlayerCardFromFlowers {

using testkit::EndToEndRun;

bool Shown(unsigned slot)
{
    DlgBase* dlg = testkit::OverlayDlg(slot);
    return dlg && dlg->IsShow();
}

bool MessageUp()
{
    auto* box = testkit::OverlayDlg<DlgMsgBox>(CGM::DLG_MSGBOX);
    return box && box->IsShow() && !box->GetQueue().empty();
}

// The flower page alone, its givers in.
bool PageUp()
{
    return Shown(CGM::DLG_SEND_FLOWERS) && !Shown(CGM::DLG_PLAYER_LINK) && testkit::NoServerWait() &&
           testkit::ClipShown(testkit::OverlayClip("CGM.modesendflower.bgsend01"));
}

bool CardUp()
{
    return Shown(CGM::DLG_PLAYER_LINK) && !Shown(CGM::DLG_SEND_FLOWERS) && !MessageUp() && testkit::NoServerWait();
}

bool HelpShown()
{
    return testkit::ClipShown(testkit::OverlayClip("CGM.dlgPlayerLink.bgclose"));
}

std::function<fplayer::character*()> Clip(const char* path)
{
    return [path] { return testkit::ClipShown(testkit::OverlayClip(path)) ? testkit::OverlayClip(path) : nullptr; };
}

std::function<bool(uint64_t)> Press(int sdlKey)
{
    return [sdlKey](uint64_t frames) {
        if (frames == 0)
            EndToEndRun::Key(true, sdlKey);
        if (frames < 2)
            return false;
        EndToEndRun::Key(false, sdlKey);
        return true;
    };
}

const char* const kFirstGiver = "CGM.modesendflower.bgsend01.btn";

TEST(EndToEnd, AGiversCardFromTheFlowerPageLeadsBackToItAndAnswersItsConfirmation)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish());
    std::string cardUser;
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        testkit::HomeToInformationStop(),
        testkit::InformationToFlowersStop(),
        {"flower page", &PageUp, Clip(kFirstGiver), ""},
        {"card",
         [&] {
             if (!CardUp() || HelpShown())
                 return false;
             cardUser = testkit::OverlayDlg<DlgPlayerLink>(CGM::DLG_PLAYER_LINK)->GetUserId().c_str();
             return true;
         },
         Clip("CGM.dlgPlayerLink.allgroup.btnhelp01"), ""},
        {"help", [] { return CardUp() && HelpShown(); }, Clip("CGM.dlgPlayerLink.bgclose.btnWindowClose"),
         "player_card_help"},
        {"help closed", [] { return CardUp() && !HelpShown(); }, Clip("CGM.dlgPlayerLink.allgroup.btnWindowClose"), ""},
        {"page after the close control", &PageUp, Clip(kFirstGiver), ""},
        {"card again", [] { return CardUp() && !HelpShown(); }, nullptr, "", Press(SDLK_ESCAPE)},
        {"page after Escape", &PageUp, Clip(kFirstGiver), ""},
        {"card for the friend button", &CardUp, Clip("CGM.dlgPlayerLink.allgroup.btn03"), ""},
        {"confirmation", [] { return MessageUp() && Shown(CGM::DLG_PLAYER_LINK); }, nullptr, "player_card_confirm",
         Press(SDLK_RETURN)},
        {"answered", &CardUp, nullptr, ""},
    });
    ASSERT_EQ(run.WalkRoad(road, 4000, [&road] { return road.Done(); }, 10), 0);
    EXPECT_TRUE(road.Done()) << road.Walked() << "\nshown: " << testkit::ShownScreens();
    EXPECT_EQ("21001", cardUser) << "the first main giver's card";
    // Enter answered the confirmation with its second button: the friend is kept.
    EXPECT_EQ(testkit::LineWith(run.ServerLines(), {"CL_DEL_FRIEND"}), "");
    const std::string mismatch = road.CompareFrames();
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

// OK on the friend button's confirmation removes the friend: the server hears it, the card closes
// and the friend is gone from the player's friends.
TEST(EndToEnd, OkOnTheCardsRemovalConfirmationRemovesTheFriend)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish());
    bool friendBefore = false, friendAfter = true;
    const _UserId marina("21001");
    const auto isFriend = [&marina] {
        CGameSession* session = CGameSession::s_instance.get();
        return session && session->m_client.GetFriend(marina) != nullptr;
    };
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        testkit::HomeToInformationStop(),
        testkit::InformationToFlowersStop(),
        {"flower page", &PageUp, Clip(kFirstGiver), ""},
        {"card",
         [&] {
             friendBefore = isFriend();
             return CardUp();
         },
         Clip("CGM.dlgPlayerLink.allgroup.btn03"), ""},
        {"confirmation", [] { return MessageUp() && Shown(CGM::DLG_PLAYER_LINK); }, Clip("CGM.DlgMsgBox.btnYes"), ""},
        {"removed",
         [&] {
             friendAfter = isFriend();
             return !Shown(CGM::DLG_PLAYER_LINK) && !MessageUp() && !friendAfter;
         },
         nullptr, ""},
    });
    ASSERT_EQ(run.WalkRoad(road, 3000, [&road] { return road.Done(); }, 10), 0);
    EXPECT_TRUE(road.Done()) << road.Walked() << "\nshown: " << testkit::ShownScreens();
    EXPECT_TRUE(friendBefore);
    EXPECT_FALSE(friendAfter);
    EXPECT_NE(testkit::LineWith(run.ServerLines(), {"CL_DEL_FRIEND", "21001"}), "") << "the server heard no removal";
}

bool LobbyShown(unsigned slot)
{
    DlgBase* dlg = testkit::LobbyDlg(slot);
    return dlg && dlg->IsShow();
}

// Mail to a giver from his card, left unwritten: its back leads home, not to the flower page alone
// over no lobby screen, where nothing leads on.
TEST(EndToEnd, MailFromAGiversCardLeadsBackHome)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish());
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        testkit::HomeToInformationStop(),
        testkit::InformationToFlowersStop(),
        {"flower page", &PageUp, Clip(kFirstGiver), ""},
        {"card", &CardUp, Clip("CGM.dlgPlayerLink.allgroup.btn07"), ""},
        {"mail", [] { return LobbyShown(71) && !Shown(CGM::DLG_PLAYER_LINK) && testkit::NoServerWait(); }, nullptr, "",
         Press(SDLK_ESCAPE)},
        {"home again", [] { return !LobbyShown(71) && testkit::HomeAtRest(); }, nullptr, ""},
    });
    ASSERT_EQ(run.WalkRoad(road, 3000, [&road] { return road.Done(); }, 10), 0);
    EXPECT_TRUE(road.Done()) << road.Walked() << "\nshown: " << testkit::ShownScreens();
}

} // namespace test_PlayerCardFromFlowers
} // namespace
