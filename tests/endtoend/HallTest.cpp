// The hall in the real client: the menu bar's hall button opens it over the home screen, its
// ordinary tab lists the server's rooms (the game room, a full one and one closed to the hall),
// and Join on the game room joins it: the waiting room shows the room. The contest tab lists the
// contest rooms, the friends' tab the rooms the player's online friends are in, and Watch there
// joins the friend's room to watch it.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"
#include "support/ImageCompare.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameSessionGlobals.h"
#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgHall.h"
#include "Game/menu/DlgLoginNew.h"
#include "Game/menu/DlgWaiting.h"
#include "Game/menu/MenuLGM.h"
#include "base/proto/UserId.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RoradeVO.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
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

// A screen's open effect has ended this many frames after its show.
constexpr uint64_t kSettleFrames = 30;

// The road from the login to the hall: the quick login, the home screen, then (once `ready` says
// so) the menu bar's hall button.
struct RoadToHall {
    testkit::ClipTap quick, hallButton;
    uint64_t homeFrame = 0, hallFrame = 0;

    // The hall once its open effect is over, else null; `atHome` runs on each frame the home
    // screen is up before the hall button is tapped and says whether to tap it.
    DlgHall* Step(uint64_t frame, const std::function<bool()>& atHome = [] { return true; })
    {
        LGM* lgm = LGM::s_instance.get();
        auto* login = lgm ? dynamic_cast<DlgLoginNew*>(lgm->GetDlg(LGM::DLG_LOGIN)) : nullptr;
        if (!login)
            return nullptr;
        quick.Step(frame, testkit::OfferedQuickLogin());
        auto* home = dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM));
        auto* hall = dynamic_cast<DlgHall*>(lgm->GetDlg(LGM::DLG_HALL));
        if (!hall || !home)
            return nullptr;
        // The home's own show effect holds touches back: the tap waits for it to end.
        if (!homeFrame && home->IsShow() && g_bInAquariumRoom)
            homeFrame = frame;
        if (!homeFrame || frame < homeFrame + kSettleFrames)
            return nullptr;
        if (!hallFrame) {
            if (atHome() &&
                hallButton.Step(frame, testkit::LobbyClip("LGM.moduleaquarium.bghallbar.btnmmhall")) &&
                hall->IsShow())
                hallFrame = frame;
            return nullptr;
        }
        return frame < hallFrame + kSettleFrames ? nullptr : hall;
    }
};

std::vector<uint32_t> ListedIds(const DlgHall& hall, int tab)
{
    std::vector<uint32_t> ids;
    for (const RoomInfo& room : hall.RoomList(tab))
        ids.push_back(room.Id());
    return ids;
}

} // namespace hall_e2e

TEST(EndToEnd, TheHallListsTheServersRoomsAndJoinsOne)
{
    using namespace hall_e2e;
    EndToEndRun run;
    constexpr uint64_t kLastFrame = 1400;
    // The replies reach the game on the frame their time is due, however loaded the machine is.
    run.SettleFrames(1, kLastFrame);
    // The game room counts down once the player is ready, so that he waits in it: without that
    // the server sends the map with the fish's login and the room is left on the frame it shows.
    ASSERT_TRUE(run.StartInEnglish("hall", "rooms.difficulty = 2\nrooms.capacity = 4\nroom.ready_ms = 5000\n"
                                           "rooms.hall = 1234/2/16/4/4/0,7/2/9/4/1/32,90/4/5/8/2/0\n"));
    RoadToHall road;
    testkit::ClipTap join;
    bool captured = false;
    std::vector<HallRow> rows;
    std::vector<uint32_t> listed;
    testkit::RgbaImage frame;
    bool waitingShown = false;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        DlgHall* hall = road.Step(now.number);
        if (!hall)
            return;
        auto* waiting = dynamic_cast<DlgWaiting*>(LGM::s_instance->GetDlg(LGM::DLG_WAITING));
        if (waiting && waiting->IsShow())
            waitingShown = true;
        if (captured) {
            join.Step(now.number, testkit::LobbyClip(kHallRows + "01.btnJoin"));
            return;
        }
        // Once the server's rooms are in.
        if (hall->RoomList(0).size() < 3)
            return;
        listed = ListedIds(*hall, 0);
        for (int row = 1; row <= 4; ++row)
            rows.push_back(ReadRow(row));
        captured = now.read(frame);
    });
    run.StopWhen([&] { return waitingShown; }, 30);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    const std::vector<std::string> lines = run.ServerLines();
    const std::string log = testing::PrintToString(lines);
    ASSERT_NE(road.homeFrame, 0u) << "the home screen never showed:\n" << log;
    ASSERT_NE(road.hallFrame, 0u) << "the hall button did not open the hall:\n" << log;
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

// The player's friend is online and in a listed room: the contest tab lists the contest room
// (Join disabled), the friends' tab the friend's room, and Watch there joins it to watch: the
// client logs in to the room's game service as a watcher.
TEST(EndToEnd, TheHallsContestAndFriendsTabsListTheirRoomsAndWatchOne)
{
    using namespace hall_e2e;
    EndToEndRun run;
    constexpr uint64_t kLastFrame = 1600;
    // The replies reach the game on the frame their time is due, however loaded the machine is.
    run.SettleFrames(1, kLastFrame);
    ASSERT_TRUE(run.StartInEnglish("hall_friends", "social.friend_name = Coral\nrooms.friends = 10002/1234/Coral\n"
                                                   "rooms.hall = 1234/2/16/4/4/0,90/4/5/8/2/0\n"));

    const _UserId coral("10002");
    RoadToHall road;
    testkit::ClipTap contestTab, friendsTab, watch, message;
    bool friendAsked = false;
    std::vector<uint32_t> contests, friendRooms;
    HallRow contestRow, friendRow;
    std::string friendName;
    bool watchTapped = false;
    uint64_t watchFrame = 0;
    bool watcherLoggedIn = false;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        CGameSession* session = CGameSession::s_instance.get();
        // At home the player asks for the friend and goes to the hall once the friend is
        // online; the notice of the new friend is closed on the way.
        DlgHall* hall = road.Step(now.number, [&] {
            if (!session)
                return false;
            if (!friendAsked) {
                friendAsked = true;
                session->m_client.AddFriend(coral, false);
            }
            if (fplayer::character* ok = testkit::ShownMessageButton()) {
                message.Step(now.number, ok);
                return false;
            }
            message = {};
            const vkrn::User* user = session->m_client.GetFriend(coral);
            return user && user->IsOnline();
        });
        if (!hall)
            return;
        if (watchTapped) {
            if (!watchFrame && !hall->IsShow())
                watchFrame = now.number;
            if (watchFrame && now.number % 10 == 0)
                watcherLoggedIn =
                    testkit::LineWith(run.ServerLines(), {"CG_LOGIN", "-watch", "room=1234"}) != "";
            return;
        }
        if (contests.empty()) {
            if (contestTab.Step(now.number, testkit::LobbyClip("LGM.bghallgroup.btntab03")) &&
                hall->GetCurTab() == 2 && !hall->RoomList(2).empty()) {
                contests = ListedIds(*hall, 2);
                contestRow = ReadRow(1);
            }
            return;
        }
        if (friendRooms.empty()) {
            if (friendsTab.Step(now.number, testkit::LobbyClip("LGM.bghallgroup.btntab02")) &&
                hall->GetCurTab() == 1 && !hall->RoomList(1).empty()) {
                friendRooms = ListedIds(*hall, 1);
                friendRow = ReadRow(1);
                const RoomInfo& room = hall->RoomList(1).front();
                if (!room.friendNames.empty())
                    friendName = room.friendNames.front();
            }
            return;
        }
        watchTapped = watch.Step(now.number, testkit::LobbyClip(kHallRows + "01.btnwatch"));
    });
    run.StopWhen([&] { return watcherLoggedIn; }, 10);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    const std::vector<std::string> lines = run.ServerLines();
    const std::string log = testing::PrintToString(lines);
    ASSERT_NE(road.hallFrame, 0u) << "the friend never came online or the hall did not open:\n" << log;
    EXPECT_EQ(contests, std::vector<uint32_t>{90}) << log;
    EXPECT_EQ(contestRow.number, "0090");
    EXPECT_EQ(contestRow.joinFrame, 2) << "a contest room is not joined from the hall";
    EXPECT_EQ(contestRow.watchFrame, 0);
    EXPECT_NE(testkit::LineWith(lines, {"CL_SEARCH_ROOM_BY_FRIEND", "friend=\"10002\"", "tag=100"}), "") << log;
    EXPECT_EQ(friendRooms, std::vector<uint32_t>{1234}) << log;
    EXPECT_EQ(friendName, "Coral");
    EXPECT_EQ(friendRow.number, "1234");
    EXPECT_EQ(friendRow.count, "4 / 4");
    EXPECT_EQ(friendRow.watchFrame, 0);
    ASSERT_NE(watchFrame, 0u) << "Watch did not leave the hall:\n" << log;
    EXPECT_NE(testkit::LineWith(lines, {"CL_JOIN_ROOM", "room=1234", "role=1"}), "") << log;
    EXPECT_NE(testkit::LineWith(lines, {"CG_LOGIN", "-watch", "room=1234"}), "") << "the watcher never reached the room:\n"
                                                                            << log;
}

// Watch on a room that refuses watchers says so and joins nothing; the player is left no watcher,
// so the next room a search finds is joined to play.
TEST(EndToEnd, AWatchTheRoomRefusesLeavesThePlayerNoWatcher)
{
    using namespace hall_e2e;
    EndToEndRun run;
    constexpr uint64_t kLastFrame = 1200;
    // The replies reach the game on the frame their time is due, however loaded the machine is.
    run.SettleFrames(1, kLastFrame);
    ASSERT_TRUE(run.StartInEnglish("hall", "rooms.capacity = 4\nrooms.hall = 1234/2/16/4/1/0/2\n"));
    constexpr uint64_t kAfterTap = 20;
    RoadToHall road;
    testkit::ClipTap watch;
    std::string row;
    uint64_t tapFrame = 0;
    bool seen = false, watcher = true, hallShown = false;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        DlgHall* hall = road.Step(now.number);
        if (!hall || seen)
            return;
        if (row.empty()) {
            const std::vector<uint32_t> ids = ListedIds(*hall, 0);
            for (size_t i = 0; i < ids.size() && i < 6; ++i)
                if (ids[i] == 1234)
                    row = kHallRows + "0" + std::to_string(i + 1);
            return;
        }
        if (!tapFrame) {
            if (watch.Step(now.number, testkit::LobbyClip(row + ".btnwatch")))
                tapFrame = now.number;
            return;
        }
        if (now.number < tapFrame + kAfterTap)
            return;
        watcher = g_bObserverMode;
        hallShown = hall->IsShow();
        seen = true;
    });
    run.StopWhen([&] { return seen; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);
    const std::vector<std::string> lines = run.ServerLines();
    ASSERT_NE(road.hallFrame, 0u) << "the hall button did not open the hall";
    ASSERT_FALSE(row.empty()) << "the hall never listed the room";
    ASSERT_TRUE(seen) << "the watch button was never tapped";
    EXPECT_TRUE(hallShown) << "a refused watch leaves the hall";
    EXPECT_EQ(testkit::LineWith(lines, {"CL_JOIN_ROOM", "room=1234"}), "") << "a refused watch joined";
    EXPECT_FALSE(watcher) << "the player stays a watcher after the refusal";
}

// The hall's "Back" is the labelled bar a person sees at the top left: a tap on the label's middle
// leaves the hall for home.
TEST(EndToEnd, ATapOnTheHallsBackLabelReturnsHome)
{
    using namespace hall_e2e;
    EndToEndRun run;
    constexpr uint64_t kLastFrame = 1200;
    // The replies reach the game on the frame their time is due, however loaded the machine is.
    run.SettleFrames(1, kLastFrame);
    ASSERT_TRUE(run.StartInEnglish("hall_back", "rooms.hall = 1234/2/16/4/4/0\n"));
    RoadToHall road;
    testkit::ClipTap back;
    uint64_t homeAgain = 0;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        DlgHall* hall = road.Step(now.number);
        if (!hall && !back.released)
            return;
        if (!back.released) {
            back.Step(now.number, testkit::LobbyClip("LGM.bghallgroup.bgback"));
            return;
        }
        auto* home = dynamic_cast<DlgAquarium*>(LGM::s_instance->GetDlg(LGM::DLG_AQUARIUM));
        auto* shownHall = dynamic_cast<DlgHall*>(LGM::s_instance->GetDlg(LGM::DLG_HALL));
        if (!homeAgain && home && home->IsShow() && shownHall && !shownHall->IsShow())
            homeAgain = now.number;
    });
    run.StopWhen([&] { return homeAgain != 0; }, 5);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);
    ASSERT_NE(road.hallFrame, 0u) << "the hall never opened";
    ASSERT_TRUE(back.released) << "the back label was never tapped";
    EXPECT_NE(homeAgain, 0u) << "a tap on the hall's Back label left the hall shown; shown: " << testkit::ShownScreens();
}

