// The photo mode in the real client: a tapped fish's panel opens it on that fish, posed over the
// first background with the logo in the frame's corner; freezing makes save and share available,
// and saving writes the framed picture into the photo album as a JPEG. In a "cn" region sharing
// goes through the microblog picker.
#include "EndToEndRun.h"
#include "HomeFishSteps.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"

#include "Game/menu/DlgBase.h"
#include "Game/menu/DlgHeadCapturer.h"
#include "Game/menu/DlgSnsFriends.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "fplayer/src/fplayer/character.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

using testkit::EndToEndRun;

// Named, not anonymous: a unity batch would let a same-named helper of another file take over calls.
namespace photomode {

// The first bytes of a JPEG file: the start-of-image marker.
bool IsJpeg(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    unsigned char head[3] = {};
    in.read(reinterpret_cast<char*>(head), 3);
    return in && head[0] == 0xFF && head[1] == 0xD8 && head[2] == 0xFF;
}

// The frame a lobby clip shows; -1 without the clip.
int FrameOf(const char* path)
{
    const fplayer::character* clip = testkit::LobbyClip(path);
    return clip ? clip->get_current_frame() : -1;
}

} // namespace photomode

TEST(EndToEnd, PhotoModeFreezesAndSavesTheSelectedFish)
{
    using namespace photomode;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("photo_mode", "game.extra_fish = 2\n"));
    constexpr uint64_t kLastFrame = 5000;
    // The photo mode's opening is over well before this many frames.
    constexpr uint64_t kSettleFrames = 20;
    run.PaceFrames(1, kLastFrame);
    testkit::QuickLoginHome toHome;
    testkit::ClipTap photoTap, stopTap, saveTap;
    uint64_t fishTap = 0, shownAt = 0, frozenAt = 0;
    float tapX = 0, tapY = 0;
    bool captured = false, savedTapped = false;
    int saveFrameBefore = -1, saveFrameAfter = -1, stopFrame = -1;
    std::string fishName;
    testkit::RgbaImage frame;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        LGM* lgm = LGM::s_instance.get();
        if (!toHome.Login(now.number))
            return;
        toHome.AtHome(now.number, 0, 3);
        // Once the home screen has settled, a fish swimming through the middle is tapped.
        if (toHome.homeFrame && !fishTap && now.number > toHome.homeFrame + 30) {
            if (homefish::FishInTheMiddle(tapX, tapY)) {
                fishTap = now.number;
                EndToEndRun::Touch(true, tapX, tapY);
            }
            return;
        }
        if (fishTap && now.number == fishTap + 2)
            EndToEndRun::Touch(false, tapX, tapY);
        DlgBase* panel = lgm->GetDlg(LGM::DLG_AFTER_SELECT_FISH);
        auto* photo = dynamic_cast<DlgHeadCapturer*>(lgm->GetDlg(36));
        if (!photo)
            return;
        if (!shownAt) {
            if (panel && panel->IsShow())
                photoTap.Step(now.number, testkit::ShownLobbyClip("LGM.ModeAfterSelectFish.btnphoto"));
            if (photo->IsShow()) {
                shownAt = now.number;
                saveFrameBefore = FrameOf("LGM.modephoto.btnsave");
                fishName = photo->Preview().name;
            }
            return;
        }
        if (now.number < shownAt + kSettleFrames)
            return;
        if (!frozenAt) {
            stopTap.Step(now.number, testkit::LobbyClip("LGM.modephoto.btnstop"));
            if (photo->IsPaused())
                frozenAt = now.number;
            return;
        }
        if (!captured) {
            if (now.number < frozenAt + 10)
                return;
            captured = now.read(frame);
            stopFrame = FrameOf("LGM.modephoto.btnstop");
            saveFrameAfter = FrameOf("LGM.modephoto.btnsave");
            return;
        }
        savedTapped = saveTap.Step(now.number, testkit::LobbyClip("LGM.modephoto.btnsave"));
    });
    const std::filesystem::path album = std::filesystem::path(run.UserDir()) / "documents" / "album";
    run.StopWhen([&] { return savedTapped && std::filesystem::exists(album / "photo_0001.jpg"); }, 5);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(0u, fishTap) << "no fish swam through the middle of the tank";
    ASSERT_NE(0u, shownAt) << "the fish panel's photo button did not open the photo mode";
    ASSERT_TRUE(captured) << "the stop button never froze the fish";
    EXPECT_FALSE(fishName.empty());
    EXPECT_EQ(3, saveFrameBefore) << "save is unavailable while the fish moves";
    EXPECT_EQ(0, saveFrameAfter) << "save is available once frozen";
    EXPECT_EQ(1, stopFrame);
    EXPECT_TRUE(savedTapped);
    EXPECT_TRUE(IsJpeg(album / "photo_0001.jpg")) << "no JPEG in the album " << album;
    const std::string mismatch =
        testkit::matchReference(frame, testkit::ReferencePath("photo_mode.png"), "photo_mode", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

// In a "cn" region the camera hands the frozen photo to the microblog picker. A player who closes
// the picker without posting has shared nothing: the photo's share is no longer outstanding, so a
// later post of another kind is not credited as the photo's.
TEST(EndToEnd, PhotoModeShareClosedInThePickerIsNotOutstanding)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("photo_share_cn", "game.extra_fish = 2\nregion.code = cn\n"));
    constexpr uint64_t kLastFrame = 5000;
    constexpr uint64_t kSettleFrames = 20;
    run.PaceFrames(1, kLastFrame);
    testkit::QuickLoginHome toHome;
    testkit::ClipTap photoTap, stopTap, cameraTap, closeTap;
    uint64_t fishTap = 0, shownAt = 0, pickerAt = 0;
    float tapX = 0, tapY = 0;
    bool captured = false, closed = false, markedWhileOpen = false, markedAfterClose = true;
    int pickerState = -1;
    std::string sharedPicture;
    testkit::RgbaImage frame;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        LGM* lgm = LGM::s_instance.get();
        if (closed || !toHome.Login(now.number))
            return;
        toHome.AtHome(now.number, 0, 3);
        if (toHome.homeFrame && !fishTap && now.number > toHome.homeFrame + 30) {
            if (homefish::FishInTheMiddle(tapX, tapY)) {
                fishTap = now.number;
                EndToEndRun::Touch(true, tapX, tapY);
            }
            return;
        }
        if (fishTap && now.number == fishTap + 2)
            EndToEndRun::Touch(false, tapX, tapY);
        DlgBase* panel = lgm->GetDlg(LGM::DLG_AFTER_SELECT_FISH);
        auto* photo = dynamic_cast<DlgHeadCapturer*>(lgm->GetDlg(36));
        auto* picker = testkit::OverlayDlg<DlgSnsFriends>(CGM::DLG_SNS_FRIENDS);
        if (!photo || !picker)
            return;
        if (!shownAt) {
            if (panel && panel->IsShow())
                photoTap.Step(now.number, testkit::ShownLobbyClip("LGM.ModeAfterSelectFish.btnphoto"));
            if (photo->IsShow())
                shownAt = now.number;
            return;
        }
        if (now.number < shownAt + kSettleFrames)
            return;
        if (!photo->IsPaused()) {
            stopTap.Step(now.number, testkit::LobbyClip("LGM.modephoto.btnstop"));
            return;
        }
        if (!pickerAt) {
            cameraTap.Step(now.number, testkit::LobbyClip("LGM.modephoto.btncamera"));
            if (picker->IsShow()) {
                pickerAt = now.number;
                pickerState = picker->GetState();
                sharedPicture = picker->GetPicturePath();
                markedWhileOpen = g_bTakeHeadCapture.load();
            }
            return;
        }
        if (!captured) {
            if (now.number >= pickerAt + 10)
                captured = now.read(frame);
            return;
        }
        closeTap.Step(now.number, testkit::OverlayClip("CGM.modelist.btnWindowClose"));
        if (closeTap.released && !picker->IsShow()) {
            markedAfterClose = g_bTakeHeadCapture.load();
            closed = true;
        }
    });
    run.StopWhen([&] { return closed; }, 5);
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(0u, shownAt) << "the fish panel's photo button did not open the photo mode";
    ASSERT_NE(0u, pickerAt) << "the camera did not hand the photo to the picker";
    EXPECT_EQ(DlgSnsFriends::STATE_CHOOSE_SHARE, pickerState);
    EXPECT_FALSE(sharedPicture.empty()) << "the photo goes with the post";
    EXPECT_TRUE(markedWhileOpen) << "the photo's share is outstanding while the picker is open";
    ASSERT_TRUE(closed) << "the picker's close did not close it";
    EXPECT_FALSE(markedAfterClose) << "a share closed without a post is still outstanding";
    const std::string mismatch =
        testkit::matchReference(frame, testkit::ReferencePath("photo_share_picker.png"), "photo_share_picker", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}
