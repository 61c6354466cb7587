// A system line whose markup names a player and a script text: the lobby sends it after the
// login, the player opens the chat from the home screen and finds the text expanded with the
// player's name still a link, in its place.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"

#include "Game/menu/DlgChatControl.h"
#include "Game/menu/MenuCGM.h"
#include "support/ChatPanelLines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testkit::EndToEndRun;

TEST(EndToEnd, ASystemLineKeepsItsPlayerLinkWhenItsScriptTextExpands)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("chat_system_line", "chat.system_line = \x12player=10002\x13" "Coral\x12/player\x13"
                                                       " says: \x12string_script=1\x13\n"));
    testkit::ChatLine line;
    const auto shown = [&line] {
        auto* panel = testkit::OverlayDlg<DlgChatControl>(CGM::DLG_CHAT_CONTROL);
        if (!panel || !panel->IsShow() || !testkit::NoServerWait())
            return false;
        for (const testkit::ChatLine& l : testkit::ChatLines(panel).Lines())
            if (l.channel == 8)
                line = l;
        return line.channel == 8;
    };
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        {"home", &testkit::HomeAtRest, [] { return testkit::OverlayClip("CGM.DlgChatIcon.btnChatIcon"); }, ""},
        {"system line", shown, nullptr, "chat_system_line"},
    });
    ASSERT_EQ(run.WalkRoad(road, 1600, [&road] { return road.Done(); }, 30), 0);
    ASSERT_TRUE(road.Done()) << road.Walked() << "\nshown: " << testkit::ShownScreens();
    EXPECT_NE(line.text.find("[Coral] says: The reef wakes at dawn."), std::string::npos) << line.text;
    const HyperlinkImpl::tag_LinkItem* coral = nullptr;
    for (const auto& link : line.links)
        if (link.text == "Coral")
            coral = &link;
    ASSERT_NE(coral, nullptr) << line.text;
    EXPECT_EQ(std::string(coral->userId.c_str()), "10002");
    EXPECT_EQ(road.CompareFrames(), "");
}

// The chat strip over the home screen shows the newest line as a sentence: the player a system
// line names stays in it.
TEST(EndToEnd, TheChatStripKeepsThePlayerASystemLineNames)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("chat_strip_system_line", "chat.system_line = \x12player=10002\x13" "Coral"
                                                             "\x12/player\x13 says: \x12string_script=1\x13\n"));
    const char* kLine = "CGM.DlgChatText.groupLine.textChatLine";
    std::string strip;
    const auto stripped = [&strip, kLine] {
        if (!testkit::HomeAtRest())
            return false;
        // The words as they read, the colour tags left out.
        std::string words;
        bool inTag = false;
        for (char c : testkit::OverlayFieldText(kLine)) {
            if (c == '\x12' || c == '\x13')
                inTag = c == '\x12';
            else if (!inTag)
                words += c;
        }
        strip = words;
        return words.find("The reef wakes at dawn.") != std::string::npos;
    };
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        {"home with the line", stripped, nullptr, ""},
    });
    ASSERT_EQ(run.WalkRoad(road, 1600, [&road] { return road.Done(); }, 30), 0);
    ASSERT_TRUE(road.Done()) << road.Walked() << "\nshown: " << testkit::ShownScreens();
    EXPECT_NE(strip.find("Coral says: The reef wakes at dawn."), std::string::npos) << strip;
}
