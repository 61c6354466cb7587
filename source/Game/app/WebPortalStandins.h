#pragma once
// What the portal's page commands call in subsystems not built yet: the social networks' logout.
// It only logs that it was asked.

// Logs out of every social network the player signed in with.
void TryToLogoutAllSns();
