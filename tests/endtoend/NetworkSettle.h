#pragma once
// Lock-step between a run's frames and its network (the lobby's and game's connections and the
// web requests). The client's replies otherwise reach the game
// after as many frames as the machine happens to draw meanwhile, and everything that moves on the
// run's simulated time (the home tank's fish, a room's count-down) would be caught elsewhere on a
// loaded machine. Around each paced frame's new time: first what the client queued has reached
// the server and the server has answered it on the frame's old time; then, on the new time, the
// server has sent what fell due by it (its clock report says so) and the client's network threads
// have taken all of it in, so that the game reads it on the next frame however busy the machine is.
#include <cstdint>
#include <functional>
#include <string>

namespace testkit {

class NetworkSettle {
public:
    // `report`: the server's clock report; `serverAnswers`: whether the server is there to wait on
    // (started, not frozen).
    NetworkSettle(std::string report, std::function<bool()> serverAnswers);

    // Before the run's time moves on after `frame`: the client's queued output is with the
    // server, which has answered it, and every web request's reply is with its handler.
    void BeforeTime(uint64_t frame);
    // Once the time is `ms`: the server has caught up with it and the client has read all it sent.
    void AfterTime(uint64_t frame, uint64_t ms);
    // False once a wait ran out (said on the log): the run then goes on unpaced.
    bool On() const { return m_on; }

private:
    // What the report holds: the time of the server's last settled step and how many there were
    // (0, 0 while the server has not written it).
    struct Report {
        uint64_t ms = 0, steps = 0;
    };
    Report Reported() const;
    void GiveUp(uint64_t frame, const char* what);

    std::string m_report;
    std::function<bool()> m_serverAnswers;
    bool m_on = true;
};

} // namespace testkit
