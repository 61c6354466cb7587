// Invitations and the chat's emoticons in the real client. After the login two players invite
// the player (one into their room, one into their team) and a world horn rolls across the top.
// From the home screen the player opens the chat, switches to the emoticon palette, picks the
// free smile and sends it; then closes the chat, taps the invitations tip (which shows 2) and
// accepts the room invitation in the list, which answers the inviter and joins its room.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"

#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgChatControl.h"
#include "Game/menu/DlgChatText.h"
#include "Game/menu/DlgInviteMsg.h"
#include "Game/menu/DlgWorldHorn.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "fplayer/src/fplayer/character.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

using testkit::EndToEndRun;
using testkit::LineWith;

namespace invitations_e2e {

const char* const kChatButton = "CGM.DlgChatIcon.btnChatIcon";
const char* const kPanel = "CGM.DlgChatControl";
const std::string kSwitch = std::string(kPanel) + ".bginputlist.btnswitching";
const std::string kSend = std::string(kPanel) + ".bginputlist.btnSend";
const std::string kClose = std::string(kPanel) + ".btnClose";
const std::string kPalette = std::string(kPanel) + ".bg_expression";
const std::string kSmile = kPalette + ".bgfacegroup.bgface01.bgfaceitem01.btn";
const char* const kTipButton = "CGM.moudelinvite.animinvitetip.btntip";
const char* const kTipCount = "CGM.moudelinvite.animinvitetip.txtnumber";
// The horn is a little wider than its banner, so that it rolls.
const char* const kHorn = "Big sale at the shell shop today: every pearl necklace half price, "
                          "while the tide is high! Come early!";

fplayer::character* ShownOverlayClip(const std::string& path)
{
    fplayer::character* clip = testkit::OverlayClip(path.c_str());
    return testkit::ClipShown(clip) ? clip : nullptr;
}

DlgChatControl* Panel()
{
    return testkit::OverlayDlg<DlgChatControl>(CGM::DLG_CHAT_CONTROL);
}

DlgInviteMsg* Box()
{
    return testkit::OverlayDlg<DlgInviteMsg>(CGM::DLG_INVITE_MSG);
}

DlgWorldHorn* Horn()
{
    return testkit::OverlayDlg<DlgWorldHorn>(CGM::DLG_WORLD_HORN);
}

// The horn rests at its start between rolls: frames taken then do not depend on when it came.
bool HornAtRest()
{
    DlgWorldHorn* horn = Horn();
    return horn && horn->IsShowWorldHorn() && std::fabs(horn->GetTextX() - horn->m_textStartX) < 0.5f;
}

bool AtHome()
{
    auto* home = testkit::LobbyDlg<DlgAquarium>(LGM::DLG_AQUARIUM);
    return home && home->IsShow() && testkit::NoServerWait() && ShownOverlayClip(kChatButton);
}

bool ChatOpen()
{
    DlgChatControl* panel = Panel();
    return panel && panel->IsShow() && ShownOverlayClip(kSwitch);
}

bool PaletteOpen()
{
    return ChatOpen() && ShownOverlayClip(kSmile) && HornAtRest();
}

bool SmileTyped()
{
    CGM* cgm = CGM::s_instance.get();
    auto* bar = cgm ? dynamic_cast<DlgChatText*>(cgm->GetDlg(CGM::DLG_CHAT_TEXT)) : nullptr;
    return bar && bar->GetInputText() == "[Smile]" && ShownOverlayClip(kSend);
}

bool TipStill()
{
    DlgInviteMsg* box = Box();
    DlgChatControl* panel = Panel();
    return box && box->GetInviteMsgNum() == 2 && panel && !panel->IsShow() && box->m_pTip &&
           box->m_pTip->get_play_state() == fplayer::character::STOP && ShownOverlayClip(kTipButton) &&
           testkit::NoServerWait();
}

bool TipOpen()
{
    return TipStill() && Box()->m_pTip->get_current_frame() != 0;
}

bool ListOpen()
{
    DlgInviteMsg* box = Box();
    return box && testkit::ClipShown(box->m_pListPanel) && box->m_rows.size() >= 2 && box->m_rows[1].filled &&
           HornAtRest();
}

// The line button of the row that shows the room invitation.
fplayer::character* RoomInvitationRow()
{
    DlgInviteMsg* box = Box();
    if (!box)
        return nullptr;
    for (const _st_invite_res& row : box->m_rows)
        if (row.filled && row.data && row.data->Type() == INVITATION_ROOM)
            return row.lineButton;
    return nullptr;
}

} // namespace invitations_e2e

TEST(EndToEnd, TwoInvitationsPopUpAndTheAcceptedOneJoinsItsRoom)
{
    using namespace invitations_e2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("invitations", std::string("invite.room = 10002:Coral:80:5,4\n"
                                                              "invite.team = 10003:Pearl:16:4\n"
                                                              "modes.records = 5/1/4/2,16/1/4/2\n"
                                                              "chat.world_horn = ") +
                                                      kHorn + "\n"));
    std::string tipCount, horn;
    int rollHandle = 0;
    std::vector<std::string> rows;
    testkit::TapRoad road({
        {"login", [] { return testkit::OfferedQuickLogin() != nullptr; }, &testkit::OfferedQuickLogin, ""},
        {"home", &AtHome, [] { return ShownOverlayClip(kChatButton); }, ""},
        {"chat", &ChatOpen, [] { return ShownOverlayClip(kSwitch); }, ""},
        {"palette", &PaletteOpen, [] { return ShownOverlayClip(kSmile); }, "chat_palette"},
        {"typed", &SmileTyped, [] { return ShownOverlayClip(kSend); }, ""},
        {"sent", [&run] { return ChatOpen() && LineWith(run.ServerLines(), {"CL_CHAT", "expression="}) != ""; },
         [] { return ShownOverlayClip(kClose); }, ""},
        // The tip has closed by itself by now: a tap opens it again, and a tap on the open tip
        // opens the list.
        {"tip", [] { return TipStill() && Box()->m_pTip->get_current_frame() == 0; },
         [] { return ShownOverlayClip(kTipButton); }, ""},
        {"tip open", &TipOpen, [] { return ShownOverlayClip(kTipButton); }, "",
         [&](uint64_t) {
             tipCount = testkit::OverlayFieldText(kTipCount);
             return true;
         }},
        {"list", &ListOpen, &RoomInvitationRow, "invitations",
         [&](uint64_t) {
             for (const _st_invite_res& row : Box()->m_rows)
                 if (row.filled && row.data)
                     rows.push_back(row.data->m_inviterName + " " + std::to_string(row.data->Type()));
             horn = Horn()->GetMessage();
             rollHandle = Horn()->m_rollHandle;
             return true;
         }},
        {"joined", [&run] { return LineWith(run.ServerLines(), {"CL_JOIN_ROOM", "room=80"}) != ""; }, nullptr, ""},
    });
    std::string screens;
    run.EachFrame(1, 4000, [&screens](EndToEndRun::Frame&) { screens = testkit::ShownScreens(); });
    ASSERT_EQ(run.WalkRoad(road, 4000, [&road] { return road.Done(); }, 10), 0);
    const std::vector<std::string> lines = run.ServerLines();
    std::string log;
    for (const std::string& line : lines)
        log += line + "\n";
    ASSERT_TRUE(road.Done()) << road.Walked() << "\nshown: " << screens << "\nserver:\n" << log;

    // The free smile went out as its code; the horn rolled; the tip counted both invitations,
    // and the list showed them newest first.
    EXPECT_NE(LineWith(lines, {"CL_CHAT", "\\x12expression=1 /\\x13"}), "") << log;
    EXPECT_EQ(horn, kHorn);
    EXPECT_GT(rollHandle, 0) << "the horn did not roll";
    EXPECT_EQ(tipCount, "2");
    EXPECT_EQ(rows, (std::vector<std::string>{"Pearl 1", "Coral 0"}));
    // The accepted invitation answered its inviter, found its room by the inviter's name and
    // joined it.
    EXPECT_NE(LineWith(lines, {"CL_INVITE_REPLY", "inviter=\"10002\" accept=1"}), "") << log;
    EXPECT_NE(LineWith(lines, {"CL_SEARCH_ROOM_BY_FRIEND_NAME", "name=\"Coral\""}), "") << log;
    EXPECT_EQ(LineWith(lines, {"CT_TEAM_INVITE_REPLY"}), "") << "the team invitation was left alone";
    const std::string mismatches = road.CompareFrames();
    EXPECT_TRUE(mismatches.empty()) << mismatches;
}
