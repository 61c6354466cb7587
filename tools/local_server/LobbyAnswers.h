#pragma once
// The local server's lobby answers: one table of the client's requests (operation code, name,
// how its body reads, what is answered). Reading a request never trusts the body: a short or
// malformed body is logged and left unanswered.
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

LobbyOutcome AnswerLobby(const Scenario& scenario, uint16_t opcode, const std::vector<uint8_t>& body);

} // namespace localserver
