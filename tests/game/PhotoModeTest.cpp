// The photo mode through a lobby movie of its clips: opening by owner kind (a player's fish
// opens, anything without a model stays closed), the buttons' frames on opening and after a
// freeze, save and share refused until frozen (the tip setting untouched), the pitch clamp of a
// drag, the capture rectangle inset from the photo frame, the list's four backgrounds with two
// empty slots, taps on slots, and the posed model dropped on every way out.
#include "Game/menu/DlgHeadCapturer.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/engine/3d/Model.h"
#include "Game/game/Game.h"
#include "Game/game/entities/Actors/GameUnit.h"
#include "Game/game/entities/Actors/Player.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/ModelOperation.h"
#include "fplayer/src/fplayer/character.h"
#include "support/ClipTreeMovie.h"
#include "support/LobbyScreenFixture.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {
namespace test_PhotoModeTest {

// The photo dialog's index in the dialog table of LGM.
constexpr unsigned kPhotoSlot = 36;
// The setting written once sharing goes ahead. The tests read "(none)" while it is unset.
constexpr const char* kTipKey = "hide_share_weibo_tip";

// Builds the smallest movie the dialog can run on. The clip paths are what the dialog and the
// tests look up, so a renamed clip is simply not found. The positions matter too: the drag, tap
// and capture tests compute with them.
std::string PhotoMovie()
{
    testkit::ClipTreeMovie m("LGM");
    const std::string s = "modephoto";
    m.Box(s, 0, 0, 960, 640).Box(s + ".btn", 0, 0, 960, 640);
    m.Box(s + ".bgback", 0, 0, 960, 60).Text(s + ".bgback.txtopenroom", 300, 10);
    m.Box(s + ".btnback", 10, 10, 60, 50, 3).Box(s + ".btnWindowClose", 900, 10, 950, 50, 3);
    m.Box(s + ".displaycallback", 0, 0, 1, 1);
    // The photo frame and the rotate area cover the same rectangle, so a press at (400, 300) is at
    // its centre.
    m.Box(s + ".displaycallback_photo", 200, 100, 600, 500).Box(s + ".displaycallback_3D", 200, 100, 600, 500);
    m.Box(s + ".displaycallback_logo", 460, 460, 590, 490).Box(s + ".btnrotate", 200, 100, 600, 500);
    m.Box(s + ".mask", 700, 100, 900, 500).Box(s + ".btnSlide", 700, 100, 900, 500);
    m.Box(s + ".photogroup", 0, 0, 1, 1).Place(s + ".photogroup", 700, 100);
    // Slots are 96 high and 100 apart inside a group placed at y = 100. Slot 1 therefore spans 100
    // to 196 on the stage, slot 2 spans 200 to 296, and slot 5 starts at 500.
    for (int n = 1; n <= 6; ++n) {
        const std::string slot = s + ".photogroup.bgphotogroup0" + std::to_string(n);
        m.Box(slot, 0, 0, 200, 96).Place(slot, 0, 100 * (n - 1));
        m.Box(slot + ".bglight", 0, 0, 200, 96).Box(slot + ".displaycallback", 4, 4, 196, 92);
    }
    m.Box(s + ".btnup", 760, 60, 840, 96, 3).Box(s + ".btnbottom", 760, 504, 840, 540, 3);
    m.Box(s + ".btnExpression", 20, 100, 140, 150, 5);
    // Four frames, numbered from 0: the tests expect frame 3 for a button that is unavailable, so
    // three frames would not do for save and camera.
    m.Box(s + ".btnstop", 20, 200, 140, 250, 4).Text(s + ".btnstop.txtdilatation", 30, 210);
    m.Box(s + ".btnsave", 20, 300, 140, 350, 4).Text(s + ".btnsave.txtdilatation", 30, 310);
    m.Box(s + ".btncamera", 20, 400, 140, 450, 4);
    m.Box("ModeAfterSelectFish", 656, 40, 944, 600);
    return m.Bytes();
}

// Runs the photo dialog inside the lobby, with a Player as the fish to pose and the fish-selection
// panel as the dialog to return to.
class PhotoModeTest : public testkit::LobbyScreenFixture {
protected:
    void SetUp() override
    {
        SetUpLobby(PhotoMovie());
        // The lobby must be set up first, since the dialogs are looked up in it. The cast also
        // confirms that the slot holds this class.
        photo = dynamic_cast<DlgHeadCapturer*>(lgm->GetDlg(kPhotoSlot));
        ASSERT_NE(nullptr, photo);
        panel = lgm->GetDlg(LGM::DLG_AFTER_SELECT_FISH);
        fish = std::make_unique<Player>(KIND_PLAYER);
    }
    // The dialog is closed first because it was given the fish by plain pointer; the fish can then
    // go, and the lobby that owns the dialog goes last.
    void TearDown() override
    {
        photo->Show(false);
        fish.reset();
        LobbyScreenFixture::TearDown();
    }
    // Opens on the fish (kind 0) with a turn of 0.1 about Y.
    bool Open(unsigned kind = 0, GameUnit* object = nullptr)
    {
        // A null object means the fixture's fish, so the cases of other kinds still pass a valid
        // player and only the kind can refuse them. It also means that a missing owner cannot be
        // tried through this helper.
        ModelOwner owner{object ? object : fish.get(), kind};
        photo->Show(true, owner, "Clownfish", {0, 0.1f, 0}, {1, 2, 3}, 0, "idle", 40);
        // Show(true) may decline to open, so the result is read back from the dialog.
        return photo->IsShow();
    }
    int FrameOf(const std::string& path)
    {
        fplayer::character* clip = Clip(path);
        // -1 is no frame number, so a missing clip fails a comparison instead of passing for frame
        // 0.
        return clip ? clip->get_current_frame() : -1;
    }
    // Calls the click handler directly, without the press and release before it. A missing clip
    // makes it do nothing, which shows up only in the checks that follow.
    void Click(const std::string& path)
    {
        if (fplayer::character* clip = Clip(path))
            photo->onClicked(nullptr, clip, 0, RoradeVO::Cursor());
    }
    int Frames(const char* button) { return FrameOf(std::string("modephoto.") + button); }

    testkit::UiStrings strings{1000, {{952, "Freeze"}, {953, "Resume"}, {954, "Save"}, {84, "Back"}}};
    DlgHeadCapturer* photo = nullptr;
    DlgBase* panel = nullptr;
    std::unique_ptr<Player> fish;
};

TEST_F(PhotoModeTest, OnlyAnOwnerWithAModelOpensThePhotoMode)
{
    // Has the player kind but is not a Player object, so the refusal shows that the class decides
    // and not the kind number.
    GameUnit plain(KIND_PLAYER);
    const struct {
        const char* what;
        unsigned kind;
        GameUnit* object;
        bool opens;
    } cases[] = {
        {"a player's fish", 0, nullptr, true},
        {"a kind-0 owner that is no player", 0, &plain, false},
        {"a race without a model", 1, nullptr, false},
        {"kind 2", 2, nullptr, false},
        {"kind 7", 7, nullptr, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.opens, Open(c.kind, c.object)) << c.what;
        EXPECT_EQ(c.opens, photo->Preview().model != nullptr) << c.what;
        // Closes again, so that a case that stays closed is not mistaken for the one before it.
        photo->Show(false);
    }
    // Built by hand because Open would put the fish in place of the null object.
    ModelOwner none{nullptr, 0};
    photo->Show(true, none, "x", {}, {}, 0, "", 0);
    EXPECT_FALSE(photo->IsShow()) << "no owner object";
}

// Frame 0 is a button's normal look and frame 3 the unavailable one. Freezing moves the stop
// button to frame 1 with the text "Resume" and frees save and camera; a second click puts all of
// that back.
TEST_F(PhotoModeTest, OpeningPlaysWithSaveAndShareUnavailableAndTheFirstBackground)
{
    ASSERT_TRUE(Open());
    EXPECT_EQ(0, Frames("btnstop"));
    EXPECT_EQ(3, Frames("btnsave"));
    EXPECT_EQ(3, Frames("btncamera"));
    EXPECT_EQ("Freeze", Text("modephoto.btnstop.txtdilatation"));
    EXPECT_EQ("Save", Text("modephoto.btnsave.txtdilatation"));
    EXPECT_FALSE(photo->IsPaused());
    EXPECT_EQ(0, photo->SelectedSlot());
    EXPECT_TRUE(Visible("modephoto.photogroup.bgphotogroup01.bglight"));
    EXPECT_FALSE(Visible("modephoto.photogroup.bgphotogroup02.bglight"));
    ASSERT_EQ(4u, photo->Images().size());
    EXPECT_EQ("texture/2d/bg_photo01.tga", photo->Images()[0].path);
    EXPECT_EQ("texture/2d/bg_photo04.tga", photo->Images()[3].path);
    // Four backgrounds fill the first four slots; the last two show none.
    std::vector<int> items;
    for (const DlgHeadCapturer::SceneItem& scene : photo->Scenes())
        items.push_back(scene.itemIndex);
    // -1 marks a slot without a background. The slot stays in the list, so there are six entries
    // for four images.
    EXPECT_EQ((std::vector<int>{0, 1, 2, 3, -1, -1}), items);
    EXPECT_EQ("Clownfish", photo->Preview().name);
    EXPECT_EQ("idle", photo->Preview().animName);
    EXPECT_EQ(40, photo->Preview().animTime);
    EXPECT_FLOAT_EQ(0.1f, photo->Preview().rotation.Y);

    Click("modephoto.btnstop");
    EXPECT_TRUE(photo->IsPaused());
    EXPECT_EQ(1, Frames("btnstop"));
    EXPECT_EQ(0, Frames("btnsave"));
    EXPECT_EQ(0, Frames("btncamera"));
    EXPECT_EQ("Resume", Text("modephoto.btnstop.txtdilatation"));
    Click("modephoto.btnstop");
    EXPECT_FALSE(photo->IsPaused());
    EXPECT_EQ(3, Frames("btnsave"));
}

TEST_F(PhotoModeTest, SaveAndShareWaitForTheFreeze)
{
    ASSERT_TRUE(Open());
    // Playing: neither the pressed look nor the tip setting changes.
    photo->onPressed(nullptr, Clip("modephoto.btnsave"), 0, RoradeVO::Cursor());
    EXPECT_EQ(3, Frames("btnsave"));
    Click("modephoto.btnsave");
    Click("modephoto.btncamera");
    EXPECT_EQ("(none)", Setting(kTipKey));
    EXPECT_FALSE(g_bTakeHeadCapture.load());

    Click("modephoto.btnstop");
    // The same press after the freeze: now it takes frame 1, and the release returns it to 0.
    photo->onPressed(nullptr, Clip("modephoto.btnsave"), 0, RoradeVO::Cursor());
    EXPECT_EQ(1, Frames("btnsave"));
    photo->onReleased(nullptr, Clip("modephoto.btnsave"), 0, RoradeVO::Cursor());
    EXPECT_EQ(0, Frames("btnsave"));
    Click("modephoto.btncamera");
    // This game has no frame to share: the flag set for the share is cleared again.
    EXPECT_FALSE(g_bTakeHeadCapture.load());
    EXPECT_EQ("1", Setting(kTipKey));
}

// Each unit dragged turns by 0.03 against the direction of the drag: 10 down gives a pitch of
// -0.3. 1000 would give -30 and is held at the maximum pitch. Yaw has no such bound, so 2000
// across gives the full -60 added to the 0.1 it opened with.
TEST_F(PhotoModeTest, AVerticalDragPitchesNoFurtherThanAQuarterTurn)
{
    fplayer::character* area = Clip("modephoto.btnrotate");
    RoradeVO::Cursor press;
    press.x = 400;
    press.y = 300;
    const struct {
        float dx, dy;
        float pitch, yaw;
    } cases[] = {
        {0, 10, -0.3f, 0.1f},
        {0, 1000, -ModelOperation::kMaxPitch, 0.1f},
        {0, -1000, ModelOperation::kMaxPitch, 0.1f},
        {-200, 0, 0, 0.1f + 6.0f},
        {2000, 0, 0, 0.1f - 60.0f},
    };
    for (const auto& c : cases) {
        // Reopened for each case, because a drag adds to the rotation already there.
        ASSERT_TRUE(Open());
        // The press comes first because it fixes the point from which the drag is measured.
        photo->onPressed(nullptr, area, 0, press);
        RoradeVO::Cursor to = press;
        to.x += c.dx;
        to.y += c.dy;
        photo->onDragged(nullptr, area, 0, to);
        EXPECT_NEAR(c.pitch, photo->Preview().rotation.X, 1e-4) << c.dx << "," << c.dy;
        // The tolerance is wider than for the pitch because the yaw values are far larger.
        EXPECT_NEAR(c.yaw, photo->Preview().rotation.Y, 1e-3) << c.dx << "," << c.dy;
        photo->Show(false);
    }
}

// The frame's corners, (200, 100) and (600, 500) in movie units, are converted to screen pixels
// and cut to whole numbers before the inset, so the order of rounding and adding matters at scales
// that give fractions.
TEST_F(PhotoModeTest, TheCaptureIsThePhotoFrameInsetByAPixel)
{
    ASSERT_TRUE(Open());
    const eng::core::rect<int> r = photo->CaptureRect();
    EXPECT_EQ(int(SwfXToScnX(200)) + 1, r.UpperLeftCorner.X);
    EXPECT_EQ(int(SwfYToScnY(100)) + 1, r.UpperLeftCorner.Y);
    EXPECT_EQ(int(SwfXToScnX(600)) - 1, r.LowerRightCorner.X);
    EXPECT_EQ(int(SwfYToScnY(500)) - 1, r.LowerRightCorner.Y);
}

TEST_F(PhotoModeTest, ATapOnAnEmptySlotKeepsTheBackground)
{
    ASSERT_TRUE(Open());
    lgm->Update(16);
    const struct {
        float y;
        int selected;
    } cases[] = {{250, 1}, {550, 1}, {450, 3}, {150, 0}};
    for (const auto& c : cases) {
        RoradeVO::Cursor at;
        at.x = 800;
        at.y = c.y;
        fplayer::character* area = Clip("modephoto.btnSlide");
        // A tap is all three calls at one point, in this order. With no movement between them it
        // is not a scroll of the list.
        photo->onPressedGeneral(nullptr, area, 0, at);
        photo->onReleasedGeneral(nullptr, area, 0, at);
        photo->onClickedGeneral(nullptr, area, 0, at);
        EXPECT_EQ(c.selected, photo->SelectedSlot()) << c.y;
        lgm->Update(16);
    }
}

// Hiding, going back and closing must all release the model, the images and the name. They differ
// in the panel: only going back shows it again.
TEST_F(PhotoModeTest, EveryWayOutDropsTheModelAndAReopeningBuildsANewOne)
{
    const struct {
        const char* how;
        bool panelShown;
    } ways[] = {{"hide", false}, {"back", true}, {"close", false}};
    for (const auto& way : ways) {
        // Reset in each round, since the way back shows the panel and a later round would
        // otherwise find it already open.
        panel->Show(false);
        photo->SetLastDlg(panel);
        ASSERT_TRUE(Open()) << way.how;
        // A std::string, so that the comparisons below look at the text and not at pointer values.
        const std::string how = way.how;
        if (how == "hide")
            photo->Show(false);
        else if (how == "back")
            photo->BackToLastDlg();
        else
            photo->OnClickCommonClose();
        EXPECT_FALSE(photo->IsShow()) << way.how;
        EXPECT_EQ(nullptr, photo->Preview().model) << way.how;
        EXPECT_TRUE(photo->Images().empty()) << way.how;
        EXPECT_EQ("", photo->Preview().name) << way.how;
        if (how != "hide")
            EXPECT_EQ(way.panelShown, panel->IsShow()) << way.how;
    }
    // The rounds before have released everything, so a model found here was built by this opening.
    ASSERT_TRUE(Open());
    EXPECT_NE(nullptr, photo->Preview().model);
}

} // namespace test_PhotoModeTest
} // namespace
