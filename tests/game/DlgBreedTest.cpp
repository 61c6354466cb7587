// The breeding panel through a lobby movie of its clips: its opening layout and the first ball's tap.
#include "Game/menu/gallery/DlgBreed.h"

#include "fplayer/src/fplayer/character.h"
#include "support/ClipTreeMovie.h"
#include "support/LobbyScreenFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace dlg_breed_test {

const std::string kPanel = "modelsynthetic";

std::string N(const std::string& base, int n)
{
    // Numbers are padded to two digits, so 1 gives "01"; snprintf cuts a longer name at 127
    // characters instead of overrunning the buffer.
    char name[128];
    std::snprintf(name, sizeof name, "%s%02d", base.c_str(), n);
    return name;
}

// Builds the clips the panel's tests look up, as movie bytes for SetUpLobby. Dots in a path nest a
// clip under its parent, so these names must match the paths the tests ask for.
std::string BreedMovie()
{
    testkit::ClipTreeMovie m("LGM");
    m.Box("moduleaquarium", 0, 0, 960, 640);
    m.Box(kPanel, 0, 0, 960, 640).Box(kPanel + ".btn", 0, 0, 960, 640);
    m.Box(kPanel + ".tanchu", 300, 200, 660, 440).Text(kPanel + ".tanchu.txt", 320, 220);
    for (int b = 1; b <= 2; ++b) {
        const std::string ball = N(kPanel + ".btnsyntheticball", b);
        // Ball 1 spans x 100 to 300 and ball 2 spans 500 to 700. The 20 frames, counted from 0,
        // give the clip the frame 19 that status 0 is checked against.
        m.Box(ball, 100 + 400 * (b - 1), 200, 300 + 400 * (b - 1), 400, 20);
        for (const char* part : {"bglight", "bgarrow", "qingmidu", "displaycallback"})
            m.Box(ball + "." + part, 100 + 400 * (b - 1), 200, 300 + 400 * (b - 1), 400);
        // Two frames are needed because status 1 rests on frame 1 and statuses 2 to 5 on frame 0.
        m.Box(ball + ".qiuqiu", 100 + 400 * (b - 1), 200, 300 + 400 * (b - 1), 400, 2);
    }
    m.Box(kPanel + ".zuocetanchu", 0, 100, 200, 500, 20);
    m.Box(kPanel + ".youcetanchu", 760, 100, 960, 500, 20);
    m.Box(kPanel + ".animliebiao", 100, 500, 860, 620, 3);
    return m.Bytes();
}

class DlgBreedTest : public testkit::LobbyScreenFixture {
protected:
    void SetUp() override
    {
        // The lobby has to be loaded before lgm can be asked for the dialog. If the cast yields
        // null, the fatal assertion ends SetUp and gtest skips the test body.
        SetUpLobby(BreedMovie());
        panel = dynamic_cast<DlgBreed*>(lgm->GetDlg(63));
        ASSERT_NE(nullptr, panel);
    }
    std::string Ball(int b) { return N(kPanel + ".btnsyntheticball", b); }
    void TapFirstBall()
    {
        char p[] = "";
        panel->onClicked(p, Clip(Ball(1)), 0, RoradeVO::Cursor());
        panel->Update(16);
    }

    // Borrowed from lgm and set anew in SetUp for each test; the fixture does not delete it.
    DlgBreed* panel = nullptr;
};

// Opening shows the first ball with its arrow and the second closed; each tap on the first ball
// leaves the balls at 4 and 2; a new showing resets them.
TEST_F(DlgBreedTest, TheBallsFollowTheStages)
{
    EXPECT_FALSE(panel->IsShow());
    EXPECT_EQ(-1, panel->m_stage);
    panel->Show(true);
    panel->Update(16);
    EXPECT_EQ(2, panel->m_balls[0].m_status);
    EXPECT_EQ(1, panel->m_balls[1].m_status);
    EXPECT_TRUE(Visible(Ball(1) + ".bgarrow"));
    EXPECT_FALSE(Visible(Ball(2) + ".bgarrow"));
    EXPECT_EQ(1, Clip(Ball(2) + ".qiuqiu")->get_current_frame());
    EXPECT_FALSE(Visible(kPanel + ".tanchu"));
    // The second tap repeats the first to show that the stage stays at 3 and neither ball moves
    // on.
    for (int tap = 0; tap < 2; ++tap) {
        TapFirstBall();
        EXPECT_EQ(3, panel->m_stage);
        EXPECT_EQ(4, panel->m_balls[0].m_status);
        EXPECT_EQ(2, panel->m_balls[1].m_status);
        EXPECT_FALSE(Visible(Ball(1) + ".bgarrow"));
        EXPECT_TRUE(Visible(Ball(2) + ".bgarrow"));
    }
    // The balls stand at 4 and 2 here, so finding 2 and 1 afterwards proves that showing the panel
    // again resets them.
    panel->Show(false);
    panel->Show(true);
    panel->Update(16);
    EXPECT_EQ(2, panel->m_balls[0].m_status);
    EXPECT_EQ(1, panel->m_balls[1].m_status);
}

// Each status sets the ball's parts; 0 and 6 move only the ball's own clip.
TEST_F(DlgBreedTest, EachStatusSetsTheBallsParts)
{
    const struct {
        int status;
        bool arrow, light, intimacy;
        int ballFrame;
    } cases[] = {{1, false, false, false, 1}, {2, true, false, false, 0}, {3, true, true, false, 0},
                 {4, false, false, false, 0}, {5, false, false, true, 0}};
    // A reference to the panel's own ball, so setStatus changes the movie's clips directly. The
    // checks follow without an Update, and the panel is never shown.
    DlgBreed::st_ball& ball = panel->m_balls[0];
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        ball.setStatus(c.status);
        EXPECT_EQ(c.arrow, Visible(Ball(1) + ".bgarrow"));
        EXPECT_EQ(c.light, Visible(Ball(1) + ".bglight"));
        EXPECT_EQ(c.intimacy, Visible(Ball(1) + ".qingmidu"));
        EXPECT_EQ(c.ballFrame, Clip(Ball(1) + ".qiuqiu")->get_current_frame());
    }
    // This relies on the loop ending with status 5, which made qingmidu visible; status 0 must
    // leave it so while the ball's clip goes to its last frame.
    ball.setStatus(0);
    EXPECT_EQ(19, Clip(Ball(1))->get_current_frame());
    EXPECT_TRUE(Visible(Ball(1) + ".qingmidu")) << "the parts stay";
    ball.setStatus(6);
    EXPECT_EQ(0, Clip(Ball(1))->get_current_frame());
}

} // namespace dlg_breed_test
