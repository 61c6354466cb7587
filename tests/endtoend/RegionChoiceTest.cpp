// A fresh device against a region service of two regions, on the real client: the region list
// comes up (its frame compared), a tap on a row saves that region and restarts the start road,
// which then connects to it without asking; the login-mode panel comes up (its frame compared)
// and quick login, tapped on the screen, logs the action with the portal, registers the device
// with the lobby and logs in.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"

#include "Game/Network/CGameSession.h"
#include "Game/menu/DlgServerRegion.h"
#include "Game/menu/MenuLGM.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/edit_text_character.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "vkrn_client/DeviceIdentity.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testkit::EndToEndRun;
using testkit::LineWith;

namespace {

// Frames between a screen coming up and its picture: its show effect has ended.
constexpr uint64_t kSettleFrames = 12;

size_t CountLinesWith(const std::vector<std::string>& lines, const std::string& part)
{
    size_t n = 0;
    for (const std::string& line : lines)
        n += line.find(part) != std::string::npos;
    return n;
}


} // namespace

TEST(EndToEnd, AFreshDevicePicksItsRegionAndLogsInQuickly)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("regions", "region.second_code = far\n"));

    constexpr uint64_t kLastFrame = 900;
    run.PaceFrames(1, kLastFrame);
    uint64_t listFrame = 0, panelFrame = 0, loggedInFrame = 0;
    bool listRead = false, panelRead = false, listShownAfterTap = true;
    testkit::RgbaImage list, panel;
    std::vector<std::string> rowNames;
    std::string savedRegion;
    testkit::ClipTap rowTap, quickTap;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        DlgServerRegion* region = testkit::LobbyDlg<DlgServerRegion>(LGM::DLG_SERVER_REGION);
        CGameSession* session = CGameSession::s_instance.get();
        if (!region || !session)
            return;
        if (!listFrame) {
            if (region->IsShow() && region->GetCurServerNum() == 2)
                listFrame = now.number;
            return;
        }
        if (!listRead) {
            if (now.number < listFrame + kSettleFrames)
                return;
            listRead = now.read(list);
            rowNames = {testkit::LobbyFieldText("LGM.modeserver.bgservergroup.bgchoose01.txtservername"),
                        testkit::LobbyFieldText("LGM.modeserver.bgservergroup.bgchoose02.txtservername")};
        }
        // The first row, "Local reef", tapped on the screen.
        if (!rowTap.Step(now.number, LGM::s_instance->GetMovie()->Find(
                                         "LGM.modeserver.bgservergroup.bgchoose01.btnline")))
            return;
        if (!panelFrame) {
            if (!testkit::OfferedQuickLogin())
                return;
            panelFrame = now.number;
            listShownAfterTap = region->IsShow();
            kqv::string_t<32> saved;
            vkrn::LoadLoginRegion(saved);
            savedRegion = saved.c_str();
            return;
        }
        if (!panelRead) {
            if (now.number < panelFrame + kSettleFrames)
                return;
            panelRead = now.read(panel);
        }
        if (!quickTap.Step(now.number, testkit::OfferedQuickLogin()))
            return;
        if (!loggedInFrame && session->m_loginOk)
            loggedInFrame = now.number;
    });
    run.StopWhen([&] { return loggedInFrame != 0; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    const std::vector<std::string> lines = run.ServerLines();
    ASSERT_NE(listFrame, 0u) << "the region list never came up; the server's log:\n" << testing::PrintToString(lines);
    ASSERT_TRUE(listRead);
    EXPECT_EQ((std::vector<std::string>{"Local reef", "Far reef"}), rowNames);
    const std::string listMismatch =
        testkit::matchReference(list, testkit::ReferencePath("region_list.png"), "region_list", 8, 0.01);
    EXPECT_TRUE(listMismatch.empty()) << listMismatch;

    ASSERT_NE(panelFrame, 0u) << "the choice of login mode never came up after the tap; the server's log:\n"
                              << testing::PrintToString(lines);
    EXPECT_FALSE(listShownAfterTap);
    EXPECT_EQ("local", savedRegion);
    ASSERT_TRUE(panelRead);
    const std::string panelMismatch =
        testkit::matchReference(panel, testkit::ReferencePath("login_mode_panel.png"), "login_mode_panel", 8, 0.01);
    EXPECT_TRUE(panelMismatch.empty()) << panelMismatch;

    ASSERT_NE(loggedInFrame, 0u) << "quick login did not log in; the server's log:\n"
                                 << testing::PrintToString(lines);
    // The list was asked for twice: before the choice and at the restart that connects.
    EXPECT_EQ(CountLinesWith(lines, "GET /regions?"), 2u) << testing::PrintToString(lines);
    EXPECT_NE(LineWith(lines, {"GET /plus/api/log_action.php?", "&action=click_login_new_autologin&", "-> 200"}), "");
    // The restart finds the server list closed: the portal registration belongs to a first
    // connection made without a choice.
    EXPECT_EQ(LineWith(lines, {"register_device.php"}), "");
    EXPECT_NE(LineWith(lines, {"CL_REGISTER"}), "");
    EXPECT_NE(LineWith(lines, {"0x1213 CL_LOGIN_1"}), "");
}
