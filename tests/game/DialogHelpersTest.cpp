// The small helpers dialogs share, over a writer-made movie: clips kept under ids, the
// indicator that follows an owner clip, and the native text field that stays above the keyboard.
#include "Common/screen/ScreenMetrics.h"
#include "Game/menu/ClipMember.h"
#include "Game/menu/CustomEditSwfBox.h"
#include "Game/menu/DlgAcountConfig.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/SpecialIndicator.h"
#include "support/ClipTreeMovie.h"
#include "support/MenuMovieFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace dialog_helpers_test {

// Builds the clips the tests look up. Box corners are given in pixels, while the player's matrices
// work in twips, 20 to the pixel.
std::string HelpersMovie()
{
    testkit::ClipTreeMovie m("TST");
    m.Box("dlg", 0, 0, 960, 640);
    // The button needs a second frame, because pressing moves it to frame 1 and releasing back to
    // 0.
    m.Box("dlg.btnA", 100, 100, 200, 140, 2);
    m.Text("dlg.txtA", 100, 200);
    m.Box("dlg.panel", 0, 0, 960, 340).Place("dlg.panel", 0, 300);
    // The panel sits at y 300 and the field at 100 inside it, so the field starts at y 400 in the
    // movie.
    m.Box("dlg.panel.field", 0, 0, 200, 40).Place("dlg.panel.field", 100, 100);
    m.Box("owner", 200, 100, 300, 200);
    m.Box("other", 500, 100, 600, 200);
    m.Box("key", 700, 100, 720, 120);
    // Gives the inner clip a parent that can be hidden on its own.
    m.Box("holder.inner", 400, 400, 420, 420);
    m.Box("arrow", 0, 0, 20, 20);
    return m.Bytes();
}

// A dialog whose id maps the test can read.
class IdDlg : public DlgBase {
public:
    using DlgBase::DlgBase;
    using DlgBase::m_btns;
};

// Loads the movie first and then binds a dialog to its dlg clip. The tests share the lookup helper
// for paths below TST.
class DialogHelpersTest : public testkit::MenuMovieFixture {
protected:
    void SetUp() override
    {
        MenuMovieFixture::SetUp();
        LoadMovie(HelpersMovie());
        owned = std::make_unique<IdDlg>(&menu, "dlg", nullptr);
        owned->Init();
    }
    void TearDown() override
    {
        // The dialog refers to clips of the movie, so it has to go before the base class takes the
        // movie down.
        owned.reset();
        MenuMovieFixture::TearDown();
    }
    fplayer::character* At(const std::string& path) { return Clip(("TST." + path).c_str()); }

    std::unique_ptr<IdDlg> owned;
};

TEST_F(DialogHelpersTest, ClipsKeptUnderIdsAnswerOnlyForTheirOwnClip)
{
    fplayer::character* button = owned->add_Btn(1, "btnA");
    ASSERT_EQ(button, At("dlg.btnA"));
    // Registers an id whose clip does not exist. Such an id must behave like an unknown one when
    // it is asked about later.
    owned->add_Btn(2, "btnMissing");
    owned->add_Txt(3, "txtA");
    owned->add_Txt(4, "txtMissing");
    EXPECT_EQ(owned->get_Btn(9), nullptr);
    EXPECT_EQ(owned->m_btns.count(9), 0u) << "asking does not register";
    EXPECT_TRUE(owned->isClicked_Btn(button, 1));
    EXPECT_FALSE(owned->isClicked_Btn(button, 2)) << "an id registered with a missing clip";
    EXPECT_FALSE(owned->isClicked_Btn(button, 9)) << "an id never added";
    // A null clip must not match the null that an unknown id yields, or a click on nothing would
    // count as a click on a button.
    EXPECT_FALSE(owned->isClicked_Btn(nullptr, 9));
    owned->setTxtContent(3, "hello");
    // Setting text on a missing clip or an unknown id does nothing.
    owned->setTxtContent(4, "nowhere");
    owned->setTxtContent(9, "nowhere");
    EXPECT_STREQ(RoradeVO::GetText(At("dlg.txtA")), "hello");
    DlgBase::onPressed_Btn(button);
    EXPECT_EQ(button->get_current_frame(), 1);
    DlgBase::onReleased_Btn(button);
    EXPECT_EQ(button->get_current_frame(), 0);
    DlgBase::setChrVisible(button, false);
    EXPECT_FALSE(button->m_visible);
}

// The point of the owner's bounds (its parent's twips) in the movie's space.
fplayer::point Placed(fplayer::character* owner, float x, float y)
{
    fplayer::point out(x, y);
    // The bounds are in the parent's space, so the parent's world matrix is applied and not the
    // owner's.
    owner->get_parent()->get_world_matrix().transform(&out, fplayer::point(x, y));
    return out;
}

// Flag 1 centres on both axes, 8 and 16 move to the left and right edge, 2 and 4 to the top and
// bottom. An edge flag overrides the centre on its axis, 16 wins over 8, and an axis without a
// flag stays at 0.
TEST_F(DialogHelpersTest, TheIndicatorSitsOnTheAnchorOfItsOwnerWithItsOwnScaleMirrored)
{
    fplayer::character* arrow = At("arrow");
    fplayer::matrix own;
    own.m_[0][0] = -2; // mirrored
    own.m_[1][1] = 3;
    arrow->store_matrix(own);
    // The owner's box is 200..300 x 100..200 pixels: 4000..6000 x 2000..4000 twips.
    struct Case {
        int flags;
        float x, y;
    } cases[] = {{1, 5000, 3000},        {1 | 8, 4000, 3000},  {1 | 16, 6000, 3000}, {1 | 2, 5000, 2000},
                 {1 | 4, 5000, 4000},    {8 | 2, 4000, 2000},  {16 | 4, 6000, 4000}, {8 | 16, 6000, 0},
                 {0, 0, 0}};
    for (const Case& c : cases) {
        // A new indicator for each case takes over the arrow's own matrix. This works because
        // unregistering at the end of the loop has put that matrix back.
        SpecialIndicator indicator(arrow);
        EXPECT_FALSE(arrow->m_visible) << "hidden until it has an owner";
        indicator.RegistOwner(At("owner"), nullptr, 0.5f, 2.0f, c.flags);
        EXPECT_TRUE(arrow->m_visible) << c.flags;
        const fplayer::point at = Placed(At("owner"), c.x, c.y);
        // Column 2 of the matrix holds the translation, and the diagonal holds the scale.
        const fplayer::matrix& m = *arrow->get_matrix();
        EXPECT_FLOAT_EQ(m.m_[0][2], at.m_x) << c.flags;
        EXPECT_FLOAT_EQ(m.m_[1][2], at.m_y) << c.flags;
        // The given scale multiplies the arrow's own: -2 times 0.5 is -1, so the mirroring
        // survives, and 3 times 2 is 6.
        EXPECT_FLOAT_EQ(m.m_[0][0], -1.0f) << "mirrored 2 times 0.5";
        EXPECT_FLOAT_EQ(m.m_[1][1], 6.0f);
        EXPECT_EQ(indicator.UnregistOwner(At("owner"), true), true);
        EXPECT_TRUE(*arrow->get_matrix() == own) << "its own matrix is back";
    }
}

TEST_F(DialogHelpersTest, UnregisteringTakesTheWaitingOwnerAndIgnoresForeignClips)
{
    fplayer::character* arrow = At("arrow");
    SpecialIndicator indicator(arrow);
    EXPECT_FALSE(indicator.UnregistOwner(At("owner"), true)) << "no registration";
    indicator.RegistOwner(At("owner"), nullptr, 1, 1, 1);
    // The first owner stays current and this one waits in the queue, with "key" as a second clip
    // by which it can be ended.
    indicator.RegistOwner(At("other"), At("key"), 1, 1, 1);
    EXPECT_EQ(indicator.QueuedCount(), 1u);
    // Snapshot of the placed arrow, to show that the two refused calls below do not move it.
    const fplayer::matrix placed = *arrow->get_matrix();
    // Returns false, yet the waiting entry is kept: it becomes the owner once the first one is
    // unregistered.
    EXPECT_FALSE(indicator.UnregistOwner(At("other"), true)) << "the waiting owner is not the current one";
    EXPECT_FALSE(indicator.UnregistOwner(At("dlg.btnA"), true));
    EXPECT_EQ(indicator.GetOwner(), At("owner"));
    EXPECT_TRUE(*arrow->get_matrix() == placed);
    EXPECT_TRUE(arrow->m_visible);
    EXPECT_TRUE(indicator.UnregistOwner(At("owner"), true));
    EXPECT_EQ(indicator.GetOwner(), At("other")) << "the next in line";
    EXPECT_TRUE(arrow->m_visible);
    EXPECT_TRUE(indicator.UnregistOwner(At("key"), false)) << "its key ends it too";
    EXPECT_EQ(indicator.GetOwner(), nullptr);
    EXPECT_FALSE(arrow->m_visible);
}

TEST_F(DialogHelpersTest, TheIndicatorHidesWhileItsOwnerOrAParentIsHidden)
{
    fplayer::character* arrow = At("arrow");
    SpecialIndicator indicator(arrow);
    indicator.RegistOwner(At("holder.inner"), nullptr, 1, 1, 1);
    // Visibility is worked out when UpdateIndicator is called, so each change to a clip below is
    // followed by one.
    indicator.UpdateIndicator();
    EXPECT_TRUE(arrow->m_visible);
    // The inner clip's own flag is still true here, so the indicator has to look at the parents as
    // well.
    At("holder")->m_visible = false;
    indicator.UpdateIndicator();
    EXPECT_FALSE(arrow->m_visible) << "a hidden parent";
    // Show the parent again, so that the next check depends on the owner's own flag alone.
    At("holder")->m_visible = true;
    At("holder.inner")->m_visible = false;
    indicator.UpdateIndicator();
    EXPECT_FALSE(arrow->m_visible) << "a hidden owner";
}

class EditSwfBoxTest : public DialogHelpersTest {
protected:
    void SetUp() override
    {
        DialogHelpersTest::SetUp();
        // With scale 1 and no offset, movie pixels and screen pixels are the same, and the
        // expected numbers can be read off the movie.
        scaling_Y_swf = 1;
        res_2_screen_offset_X_swf = res_2_screen_offset_Y_swf = 0;
    }
    void TearDown() override
    {
        // These are globals shared with other tests, so the values from before the test are put
        // back.
        scaling_Y_swf = savedScale;
        res_2_screen_offset_X_swf = savedX;
        res_2_screen_offset_Y_swf = savedY;
        DialogHelpersTest::TearDown();
    }
    // Filled in when the fixture is constructed, which is before SetUp overwrites the globals.
    float savedScale = scaling_Y_swf, savedX = res_2_screen_offset_X_swf, savedY = res_2_screen_offset_Y_swf;
};

TEST_F(EditSwfBoxTest, TheFieldAndItsPanelStayAboveTheKeyboard)
{
    CCustomEditSwfBox box(false, false, true);
    box.SetSwfCharacters(At("dlg.panel.field"), At("dlg.panel"));
    // Places the field over its clip and remembers where the panel stood; later shifts are
    // measured from there.
    box.SetActiveAutoRelocate(true);
    ASSERT_TRUE(box.m_bPlaced);
    EXPECT_EQ(box.m_x, 100);
    EXPECT_EQ(box.m_y, 400);
    EXPECT_EQ(box.m_width, 200);
    EXPECT_EQ(box.m_height, 40);
    EXPECT_FLOAT_EQ(box.m_panelY, 300);
    // The screen is 640 high; the field 400..440.
    struct Case {
        // A keyboard of 250 has its top at 640 - 250 = 390. The field ends at 440, so field and
        // panel rise by 50. At 620 the top is at 20: the field stops at y 0 after rising 400, its
        // height is cut to 20, and the panel goes to 300 - 400 = -100.
        const char* what;
        int keyboard;
        int y, height;
        float panelY;
    } cases[] = {{"a keyboard that does not reach the field", 100, 400, 40, 300},
                 {"a keyboard that covers it lifts both", 250, 350, 40, 250},
                 {"a keyboard taller than the screen less the field", 620, 0, 20, -100},
                 {"the keyboard gone", 0, 400, 40, 300}};
    // The cases run on one box, and each result is counted from the original place, not from the
    // shift before it.
    for (const Case& c : cases) {
        box.OnKeyboardHeightChange(c.keyboard);
        EXPECT_EQ(box.FieldY(), c.y) << c.what;
        EXPECT_EQ(box.FieldHeight(), c.height) << c.what;
        EXPECT_FLOAT_EQ(GetClipMember(At("dlg.panel"), "_y"), c.panelY) << c.what;
    }
    // Moves the panel behind the box's back. If the repeated height 0 were handled again, the
    // panel would jump back to 300.
    SetClipMember(At("dlg.panel"), "_y", 123);
    box.OnKeyboardHeightChange(0);
    EXPECT_FLOAT_EQ(GetClipMember(At("dlg.panel"), "_y"), 123) << "the same height again changes nothing";
    box.OnKeyboardHeightChange(250);
    box.SetActiveAutoRelocate(false);
    EXPECT_FALSE(box.IsActive());
    EXPECT_FLOAT_EQ(GetClipMember(At("dlg.panel"), "_y"), 300) << "hiding puts the panel back";
}

TEST_F(EditSwfBoxTest, TheAccountSetupPutsABoxOverAClipWithTheMoviesOneScale)
{
    scaling_Y_swf = 2;
    res_2_screen_offset_X_swf = 10;
    res_2_screen_offset_Y_swf = 20;
    CCustomEditSwfBox box(false, false, true);
    DlgAcountConfig::relocateEditBox(&box, At("dlg.panel.field"));
    // Position is offset plus scale times place: 10 + 2 * 100 = 210 and 20 + 2 * 400 = 820. The
    // size doubles from 200 x 40 to 400 x 80. The vertical scale serves for both axes.
    EXPECT_EQ(std::vector<int>({210, 820, 400, 80}),
              std::vector<int>({box.FieldX(), box.FieldY(), box.FieldWidth(), box.FieldHeight()}));
    DlgAcountConfig::relocateEditBox(&box, nullptr);
    EXPECT_EQ(820, box.FieldY()) << "no clip moves nothing";
}

} // namespace dialog_helpers_test
