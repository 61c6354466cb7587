#pragma once
// The road the end-to-end runs share, from the first start to the match map, as a player walks
// it (the game-room search as the mode screen asks for it), and what the client showed of it.
#include "EndToEndRun.h"

#include <cstdint>
#include <functional>
#include <string>

class CGameSession;
class GS_GamePlay;
class Game;

namespace testkit {

// What the client showed of its road, read on the game thread.
struct RoadSeen {
    uint64_t fishFrame = 0;   // the aquarium held the served fish
    bool lobbyWorldDrawn = false; // the lobby let the 3D world be drawn at that frame
    uint64_t inMapFrame = 0;  // the server's enter-map answer arrived
    uint64_t playFrame = 0;   // the match state plays
    uint64_t heroDrawnFrame = 0; // the hero's object was created from the wire
    float arenaMaxX = 0;         // the match configuration's arena, as the play ground holds it
    uint32_t aquariumRoom = 0;
    uint32_t gameRoom = 0;
    uint64_t characterGuid = 0;
    uint64_t heroGuid = 0;
    uint16_t loadedMap = 0;
    std::string worldName;
    size_t interrupts = 0;
    // The script's own steps.
    uint64_t languageFrame = 0; // English tapped on the first start's language choice
    uint64_t loginFrame = 0;
    bool guestLogin = false;
    bool searched = false;
};

// The match's count-down has ended and play has run a moment (the goal panel shows a few frames
// after the end).
bool MatchHasBegun();

// The hero catches `fish` 30 frames after the match first plays; true once the catch was sent
// (its frame in `catchFrame`).
bool CatchOnceMatchPlays(uint64_t frameNumber, const RoadSeen& road, CGameSession& session, uint64_t fish,
                         uint64_t& playingFrame, uint64_t& catchFrame);

// The first or the last `rows` rows of a frame (all of it when it has fewer).
RgbaImage TopRows(const RgbaImage& frame, int rows);
RgbaImage BottomRows(const RgbaImage& frame, int rows);

// The match state when it is the current state.
GS_GamePlay* MatchState(Game* game);

// The road as a player walks it on a fresh device: the client is pointed at the server (its
// region service names `discovery`), English is tapped on the language choice when the device
// has no language, quick login on the choice of login mode; then the game-room search once the
// fish is there. What the client showed goes to `seen`, and `after` runs last on every frame.
using AfterRoadStep = std::function<void(EndToEndRun::Frame&, CGameSession&, Game&)>;
void ScriptRoadToMap(EndToEndRun& run, const std::string& discovery, uint64_t lastFrame, RoadSeen* seen,
                     AfterRoadStep after = nullptr);

} // namespace testkit
