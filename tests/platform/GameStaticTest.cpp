// The process-wide services the static start-up makes around the game object, and the shut-down
// that gives every one of them back.
#include "Game/app/GameThread.h"
#include "Game/app/StartupIncludes.h"
#include "Game/data/SoundRows.h"
#include "Game/engine/sound/VurSoundManager.h"
#include "Game/game/Game.h"
#include "Game/game/RunLogLevel.h"
#include "Game/menu/MenuServices.h"
#include "Game/menu/SoundUIDefine.h"
#include "Game/strings/DirtyWordMgr.h"
#include "Game/strings/StringManager.h"
#include "base/data/ftable/CZipFTable.h"
#include "base/data/ftable/DatabaseMgr.h"
#include "base/thread/Logger.h"

#include "authoring/PackWriter.h"
#include "authoring/TableWriter.h"
#include "support/ManualAudioOutput.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <string>

namespace {

class GameStaticTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        savedLevel = Logger::instance()->GetLevel();
        savedLanguage = CStringManager::m_nLanguage;
        testkit::ManualAudioOutput::Install();
        SetApplicationResourceDir(bundle.path().c_str());
    }
    void TearDown() override
    {
        SetApplicationResourceDir("");
        testkit::ManualAudioOutput::Uninstall();
        CStringManager::m_nLanguage = savedLanguage;
        DatabaseMgr::m_curLang = MULTILANG_EN;
        Logger::instance()->SetLevel(savedLevel);
    }
    // "misc.bin" with the sound-bank table in binary form.
    void WriteMiscPack()
    {
        authoring::PackWriter pack;
        pack.add("tables/c_sound_bank.tbl", authoring::WriteTable(std::vector<SoundBank>{{5, "ui", 3}}));
        ASSERT_TRUE(pack.write(bundle.file("misc.bin")));
    }

    testkit::TempDir bundle;
    int savedLevel = 6;
    int savedLanguage = 0;
};


// Twice in one process, as a test run or a restart does: each start-up makes the text, word,
// table and sound services, reads the tables from "misc.bin", and each shut-down takes them all
// back and gives the log its level again.
TEST_F(GameStaticTest, StartUpMakesTheServicesAndShutDownTakesThemBack)
{
    WriteMiscPack();
    Logger::instance()->SetLevel(5);
    CStringManager::m_nLanguage = 8;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // What an earlier run left in the external-file indexes is not taken for this one's.
        Game::m_fileItemMap[0].AddFileItem(_FileItem{}, "earlier account's file");
        Game::m_fileItemMap[1].m_refused = true;
        Game::InitStatic(nullptr);
        EXPECT_TRUE(Game::m_fileItemMap[0].Empty());
        EXPECT_FALSE(Game::m_fileItemMap[1].m_refused);
        Game::m_fileItemMap[1].AddFileItem(_FileItem{}, "this run's file");
        EXPECT_EQ(Logger::instance()->GetLevel(), g_runLogLevel);
        EXPECT_NE(CStringManager::Get(), nullptr);
        EXPECT_NE(CDirtyWordMgr::Get(), nullptr);
        ASSERT_NE(DatabaseMgr::s_instance.get(), nullptr);
        EXPECT_EQ(DatabaseMgr::s_instance->GetSourceMode(), DatabaseMgr::SOURCE_BINARY);
        EXPECT_EQ(DatabaseMgr::m_curLang.load(), MULTILANG_ZH);
        EXPECT_NE(ftable::GetTableArchive(), nullptr);
        ASSERT_NE(VurSoundManager::s_instance.get(), nullptr);
        ASSERT_EQ(VurSoundManager::s_instance->Banks().size(), 1u) << "the bank table comes from the pack";
        EXPECT_EQ(VurSoundManager::s_instance->Banks()[0].id, 5u);
        EXPECT_TRUE(SfxUI::IsUISoundEnabled());

        Game::DeleteStatic();
        EXPECT_EQ(CStringManager::Get(), nullptr);
        EXPECT_EQ(CDirtyWordMgr::Get(), nullptr);
        EXPECT_EQ(DatabaseMgr::s_instance.get(), nullptr) << "the table manager is not left behind";
        EXPECT_EQ(ftable::GetTableArchive(), nullptr);
        EXPECT_EQ(VurSoundManager::s_instance.get(), nullptr);
        EXPECT_TRUE(Game::m_fileItemMap[1].Empty());
        EXPECT_EQ(Logger::instance()->GetLevel(), 5);
    }
}

// Services their makers own before the start-up stay theirs: the start-up uses them and the
// shut-down leaves them alone.
TEST_F(GameStaticTest, ServicesMadeBeforeTheStartUpStayTheirMakers)
{
    CStringManager strings;
    Game::InitStatic(nullptr);
    EXPECT_EQ(CStringManager::Get(), &strings);
    Game::DeleteStatic();
    EXPECT_EQ(CStringManager::Get(), &strings);
}

// The start-up leaves the log at the run's level (errors and warnings unless the command line
// chose otherwise), so what fails later is seen.
TEST_F(GameStaticTest, WhatFailsAfterTheStartUpReachesTheLog)
{
    const int savedRunLevel = g_runLogLevel;
    struct Case {
        int runLevel;
        bool error, warning, notice;
    };
    for (const Case& c : {Case{2, true, true, false}, Case{1, true, false, false}, Case{3, true, true, true}}) {
        SCOPED_TRACE(c.runLevel);
        g_runLogLevel = c.runLevel;
        Game::InitStatic(nullptr);
        testing::internal::CaptureStdout();
        LOG_E("a table row went missing");
        LOG_W("a clip went missing");
        LOG_N("a packet came in");
        const std::string out = testing::internal::GetCapturedStdout();
        Game::DeleteStatic();
        EXPECT_EQ(out.find("a table row went missing") != std::string::npos, c.error) << out;
        EXPECT_EQ(out.find("a clip went missing") != std::string::npos, c.warning) << out;
        EXPECT_EQ(out.find("a packet came in") != std::string::npos, c.notice) << out;
    }
    g_runLogLevel = savedRunLevel;
}

TEST_F(GameStaticTest, AnUnknownLanguageChangesNothing)
{
    Game::SetLanguage(6);
    for (int bad : {-1, (int)MULTILANG_COUNT}) {
        Game::SetLanguage(bad);
        EXPECT_EQ(CStringManager::m_nLanguage, 6);
        EXPECT_EQ(DatabaseMgr::m_curLang.load(), MULTILANG_JA);
    }
}

} // namespace
