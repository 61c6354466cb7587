#pragma once
// The local server's collection: the gallery reply with the kit's series, its stand-alone fish
// of three families and its item cards, the progress and where each can be obtained.
#include "LobbyAnswers.h"
#include "RequestFields.h"

#include <cstdint>
#include <vector>

namespace localserver {

struct GameClient;

// Request 116: the whole list (full) or the progress alone, as reply 117.
bool GetGallery(const Scenario& s, GameClient& client, FieldLog& f, std::vector<LobbyReply>& out);

} // namespace localserver
