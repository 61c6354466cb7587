// The account after a lost connection and the screenshot, against the local server: in the home
// aquarium the player shares a screenshot with the portal's text and takes a screenshot of the
// frame, which lands as a JPEG in the user directory's tmp/ScreenShot.jpg; the lottery's free
// draws schedule their 20:00 reminders; then the game server goes away. Once the loss is
// confirmed the client logs in again, and the character list of the same account, the first
// after the loss, reloads the account: the server is asked for its items, tasks and newcomer
// packages again, the portal for the top-up tiers.
#include "EndToEndRun.h"
#include "ReminderNoon.h"
#include "RoadToMap.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/LocalReminders.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/platform/linux/LocalNotifications.h"
#include "base/http/ParamList.h"
#include "eng/io/CReadFile.h"
#include "eng/video/IImageLoader.h"

#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

using testkit::EndToEndRun;
using testkit::LineWith;
using testkit::LinesWith;
using testkit::RoadSeen;
using testkit::ScriptRoadToMap;

namespace resete2e {


// The JPEG file as the client's own reader decodes it, as RGBA rows.
testkit::RgbaImage DecodeJpeg(const std::string& path)
{
    testkit::RgbaImage out;
    boost::intrusive_ptr<eng::io::IReadFile> file(eng::io::createReadFile(path.c_str()), false);
    if (!file)
        return out;
    boost::intrusive_ptr<eng::video::IImageLoader> jpeg(eng::video::createImageLoaderJPG(), false);
    boost::intrusive_ptr<eng::video::CImage> image = jpeg->loadImage(file.get());
    if (!image)
        return out;
    out.width = image->getDimension().Width;
    out.height = image->getDimension().Height;
    out.pixels.resize(size_t(out.width) * size_t(out.height) * 4);
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x) {
            const eng::video::SColor px = image->getPixel(uint32_t(x), uint32_t(y));
            uint8_t* dst = &out.pixels[(size_t(y) * size_t(out.width) + size_t(x)) * 4];
            dst[0] = uint8_t(px.getRed());
            dst[1] = uint8_t(px.getGreen());
            dst[2] = uint8_t(px.getBlue());
            dst[3] = 255;
        }
    return out;
}

} // namespace resete2e

TEST(EndToEnd, AccountResetAndScreenshot)
{
    SetReminderClockForTesting(&testkit::NoonToday);
    EndToEndRun run;
    ASSERT_TRUE(run.Ok()) << "the content kit could not write its data directory";
    std::string error;
    // The home's to-do tips ask for the lottery and its free draws as the aquarium shows; the game
    // server goes away once it has taken the share's action log.
    ASSERT_TRUE(run.StartServerWithScenario("reset", "match.drop_after = 9\n", error)) << error;
    const std::string discovery = "http://127.0.0.1:" + std::to_string(run.HttpPort()) + "/lobby";

    constexpr uint64_t kLastFrame = 2000;
    RoadSeen road;
    road.searched = true; // the player stays in the aquarium
    uint64_t shotFrame = 0, lostFrame = 0, confirmedFrame = 0, againFrame = 0;
    bool shot = false, shared = false;
    testkit::RgbaImage screen;
    std::vector<std::string> reminders;
    std::string ownerBefore, ownerAfterLoss, ownerAgain;
    ScriptRoadToMap(run, discovery, kLastFrame, &road, [&](EndToEndRun::Frame& frame, CGameSession& session, Game& game) {
        if (!shotFrame) {
            if (!road.fishFrame || frame.number < road.fishFrame + 30)
                return;
            shotFrame = frame.number;
            shared = game.PhotoAndShare(ParamList(), nullptr);
            shot = game.ScreenShot(nullptr) && frame.read(screen);
            ownerBefore = game.m_accountDataUserId.c_str();
            return;
        }
        if (!lostFrame) {
            InterruptMgr* interrupts = InterruptMgr::s_instance.get();
            if (!interrupts || interrupts->m_lastState != 6)
                return;
            lostFrame = frame.number;
            ownerAfterLoss = game.m_accountDataUserId.c_str();
            for (const platform::LocalNotification& n : platform::LocalNotificationCenter::Instance().Scheduled())
                reminders.push_back(n.alertBody);
            return;
        }
        if (!confirmedFrame) {
            if (frame.number < lostFrame + 30)
                return;
            int confirm = InterruptMgr::ANSWER_CONFIRM;
            InterruptMgr::instance()->CallbackInterrupt(&confirm);
            confirmedFrame = frame.number;
            const uint64_t loginFrame = road.loginFrame;
            road = RoadSeen{};
            road.loginFrame = loginFrame;
            road.guestLogin = true;
            road.searched = true;
            return;
        }
        if (!againFrame && road.fishFrame && !game.m_accountDataUserId.empty()) {
            againFrame = frame.number;
            ownerAgain = game.m_accountDataUserId.c_str();
        }
    });
    run.StopWhen([&] { return againFrame != 0; }, 30);
    const int exitCode = run.RunClient(kLastFrame);
    SetReminderClockForTesting(nullptr);
    ASSERT_EQ(exitCode, 0);
    const std::vector<std::string> lines = run.ServerLines();
    std::string log;
    for (const std::string& line : lines)
        log += line + "\n";

    ASSERT_NE(shotFrame, 0u) << "the aquarium never held the fish; the server's log:\n" << log;
    ASSERT_TRUE(shot);
    const testkit::RgbaImage picture = resete2e::DecodeJpeg(run.UserDir() + "/tmp/ScreenShot.jpg");
    // The run's screen is 480 wide: the frame is taken at full size.
    EXPECT_EQ(picture.width, 480);
    EXPECT_EQ(picture.height, 320);
    // The picture is the screen the shot drew, within the JPEG's loss at sharp edges; a stored picture
    // would not do: the aquarium's fish swim on a random path shared with every effect, drawn as the
    // network's timing lets it.
    const testkit::ImageDifference difference = testkit::compareImages(picture, screen, 64);
    EXPECT_TRUE(difference.sameSize);
    EXPECT_LE(difference.share, 0.01) << difference.differing << " pixels differ, worst by " << difference.worst;
    EXPECT_EQ(reminders,
              (std::vector<std::string>{"A free draw of the Coral chest waits.", "A free draw of the Kelp chest waits."}));

    ASSERT_NE(lostFrame, 0u) << "the lost game server was never reported; the server's log:\n" << log;
    EXPECT_EQ(ownerBefore, "10001");
    EXPECT_EQ(ownerAfterLoss, "");
    ASSERT_NE(againFrame, 0u) << "the client did not come back to its aquarium; the server's log:\n" << log;
    EXPECT_EQ(ownerAgain, "10001");
    // Asked once at the first login and once after the loss, for the same account.
    EXPECT_EQ(LinesWith(lines, "GET_ACCOUNT_ITEMS"), 2u) << log;
    EXPECT_EQ(LinesWith(lines, "<- 0x00DA"), 2u) << log;
    EXPECT_EQ(LinesWith(lines, "GET_STORE_GOODS tab=3"), 2u) << log;
    // The portal was asked for the top-up tiers when the account was loaded, and for the share's
    // text when the shot was shared.
    EXPECT_GE(LinesWith(lines, "&name=pay_awards2&"), 1u) << log;
    EXPECT_TRUE(shared);
    EXPECT_EQ(LinesWith(lines, "&name=share_text&"), 1u) << log;
}
