// The chat in the real client: from the home screen the player taps the chat button, taps the
// input line, types "hello" (Return only ends the typing) and taps send. The lobby relays the
// line on the world channel; a world line from another player and a horn line arrived after the
// login. The panel shows the three lines coloured and linked, the horn in its banner.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"
#include "TapRoad.h"

#include "Game/menu/DlgAquarium.h"
#include "Game/menu/DlgChatControl.h"
#include "Game/menu/DlgChatText.h"
#include "Game/menu/DlgMsgBox.h"
#include "Game/menu/DlgRankHomepage.h"
#include "Game/menu/MenuCGM.h"
#include "Game/menu/MenuLGM.h"
#include "support/ChatPanelLines.h"
#include "support/ImageCompare.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

using testkit::EndToEndRun;
using testkit::LineWith;

namespace test_ChatPanel {
constexpr uint64_t kSettleFrames = 30;

// The road both runs take: quick login, the home screen, the chat button, then a tap on the input
// line with `type` typing once the bar's edit opens. Step() is true once the typing is done.
struct ChatInputRoad {
    testkit::ClipTap quick, chatButton, inputLine;
    uint64_t homeFrame = 0, panelFrame = 0, typedFrame = 0;
    DlgChatControl* panel = nullptr;
    DlgChatText* bar = nullptr;

    template <typename Type>
    bool Step(uint64_t frame, LGM* lgm, Type type)
    {
        quick.Step(frame, testkit::OfferedQuickLogin());
        auto* home = dynamic_cast<DlgAquarium*>(lgm->GetDlg(LGM::DLG_AQUARIUM));
        panel = testkit::OverlayDlg<DlgChatControl>(CGM::DLG_CHAT_CONTROL);
        bar = testkit::OverlayDlg<DlgChatText>(CGM::DLG_CHAT_TEXT);
        if (!homeFrame && home && home->IsShow())
            homeFrame = frame;
        if (!homeFrame || frame < homeFrame + kSettleFrames || !panel || !bar)
            return false;
        if (!panelFrame) {
            if (chatButton.Step(frame, testkit::OverlayClip("CGM.DlgChatIcon.btnChatIcon")) && panel->IsShow())
                panelFrame = frame;
            return false;
        }
        if (frame < panelFrame + kSettleFrames)
            return false;
        if (!typedFrame) {
            if (inputLine.Step(frame, testkit::OverlayClip("CGM.DlgChatControl.bginputlist.btninput")) &&
                bar->IsEditInputActive() && type())
                typedFrame = frame;
            return false;
        }
        return frame >= typedFrame + kSettleFrames;
    }
};
} // namespace test_ChatPanel
using test_ChatPanel::ChatInputRoad;

TEST(EndToEnd, TheChatPanelSendsOnTheWorldChannelAndShowsTheLines)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("chat", "chat.world_line = Anyone for a race?\n"
                                           "chat.horn_line = Big sale at the shell shop!\n"));

    constexpr uint64_t kLastFrame = 1400;
    run.PaceFrames(1, kLastFrame);
    ChatInputRoad road;
    testkit::ClipTap send;
    uint64_t sentFrame = 0, shownFrame = 0;
    bool typed = false, captured = false;
    std::vector<std::string> lines;
    std::string horn;
    testkit::RgbaImage frame;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        LGM* lgm = LGM::s_instance.get();
        if (!lgm || captured)
            return;
        if (!road.Step(now.number, lgm, [&] { return typed = testkit::TypeAndReturn("hello", 0); }))
            return;
        DlgChatControl* panel = road.panel;
        if (!sentFrame) {
            if (send.Step(now.number, testkit::OverlayClip("CGM.DlgChatControl.bginputlist.btnSend")))
                sentFrame = now.number;
            return;
        }
        lines.clear();
        for (const testkit::ChatLine& l : testkit::ChatLines(panel).Lines())
            lines.push_back(std::to_string(l.channel) + " " + l.text);
        horn = panel->m_hornText;
        if (!shownFrame && lines.size() >= 3)
            shownFrame = now.number;
        if (shownFrame && now.number >= shownFrame + test_ChatPanel::kSettleFrames)
            captured = now.read(frame);
    });
    run.StopWhen([&] { return captured; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);
    const std::vector<std::string> server = run.ServerLines();
    std::string log;
    for (const std::string& line : server)
        log += line + "\n";

    ASSERT_NE(road.homeFrame, 0u) << log;
    ASSERT_NE(road.panelFrame, 0u) << "the chat panel never opened";
    ASSERT_TRUE(typed) << "the input line never took the keyboard";
    EXPECT_NE(LineWith(server, {"CL_CHAT", "channel=3"}), "") << log;
    ASSERT_TRUE(captured) << "the lines never showed";
    // The other player's world line and horn line, then the player's own line relayed back.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "3 [Coral][Coral]Anyone for a race?");
    EXPECT_EQ(lines[1], "7 [Coral][Coral]Big sale at the shell shop!");
    EXPECT_NE(lines[2].find("hello"), std::string::npos) << lines[2];
    EXPECT_EQ(lines[2].substr(0, 2), "3 ");
    EXPECT_EQ(horn, "Big sale at the shell shop!");
    const std::string mismatch = testkit::matchReference(frame, testkit::ReferencePath("chat_panel_world.png"),
                                                         "chat_panel_world", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

// While the player types, before Return, the input line shows what has been typed so far.
TEST(EndToEnd, TheChatInputLineShowsTheTextWhileItIsTyped)
{
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("chat_typing", ""));

    constexpr uint64_t kLastFrame = 1200;
    run.PaceFrames(1, kLastFrame);
    ChatInputRoad road;
    bool captured = false, stillEditing = false;
    std::string shown;
    testkit::RgbaImage frame;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        LGM* lgm = LGM::s_instance.get();
        if (!lgm || captured)
            return;
        if (!road.Step(now.number, lgm, [] { return testkit::TypeOnly("hello reef"); }))
            return;
        const char* text = RoradeVO::GetText(testkit::OverlayClip("CGM.DlgChatControl.bginputlist.txtinput"));
        shown = text ? text : "";
        stillEditing = road.bar->IsEditInputActive();
        captured = now.read(frame);
    });
    run.StopWhen([&] { return captured; });
    ASSERT_EQ(run.RunClient(kLastFrame), 0);

    ASSERT_NE(road.panelFrame, 0u) << "the chat panel never opened";
    ASSERT_NE(road.typedFrame, 0u) << "the input line never took the keyboard";
    ASSERT_TRUE(captured);
    EXPECT_TRUE(stillEditing);
    EXPECT_EQ(shown, "hello reef");
    const std::string mismatch =
        testkit::matchReference(frame, testkit::ReferencePath("chat_typing.png"), "chat_typing", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
}

namespace test_ChatPanel {

fplayer::character* ShownOverlayClip(const char* path)
{
    fplayer::character* clip = testkit::OverlayClip(path);
    return testkit::ClipShown(clip) ? clip : nullptr;
}

bool PanelAtRest()
{
    auto* panel = testkit::OverlayDlg<DlgChatControl>(CGM::DLG_CHAT_CONTROL);
    return panel && panel->IsShow() && testkit::NoServerWait();
}

} // namespace test_ChatPanel

// The channel button above the input line opens the list of the other channels the lobby lets
// the player write to (here the horn, whose row shows the player's horn count), and shuts it
// again; the horn row without a horn asks whether to buy one.
TEST(EndToEnd, TheChatChannelButtonListsTheOtherChannels)
{
    using test_ChatPanel::PanelAtRest;
    using test_ChatPanel::ShownOverlayClip;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("chat_channels", ""));
    const char* kChannelButton = "CGM.DlgChatControl.bginputlist.btnchatto";
    const char* kFirstRow = "CGM.DlgChatControl.channel.bgchannel01";
    std::string firstRowName, secondRow = "?", message;
    const auto listShown = [kFirstRow, &firstRowName, &secondRow] {
        if (!PanelAtRest() || !ShownOverlayClip(kFirstRow))
            return false;
        firstRowName = testkit::OverlayFieldText("CGM.DlgChatControl.channel.bgchannel01.txtchatto");
        secondRow = ShownOverlayClip("CGM.DlgChatControl.channel.bgchannel02") ? "shown" : "hidden";
        return true;
    };
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        {"home", &testkit::HomeAtRest, [] { return testkit::OverlayClip("CGM.DlgChatIcon.btnChatIcon"); }, ""},
        {"chat panel", [kChannelButton] { return PanelAtRest() && ShownOverlayClip(kChannelButton); },
         [kChannelButton] { return ShownOverlayClip(kChannelButton); }, ""},
        {"channel list", listShown, [kChannelButton] { return ShownOverlayClip(kChannelButton); }, ""},
        {"list shut", [kFirstRow] { return PanelAtRest() && !ShownOverlayClip(kFirstRow); },
         [kChannelButton] { return ShownOverlayClip(kChannelButton); }, ""},
        {"channel list again", listShown,
         [] { return ShownOverlayClip("CGM.DlgChatControl.channel.bgchannel01.btnchat"); }, ""},
        {"buy a horn",
         [&message] {
             CGM* cgm = CGM::s_instance.get();
             auto* box = cgm ? dynamic_cast<DlgMsgBox*>(cgm->GetDlg(CGM::DLG_MSGBOX)) : nullptr;
             if (!box || !box->IsShow() || box->GetQueue().empty())
                 return false;
             message = box->GetQueue().front().text;
             return true;
         },
         nullptr, ""},
    });
    ASSERT_EQ(run.WalkRoad(road, 1500, [&road] { return road.Done(); }, 30), 0);
    ASSERT_TRUE(road.Done()) << road.Walked() << "\nshown: " << testkit::ShownScreens();
    EXPECT_EQ(firstRowName, "0");
    EXPECT_EQ(secondRow, "hidden");
    EXPECT_EQ(message, "You have no horn. Buy some?");
}

// The chat bar's newest line belongs to the chat: once the player has sent a line, shut the
// panel and gone on from the home screen to the rankings, the rankings show no chat line.
TEST(EndToEnd, TheChatLineDoesNotFollowThePlayerToTheNextScreen)
{
    using test_ChatPanel::PanelAtRest;
    using test_ChatPanel::ShownOverlayClip;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("chat_next_screen", "chat.world_line = Anyone for a race?\n"));
    const char* kInput = "CGM.DlgChatControl.bginputlist.btninput";
    const char* kSend = "CGM.DlgChatControl.bginputlist.btnSend";
    const char* kLine = "CGM.DlgChatText.groupLine.textChatLine";
    std::string homeLine = "?", nextLine = "?";
    bool typed = false;
    const auto rankings = [] {
        auto* page = testkit::LobbyDlg<DlgRankHomepage>(LGM::DLG_RANK_HOMEPAGE);
        return page && page->IsShow() && testkit::NoServerWait();
    };
    const auto lineText = [kLine] {
        return ShownOverlayClip(kLine) ? testkit::OverlayFieldText(kLine) : std::string();
    };
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        {"home", &testkit::HomeAtRest, [] { return testkit::OverlayClip("CGM.DlgChatIcon.btnChatIcon"); }, ""},
        {"chat panel", [kInput] { return PanelAtRest() && ShownOverlayClip(kInput); },
         [kInput] { return ShownOverlayClip(kInput); }, ""},
        {"typing",
         [&typed] {
             // Return ends the typing: the stop stays reached once the text went in.
             auto* bar = testkit::OverlayDlg<DlgChatText>(CGM::DLG_CHAT_TEXT);
             return PanelAtRest() && bar && (typed || bar->IsEditInputActive());
         },
         [kSend] { return ShownOverlayClip(kSend); }, "",
         [&typed](uint64_t) { return typed = testkit::TypeAndReturn("hello", 0); }},
        {"sent",
         [] {
             auto* panel = testkit::OverlayDlg<DlgChatControl>(CGM::DLG_CHAT_CONTROL);
             for (const testkit::ChatLine& l : testkit::ChatLines(panel).Lines())
                 if (l.text.find("hello") != std::string::npos)
                     return PanelAtRest();
             return false;
         },
         [] { return ShownOverlayClip("CGM.DlgChatControl.btnClose"); }, ""},
        {"home again",
         [&homeLine, lineText] {
             if (!testkit::HomeAtRest() || PanelAtRest())
                 return false;
             homeLine = lineText();
             return true;
         },
         [] { return testkit::ShownLobbyClip("LGM.moduleaquarium.btnrank01"); }, ""},
        {"rankings",
         [&nextLine, rankings, lineText] {
             if (!rankings())
                 return false;
             nextLine = lineText();
             return true;
         },
         nullptr, "chat_line_next_screen"},
    });
    ASSERT_EQ(run.WalkRoad(road, 2400, [&road] { return road.Done(); }, 30), 0);
    ASSERT_TRUE(road.Done()) << road.Walked() << "\nshown: " << testkit::ShownScreens();
    EXPECT_TRUE(typed);
    // On the home screen the bar shows the newest line; the next screen is clean of it.
    EXPECT_NE(homeLine.find("hello"), std::string::npos) << homeLine;
    EXPECT_EQ(nextLine, "");
    EXPECT_EQ(road.CompareFrames(), "");
}

// The emoticon palette belongs to one opening of the panel: the player opens it, shuts the
// panel and opens the panel again; it comes back with the input line and no palette.
TEST(EndToEnd, TheChatPanelOpensAgainWithoutThePaletteLeftOpen)
{
    using test_ChatPanel::PanelAtRest;
    using test_ChatPanel::ShownOverlayClip;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("chat_reopen", ""));
    const char* kSwitch = "CGM.DlgChatControl.bginputlist.btnswitching";
    const char* kSmile = "CGM.DlgChatControl.bg_expression.bgfacegroup.bgface01.bgfaceitem01.btn";
    const char* kPalette = "CGM.DlgChatControl.bg_expression";
    const char* kSmileIcon = "CGM.DlgChatControl.bginputlist.btnswitching.bgexpression";
    bool palette = true, smileIcon = false;
    int tab = -1;
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        {"home", &testkit::HomeAtRest, [] { return testkit::OverlayClip("CGM.DlgChatIcon.btnChatIcon"); }, ""},
        {"chat panel", [kSwitch] { return PanelAtRest() && ShownOverlayClip(kSwitch); },
         [kSwitch] { return ShownOverlayClip(kSwitch); }, ""},
        {"palette", [kSmile] { return PanelAtRest() && ShownOverlayClip(kSmile); },
         [] { return ShownOverlayClip("CGM.DlgChatControl.bg_expression.bgexpression02.btn"); }, ""},
        {"second tab",
         [] {
             auto* panel = testkit::OverlayDlg<DlgChatControl>(CGM::DLG_CHAT_CONTROL);
             return PanelAtRest() && panel->m_expressionTab == 1;
         },
         [] { return ShownOverlayClip("CGM.DlgChatControl.btnClose"); }, ""},
        {"home again", [] { return testkit::HomeAtRest() && !PanelAtRest(); },
         [] { return testkit::OverlayClip("CGM.DlgChatIcon.btnChatIcon"); }, ""},
        {"chat panel again",
         [&, kSwitch] {
             if (!PanelAtRest() || !ShownOverlayClip(kSwitch))
                 return false;
             palette = ShownOverlayClip(kPalette) != nullptr;
             smileIcon = ShownOverlayClip(kSmileIcon) != nullptr;
             tab = testkit::OverlayDlg<DlgChatControl>(CGM::DLG_CHAT_CONTROL)->m_expressionTab;
             return true;
         },
         nullptr, "chat_reopened"},
    });
    ASSERT_EQ(run.WalkRoad(road, 1800, [&road] { return road.Done(); }, 30), 0);
    ASSERT_TRUE(road.Done()) << road.Walked() << "\nshown: " << testkit::ShownScreens();
    EXPECT_FALSE(palette) << "the palette stayed open";
    EXPECT_TRUE(smileIcon) << "the switch still offers the keyboard";
    EXPECT_EQ(tab, 0);
    EXPECT_EQ(road.CompareFrames(), "");
}

// The palette's delete button takes away the last character typed, a letter of two bytes as
// much as one of one: the input never holds half a character.
TEST(EndToEnd, ThePaletteDeleteButtonRemovesAWholeLastCharacter)
{
    using test_ChatPanel::PanelAtRest;
    using test_ChatPanel::ShownOverlayClip;
    EndToEndRun run;
    ASSERT_TRUE(run.StartInEnglish("chat_delete", ""));
    const char* kInput = "CGM.DlgChatControl.bginputlist.btninput";
    const char* kSwitch = "CGM.DlgChatControl.bginputlist.btnswitching";
    const char* kDelete = "CGM.DlgChatControl.bg_expression.btndelete";
    const auto bar = [] { return testkit::OverlayDlg<DlgChatText>(CGM::DLG_CHAT_TEXT); };
    bool typed = false;
    std::string left = "?", shown = "?";
    testkit::TapRoad road({
        testkit::QuickLoginStop(),
        {"home", &testkit::HomeAtRest, [] { return testkit::OverlayClip("CGM.DlgChatIcon.btnChatIcon"); }, ""},
        {"chat panel", [kInput] { return PanelAtRest() && ShownOverlayClip(kInput); },
         [kInput] { return ShownOverlayClip(kInput); }, ""},
        {"typing", [&] { return PanelAtRest() && (typed || bar()->IsEditInputActive()); },
         [kSwitch] { return ShownOverlayClip(kSwitch); }, "",
         [&typed](uint64_t) { return typed = testkit::TypeAndReturn("caf\xC3\xA9", 0); }},
        {"palette", [&, kDelete] { return PanelAtRest() && ShownOverlayClip(kDelete) && bar()->GetInputText() != ""; },
         [kDelete] { return ShownOverlayClip(kDelete); }, ""},
        {"deleted",
         [&] {
             if (!PanelAtRest() || bar()->GetInputText() == "caf\xC3\xA9")
                 return false;
             left = bar()->GetInputText();
             shown = testkit::OverlayFieldText("CGM.DlgChatControl.bginputlist.txtinput");
             return true;
         },
         nullptr, ""},
    });
    ASSERT_EQ(run.WalkRoad(road, 1800, [&road] { return road.Done(); }, 10), 0);
    ASSERT_TRUE(road.Done()) << road.Walked() << "\nshown: " << testkit::ShownScreens();
    EXPECT_EQ(left, "caf");
    EXPECT_EQ(shown, "caf");
}
