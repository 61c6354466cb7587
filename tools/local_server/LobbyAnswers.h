#pragma once
// The local server's lobby answers: one table of the client's requests (operation code, name,
// how its body reads, what is answered). Reading a request never trusts the body: a short or
// malformed body is logged and left unanswered.
#include "HttpAnswers.h"
#include "Scenario.h"

#include <cstdint>
#include <string>
#include <vector>

namespace localserver {

struct LobbyReply {
    uint16_t opcode = 0;
    std::vector<uint8_t> body;
};

// What one request came to: its name and fields for the log, and the replies to send.
struct LobbyOutcome {
    std::string name;          // "CL_LOGIN_0", or "unknown" for a code without an entry
    std::string fields;        // "account=\"\" user=\"10001\" ..." as read
    bool malformed = false;    // the body did not read as the request
    std::vector<LobbyReply> replies;
};

class FieldLog;

// One request's answer: reads its fields, adds its replies; false when the body does not read.
using LobbyAnswer = bool (*)(const Scenario&, const ServerAddress&, FieldLog&, std::vector<LobbyReply>&);

// `address` is where the answers that point at the server's services send the client.
LobbyOutcome AnswerLobby(const Scenario& scenario, uint16_t opcode, const std::vector<uint8_t>& body,
                         const ServerAddress& address = {});

} // namespace localserver
