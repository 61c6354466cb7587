#pragma once
// The friend lists of the overlay and of the lobby menu, each redrawn while its menu exists.
void RefreshFriendLists();
