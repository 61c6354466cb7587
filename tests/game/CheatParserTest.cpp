/*
 * Feeds console lines to CCheatParser::ParseCheatCommand and checks its answer, 1 for a line it
 * took and 0 for one it did not, together with the globals the command changed. The tokens of the
 * last line stay readable in the parser's static s_cmdArray and s_cmdNb until the next call. These
 * globals outlive a test, so several tests save a value first or send a closing command to put it
 * back.
 */
#include "Common/screen/ScreenMetrics.h"
#include "Common/terrain/BinTree.h"
#include "Game/app/ConsoleFlags.h"
#include "Game/game/entities/Entity.h"
#include "Game/game/entities/Actors/ObjectMgr.h"
#include "Game/engine/3d/Display.h"
#include "Game/engine/3d/SceneMgr.h"
#include "Game/engine/CCheatParser.h"
#include "Game/engine/3d/TerrainTiled.h"
#include "Common/profile/Profile.h"
#include "Game/menu/BaseMenu.h"
#include "support/ScopedScreenSize.h"

#include <gtest/gtest.h>

#include <string>

namespace {

int Cheat(const std::string& line)
{
    return CCheatParser::ParseCheatCommand(line.c_str());
}

TEST(CheatParserTest, SpacesAroundAndBetweenTokensAreIgnored)
{
    // The command flips the flag, so the test compares with the starting value, and the second
    // call restores it.
    const bool before = SceneMgr::s_renderEnable;
    EXPECT_EQ(Cheat("/  render3d  "), 1);
    EXPECT_EQ(SceneMgr::s_renderEnable, !before);
    // The command word counts as a token itself, so a command without arguments gives 1.
    EXPECT_EQ(CCheatParser::s_cmdNb, 1);
    EXPECT_EQ(Cheat("/render3d"), 1);
    EXPECT_EQ(SceneMgr::s_renderEnable, before);
    EXPECT_EQ(Cheat("/   "), 0);
    EXPECT_EQ(Cheat("/hello there"), 0);
    EXPECT_EQ(Cheat("/RENDER3D"), 0) << "commands are case-sensitive";
}

TEST(CheatParserTest, CountsAndArguments)
{
    // Only the answers are checked here. "/light dif" needs three numbers, so 255 0 is refused,
    // while "/camrot" and "/pe" are taken bare.
    struct Case {
        const char* line;
        int result;
    } cases[] = {
        {"/light dif 255 0 0", 1}, {"/light dif 255 0", 0}, {"/light sun 1 2 3", 0},
        {"/light amb 1 2 3", 1},   {"/npcnum", 0},          {"/farplane", 0},
        {"/skill", 0},             {"/skill 3", 1},         {"/uis other", 1},
        {"/camrot", 1},            {"/effect glow head", 1}, {"/pe", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Cheat(c.line), c.result) << c.line;
    // Without arguments the command switches the light itself; the last call switches it back.
    const bool light = TerrainTiled::s_enableLight;
    EXPECT_EQ(Cheat("/light"), 1);
    EXPECT_EQ(TerrainTiled::s_enableLight, !light);
    Cheat("/light");
}

TEST(CheatParserTest, DisplayCountsAreClamped)
{
    // The count is held within 1 to 50: 0 is raised to 1 and 80 cut to 50.
    Cheat("/npcnum 0");
    EXPECT_EQ(ObjectMgr::s_displayNpcNb, 1);
    Cheat("/npcnum 80");
    EXPECT_EQ(ObjectMgr::s_displayNpcNb, 50);
    Cheat("/pcnum x");
    EXPECT_EQ(ObjectMgr::s_displayPlayerNb, 1) << "text reads as 0";
}

TEST(CheatParserTest, ResizeLimitsTheViewAndItsOffsets)
{
    testkit::ScopedScreenSize screen(960, 640);
    // 100/960 and 100/640 are about 0.10 and 0.16, and both are raised to the smallest scale,
    // 0.25.
    Cheat("/resize 100 100");
    EXPECT_FLOAT_EQ(g_viewportScaleX, 0.25f);
    EXPECT_FLOAT_EQ(g_viewportScaleY, 0.25f);
    EXPECT_EQ(s_needResetViewport, 2);
    Cheat("/resize 480 320 1000");
    EXPECT_FLOAT_EQ(g_viewportScaleX, 0.5f);
    EXPECT_FLOAT_EQ(g_viewportXOff, 1.0f);
    EXPECT_FLOAT_EQ(g_viewportYOff, 0.0f);
    // Offsets are measured against the free margin on one side: (960-480)/2 = 240 makes -120 read
    // -0.5, and (640-320)/2 = 160 makes 160 read 1. The 1000 above is cut to 1 the same way.
    Cheat("/resize 480 320 -120 160");
    EXPECT_FLOAT_EQ(g_viewportXOff, -0.5f);
    EXPECT_FLOAT_EQ(g_viewportYOff, 1.0f);
    Cheat("/resize 5000 5000 9 9");
    EXPECT_FLOAT_EQ(g_viewportScaleX, 1.0f);
    EXPECT_FLOAT_EQ(g_viewportXOff, 0.0f) << "no room to move";
    Cheat("/resize 960 640");
    s_needResetViewport = 0;
}

TEST(CheatParserTest, AMissingArgumentReadsAsEmptyNotAsAnEarlierToken)
{
    CProfile* profile = CProfile::instance();
    Cheat("/profile 1");
    EXPECT_FALSE(profile->m_bHideSmall);
    Cheat("/profile");
    EXPECT_TRUE(profile->m_bHideSmall) << "w1 is empty now, not the earlier \"1\"";
    EXPECT_STREQ(CCheatParser::s_cmdArray[1], "");
    // The merge error follows at half the split error, 6 giving 3; a missing number falls back to
    // 4 and 2.
    const float split = CBinTreeNode::s_testMinSplitError;
    Cheat("/terrainsplit 6");
    EXPECT_FLOAT_EQ(CBinTreeNode::s_testMinSplitError, 6.0f);
    EXPECT_FLOAT_EQ(CBinTreeNode::s_testMaxMergeError, 3.0f);
    Cheat("/terrainsplit");
    EXPECT_FLOAT_EQ(CBinTreeNode::s_testMinSplitError, 4.0f);
    EXPECT_FLOAT_EQ(CBinTreeNode::s_testMaxMergeError, 2.0f);
    CBinTreeNode::s_testMinSplitError = split;
}

TEST(CheatParserTest, TokensKeepTheirBounds)
{
    // Of the eleven words in this line the parser keeps eight.
    EXPECT_EQ(Cheat("/light dif 1 2 3 4 5 6 7 8 9"), 0) << "nine tokens are cut to eight";
    EXPECT_EQ(CCheatParser::s_cmdNb, 8);
    const std::string longWord(300, 'w');
    EXPECT_EQ(Cheat("/" + longWord), 0);
    EXPECT_EQ(std::string(CCheatParser::s_cmdArray[0]).size(), 127u);
}

TEST(CheatParserTest, UiEventCycles)
{
    // The steps run from 0 to -1 to 8, and a further call stays at 8.
    g_disable_ui_event = 0;
    Cheat("/uievent");
    EXPECT_EQ(g_disable_ui_event, -1);
    Cheat("/uievent");
    EXPECT_EQ(g_disable_ui_event, 8);
    Cheat("/uievent");
    EXPECT_EQ(g_disable_ui_event, 8);
    g_disable_ui_event = -1;
}

} // namespace
