/*
 * Keeps one local setting per user and mode that tells whether the mode is still new to the
 * player. InitNewModeTipConfig creates the missing entries from the game's mode list, and
 * SaveModePlayedConfig later rewrites the entry of the mode just played. Both build the key with
 * GetNewModeTipConfigStr, so they reach the same entry.
 */
#include "Game/menu/NewModeTips.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "Game/game/GameModes.h"
#include "Game/menu/MenuLGM.h"

#include <cstdlib>
#include <string>

void GetNewModeTipConfigStr(const _st_game_mode_data* mode, kqv::string_t<64>& out)
{
    if (!mode)
        return;
    const CGameSession* session = CGameSession::s_instance.get();
    std::string key = session ? session->m_client.GetCurUser().m_userId.c_str() : "";
    // User id "abc" and mode 7 give "abc_7"; without a session the user part is empty and the key
    // is "_7".
    key += "_" + std::to_string(mode->modeId);
    out = key;
}

void InitNewModeTipConfig()
{
    Game* game = Game::getInstance();
    if (!game || game->m_vecGameModes.empty())
        return;
    const GameRoomUser* user = game->GetCurUser();
    const int level = user ? user->m_level : 0;
    // A player already past the marks' levels finds every mode seen.
    const char* value = level >= show_new_mode_tip_max_level ? "1" : "0";
    for (const _st_game_mode_data& mode : game->m_vecGameModes) {
        if (mode.requiredLevel <= unlock_new_mode_orig_level)
            continue;
        kqv::string_t<64> key;
        GetNewModeTipConfigStr(&mode, key);
        char existing[8];
        // An entry that exists is left as it is, so a mode already seen does not become new again
        // on the next run.
        if (!LGM::GetLocalConfig(key.c_str(), existing))
            LGM::SetLocalConfig(key.c_str(), value);
    }
    LGM::_SaveLocalConfig();
}

namespace {

// The record of the match's mode: the one of the match's player count, else the mode's last.
const _st_game_mode_data* PlayedModeRecord(Game& game)
{
    const int modeId = game.GetGameModeID();
    if (const _st_game_mode_data* exact = game.GetGameModeInfoWithMax(unsigned(modeId), game.GetGameModeUserNumMax()))
        return exact;
    const _st_game_mode_data* last = nullptr;
    for (const _st_game_mode_data& mode : game.GetGameModeInfo())
        if (int(mode.modeId) == modeId)
            last = &mode;
    return last;
}

} // namespace

void SaveModePlayedConfig(bool played)
{
    Game* game = Game::getInstance();
    const _st_game_mode_data* mode = game ? PlayedModeRecord(*game) : nullptr;
    const GameRoomUser* user = game ? game->GetCurUser() : nullptr;
    // A mode the player's level has not unlocked keeps its mark: level 5 in a mode that requires 8
    // changes nothing.
    if (!mode || !user || mode->requiredLevel <= unlock_new_mode_orig_level || user->m_level < mode->requiredLevel)
        return;
    kqv::string_t<64> key;
    GetNewModeTipConfigStr(mode, key);
    char value[16];
    // A missing entry is not created here, and one that reads "1" is not set back even when played
    // is false. Text that is no number also reads as 0 and counts as new.
    if (LGM::GetLocalConfig(key.c_str(), value) && std::atoi(value) == 0)
        LGM::SetLocalConfig(key.c_str(), played ? "1" : "0");
}
