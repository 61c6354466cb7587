#pragma once
// The game service's requests answered from a table: a row names its opcode and its answer, which
// reads the body and adds the replies from the scenario and the client's state.
#include "LobbyAnswers.h"
#include "RequestFields.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace localserver {

struct GameClient;

struct GameRequestRow {
    uint16_t opcode;
    const char* name;
    bool (*answer)(const Scenario&, GameClient&, FieldLog&, std::vector<LobbyReply>&);
};

// The answer of the row of `opcode`; named "unknown" when no row has it.
template <size_t N>
LobbyOutcome AnswerFromGameTable(const GameRequestRow (&rows)[N], const Scenario& s, GameClient& client,
                                 uint16_t opcode, const std::vector<uint8_t>& body)
{
    return AnswerFromTable<LobbyOutcome>(rows, opcode, body,
                                         [&](const GameRequestRow& r, FieldLog& f, std::vector<LobbyReply>& out) {
                                             return r.answer(s, client, f, out);
                                         });
}

} // namespace localserver
