// The hall in the real client: the menu bar's hall button opens it over the home screen, its
// ordinary tab lists the server's rooms (the game room, a full one and one closed to the hall),
// and Join on the game room joins it: the waiting room shows the room.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "support/ImageCompare.h"

#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgHall.h"
#include "Game/menu/DlgLoginNew.h"
#include "Game/menu/DlgWaiting.h"
#include "Game/menu/MenuLGM.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using testkit::EndToEndRun;

namespace hall_e2e {

const std::string kHallRows = "LGM.bghallgroup.bgteamgroup.bgteam.bgline";

struct HallRow {
    std::string number, name, count;
    int joinFrame = -1, watchFrame = -1;
};

HallRow ReadRow(int row)
{
    const std::string r = kHallRows + "0" + std::to_string(row);
    HallRow seen;
    seen.number = testkit::LobbyClipText(r + ".txt02");
    seen.name = testkit::LobbyClipText(r + ".txt01");
    seen.count = testkit::LobbyClipText(r + ".txt03");
    if (fplayer::character* join = testkit::LobbyClip(r + ".btnJoin"))
        seen.joinFrame = join->get_current_frame();
    if (fplayer::character* watch = testkit::LobbyClip(r + ".btnwatch"))
        seen.watchFrame = watch->get_current_frame();
    return seen;
}

} // namespace hall_e2e

TEST(EndToEnd, TheHallListsTheServersRoomsAndJoinsOne)
{
    using namespace hall_e2e;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("hall", "rooms.difficulty = 2\nrooms.capacity = 4\n"
                                           "rooms.hall = 1234/2/16/4/4/0,7/2/9/4/1/32,90/4/5/8/2/0\n"));

    constexpr uint64_t kLastFrame = 1400;
    // A screen's open effect has ended this many frames after its show.
    constexpr uint64_t kSettleFrames = 30;
    run.PaceFrames(1, kLastFrame);
    testkit::ClipTap quick, hallButton, join;
    uint64_t homeFrame = 0, hallFrame = 0;
    bool captured = false;
    std::vector<HallRow> rows;
    std::vector<uint32_t> listed;
    testkit::RgbaImage frame;
    bool waitingShown = false;
    for (uint64_t f = 1; f < kLastFrame; ++f)
        run.At(f, [&](EndToEndRun::Frame& now) {
            LGM* lgm = LGM::s_instance.get();
            auto* login = lgm ? dynamic_cast<DlgLoginNew*>(lgm->GetDlg(LGM::DLG_LOGIN)) : nullptr;
            if (!login)
                return;
            quick.Step(now.number, testkit::OfferedQuickLogin());
            auto* home = dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM));
            auto* hall = dynamic_cast<DlgHall*>(lgm->GetDlg(LGM::DLG_HALL));
            auto* waiting = dynamic_cast<DlgWaiting*>(lgm->GetDlg(LGM::DLG_WAITING));
            if (!hall || !home)
                return;
            // The home's own show effect holds touches back: the tap waits for it to end.
            if (!homeFrame && home->IsShow() && g_bInAquariumRoom)
                homeFrame = now.number;
            if (!homeFrame || now.number < homeFrame + kSettleFrames)
                return;
            if (!hallFrame) {
                if (hallButton.Step(now.number, testkit::LobbyClip("LGM.moduleaquarium.bghallbar.btnmmhall")) && hall->IsShow())
                    hallFrame = now.number;
                return;
            }
            if (waiting && waiting->IsShow())
                waitingShown = true;
            if (captured) {
                join.Step(now.number, testkit::LobbyClip(kHallRows + "01.btnJoin"));
                return;
            }
            // Once the open effect is over and the server's rooms are in.
            if (now.number < hallFrame + kSettleFrames || hall->RoomList(0).size() < 3)
                return;
            for (const RoomInfo& room : hall->RoomList(0))
                listed.push_back(room.Id());
            for (int row = 1; row <= 4; ++row)
                rows.push_back(ReadRow(row));
            captured = now.read(frame);
        });
    run.StopWhen([&] { return waitingShown; }, 30);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    const std::vector<std::string> lines = run.ServerLines();
    const std::string log = testing::PrintToString(lines);
    ASSERT_NE(homeFrame, 0u) << "the home screen never showed:\n" << log;
    ASSERT_NE(hallFrame, 0u) << "the hall button did not open the hall:\n" << log;
    ASSERT_TRUE(captured) << "the hall never listed the rooms:\n" << log;
    // The game room first, then the scenario's ordinary rooms; the contest room is not on tab 0.
    EXPECT_EQ(listed, (std::vector<uint32_t>{80, 1234, 7}));
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].number, "0080");
    EXPECT_EQ(rows[0].name, "Hunt");
    EXPECT_EQ(rows[0].count, "1 / 4");
    EXPECT_EQ(rows[0].joinFrame, 0);
    EXPECT_EQ(rows[1].number, "1234");
    EXPECT_EQ(rows[1].count, "4 / 4");
    EXPECT_EQ(rows[2].number, "0007");
    EXPECT_EQ(rows[2].watchFrame, 2) << "a room closed to the hall is not watched";
    EXPECT_EQ(rows[3].number, "") << "three rooms, three rows";
    EXPECT_NE(testkit::LineWith(lines, {"CL_SEARCH_ROOM", "tag=100"}), "") << log;
    EXPECT_TRUE(waitingShown) << "the join never reached the waiting room:\n" << log;
    EXPECT_NE(testkit::LineWith(lines, {"CL_JOIN_ROOM", "room=80"}), "") << log;
    // The tabs and the list; the rest of the screen shows nothing that depends on the server.
    const testkit::RgbaImage list =
        testkit::cropImage(frame, frame.width / 16, frame.height * 5 / 32, frame.width * 7 / 8, frame.height * 23 / 32);
    const std::string mismatch = testkit::matchReference(list, testkit::ReferencePath("hall.png"), "hall", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}
