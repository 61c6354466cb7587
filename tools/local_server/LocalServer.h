#pragma once
// The local server: the HTTP services, the lobby and the game service on the loopback
// interface, answered from a scenario. One thread polls every socket. Bounded: at most kMaxClients connections at once
// (more are closed at once), kMaxInput bytes waiting per connection, a connection that sends
// nothing for the idle time is closed (its slot is free again), and a run time after which it
// stops by itself.
#include "DownloadAnswers.h"
#include "HttpAnswers.h"
#include "IapAnswers.h"
#include "LobbyAnswers.h"
#include "RunClock.h"
#include "Scenario.h"
#include "ServerLog.h"
#include "TaskClaims.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace localserver {

struct ServerOptions {
    std::string host = "127.0.0.1"; // must lie in 127.0.0.0/8
    uint16_t httpPort = 0;          // 0: any free port
    uint16_t lobbyPort = 0;
    uint16_t gamePort = 0;
    uint16_t joinGamePort = 0;      // the game port a room join names (0: gamePort's own)
    unsigned seconds = 3600;        // stops by itself after this long
    unsigned idleSeconds = 120;     // closes a connection that sends nothing for this long
    std::string updatesDir;         // the files the download service offers (empty: none)
    std::string portalDir;          // the portal's own files, its notice picture (empty: none)
    std::string clockFile;          // the run's time for matches and put-off replies (empty: the wall clock)
    std::string clockReport;        // where the time caught up with is noted (empty: nowhere; needs clockFile)
};

class LocalServer {
public:
    static constexpr size_t kMaxClients = 16;
    static constexpr size_t kMaxInput = 1 << 20;

    typedef ServerTime TimePoint;
    typedef ServerClock Clock;

    // `clock` gives the time the run and idle limits are measured on (a test passes its own); the
    // matches and the put-off replies follow it too unless the options name a clock file.
    LocalServer(const ServerOptions& options, const Scenario& scenario, ServerLog& log,
                Clock clock = &std::chrono::steady_clock::now);
    ~LocalServer();
    LocalServer(const LocalServer&) = delete;
    LocalServer& operator=(const LocalServer&) = delete;

    // Binds the listeners; false with the reason (an address outside 127.0.0.0/8, a port in use).
    bool Open(std::string& error);
    const ServerAddress& Address() const { return m_address; }

    // Serves until `stop` is set or the run time is over.
    void Run(const std::atomic<bool>& stop);
    // One round: waits up to `waitMs` for sockets, serves them and closes the idle connections;
    // false once the run time is over.
    bool Step(int waitMs);
    size_t Connections() const { return m_connections.size(); }

    struct Connection;
    enum class Service { Http, Lobby, Game };

private:
    void Accept(int listener, Service service);
    void Serve(Connection& c);
    void ServeHttp(Connection& c);
    // The platform stream of the lobby and the game service: handshake, then packets.
    void ServeStream(Connection& c, const char* data, size_t n);
    // Moves the replies to a request the scenario answers late ("lobby.late") to the connection's put-off ones.
    void PutOffLateReplies(Connection& c, LobbyOutcome& outcome, uint16_t opcode);
    void Reply(Connection& c, const std::string& who, const LobbyOutcome& outcome, uint16_t opcode);
    void Send(Connection& c, const std::string& bytes);
    void SendPacket(Connection& c, const LobbyReply& reply);
    // The open lobby connection logged in as that user, other than `except`; null when none.
    Connection* LobbyConnectionOf(const std::string& userId, const Connection* except);
    void Close(Connection& c, const std::string& why);
    void CloseIdle();
    // `waitMs`, or less when a put-off reply falls due sooner.
    int WaitUntilDue(int waitMs) const;
    void SendDue();
    // Runs the connection's played match to now and sends what it says.
    void TickPlayed(Connection& c);
    // Nothing is waiting: no input unread, no connection to accept, all output taken by the peers.
    bool Settled() const;
    // Notes `stepMs` (the run's time the step began at) once the step has left everything settled.
    void ReportCaughtUp(uint64_t stepMs);

    ServerOptions m_options;
    const Scenario& m_scenario;
    ServerLog& m_log;
    Clock m_clock;
    RunClock m_runClock;
    ClockReport m_report;
    bool m_reportFailing = false;
    TimePoint m_end;
    ServerAddress m_address;
    int m_httpListener = -1;
    int m_lobbyListener = -1;
    int m_gameListener = -1;
    unsigned m_nextId = 1;
    std::vector<std::unique_ptr<Connection>> m_connections;
    DownloadService m_downloads;
    // The purchases the purchase API confirmed in this run; the lobby and game services report them.
    PurchaseLedger m_ledger;
    // The accounts' task completions and claims in this run, shared by their connections.
    TaskClaims m_claims;
};

// True for a dotted address inside 127.0.0.0/8.
bool IsLoopbackAddress(const std::string& host);

} // namespace localserver
