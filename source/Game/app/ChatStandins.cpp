/*
 * Logs the requested network number and starts nothing, so the callback and login data passed in
 * go unused.
 */
#include "Game/app/ChatStandins.h"

#include "base/thread/Logger.h"

bool TryToLoginSns(int network, SnsLoginCallback, void*)
{
    LOG_N("social network %d: no login component here", network);
    return false;
}

void LoginGameWithSns(int network, SnsLoginData*)
{
    LOG_W("social network %d: no portal login with its credentials here", network);
}
