#include "Game/menu/UINetCheck.h"

#include "Game/app/ShellServices.h"
#include "Game/game/Game.h"
#include "Game/ui/CallbackFunc.h"

bool UINetCheck::s_has3GNetWork = false;

namespace {

// The cellular policy: 1 takes the cellular flag as it stands.
const int s_allow3g = 1;

bool NetCheckJudgeHas3g(bool reachable, bool cellular)
{
    if (s_allow3g == 0)
        return cellular && !reachable;
    if (s_allow3g == -1 && reachable)
        return false;
    return cellular;
}

// The player's "use3g" option, game option 7; on by default, and so while the game's option
// table does not hold it.
bool NetCheckUse3g()
{
    constexpr int kUse3gOption = 7;
    Game* game = Game::getInstance();
    return !game || kUse3gOption >= Game::OPTION_COUNT || game->GetGameOption(kUse3gOption);
}

} // namespace

UINetCheck::~UINetCheck()
{
    delete m_pCallback;
}

void UINetCheck::CheckNetWork(int* result, CallbackFuncBase* callback, bool, bool)
{
    if (m_pCallback != callback)
        delete m_pCallback;
    m_pCallback = callback;
    const unsigned flags = NetworkReachabilityFlags();
    const bool reachable = (flags & kReachable) != 0;
    const bool cellular = (flags & kCellular) != 0;
    const bool wifi = reachable && !cellular;
    s_has3GNetWork = NetCheckJudgeHas3g(reachable, cellular);
    if (result)
        *result = s_has3GNetWork && !wifi ? NET_CELLULAR : (reachable ? NET_OK : NET_NONE);
    if (!m_pCallback)
        return;
    // A cellular route the player does not allow answers "none" rather than leaving the
    // caller waiting for an answer that never comes.
    int answer = NET_NONE;
    if (wifi || (reachable && (!s_has3GNetWork || NetCheckUse3g())))
        answer = NET_OK;
    CallbackFuncBase* pending = m_pCallback;
    m_pCallback = nullptr;
    pending->Execute(&answer);
    delete pending;
}
