#include "Game/app/ChatStandins.h"

#include "Game/game/Honours.h"
#include "base/thread/Logger.h"

namespace {
std::vector<TrophyCall> s_trophyCalls;
} // namespace

bool CRankMgr::GetGuildTrophyIcon(unsigned, std::string& file, int& index, bool) const
{
    file.clear();
    index = -1;
    return false;
}

int CRankMgr::GetAquaTrophyId(int honour, int) const
{
    return GetHonorId(honour);
}

void ShowUserTrophyIcon(const _UserId& user, int x, int y, int w, int h, fplayer::character* clipTo, bool)
{
    s_trophyCalls.push_back({user.c_str(), x, y, w, h, clipTo});
}

std::vector<TrophyCall> TakeTrophyCalls()
{
    std::vector<TrophyCall> calls;
    calls.swap(s_trophyCalls);
    return calls;
}

bool TryToLoginSns(int network, SnsLoginCallback, void*)
{
    LOG_N("social network %d: no login component here", network);
    return false;
}

void LoginGameWithSns(int network, SnsLoginData*)
{
    LOG_W("social network %d: no portal login with its credentials here", network);
}
