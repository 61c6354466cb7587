// What the account's mode synchronisation leaves for the mode choice screen: the tabs' mode
// counts, and the per-user new-mode marks in the device settings.
#include "Game/Network/CGameSession.h"
#include "Game/app/StartupIncludes.h"
#include "Game/game/Game.h"
#include "Game/game/GameModes.h"
#include "Game/menu/DlgNewGameMode.h"
#include "Game/menu/MenuDialogs.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/NewModeTips.h"
#include "authoring/ModeSyncWriter.h"
#include "base/network/NetPacket.h"
#include "support/FileContent.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

authoring::ModeSyncRecord TipRecord(int32_t mode, int32_t group, int32_t requiredLevel)
{
    authoring::ModeSyncRecord r;
    r.modeId = mode;
    r.category = group;
    r.requiredLevel = requiredLevel;
    r.maxUsers = 4;
    return r;
}

_st_game_mode_data TipMode(uint32_t mode, int32_t requiredLevel)
{
    _st_game_mode_data m;
    m.modeId = mode;
    m.requiredLevel = requiredLevel;
    return m;
}

class NewModeTipsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Game::SetDocumentDirectory(dir.path());
        LGM::ReleaseLocalConfig();
        game = std::make_unique<Game>(nullptr, nullptr);
        user = new GameRoomUser();
        game->SetCurUser(user);
        session = CGameSession::newInstance();
        session->m_client.GetCurUser().m_userId = _UserId("10001");
    }
    void TearDown() override
    {
        if (LGM* lgm = LGM::s_instance.get()) {
            LGM::s_instance = nullptr;
            delete lgm;
        }
        CGameSession::s_instance = nullptr;
        delete session;
        game.reset();
        LGM::ReleaseLocalConfig();
        Game::SetDocumentDirectory("");
    }
    static std::string Setting(const char* key)
    {
        char value[16] = {};
        return LGM::GetLocalConfig(key, value) ? value : "<missing>";
    }
    void Receive(const std::vector<uint8_t>& body)
    {
        CNetPacket<256> p(137);
        p.Append(body.data(), body.size());
        session->HandlePacket(&p);
    }

    testkit::TempDir dir;
    std::unique_ptr<Game> game;
    GameRoomUser* user = nullptr;
    CGameSession* session = nullptr;
};

// The synchronised list is counted per tab on the screen (mode 24 of an odd group counts
// nowhere), and the modes above the first level get their marks, saved to the settings file.
TEST_F(NewModeTipsTest, TheSynchronisedModesAreCountedPerTabAndMarkedNew)
{
    LGM* lgm = LGM::newInstance();
    auto* screen = new DlgNewGameMode(lgm, "modes");
    lgm->SetDlg(LGM::DLG_NEW_GAME_MODE, screen);
    user->m_level = 12;
    authoring::ModeSync sync;
    sync.records = {TipRecord(3, 0, 1),  TipRecord(9, 1, 5),  TipRecord(12, 1, 1), TipRecord(20, 2, 30),
                    TipRecord(16, 8, 2), TipRecord(24, 8, 2), TipRecord(27, 5, 1)};
    Receive(authoring::WriteModeSync(sync));
    EXPECT_EQ(std::vector<int>(screen->m_tabCounts, screen->m_tabCounts + 4), (std::vector<int>{2, 1, 1, 2}));
    const struct {
        const char* key;
        const char* value;
    } rows[] = {{"10001_9", "0"}, {"10001_20", "0"}, {"10001_16", "0"}, {"10001_24", "0"},
                {"10001_3", "<missing>"}, {"10001_12", "<missing>"}};
    for (const auto& r : rows)
        EXPECT_EQ(Setting(r.key), r.value) << r.key;
    EXPECT_NE(authoring::ReadFileBytes(dir.file("LocalConfig.cnfg")).find("10001_9"), std::string::npos)
        << "the marks were not saved";
}

// A player at the last marked level finds new keys seen; keys already there keep their value.
TEST_F(NewModeTipsTest, MarksAreCreatedOnceAndSeenFromLevelForty)
{
    const struct {
        int level;
        const char* before; // the key's value before, nullptr when missing
        const char* after;
    } rows[] = {{0, nullptr, "0"}, {39, nullptr, "0"}, {40, nullptr, "1"}, {55, nullptr, "1"},
                {12, "1", "1"},    {45, "0", "0"}};
    game->SetGameModeList({TipMode(7, 3)});
    for (const auto& r : rows) {
        LGM::ReleaseLocalConfig();
        if (r.before)
            LGM::SetLocalConfig("10001_7", r.before);
        user->m_level = r.level;
        InitNewModeTipConfig();
        EXPECT_EQ(Setting("10001_7"), r.after) << "level " << r.level;
    }
}

// A match marks its mode played where the mark still says new: the record of the match's player
// count decides, else the mode's last record; modes of the first level and players below the
// mode's level are left alone.
TEST_F(NewModeTipsTest, AMatchMarksItsModePlayed)
{
    _st_game_mode_data four = TipMode(7, 5), eight = TipMode(7, 20);
    four.maxUsers = 4;
    eight.maxUsers = 8;
    game->SetGameModeList({four, eight, TipMode(9, 1)});
    const struct {
        int mode, players, level;
        const char* before; // nullptr: no key
        bool played;
        const char* after;
    } rows[] = {
        {7, 4, 10, "0", true, "1"},
        {7, 4, 10, "0", false, "0"},
        {7, 4, 10, "1", false, "1"},
        {7, 4, 3, "0", true, "0"},  // below the four-player record's level
        {7, 6, 10, "0", true, "0"}, // no six-player record: the last one asks level 20
        {7, 6, 25, "0", true, "1"},
        {9, 4, 10, "0", true, "0"}, // never new
        {7, 4, 10, nullptr, true, "<missing>"},
    };
    for (const auto& r : rows) {
        LGM::ReleaseLocalConfig();
        const std::string key = "10001_" + std::to_string(r.mode);
        if (r.before)
            LGM::SetLocalConfig(key.c_str(), r.before);
        game->SetGameModeID(r.mode);
        game->SetGameModeUserNumMax(r.players);
        user->m_level = r.level;
        SaveModePlayedConfig(r.played);
        EXPECT_EQ(Setting(key.c_str()), r.after)
            << "mode " << r.mode << ", " << r.players << " players, level " << r.level;
    }
}

TEST_F(NewModeTipsTest, TheKeyIsTheSessionsUserAndTheMode)
{
    kqv::string_t<64> key("kept");
    GetNewModeTipConfigStr(nullptr, key);
    EXPECT_STREQ(key.c_str(), "kept");
    const _st_game_mode_data mode = TipMode(31, 2);
    GetNewModeTipConfigStr(&mode, key);
    EXPECT_STREQ(key.c_str(), "10001_31");
}

} // namespace
