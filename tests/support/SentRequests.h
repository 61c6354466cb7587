#pragma once
// A table of the session's requests, each a call that must send exactly one packet of its code and body.
#include "support/SentPackets.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testkit {

struct SentRequest {
    std::function<void()> send;
    uint16_t code;
    std::string body;
};

// Makes each row's call with `sent` emptied before it, and expects its one packet.
inline void ExpectEachSendsItsPacket(const std::vector<SentRequest>& rows, std::vector<SentPacket>& sent)
{
    for (const SentRequest& row : rows) {
        sent.clear();
        row.send();
        ASSERT_EQ(1u, sent.size()) << row.code;
        EXPECT_EQ(row.code, sent[0].code);
        EXPECT_EQ(row.body, sent[0].body) << row.code;
    }
}

} // namespace testkit
