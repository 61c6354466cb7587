#pragma once
// What the portal's page commands call in subsystems not built yet: the social networks' logout
// and the newcomer share task. Each only logs that it was asked.

// Logs out of every social network the player signed in with.
void TryToLogoutAllSns();
// The portal reports a share: the photo mode's share task is marked done.
void FinishPortalShareTask();
