#pragma once
// The local server's game service: the login that follows a room join, then the account's
// fish list, the fish's login, the map it is sent to and the enter-map answer, all from the
// scenario. One table of the client's requests, as for the lobby; a scripted kick may follow
// one of them.
#include "LobbyAnswers.h"
#include "TaskClaims.h"
#include "authoring/LobbyBody.h"

#include <memory>
#include <set>

namespace localserver {

class PlayedMatch;

// A reply the service sends a while after the request that caused it.
struct LaterReply {
    unsigned ms = 0;
    LobbyReply reply;
    // Part of the match's end at its time limit: dropped once the match ended otherwise.
    bool matchEnd = false;
};

// What the game service knows of one connection.
struct GameClient {
    std::string userId;
    uint32_t roomId = 0;
    bool loggedIn = false;
    // The client came to watch the room's match (its join key said so).
    bool watching = false;
    // The reefgems purchases credited (null: none); the login reports them.
    const PurchaseLedger* ledger = nullptr;
    // The same ledger, where a played match credits the gold it earned (null: not credited).
    PurchaseLedger* earnings = nullptr;
    // The tasks the accounts completed and claimed in this run (null: none kept); every task list
    // sent reads them.
    TaskClaims* claims = nullptr;
    // The aquarium's capacity after the purchases of this connection; -1: the scenario's.
    int32_t aquariumCapacity = -1;
    // What the shop's purchases of this connection cost.
    int64_t goldSpent = 0;
    int64_t reefgemsSpent = 0;
    // Replies an answer put off; the server takes them over and sends them when they are due.
    std::vector<LaterReply> later;
    // Pushes for lobby connections (the user's own among them) an answer caused.
    std::vector<LobbyRelay> relays;
    // The map was sent and its load is not finished yet: a ready meanwhile brings no second map.
    bool mapLoading = false;
    // The breeding tree went out after the first character login.
    bool breedTreeSent = false;
    // The match ended by its goal, or the hero left it or came to another: the end put off to its
    // time limit is not to be sent.
    bool matchEnded = false;
    // The hero left the match for the room it played in: selected again, it waits there for its
    // ready check before the next map.
    bool backInRoom = false;
    // The resumes the scripted tower-defence match has had (its rounds go by them).
    int towerResumes = 0;
    // The player's score in the scripted teaching match.
    int32_t teachScore = 0;
    // The fish this connection locked against breaking, by id.
    std::set<uint32_t> lockedFish;
    // The lottery types whose free draw this connection used: their next one is a day away.
    std::set<int64_t> freeDrawsTaken;
    // The played match of this connection (null: none yet, or a scripted one) and whether what
    // it earned was credited.
    std::shared_ptr<PlayedMatch> played;
    bool playedCredited = false;
    // The story level the user plays (its lobby's last room search); 0: none.
    int32_t storyChapter = 0;
    int32_t storyPlace = 0;
};

LobbyOutcome AnswerGame(const Scenario& scenario, GameClient& client, uint16_t opcode,
                        const std::vector<uint8_t>& body);

// One of the served fish by its id (the low word of its object id) as the fish list and the
// appearance answer write it: its object id, then its character entry; false when no served fish
// has that id.
bool WriteServedFishLook(const Scenario& scenario, uint32_t fishId, authoring::LobbyBody& b);
// A computer fish's look as the fish list writes a served fish's (its object id, its entry).
void WriteSeatFishLook(const Scenario& scenario, uint64_t guid, authoring::LobbyBody& b);

// Game packet codes the service uses.
enum GamePacket : uint16_t {
    GAME_KICKED = 5,
    GAME_CHARACTER_LIST = 37,
    GAME_CHARACTER_LIST_RET = 38,
    GAME_CHARACTER_LOGIN = 39,
    GAME_CHARACTER_LOGIN_RET = 40,
    GAME_CHARACTER_LOGOUT = 41,
    GAME_CHARACTER_LOGOUT_RET = 42,
    GAME_LOAD_MAP = 43,
    GAME_LOAD_MAP_FINISH = 44,
    GAME_ENTER_MAP_RET = 45,
    GAME_ROOM_MEMBER = 47,
    GAME_BUY_ACCOUNT_ITEM = 88,
    GAME_SERVER_CONFIGURATION = 94,
    GAME_MAP_LIST = 95,
    GAME_OTHER_ACCOUNT_CHARACTERS = 130,
    GAME_OTHER_ACCOUNT_CHARACTERS_RET = 131,
    GAME_ITEM_SENT = 152,
    GAME_GET_SPECIFIC_STORE = 127,
    GAME_SYNC_ACCOUNT_SPECIAL_CONFIG = 136,
    GAME_SYNC_ACCOUNT_GAME_MODE = 137,
    GAME_SPECIFIC_STORE = 128,
    GAME_OBJECT_CREATE = 258,
    GAME_PLAY_GROUND_INFO = 2384,
    GAME_ROOM_PLAYER_READY = 99,
    GAME_ROOM_READY = 100,
    GAME_CHECK_READY = 2410,
    GAME_SYNC_ITEM_SLOTS = 2391,
};

// The result a fish's login carries when it went through.
constexpr int32_t kCharacterLoginOk = 16385;

} // namespace localserver
