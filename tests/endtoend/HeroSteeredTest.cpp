// The hero in the local server's match, steered through the application's touch entry: a tap
// sends it swimming (tap-to-move scheme), a swipe turns it, then under the pull scheme a tap
// throws its slot-0 item and a held finger pulls it along, and last a line drawn under the
// line scheme leads it to the line's end. The client's reports are taken at the
// session's send path with their frames, and the server's log shows what arrived.
#include "EndToEndRun.h"
#include "RoadToMap.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/CharacterAttribute.h"
#include "Game/game/entities/Actors/Hero.h"
#include "Game/game/entities/Actors/ObjectServer.h"
#include "Game/game/entities/Actors/PlayGround.h"
#include "Game/game/entities/Actors/StateManager.h"
#include "base/network/NetPacket.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr uint64_t kSteeredHero = 0x480A00000005ULL;
constexpr int kSteeredItem = 5;
// Frames of one second: the frames run 33 ms of the clock, the units step 30 to 33 ms a frame.
constexpr uint64_t kSecondMinFrames = 30;
constexpr uint64_t kSecondMaxFrames = 34;

// A report the client sent, with the last scripted frame before it.
struct SentReport {
    uint16_t code;
    uint64_t frame;
};

// The heartbeat's packets: the player states and the start of a turn.
bool IsHeartbeat(uint16_t code)
{
    return code == 336 || code == 337 || code == 338 || code == 339 || code == 343 || code == 344;
}

std::vector<SentReport> ReportsOf(const std::vector<SentReport>& all, uint16_t code, uint64_t from, uint64_t to)
{
    std::vector<SentReport> out;
    for (const SentReport& r : all)
        if (r.code == code && r.frame >= from && r.frame < to)
            out.push_back(r);
    return out;
}

size_t ServerCount(const std::vector<std::string>& lines, const std::string& part)
{
    return size_t(std::count_if(lines.begin(), lines.end(),
                                [&part](const std::string& l) { return l.find(part) != std::string::npos; }));
}

// The headings (degrees in the x-z plane) of the moving hero's move messages the server logged.
std::vector<float> MovingHeadings(const std::vector<std::string>& lines)
{
    std::vector<float> out;
    for (const std::string& l : lines) {
        const size_t x = l.find(" dir_x="), z = l.find(" dir_z=");
        if (l.find("UNIT_MOVE moving=1") == std::string::npos || x == std::string::npos || z == std::string::npos)
            continue;
        out.push_back(std::atan2(std::stof(l.substr(x + 7)), std::stof(l.substr(z + 7))) * 57.29578f);
    }
    return out;
}

// The script's steps, in frames after the play ground began to play (its count-down over).
enum SteeredStep : uint64_t {
    STEP_TAP = 10,
    STEP_SETTLED = 30, // the hero has turned towards the tap
    STEP_SWIPE = 120,
    STEP_SWIPE_END = 130,
    STEP_PULL_SCHEME = 160,
    STEP_THROW = 162,
    STEP_PULL = 180,
    STEP_PULL_END = 210,
    STEP_CAPTURE = 220,
    STEP_LINE_SCHEME = 230,
    STEP_LINE = 232,     // the finger goes down below the hero
    STEP_LINE_END = 242, // and lifts 120 pixels to the left, 12 a frame
    STEP_LINE_LAST = 700,
};

struct SteeredSeen {
    uint64_t current = 0;   // the last scripted frame
    uint64_t play = 0;
    int slotItem = -1;      // the hero's slot 0 once the match plays
    uint32_t attributes[3] = {}; // the hero's speed, energy and last attribute cells then
    bool captured = false;
    size_t linePoints = 0;  // the most points the drawn path held
    eng::core::vector3d<float> lineEnd;
    uint64_t lineDone = 0;  // the hero reached the line's end and stopped
    eng::core::vector3d<float> heroAtLineDone;
    bool lineGaveUp = false;
    eng::core::vector3d<float> throwAt; // where the hero's throw was aimed
};

// A number after "name=" in a server line; NaN when the line has none.
float LineNumber(const std::string& line, const std::string& name)
{
    const size_t at = line.find(" " + name + "=");
    return at == std::string::npos ? std::nanf("") : std::stof(line.substr(at + name.size() + 2));
}

} // namespace

TEST(EndToEnd, HeroSteeredAndReported)
{
    testkit::EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    const std::string scenario = run.DataDir() + "/../steered.scenario";
    {
        std::ofstream out(scenario);
        out << "match.hero_items = " << kSteeredItem << "\n";
        // Speed and energy factors that change nothing, and the last attribute on the wire.
        out << "match.hero_attributes = 3:1000,4:100,58:9\n";
    }
    std::string error;
    ASSERT_TRUE(run.StartServer(error, {"--scenario", scenario})) << error;

    constexpr uint64_t kLastFrame = 1500;
    testkit::RoadSeen road;
    SteeredSeen seen;
    std::vector<SentReport> sent;
    testkit::RgbaImage frameSeen;
    CGameSession* tapped = nullptr;
    const std::string discovery = run.DiscoveryUrl();
    testkit::ScriptRoadToMap(run, discovery, kLastFrame, &road,
                             [&](testkit::EndToEndRun::Frame& frame, CGameSession& session, Game&) {
        seen.current = frame.number;
        if (!tapped) {
            tapped = &session;
            session.m_sendTap = [&sent, &seen](const INetPacket& p) { sent.push_back({p.GetOpcode(), seen.current}); };
        }
        Hero* hero = session.GetHero();
        const PlayGround* ground = ObjectServer::s_instance ? ObjectServer::s_instance->GetPlayGround() : nullptr;
        if (!seen.play && hero && ground && ground->Playing())
            seen.play = frame.number;
        if (!seen.play || !hero)
            return;
        const uint64_t at = frame.number - seen.play;
        // Screen points (480 x 320): the hero swims at the centre.
        switch (at) {
        case STEP_TAP:
            seen.slotItem = hero->GetItemTypeInUI(0);
            seen.attributes[0] = hero->m_attributes.Value(CharacterAttribute::kSpeedCell);
            seen.attributes[1] = hero->m_attributes.Value(CharacterAttribute::kEnergyCell);
            seen.attributes[2] = hero->m_attributes.Value(CharacterAttribute::kCells - 1);
            hero->SetMoveCtrlSolution(Hero::MOVE_CLICK_TARGET_POS);
            testkit::EndToEndRun::Touch(true, 420, 160);
            break;
        case STEP_TAP + 2:
            testkit::EndToEndRun::Touch(false, 420, 160);
            break;
        case STEP_SWIPE:
            testkit::EndToEndRun::Touch(true, 240, 200);
            break;
        case STEP_SWIPE_END:
            testkit::EndToEndRun::Touch(false, 240, 100);
            break;
        case STEP_PULL_SCHEME:
            hero->SetMoveCtrlSolution(Hero::MOVE_PULL);
            break;
        case STEP_THROW:
            testkit::EndToEndRun::Touch(true, 300, 120);
            break;
        case STEP_THROW + 2:
            testkit::EndToEndRun::Touch(false, 300, 120);
            break;
        case STEP_THROW + 4:
            seen.throwAt = hero->m_markerPos;
            break;
        case STEP_PULL:
            testkit::EndToEndRun::Touch(true, 100, 250);
            break;
        case STEP_PULL_END:
            testkit::EndToEndRun::Touch(false, 100, 250);
            break;
        default:
            break;
        }
        // The swipe goes up the screen, across the way the tap sent the hero, over the frames it
        // is held.
        if (at > STEP_SWIPE && at < STEP_SWIPE_END)
            testkit::EndToEndRun::TouchMoved(240, float(200 - (at - STEP_SWIPE) * 10));
        if (!seen.captured && at == STEP_CAPTURE)
            seen.captured = frame.read(frameSeen);
        switch (at) {
        case STEP_LINE_SCHEME:
            hero->SetMoveCtrlSolution(Hero::MOVE_DRAW_LINE);
            break;
        case STEP_LINE:
            testkit::EndToEndRun::Touch(true, 240, 190);
            break;
        case STEP_LINE_END:
            testkit::EndToEndRun::Touch(false, 120, 190);
            break;
        default:
            break;
        }
        if (at > STEP_LINE && at < STEP_LINE_END)
            testkit::EndToEndRun::TouchMoved(float(240 - (at - STEP_LINE) * 12), 190);
        if (at >= STEP_LINE && !hero->m_path.empty()) {
            seen.linePoints = std::max(seen.linePoints, hero->m_path.size());
            seen.lineEnd = hero->m_path.back();
        }
        if (at > STEP_LINE_END && !seen.lineDone && hero->m_pathIndex < 0 && !hero->GetMovingStatus()) {
            seen.lineDone = frame.number;
            seen.heroAtLineDone = hero->GetPosition();
        }
        seen.lineGaveUp = at >= STEP_LINE_LAST;
        if (seen.lineDone || seen.lineGaveUp)
            session.m_sendTap = nullptr;
    });
    run.StopWhen([&] { return seen.captured && (seen.lineDone || seen.lineGaveUp); });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);
    if (tapped && !seen.lineDone && !seen.lineGaveUp)
        tapped->m_sendTap = nullptr;
    const std::vector<std::string> lines = run.ServerLines();

    ASSERT_NE(road.playFrame, 0u) << "the match state never played";
    ASSERT_NE(seen.play, 0u) << "the count-down never ended";
    EXPECT_EQ(kSteeredItem, seen.slotItem) << "the server's item slots did not reach the hero";
    EXPECT_EQ(1000u, seen.attributes[0]) << "the hero's create carried no attributes";
    EXPECT_EQ(100u, seen.attributes[1]);
    EXPECT_EQ(9u, seen.attributes[2]) << "the 59th attribute goes to the last cell";
    const uint64_t play = seen.play;

    // A hero at rest keeps the facing it was created with: nothing turns it before the tap.
    EXPECT_TRUE(ReportsOf(sent, 338, play, play + STEP_TAP).empty()) << "the hero turned at rest";

    // The tap sends the hero swimming at once.
    EXPECT_FALSE(ReportsOf(sent, 2375, play + STEP_TAP, play + STEP_TAP + 4).empty()) << "the tap's move";
    EXPECT_NE(testkit::LineWith(lines, {"0x0947 UNIT_MOVE", "moving=1"}), "");

    // Swimming straight until the swipe: a heartbeat each second of the game's steps (30 to 33
    // ms a frame), counted from the packet before it (the start of a turn restarts the count),
    // and a move message each server second.
    std::vector<SentReport> beats;
    for (const SentReport& r : sent)
        if (IsHeartbeat(r.code) && r.frame >= play + STEP_SETTLED && r.frame < play + STEP_SWIPE)
            beats.push_back(r);
    const uint64_t swimFrames = STEP_SWIPE - STEP_SETTLED;
    EXPECT_GE(beats.size(), swimFrames / kSecondMaxFrames - 1);
    EXPECT_LE(beats.size(), swimFrames / kSecondMinFrames + 1);
    for (size_t i = 1; i < beats.size(); ++i) {
        const uint64_t gap = beats[i].frame - beats[i - 1].frame;
        EXPECT_GE(gap, kSecondMinFrames) << "heartbeat " << i << " code " << beats[i].code;
        EXPECT_LE(gap, kSecondMaxFrames) << "heartbeat " << i << " code " << beats[i].code;
    }
    const size_t swimMoves = ReportsOf(sent, 2375, play + STEP_SETTLED, play + STEP_SWIPE).size();
    EXPECT_GE(swimMoves, swimFrames / kSecondMaxFrames - 1);
    EXPECT_LE(swimMoves, swimFrames / kSecondMinFrames + 1) << "the move message went out more than once a second";

    // The swipe steers across the tap's way: its move message goes out at once, with a direction
    // the server sees turned from the tap's.
    EXPECT_FALSE(ReportsOf(sent, 2375, play + STEP_SWIPE + 1, play + STEP_SWIPE + 8).empty()) << "the swipe's move";
    // The body turns after the swipe's way, which the heartbeat reports as the start of a turn.
    EXPECT_FALSE(ReportsOf(sent, 338, play + STEP_SWIPE + 1, play + STEP_SWIPE_END + 8).empty()) << "the swipe's turn";
    const std::vector<float> headings = MovingHeadings(lines);
    ASSERT_FALSE(headings.empty());
    EXPECT_TRUE(std::any_of(headings.begin(), headings.end(),
                            [&headings](float h) { return std::fabs(h - headings.front()) > 15.0f; }))
        << "every move the server saw went the tap's way";

    // Under the pull scheme the short tap throws the slot-0 item; the held finger pulls the hero.
    EXPECT_EQ(1u, ReportsOf(sent, 2392, play + STEP_THROW, play + STEP_THROW + 6).size()) << "the throw";
    const std::string used = testkit::LineWith(lines, {"0x0958 USE_GAME_ITEM", "unit=" + std::to_string(kSteeredHero),
                                                       "item=" + std::to_string(kSteeredItem)});
    EXPECT_NE(used, "");
    // The item's record, read from the kit's item table, sends it to the point aimed at (not
    // along a direction) at its own size.
    EXPECT_NEAR(seen.throwAt.X, LineNumber(used, "to_x"), 0.01f) << used;
    EXPECT_NEAR(seen.throwAt.Z, LineNumber(used, "to_z"), 0.01f) << used;
    EXPECT_GT(std::hypot(seen.throwAt.X - LineNumber(used, "x"), seen.throwAt.Z - LineNumber(used, "z")), 1.0f)
        << "the throw went to a point away from the hero";
    EXPECT_EQ(1.0f, LineNumber(used, "scale_x"));
    EXPECT_FALSE(ReportsOf(sent, 2375, play + STEP_PULL, play + STEP_PULL_END).empty()) << "the pull's move";

    // What the client sent until the pull ended reached the server (and nothing it did not send),
    // none malformed.
    for (uint16_t code : {uint16_t(2375), uint16_t(336), uint16_t(338), uint16_t(2392)}) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%04X", code);
        const size_t arrived = ServerCount(lines, std::string("<- ") + hex);
        EXPECT_GE(arrived, ReportsOf(sent, code, 0, play + STEP_PULL_END).size()) << hex;
        EXPECT_LE(arrived, ReportsOf(sent, code, 0, kLastFrame + 1).size()) << hex;
    }
    EXPECT_EQ(0u, ServerCount(lines, "malformed"));

    // Under the line scheme the drawn line becomes a path the hero swims to its end, where it
    // stops; the line is no tap, so nothing is thrown.
    EXPECT_GE(seen.linePoints, 5u) << "the drawn line gave no path";
    ASSERT_NE(seen.lineDone, 0u) << "the hero never reached the line's end";
    EXPECT_LT(std::hypot(seen.heroAtLineDone.X - seen.lineEnd.X, seen.heroAtLineDone.Z - seen.lineEnd.Z), 1.0f)
        << "the hero stopped away from the line's end";
    EXPECT_FALSE(ReportsOf(sent, 2375, play + STEP_LINE, play + STEP_LINE_END + 2).empty()) << "the line's move";
    EXPECT_TRUE(ReportsOf(sent, 2392, play + STEP_LINE, seen.lineDone + 1).empty()) << "the line threw an item";
    std::string lastMove;
    for (const std::string& l : lines)
        if (l.find("0x0947 UNIT_MOVE") != std::string::npos)
            lastMove = l;
    EXPECT_NE(lastMove.find("moving=0"), std::string::npos) << "the last move the server saw: " << lastMove;

    ASSERT_TRUE(seen.captured);
    const std::string mismatch = testkit::matchReference(frameSeen, testkit::ReferencePath("hero_steered.png"),
                                                         "hero_steered", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}
