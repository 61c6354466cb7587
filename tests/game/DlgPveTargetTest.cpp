// The PvE targets at a match's start through a match movie of their five lines: which modes
// show them, how many lines a group fills, the done and open marks, the single show per match
// and the close button.
#include "Game/menu/DlgPveTarget.h"

#include "Game/data/AchievementRecord.h"
#include "Game/data/StringRows.h"
#include "base/data/ftable/DatabaseMgr.h"

#include "Game/menu/DlgHUD.h"
#include "Game/menu/IGM.h"

#include "support/ClipTreeMovie.h"
#include "support/InMatchDialogFixture.h"
#include "support/UiStringsFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>
#include <string>
#include <vector>

namespace dlg_pve_target_test {

const std::string kPanel = "modetarget";
constexpr int kCompleteFrames = 5;

std::string Line(int i)
{
    char name[32];
    std::snprintf(name, sizeof name, "%s.bginfoline%02d", kPanel.c_str(), i + 1);
    return name;
}

std::string PanelMovie()
{
    testkit::ClipTreeMovie m("IGM");
    m.Box(kPanel, 200, 100, 760, 540).Text(kPanel + ".txttitle", 300, 110);
    m.Box(kPanel + ".btnWindowClose", 700, 110, 740, 150, 2);
    for (int i = 0; i < DlgPveTarget::kLines; ++i) {
        const std::string l = Line(i);
        const int y = 160 + i * 70;
        m.Box(l, 220, y, 740, y + 60).Text(l + ".txtinfo", 230, y + 5).Text(l + ".txtTaskReward", 500, y + 5);
        m.Box(l + ".bgfinish", 690, y, 730, y + 40).Box(l + ".bgfinish.animecomplete", 690, y, 730, y + 40,
                                                         kCompleteFrames);
        m.Box(l + ".bgtarget", 690, y, 730, y + 40);
    }
    return m.Bytes();
}

class DlgPveTargetTest : public testkit::InMatchDialogFixture {
protected:
    void SetUp() override
    {
        MenuPackFixture::SetUp();
        StartMatch(PanelMovie());
        panel = MatchDlg<DlgPveTarget>(IGM::DLG_PVE_TARGET);
        ASSERT_NE(nullptr, panel);
        game->SetGameModeID(kMode);
    }
    // The mode's targets: one achievement each, done (1) or open (0).
    void Targets(const std::vector<int>& done, int mode = kMode)
    {
        std::vector<AchievementRecord>& list = game->m_pveTargets[game->GetStPveAchieveIdx(mode)].achievements;
        list.clear();
        for (size_t i = 0; i < done.size(); ++i) {
            AchievementRecord target;
            target.id = uint32_t(500 + i);
            target.Col(AchievementRecord::COL_NAME) = int32_t(900 + i);
            target.status[0] = done[i];
            list.push_back(target);
        }
    }

    static constexpr int kMode = 16;
    testkit::UiStrings strings{1000};
    DlgPveTarget* panel = nullptr;
};

// A group fills one line per target up to five and hides the rest; each line marks a done target
// with its finished mark on the animation's last frame and an open one with its target mark.
TEST_F(DlgPveTargetTest, LinesFollowTheGroup)
{
    const struct {
        std::vector<int> done;
        int lines;
    } cases[] = {{{0, 1}, 2}, {{1, 0, 1, 1, 0, 0, 0}, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.done.size());
        Targets(c.done);
        ASSERT_TRUE(panel->SetPveTargetInfo());
        for (int i = 0; i < DlgPveTarget::kLines; ++i) {
            EXPECT_EQ(i < c.lines, Visible(Line(i))) << "line " << i;
            if (i >= c.lines)
                continue;
            const bool done = c.done[size_t(i)] == 1;
            EXPECT_EQ(done, Visible(Line(i) + ".bgfinish")) << "line " << i;
            EXPECT_EQ(!done, Visible(Line(i) + ".bgtarget")) << "line " << i;
            EXPECT_EQ(done ? kCompleteFrames - 1 : 0, Frame(Line(i) + ".bgfinish.animecomplete")) << "line " << i;
        }
    }
}

// Each line reads its target's text by the text id the achievement row names, not by its own id.
TEST_F(DlgPveTargetTest, ALineShowsItsTargetsText)
{
    DatabaseMgr::GetTable<String_Achievement>(false, true);
    for (auto [id, text] : {std::pair<uint32_t, const char*>{900, "Eat ten crabs"}, {500, "text of the id"}}) {
        String_Achievement row;
        row.id = id;
        row.text = text;
        DatabaseMgr::GetTable<String_Achievement>(false)->AddEntry(&row);
    }
    Targets({0, 1});
    panel->SetPveTargetInfo();
    EXPECT_EQ("Eat ten crabs", Text(Line(0) + ".txtinfo"));
    EXPECT_EQ("", Text(Line(1) + ".txtinfo")) << "a missing text leaves the line empty";
    DatabaseMgr::GetTable<String_Achievement>(false, true);
}

// The first show of a match decides: it shows the panel only in a PvE mode with an open target
// among the shown lines; every later show hides it.
TEST_F(DlgPveTargetTest, ShowsOnceAndOnlyWithAnOpenTarget)
{
    const struct {
        int mode;
        std::vector<int> done;
        bool shown;
    } cases[] = {
        {kMode, {1, 0}, true},
        {3, {0, 0}, false},
        {kMode, {1, 1}, false},
        {kMode, {1, 1, 1, 1, 1, 0}, false}, // the open sixth is not among the lines
        {kMode, {}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", " << c.done.size() << " targets");
        panel->Init();
        Targets(c.done);
        game->SetGameModeID(c.mode);
        panel->Show(true);
        EXPECT_EQ(c.shown, panel->IsShow());
        panel->Show(true);
        EXPECT_FALSE(panel->IsShow()) << "a second show hides";
    }
}

// The HUD brings the targets up at its first update; in an item-slot mode only once the slot
// choice is over, and an observer never sees them.
TEST_F(DlgPveTargetTest, TheHudShowsTheTargetsWhenTheItemSlotChoiceIsOver)
{
    auto* hud = MatchDlg<DlgHUD>(IGM::DLG_HUD);
    ASSERT_NE(nullptr, hud);
    Targets({0});
    hud->Init();
    hud->Update(16);
    EXPECT_TRUE(panel->IsShow());

    panel->Init();
    panel->Show(false);
    game->SetGameModeID(20);
    Targets({0}, 20);
    hud->Init();
    hud->Update(16);
    EXPECT_FALSE(panel->IsShow()) << "waits for the slot choice";
    hud->SetHasAddItemSlot(true);
    hud->Update(16);
    EXPECT_TRUE(panel->IsShow());

    panel->Init();
    panel->Show(false);
    game->SetGameModeID(kMode);
    game->m_mapFlagB = 1; // the map says the player watches
    hud->Init();
    hud->Update(16);
    EXPECT_FALSE(panel->IsShow());
}

// The close button presses in and hides the panel.
TEST_F(DlgPveTargetTest, CloseButtonHides)
{
    Targets({0});
    panel->Show(true);
    ASSERT_TRUE(panel->IsShow());
    fplayer::character* close = Clip(kPanel + ".btnWindowClose");
    EXPECT_TRUE(panel->onPressed(nullptr, close, 0, RoradeVO::Cursor()));
    EXPECT_EQ(1, Frame(kPanel + ".btnWindowClose"));
    panel->onReleased(nullptr, close, 0, RoradeVO::Cursor());
    EXPECT_EQ(0, Frame(kPanel + ".btnWindowClose"));
    EXPECT_TRUE(panel->onClicked(nullptr, close, 0, RoradeVO::Cursor()));
    EXPECT_FALSE(panel->IsShow());
}

} // namespace dlg_pve_target_test
