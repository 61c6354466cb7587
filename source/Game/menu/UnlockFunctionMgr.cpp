/*
 * Finds the next unlocked function that deserves a tip, from the user's level, the registered
 * buttons and a stored counter. Two counters per user are kept in the local config as decimal
 * text, and the search starts just after the tipped-and-clicked one. InitFuncTipConfig has to come
 * before unforced saves of that counter, which are ignored until it exists.
 */
#include "Game/menu/UnlockFunctionMgr.h"

#include "Game/Network/CGameSession.h"
#include "Game/Network/GameRoom.h"
#include "Game/game/Game.h"
#include "Game/menu/DlgBase.h"
#include "Game/menu/MenuLGM.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

const GameRoomUser* UnlockCurrentUser()
{
    Game* game = Game::s_instance.get();
    return game ? game->GetCurUser() : nullptr;
}

std::string UnlockKey(const char* suffix)
{
    const GameRoomUser* user = UnlockCurrentUser();
    return std::string(user ? user->m_userId.c_str() : "") + suffix;
}

constexpr const char* kTippedAndClicked = "_unlock_tip_funcId";
constexpr const char* kTipped = "_unlock_tipped_funcId";

// Leaves the value alone when the key is missing, so the caller's default of 0 stands.
bool ReadCounter(const char* suffix, int& value)
{
    char text[32] = {};
    if (!LGM::GetLocalConfig(UnlockKey(suffix).c_str(), text))
        return false;
    value = std::atoi(text);
    return true;
}

void WriteCounter(const char* suffix, int value)
{
    char text[16];
    std::snprintf(text, sizeof(text), "%d", value);
    LGM::SetLocalConfig(UnlockKey(suffix).c_str(), text);
    LGM::_SaveLocalConfig();
}

// Function kinds that never raise a tip: 0, 4, 7, 8 and 13.
bool TipExempt(int kind) { return kind >= 0 && kind < 32 && ((0x2191u >> kind) & 1u) != 0; }

} // namespace

// If the clicked counter exists, the tipped one is only raised to match it. Otherwise both start
// at the last function the level already covers, so old unlocks raise no tips.
void UnlockFunctionMgr::InitFuncTipConfig(int level)
{
    int clicked = 0;
    if (ReadCounter(kTippedAndClicked, clicked)) {
        if (GetFuncTippedConfig() < clicked)
            SaveFuncTippedConfig(clicked);
        return;
    }
    int owned = 0;
    // Stops at the first level above the player's, so the table must be in ascending order. If
    // entries 0 to 3 are covered and entry 4 is not, the result is 3; it is 0 also when none is
    // covered.
    for (int i = 0; i < 14 && function_unlock_level[i] <= level; ++i)
        owned = i;
    SaveFuncTippedConfig(owned);
    // Forced, because the counter does not exist yet and a plain save would be ignored.
    SaveFuncTippedAndClickedConfig(owned, true);
}

int UnlockFunctionMgr::GetFuncTippedAndClickedConfig() const
{
    int value = 0;
    ReadCounter(kTippedAndClicked, value);
    return value;
}

int UnlockFunctionMgr::GetFuncTippedConfig() const
{
    int value = 0;
    ReadCounter(kTipped, value);
    return value;
}

// This counter only moves up: with 5 stored, saving 3 or 5 writes nothing.
void UnlockFunctionMgr::SaveFuncTippedConfig(int n)
{
    int stored = 0;
    if (ReadCounter(kTipped, stored) && n <= stored)
        return;
    WriteCounter(kTipped, n);
}

// Unlike the tipped counter, this one may also be lowered.
void UnlockFunctionMgr::SaveFuncTippedAndClickedConfig(int n, bool force)
{
    int stored = 0;
    if (!force && !ReadCounter(kTippedAndClicked, stored))
        return;
    WriteCounter(kTippedAndClicked, n);
}

// The result points into m_functionData, so it must not be kept across ClearData or other changes
// to that vector.
const UnlockFunctionMgr::FunctionData* UnlockFunctionMgr::GetButtonDataThatNeedsFunctionTip() const
{
    const GameRoomUser* user = UnlockCurrentUser();
    const int clicked = GetFuncTippedAndClickedConfig();
    if (!user || clicked < 0)
        return nullptr;
    // A counter of 3 starts the search at position 4, so position 0 is never offered.
    for (size_t i = size_t(clicked) + 1; i < m_functionData.size(); ++i) {
        const FunctionData& data = m_functionData[i];
        if (unsigned(user->m_level) >= unsigned(data.m_level) && !TipExempt(data.m_id))
            return &data;
    }
    return nullptr;
}

// Clears the pending flag even when tips are hidden, and only reports whether a tip is due.
bool UnlockFunctionMgr::SetFunctionTip()
{
    m_tipPending = false;
    if (m_forceHideUnlockTip)
        return false;
    return GetButtonDataThatNeedsFunctionTip() != nullptr;
}

void UnlockFunctionMgr::ClearData(DlgBase* dlg)
{
    if (!dlg)
        return;
    // An entry goes if the dialog owns it, or if the dialog's own test against the button
    // succeeds; entries without a button are judged by owner alone.
    auto gone = [dlg](DlgBase* owner, fplayer::character* btn) { return owner == dlg || (btn && dlg->IsChildOf(btn)); };
    m_functionData.erase(std::remove_if(m_functionData.begin(), m_functionData.end(),
                                        [&](const FunctionData& d) { return gone(d.m_dlg, d.m_btn); }),
                         m_functionData.end());
    m_relatedButtons.erase(std::remove_if(m_relatedButtons.begin(), m_relatedButtons.end(),
                                          [&](const RelatedButton& b) { return gone(b.m_dlg, b.m_btn); }),
                           m_relatedButtons.end());
}
