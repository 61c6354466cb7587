// A fresh device finds no language: the client starts on the language choice (its frame
// compared), and a tap on the Chinese button stores "zh-Hans", switches the texts of the packs,
// of the data tables and of the shown screens, and lets the start road go on.
#include "EndToEndRun.h"
#include "ScreenLookups.h"
#include "StartRoadSteps.h"

#include "Game/app/ApplicationImpl.h"
#include "Game/data/CDbStringMgr.h"
#include "Game/data/StringRows.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/MenuLGM.h"
#include "Game/strings/StringManager.h"
#include "fplayer/src/fplayer/character.h"
#include "fplayer/src/fplayer/edit_text_character.h"
#include "fplayer/src/rezove/RezoVE.h"

#include <gtest/gtest.h>

#include <string>

using testkit::EndToEndRun;

namespace language_choice_test {

// Frames between the screen coming up and its picture: its show effect has ended.
constexpr uint64_t kLanguageSettleFrames = 12;



TEST(EndToEnd, AFreshDeviceChoosesItsLanguageFirst)
{
    EndToEndRun run;
    ASSERT_TRUE(run.Ok());
    constexpr uint64_t kLastFrame = 400;
    run.PaceFrames(1, kLastFrame);
    uint64_t shownFrame = 0, chosenFrame = 0;
    bool read = false;
    testkit::RgbaImage frame;
    std::string titleBefore, titleAfter, packText, stored, scriptBefore, scriptAfter;
    testkit::ClipTap tap;
    run.EachFrame(1, kLastFrame, [&](EndToEndRun::Frame& now) {
        DlgBase* language = testkit::LobbyDlg(LGM::DLG_LANGUAGE);
        if (!language)
            return;
        if (!shownFrame) {
            if (language->IsShow())
                shownFrame = now.number;
            return;
        }
        if (!read) {
            if (now.number < shownFrame + kLanguageSettleFrames)
                return;
            read = now.read(frame);
            titleBefore = testkit::LobbyFieldText("LGM.modulemenulanguage.txtlanguagetitle");
            CDbStringMgr<String_Script>::GetUtf8String(1, scriptBefore, MULTILANG_EN, false);
        }
        if (!tap.Step(now.number, LGM::s_instance->GetMovie()->Find("LGM.modulemenulanguage.btn01")))
            return;
        if (!chosenFrame && g_gotProperLang) {
            chosenFrame = now.number;
            titleAfter = testkit::LobbyFieldText("LGM.modulemenulanguage.txtlanguagetitle");
            packText = CStringManager::GetString(686);
            CDbStringMgr<String_Script>::GetUtf8String(1, scriptAfter, MULTILANG_EN, false);
            char value[32] = {};
            if (LGM::GetLocalConfig("language", value, sizeof(value)))
                stored = value;
        }
    });
    run.StopWhen([&] { return chosenFrame != 0; }, 10);
    const int status = run.RunClient(kLastFrame);
    // The process keeps the language for the runs after this one.
    CStringManager::m_nLanguage = 0;
    ASSERT_EQ(status, 0);

    ASSERT_NE(shownFrame, 0u) << "the language choice never came up";
    ASSERT_TRUE(read);
    EXPECT_EQ(titleBefore, "Language");
    const std::string mismatch =
        testkit::matchReference(frame, testkit::ReferencePath("language_choice.png"), "language_choice", 8, 0.01);
    EXPECT_TRUE(mismatch.empty()) << mismatch;
    ASSERT_NE(chosenFrame, 0u) << "the tap chose no language";
    EXPECT_EQ(stored, "zh-Hans");
    EXPECT_EQ(titleAfter, "Yuyan");
    EXPECT_EQ(packText, "Shezhi");
    // The data tables' texts switch too.
    EXPECT_EQ(scriptBefore, "The reef wakes at dawn.");
    EXPECT_EQ(scriptAfter, "Shanhu jiao limingshi xinglai.");
}

} // namespace language_choice_test
