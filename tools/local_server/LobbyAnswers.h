#pragma once
// The local server's lobby answers: one table of the client's requests (operation code, name,
// how its body reads, what is answered). Reading a request never trusts the body: a short or
// malformed body is logged and left unanswered.
#include "HttpAnswers.h"
#include "Scenario.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace localserver {

struct LobbyReply {
    uint16_t opcode = 0;
    std::vector<uint8_t> body;
};

// A reply for the connection of another logged-in user (an invitation passed on).
struct LobbyRelay {
    std::string userId;
    LobbyReply reply;
};

// What one request came to: its name and fields for the log, and the replies to send.
struct LobbyOutcome {
    std::string name;          // "CL_LOGIN_0", or "unknown" for a code without an entry
    std::string fields;        // "account=\"\" user=\"10001\" ..." as read
    bool malformed = false;    // the body did not read as the request
    bool closeAfter = false;   // the connection closes once the replies are sent
    std::vector<LobbyReply> replies;
    std::vector<LobbyRelay> relays;
};

// Who a lobby connection speaks for: the account and game of the login's first step, then the
// user its second step let in (no id until then).
struct LobbyUser {
    std::string account;
    uint32_t ggi = 0;
    std::string userId;
    std::string name;
    // The user joined the game room to watch it (the lobby told it so in its state flags).
    bool watching = false;
    // The story level (chapter and place) its last room search was for; 0: none.
    int32_t storyChapter = 0;
    int32_t storyPlace = 0;
};

// The logged-in user of that id on another connection; null when nobody is.
using LobbyDirectory = std::function<const LobbyUser*(const std::string& userId)>;

// What an answer may read and change besides the request: the scenario, where the server's
// services listen, the caller, the other users, and the replies for them.
struct LobbyCall {
    const Scenario& scenario;
    const ServerAddress& address;
    LobbyUser& caller;
    const LobbyDirectory& directory;
    std::vector<LobbyRelay>& relays;
    // The reefgems purchases credited (null: none).
    const PurchaseLedger* ledger = nullptr;
};

class FieldLog;

// One request's answer: reads its fields, adds its replies; false when the body does not read.
using LobbyAnswer = bool (*)(LobbyCall&, FieldLog&, std::vector<LobbyReply>&);

// `address` is where the answers that point at the server's services send the client; `caller`
// is the connection's user, `directory` finds the others.
LobbyOutcome AnswerLobby(const Scenario& scenario, LobbyUser& caller, const LobbyDirectory& directory,
                         uint16_t opcode, const std::vector<uint8_t>& body, const ServerAddress& address = {},
                         const PurchaseLedger* ledger = nullptr);
// A request of a connection alone (tests, the fuzz target).
LobbyOutcome AnswerLobby(const Scenario& scenario, uint16_t opcode, const std::vector<uint8_t>& body,
                         const ServerAddress& address = {});

// A user of the scenario's list "lobby.users" ("account:id:name", comma-separated).
struct ScenarioUser {
    std::string account;
    std::string userId;
    std::string name;
};
// The scripted user of that account; false when the list has none.
bool FindScenarioUser(const Scenario& scenario, const std::string& account, ScenarioUser& user);
// The scripted user of that user id; false when the list has none.
bool FindScenarioUserById(const Scenario& scenario, const std::string& userId, ScenarioUser& user);

} // namespace localserver
