// The in-match buttons' show and hide animation: the clip's first half appears, its second half
// (mirrored) vanishes, and a call in the middle of one turns it into the other.
#include "Game/game/AccountChecks.h"
#include "Game/menu/MenuCGM.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/rezove/RezoVE.h"
#include "fplayer/src/rezove/RoradeVO.h"
#include "support/ClipTreeMovie.h"
#include "support/DropSingleton.h"
#include "support/MenuPackFixture.h"

#include <gtest/gtest.h>

#include <string>

namespace igmbutton {

class IgmButtonTest : public testkit::MenuPackFixture {
protected:
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        testkit::ClipTreeMovie movie("CGM");
        movie.Box("btnfade", 0, 0, 100, 100).Timeline("btnfade", 20);
        Mount({{"ui/CGM.swf", movie.Bytes()}});
        cgm = CGM::newInstance();
        cgm->Init(0);
        button = cgm->GetMovie() ? cgm->GetMovie()->Find("CGM.btnfade") : nullptr;
        ASSERT_NE(nullptr, button);
    }
    void TearDown() override
    {
        cgm->Release();
        testkit::DropSingleton<CGM>();
        MenuPackFixture::TearDown();
    }
    // Puts the clip at a frame, playing or stopped, then steps it once.
    std::string Step(int frame, bool playing, bool show)
    {
        RoradeVO::GotoFrame(button, frame, playing, -1);
        set_igm_btn_visible(nullptr, button, show);
        const bool plays = button->get_play_state() == fplayer::character::PLAY;
        return std::to_string(button->get_current_frame()) + (plays ? " playing" : " stopped");
    }

    CGM* cgm = nullptr;
    fplayer::character* button = nullptr;
};

// 20 frames: the first half ends at frame 9.
TEST_F(IgmButtonTest, ShowAndHideStepTheirHalfOfTheClip)
{
    struct Case {
        int frame;
        bool playing, show;
        const char* after;
    } cases[] = {
        {0, false, true, "0 playing"},   // a hidden button starts appearing
        {14, true, true, "5 playing"},   // vanishing turns into appearing at the mirrored frame
        {9, true, true, "9 stopped"},    // appeared: it stands
        {12, false, true, "12 stopped"}, // not playing and not at the start: left alone
        {3, true, false, "16 playing"},  // appearing turns into vanishing at the mirrored frame
        {9, false, false, "9 playing"},  // a standing button starts vanishing
        {19, false, false, "0 stopped"}, // vanished: back to the start
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.after, Step(c.frame, c.playing, c.show)) << c.frame << " " << c.playing << " " << c.show;
    set_igm_btn_visible(nullptr, nullptr, true);
}

} // namespace igmbutton
