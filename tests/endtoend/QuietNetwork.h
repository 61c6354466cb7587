#pragma once
// Holds the script between frames until the client's network has gone quiet: what it queued is
// written out, the local server has logged what was sent, and neither the client's connections
// nor the server's log have moved for a little while. A run that waits so after every frame sees
// each reply on the same frame in every run, however loaded the machine, so its road does not
// hang on timing.
#include "EndToEndRun.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <tuple>

namespace testkit {

class QuietNetwork {
public:
    explicit QuietNetwork(const EndToEndRun& run) : m_run(run) {}

    // Returns once the network is quiet, or after a bound; false when the bound ran out. A frame
    // that moved nothing is looked at once more after `secondLook`: a thread the frame woke (a
    // connect, a web request) has begun by then.
    bool Wait(std::chrono::milliseconds secondLook);

private:
    struct Counters {
        uint32_t lobbySent = 0, lobbyRecv = 0, gameSent = 0, gameRecv = 0;
        bool pendingSend = false;
        size_t httpPending = 0;
        uintmax_t serverLog = 0;
        auto Key() const
        {
            return std::tie(lobbySent, lobbyRecv, gameSent, gameRecv, pendingSend, httpPending, serverLog);
        }
        bool operator==(const Counters& o) const { return Key() == o.Key(); }
        bool Busy() const { return pendingSend || httpPending > 0; }
    };
    Counters Read() const;

    const EndToEndRun& m_run;
    Counters m_last;
};

} // namespace testkit
