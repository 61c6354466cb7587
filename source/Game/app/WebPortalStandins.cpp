/*
 * Writes one log line and changes no login state.
 */
#include "Game/app/WebPortalStandins.h"

#include "base/thread/Logger.h"

void TryToLogoutAllSns()
{
    LOG_N("social networks: no login to end");
}
