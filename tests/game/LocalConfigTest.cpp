// The per-device settings file: reading, writing in key order, failures that keep the old
// file, and the lock shared by threads.
#include "Game/app/StartupIncludes.h"
#include "Game/game/GameConfig.h"
#include "Game/menu/MenuLGM.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>
#include <thread>
#include <vector>

namespace {

class LocalConfigTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Game::SetDocumentDirectory(dir.path());
        LGM::ReleaseLocalConfig();
    }
    void TearDown() override
    {
        LGM::ReleaseLocalConfig();
        Game::SetDocumentDirectory("");
    }
    std::string Get(const char* key)
    {
        char value[512] = "untouched";
        return LGM::GetLocalConfig(key, value) ? value : "<missing>";
    }
    std::string File() { return authoring::ReadFileBytes(dir.file("LocalConfig.cnfg")); }

    testkit::TempDir dir;
};

// A user who never stored the movement switches gets their defaults, not what the last user in
// the process left; stored switches are read.
TEST_F(LocalConfigTest, UnstoredSwitchesTakeTheirDefaultsNotTheLastUsers)
{
    _g_auto_move = false;
    s_bEnableAutoSpeed = false;
    g_bLeftHandedness = true;
    Game::LoadLocalSettings();
    EXPECT_TRUE(_g_auto_move);
    EXPECT_TRUE(s_bEnableAutoSpeed);
    EXPECT_FALSE(g_bLeftHandedness);
    EXPECT_EQ("1", Get("ingame_move_auto_speed"));
    EXPECT_EQ("0", Get("left_handedness"));

    LGM::SetLocalConfig("ingame_auto_move", "0");
    LGM::SetLocalConfig("ingame_move_auto_speed", "0");
    LGM::SetLocalConfig("left_handedness", "1");
    Game::LoadLocalSettings();
    EXPECT_FALSE(_g_auto_move);
    EXPECT_FALSE(s_bEnableAutoSpeed);
    EXPECT_TRUE(g_bLeftHandedness);
    _g_auto_move = true;
    s_bEnableAutoSpeed = true;
    g_bLeftHandedness = false;
}

TEST_F(LocalConfigTest, MissingFileGivesNoSettings)
{
    LGM::SetLocalConfig("language", "fr");
    LGM::_LoadLocalConfig();
    EXPECT_TRUE(LGM::s_localCfgMap.empty());
    char value[16] = "keep";
    EXPECT_FALSE(LGM::GetLocalConfig("language", value));
    EXPECT_STREQ("keep", value);
}

TEST_F(LocalConfigTest, ReadsKeyAndValueAtTheFirstSpace)
{
    const std::string longValue(600, 'v');
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("LocalConfig.cnfg"),
                                        "sound_bgm 80\n"
                                        "a b c\n"
                                        "nospace\n"
                                        "\n"
                                        "dup 1\n"
                                        "dup 2\n"
                                        "crlf 7\r\n"
                                        "long " + longValue + "\n"
                                        "last 42"));
    LGM::_LoadLocalConfig();
    const struct {
        const char* key;
        std::string value;
    } cases[] = {{"sound_bgm", "80"}, {"a", "b c"},  {"nospace", "<missing>"}, {"dup", "2"},
                 {"crlf", "7"},       {"long", longValue.substr(0, 511)}, {"last", "42"}};
    for (const auto& c : cases)
        EXPECT_EQ(c.value, Get(c.key)) << c.key;
    // A value longer than the caller's buffer is cut there; the whole value stays in memory.
    char big[1024];
    ASSERT_TRUE(LGM::GetLocalConfig("long", big));
    EXPECT_EQ(longValue, big);
}

// A space followed by the line feed is an empty value; a last line that ends at its space
// (no line feed) has nothing after the space and is skipped.
TEST_F(LocalConfigTest, EmptyValueNeedsItsLineFeed)
{
    ASSERT_TRUE(authoring::WriteFileBytes(dir.file("LocalConfig.cnfg"), "empty \nlast "));
    LGM::_LoadLocalConfig();
    EXPECT_EQ("", Get("empty"));
    EXPECT_EQ("<missing>", Get("last"));
    EXPECT_EQ(1u, LGM::s_localCfgMap.size());
}

TEST_F(LocalConfigTest, SavesInByteOrderAndSurvivesARestart)
{
    LGM::SetLocalConfig("sound_sfx", "80");
    LGM::SetLocalConfig("SHOW_QUICK_MSG", "1");
    LGM::SetLocalConfig("RecentFish_01", "12");
    LGM::SetLocalConfig("last_search_room_name", "my room");
    LGM::SetLocalConfig(nullptr, nullptr);
    ASSERT_TRUE(LGM::_SaveLocalConfig());
    EXPECT_EQ(" \nRecentFish_01 12\nSHOW_QUICK_MSG 1\nlast_search_room_name my room\nsound_sfx 80\n", File());

    LGM::SetLocalConfig("unsaved", "1");
    LGM::ReleaseLocalConfig();
    LGM::_LoadLocalConfig();
    EXPECT_EQ("my room", Get("last_search_room_name"));
    EXPECT_EQ("", Get(""));
    EXPECT_EQ("<missing>", Get("unsaved"));
}

TEST_F(LocalConfigTest, LongEntriesRoundTrip)
{
    const std::string key(300, 'k');
    const std::string value(400, 'x');
    LGM::SetLocalConfig(key.c_str(), value.c_str());
    ASSERT_TRUE(LGM::_SaveLocalConfig());
    LGM::_LoadLocalConfig();
    char out[512];
    ASSERT_TRUE(LGM::GetLocalConfig(key.c_str(), out));
    EXPECT_EQ(value, out);
}

TEST_F(LocalConfigTest, SmallBuffersGetWholeCharacters)
{
    LGM::SetLocalConfig("name", "ab\xe4\xb8\xad"); // "ab" and one three-byte character
    char four[4];
    ASSERT_TRUE(LGM::GetLocalConfig("name", four));
    EXPECT_STREQ("ab", four);
    char six[6];
    ASSERT_TRUE(LGM::GetLocalConfig("name", six));
    EXPECT_STREQ("ab\xe4\xb8\xad", six);
}

TEST_F(LocalConfigTest, EntriesThatWouldBreakTheFileAreRefused)
{
    LGM::SetLocalConfig("two words", "1");
    LGM::SetLocalConfig("line", "a\nb");
    EXPECT_TRUE(LGM::s_localCfgMap.empty());
}

TEST_F(LocalConfigTest, AFailedSaveKeepsTheOldFileAndFreesTheLock)
{
    LGM::SetLocalConfig("language", "en");
    ASSERT_TRUE(LGM::_SaveLocalConfig());
    LGM::SetLocalConfig("language", "fr");
    // A directory the save cannot write in (not even as root: it does not exist).
    Game::SetDocumentDirectory(dir.file("gone/deeper"));
    EXPECT_FALSE(LGM::_SaveLocalConfig());
    Game::SetDocumentDirectory(dir.path());
    EXPECT_EQ("language en\n", File());
    if (geteuid() != 0) { // root writes anyway
        ASSERT_EQ(0, chmod(dir.path().c_str(), 0500));
        EXPECT_FALSE(LGM::_SaveLocalConfig());
        chmod(dir.path().c_str(), 0700);
        EXPECT_EQ("language en\n", File());
    }
    // Another thread can take the lock again.
    std::thread other([] { LGM::SetLocalConfig("after", "1"); });
    other.join();
    EXPECT_EQ("1", Get("after"));
}

// A save that failed is made again by the next change, once the directory takes it.
TEST_F(LocalConfigTest, AFailedSaveIsRetriedAtTheNextChange)
{
    LGM::SetLocalConfig("language", "en");
    Game::SetDocumentDirectory(dir.file("gone/deeper"));
    EXPECT_FALSE(LGM::_SaveLocalConfig());
    Game::SetDocumentDirectory(dir.path());
    EXPECT_EQ("", File());
    LGM::SetLocalConfig("sound_bgm", "0.5");
    EXPECT_EQ("language en\nsound_bgm 0.5\n", File());
    // Saved again: a later change is only written by the next save.
    LGM::SetLocalConfig("sound_sfx", "1");
    EXPECT_EQ("language en\nsound_bgm 0.5\n", File());
}

TEST_F(LocalConfigTest, TwoThreadsWriteAndSaveTogether)
{
    auto work = [](char tag) {
        for (int i = 0; i < 200; ++i) {
            const std::string key = std::string(1, tag) + std::to_string(i);
            LGM::SetLocalConfig(key.c_str(), std::to_string(i).c_str());
            if (i % 50 == 0)
                LGM::_SaveLocalConfig();
        }
    };
    std::thread a(work, 'a');
    std::thread b(work, 'b');
    a.join();
    b.join();
    ASSERT_TRUE(LGM::_SaveLocalConfig());
    LGM::_LoadLocalConfig();
    EXPECT_EQ(400u, LGM::s_localCfgMap.size());
    EXPECT_EQ("199", Get("b199"));
}

} // namespace
