/*
 * Runs a poll loop over three listeners, HTTP, lobby and game, and the connections accepted from
 * them. Open has to succeed before Run or Step; a step accepts, reads and answers, then sends the
 * put-off replies that are due, ticks the played matches and removes closed connections. Stream
 * bytes pass the handshake and a decoder, each packet is turned into an outcome, and Reply sends
 * its replies and passes relays to other users' lobby connections. Two clocks are in use: m_clock
 * for the length of the run and idleness, m_runClock for put-off replies and matches.
 */
#include "LocalServer.h"

#include "GameServerAnswers.h"
#include "HttpRequestReader.h"
#include "MatchPlayAnswers.h"
#include "MatchRelays.h"
#include "authoring/Wire.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <linux/sockios.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace localserver {

namespace wire = authoring::wire;

namespace {

// The streams as the client expects them: the lobby codes run lengths both ways, the game
// service sends run lengths in zip blocks.
constexpr int kRunLengthCoding = 1;
constexpr int kZipBlockCoding = 2;

// The trailing space lets the connection's number follow directly, as in "lobby 3".
const char* ServiceName(LocalServer::Service service)
{
    switch (service) {
    case LocalServer::Service::Http: return "http ";
    case LocalServer::Service::Lobby: return "lobby ";
    case LocalServer::Service::Game: return "game ";
    }
    return "";
}

// Returns the listening descriptor, or -1 with the reason in error. The host must be a numeric
// IPv4 address, which Open checks beforehand. The port bound is read back from the socket, so a
// request for port 0 reports the one the system chose.
int Listen(const std::string& host, uint16_t port, uint16_t& bound, std::string& error)
{
    // Non-blocking, so an accept does not hang the loop when the waiting client has gone since the
    // poll.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        error = std::string("socket: ") + std::strerror(errno);
        return -1;
    }
    const int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(port);
    ::inet_pton(AF_INET, host.c_str(), &a.sin_addr);
    socklen_t len = sizeof a;
    // getsockname overwrites the address asked for with the one in effect; the port below is read
    // from that.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 || ::listen(fd, 16) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len) != 0) {
        error = host + ":" + std::to_string(port) + ": " + std::strerror(errno);
        ::close(fd);
        return -1;
    }
    bound = ntohs(a.sin_port);
    return fd;
}

} // namespace

// One accepted socket and its state for whichever service it belongs to. The server holds it by
// unique_ptr, so its address stays the same when the list grows, and pointers to it hold until
// Step removes it.
struct LocalServer::Connection {
    int fd = -1;
    unsigned id = 0;
    Service service = Service::Http;
    // Set by Close; the entry itself stays in the list until the end of the step.
    bool closed = false;
    // Bytes the socket has not taken yet. While there are some, Step also polls for room to write.
    std::string out;
    // HTTP
    HttpRequestReader http;
    // Lobby and game service
    bool shaken = false;
    // Gathers the first bytes, which may come in pieces, until the eight of the handshake are
    // there.
    std::string handshake;
    wire::Decoder decoder{kRunLengthCoding};
    // Accept replaces this once the service is known, because the game service sends in another
    // coding.
    wire::Encoder encoder{kRunLengthCoding};
    GameClient game;
    // Put-off replies with the time each is due, in the order they were put off.
    struct Due {
        // Measured by the run clock, like the time SendDue compares it with.
        LocalServer::TimePoint at;
        LobbyReply reply;
        // Marks a reply that is dropped if the match ends before it is due.
        bool matchEnd = false;
    };
    std::vector<Due> due;
    LobbyUser user;
    // The played match last seen on the connection and when its client was ready.
    const PlayedMatch* played = nullptr;
    LocalServer::TimePoint playedReady;
    LocalServer::TimePoint heard; // when it last sent something (or connected)

    // Concerns sending only; what clients send is run-length coded on both streams.
    int SendCoding() const { return service == Service::Game ? kZipBlockCoding : kRunLengthCoding; }
};

bool IsLoopbackAddress(const std::string& host)
{
    in_addr a{};
    // Accepts numeric addresses only, so a name such as "localhost" is turned down.
    if (::inet_pton(AF_INET, host.c_str(), &a) != 1)
        return false;
    return (ntohl(a.s_addr) >> 24) == 127;
}

// The run time counts from construction, not from Run, and by the given clock rather than the run
// clock. The clock report gets its path only when a clock file is set.
LocalServer::LocalServer(const ServerOptions& options, const Scenario& scenario, ServerLog& log, Clock clock)
    : m_options(options), m_scenario(scenario), m_log(log), m_clock(clock),
      m_runClock(clock, options.clockFile, log), m_report(options.clockFile.empty() ? "" : options.clockReport),
      m_end(clock() + std::chrono::seconds(options.seconds))
{
}

LocalServer::~LocalServer()
{
    // Closed connections hold -1, as does a listener whose Listen failed, so neither is closed
    // here.
    for (auto& c : m_connections)
        if (c->fd >= 0)
            ::close(c->fd);
    if (m_httpListener >= 0)
        ::close(m_httpListener);
    if (m_lobbyListener >= 0)
        ::close(m_lobbyListener);
    if (m_gameListener >= 0)
        ::close(m_gameListener);
}

bool LocalServer::Open(std::string& error)
{
    if (!IsLoopbackAddress(m_options.host)) {
        error = "refusing to listen on " + m_options.host + ": only 127.0.0.0/8 is served";
        return false;
    }
    m_address.host = m_options.host;
    m_address.portalDir = m_options.portalDir;
    // Loaded before a port is opened, so a failure here leaves no listener behind.
    if (!m_downloads.Load(m_options.updatesDir, m_scenario, error))
        return false;
    // Listen writes the port it got into m_address, which the answers use to point clients at the
    // services.
    m_httpListener = Listen(m_options.host, m_options.httpPort, m_address.httpPort, error);
    if (m_httpListener < 0)
        return false;
    m_lobbyListener = Listen(m_options.host, m_options.lobbyPort, m_address.lobbyPort, error);
    if (m_lobbyListener < 0)
        return false;
    m_gameListener = Listen(m_options.host, m_options.gamePort, m_address.gamePort, error);
    if (m_gameListener < 0)
        return false;
    m_address.joinGamePort = m_options.joinGamePort;
    // Shows the ports in effect, so whoever asked for port 0 can learn the real ones from this
    // line.
    m_log.Line("ready http=" + m_address.host + ":" + std::to_string(m_address.httpPort) +
               " lobby=" + m_address.host + ":" + std::to_string(m_address.lobbyPort) +
               " game=" + m_address.host + ":" + std::to_string(m_address.gamePort));
    return true;
}

void LocalServer::Run(const std::atomic<bool>& stop)
{
    // The wait of at most 100 ms bounds how long an idle loop takes to notice the stop flag. Step
    // itself ends the run when the time is over or the poll fails.
    while (!stop.load() && Step(100)) {
    }
    m_log.Line("stopped");
}

bool LocalServer::Step(int waitMs)
{
    if (m_clock() >= m_end) {
        m_log.Line("stopping: the run time of " + std::to_string(m_options.seconds) + " s is over");
        return false;
    }
    const uint64_t stepMs = m_report.On() ? m_runClock.Ms() : 0;
    // The listeners take the first three places and the connections follow in list order, so
    // connection i is found at i + 3 below.
    std::vector<pollfd> fds = {{m_httpListener, POLLIN, 0}, {m_lobbyListener, POLLIN, 0}, {m_gameListener, POLLIN, 0}};
    for (auto& c : m_connections)
        fds.push_back({c->fd, short(POLLIN | (c->out.empty() ? 0 : POLLOUT)), 0});
    // An interrupted poll leaves revents at zero: no socket is served, but the timed work below
    // still runs.
    if (::poll(fds.data(), fds.size(), WaitUntilDue(waitMs)) < 0 && errno != EINTR)
        return false;
    constexpr size_t kListeners = 3;
    if (fds[0].revents & POLLIN)
        Accept(m_httpListener, Service::Http);
    if (fds[1].revents & POLLIN)
        Accept(m_lobbyListener, Service::Lobby);
    if (fds[2].revents & POLLIN)
        Accept(m_gameListener, Service::Game);
    // Connections accepted just now stand at the end of the list without a poll entry. With two
    // connections polled and a third accepted, only the first two are served in this step.
    const size_t polled = fds.size() - kListeners;
    for (size_t i = 0; i < polled && i < m_connections.size(); ++i)
        if (fds[i + kListeners].revents)
            Serve(*m_connections[i]);
    // Comes after serving, so a reply put off in this step whose time has already come still goes
    // out in it.
    SendDue();
    for (auto& c : m_connections)
        if (!c->closed)
            TickPlayed(*c);
    CloseIdle();
    // Removal waits until here because the loops above go through the list by index and reference.
    std::erase_if(m_connections, [](const std::unique_ptr<Connection>& c) { return c->closed; });
    if (m_report.On())
        ReportCaughtUp(stepMs);
    return true;
}

bool LocalServer::Settled() const
{
    pollfd listeners[] = {{m_httpListener, POLLIN, 0}, {m_lobbyListener, POLLIN, 0}, {m_gameListener, POLLIN, 0}};
    // Anything but 0 means a client waiting to be accepted or a failed poll; both count as not
    // settled.
    if (::poll(listeners, 3, 0) != 0)
        return false;
    for (const auto& c : m_connections) {
        if (!c->out.empty())
            return false;
        // Unread input, or output the client's side has not taken in yet.
        int unread = 0, unsent = 0;
        // A failing query counts as not settled too, so a doubtful socket holds the report back.
        if (::ioctl(c->fd, FIONREAD, &unread) != 0 || unread > 0 || ::ioctl(c->fd, SIOCOUTQ, &unsent) != 0 ||
            unsent > 0)
            return false;
    }
    return true;
}

void LocalServer::ReportCaughtUp(uint64_t stepMs)
{
    // The step began at stepMs: what the client sent before that was there to read, and every
    // reply due by then went out in it.
    if (!Settled())
        return;
    std::string why;
    const bool ok = m_report.Write(stepMs, why);
    // Only the first failure in a row is logged, and a success arms the message again: fail, fail,
    // success, fail gives two errors.
    if (!ok && !m_reportFailing)
        m_log.Error("clock report " + m_options.clockReport + ": " + why);
    m_reportFailing = !ok;
}

int LocalServer::WaitUntilDue(int waitMs) const
{
    // When the time follows a file, a due time cannot be turned into a wait on the wall clock, so
    // the loop looks again after short waits instead.
    if (m_runClock.FollowsFile()) {
        // A harness waiting on the report waits on each of our steps.
        if (m_report.On())
            return std::min(waitMs, 1);
        // The run's time may run ahead of the wall clock's: what waits for it is looked at often.
        constexpr int kClockFileWaitMs = 2;
        const bool pending = std::any_of(m_connections.begin(), m_connections.end(), [](const auto& c) {
            return !c->due.empty() || (c->game.played && !c->game.played->Over());
        });
        return pending ? std::min(waitMs, kClockFileWaitMs) : waitMs;
    }
    const TimePoint now = m_clock();
    // A running match has to be ticked even when no client sends anything, so the wait is at most
    // one of its steps.
    for (const auto& c : m_connections)
        if (c->game.played && !c->game.played->Over())
            waitMs = std::min<int>(waitMs, int(PlayedMatch::kStepMs));
    for (const auto& c : m_connections)
        for (const Connection::Due& d : c->due) {
            // Rounded up, so 0.4 ms left waits 1 ms instead of spinning on waits of zero. An
            // overdue reply gives 0, and the wait only shrinks: from 100, replies due in 30 and 70
            // ms leave 30.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(d.at - now).count();
            waitMs = int(std::clamp<int64_t>(left, 0, waitMs));
        }
    return waitMs;
}

void LocalServer::SendDue()
{
    const TimePoint now = m_runClock.Now();
    for (auto& c : m_connections) {
        if (c->closed)
            continue;
        const std::string who = ServiceName(c->service) + std::to_string(c->id);
        // Every reply that is due goes, in the order put off; a long wait (a match's time limit)
        // holds back none of the shorter ones put off after it.
        std::vector<Connection::Due> waiting;
        // What is not due moves to the new list in its old order. With replies due at 500, 100 and
        // 200 and the time at 250, those of 100 and 200 go out and that of 500 stays.
        for (Connection::Due& d : c->due) {
            if (d.at > now) {
                waiting.push_back(std::move(d));
                continue;
            }
            // Enough for "0x", four hex digits and the terminator, which take seven bytes.
            char code[8];
            std::snprintf(code, sizeof code, "0x%04X", d.reply.opcode);
            m_log.Line(who + " -> " + code + " (put off)");
            SendPacket(*c, d.reply);
        }
        c->due.swap(waiting);
    }
}

// Called in each step and also around each game packet, so a match moves on whether or not its
// client sends something.
void LocalServer::TickPlayed(Connection& c)
{
    // A change of pointer is how a new match is noticed, and its time starts at this call. A match
    // that is gone resets the pointer to null.
    if (c.game.played.get() != c.played) {
        c.played = c.game.played.get();
        c.playedReady = m_runClock.Now();
    }
    if (!c.played)
        return;
    std::vector<LobbyReply> out;
    // The time since the match was first seen, not since the last tick; on the first call it is
    // about zero.
    const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(m_runClock.Now() - c.playedReady).count();
    PlayedTick(m_scenario, c.game, int64_t(since), out);
    const std::string who = ServiceName(c.service) + std::to_string(c.id);
    for (const LobbyReply& reply : out) {
        // The swimmers' heartbeats are not logged one by one.
        if (reply.opcode != MATCH_SYNC_POSITION) {
            char code[8];
            std::snprintf(code, sizeof code, "0x%04X", reply.opcode);
            m_log.Line(who + " -> " + code + " (played)");
        }
        SendPacket(c, reply);
    }
}

void LocalServer::CloseIdle()
{
    // Compared by the same clock that stamps heard, so a jump in a clock file does not make a
    // client idle. Only received bytes renew heard; a reply still waiting does not keep a
    // connection open.
    const TimePoint now = m_clock();
    const auto limit = std::chrono::seconds(m_options.idleSeconds);
    for (auto& c : m_connections)
        if (!c->closed && now - c->heard >= limit)
            Close(*c, "idle for " + std::to_string(m_options.idleSeconds) + " s");
}

void LocalServer::Accept(int listener, Service service)
{
    // Takes one client for each listener in a step; others stay queued and the next poll reports
    // them again.
    const int fd = ::accept4(listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0)
        return;
    // A refused client uses up a number as well, so a number in the log stands for one connection.
    const unsigned id = m_nextId++;
    // The client is accepted before being refused, since one left in the queue would keep waking
    // the poll.
    if (m_connections.size() >= kMaxClients) {
        m_log.Line(ServiceName(service) + std::to_string(id) + " refused: " +
                   std::to_string(kMaxClients) + " connections are open");
        ::close(fd);
        return;
    }
    auto c = std::make_unique<Connection>();
    c->fd = fd;
    c->id = id;
    c->service = service;
    // The connections share the server's one ledger, which the lobby and HTTP answers are given as
    // well, so they all work on the same balances.
    c->game.ledger = &m_ledger;
    c->game.earnings = &m_ledger;
    c->game.claims = &m_claims;
    c->heard = m_clock();
    c->encoder = wire::Encoder(c->SendCoding());
    m_log.Line(ServiceName(service) + std::to_string(id) + " connected");
    m_connections.push_back(std::move(c));
}

void LocalServer::Send(Connection& c, const std::string& bytes)
{
    // New bytes queue behind those still unsent, which keeps the stream in order. An empty string
    // just tries the rest again.
    c.out += bytes;
    while (!c.out.empty()) {
        // MSG_NOSIGNAL turns writing to a connection the client has closed into an error instead
        // of a signal that would end the process.
        const ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL);
        // Stops on a full socket and on an error alike. Send does not close the connection, so a
        // caller may go on using it.
        if (n <= 0)
            break;
        c.out.erase(0, size_t(n));
    }
}

void LocalServer::Close(Connection& c, const std::string& why)
{
    // Several paths can close a connection in one step; the second call must not close a
    // descriptor number that may be in use again.
    if (c.closed)
        return;
    m_log.Line(ServiceName(c.service) + std::to_string(c.id) + " closed: " + why);
    ::close(c.fd);
    c.fd = -1;
    c.closed = true;
}

void LocalServer::Serve(Connection& c)
{
    // The poll may have woken only because there is room to write. The recv below then finds
    // nothing, and that case is passed over.
    if (!c.out.empty())
        Send(c, "");
    char buffer[16384];
    // Reads one buffer at most in a step; what is left stays in the socket and wakes the next
    // poll.
    const ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
    if (n == 0) {
        Close(c, "by the client");
        return;
    }
    if (n < 0) {
        if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR)
            Close(c, std::strerror(errno));
        return;
    }
    c.heard = m_clock();
    if (c.service != Service::Http) {
        ServeStream(c, buffer, size_t(n));
    } else {
        if (c.http.Feed(buffer, size_t(n)) == HttpRequestReader::State::NeedMore)
            return;
        ServeHttp(c);
    }
}

void LocalServer::ServeHttp(Connection& c)
{
    // Feeding no bytes asks the reader for its state again, here to tell a bad request from a
    // complete one.
    if (c.http.Feed("", 0) == HttpRequestReader::State::Bad) {
        m_log.Line("http " + std::to_string(c.id) + " bad request: " + c.http.Error());
        Send(c, HttpResponseBytes({400, "text/plain", c.http.Error() + "\n"}));
    } else if (DownloadService::Serves(c.http.Ask())) {
        // What the download service claims is answered here and does not reach AnswerHttp.
        const HttpAsk& ask = c.http.Ask();
        std::string note;
        const std::string response = m_downloads.Answer(m_scenario, m_address, ask, note);
        m_log.Line("http " + std::to_string(c.id) + " " + ask.method + " " + ask.target +
                   (ask.range.empty() ? "" : " range=" + ask.range) + " -> " + note);
        Send(c, response);
    } else {
        const HttpAsk& ask = c.http.Ask();
        const HttpAnswer answer = AnswerHttp(m_scenario, m_address, ask, &m_ledger);
        m_log.Line("http " + std::to_string(c.id) + " " + ask.method + " " + ask.target +
                   (ask.body.empty() ? "" : " body=" + ask.body) + " -> " + std::to_string(answer.status));
        Send(c, HttpResponseBytes(answer));
    }
    // One request per connection; what is not sent yet is given a moment.
    for (int i = 0; i < 50 && !c.out.empty(); ++i) {
        // At most 50 waits of 10 ms, so a slow reader can hold up the whole loop for half a
        // second; what is still unsent then is dropped by Close.
        pollfd p{c.fd, POLLOUT, 0};
        ::poll(&p, 1, 10);
        Send(c, "");
    }
    Close(c, "answered");
}

void LocalServer::ServeStream(Connection& c, const char* data, size_t n)
{
    const std::string who = ServiceName(c.service) + std::to_string(c.id);
    // Checked before the handshake, so that goes unanswered too. The connection stays open, and
    // the bytes received still count against idleness.
    if (c.service == Service::Lobby && m_scenario.Number("lobby.silent") != 0) {
        m_log.Line(who + " <- " + std::to_string(n) + " bytes, unanswered (silent lobby)");
        return;
    }
    if (!c.shaken) {
        // The client's eight-byte handshake comes first; the server answers with its own.
        c.handshake.append(data, n);
        // The pieces are kept in c.handshake, so the next read goes on from here.
        if (c.handshake.size() < 8)
            return;
        if (c.handshake.compare(0, 4, "xhdl") != 0) {
            Close(c, "no handshake: not the platform stream");
            return;
        }
        m_log.Line(who + " <- handshake mode=" + std::to_string(uint8_t(c.handshake[4])) +
                   " send=" + std::to_string(uint8_t(c.handshake[5])) + " recv=" + std::to_string(uint8_t(c.handshake[6])));
        // Mode 2 unless the scenario says 1 (a server that wants no handshake back).
        const uint8_t mode = m_scenario.Number("stream.mode") == 1 ? 1 : 2;
        const std::vector<uint8_t> ours = wire::Handshake(mode, uint8_t(c.SendCoding()), uint8_t(kRunLengthCoding));
        Send(c, std::string(ours.begin(), ours.end()));
        c.shaken = true;
        // Packets may arrive together with the handshake: of 20 bytes, the 12 after it go to the
        // decoder.
        const std::string rest = c.handshake.substr(8);
        c.decoder.Feed(reinterpret_cast<const uint8_t*>(rest.data()), rest.size());
    } else {
        c.decoder.Feed(reinterpret_cast<const uint8_t*>(data), n);
    }
    // Leaves out the asking connection itself, and refers to c and the server, so it is good for
    // this call only.
    const LobbyDirectory directory = [this, &c](const std::string& userId) -> const LobbyUser* {
        Connection* other = LobbyConnectionOf(userId, &c);
        return other ? &other->user : nullptr;
    };
    wire::Packet packet;
    // Reply may close the connection when the scenario asks for it; packets decoded after that are
    // not answered.
    while (!c.closed && c.decoder.Next(packet)) {
        // The match plays the story level the user's lobby last searched a room for.
        if (c.service == Service::Game)
            if (const Connection* lobby = LobbyConnectionOf(c.game.userId, &c)) {
                // Looked up for each packet, as the lobby may have searched again in between.
                // Without a lobby connection for the user, the level copied last stays.
                c.game.storyChapter = lobby->user.storyChapter;
                c.game.storyPlace = lobby->user.storyPlace;
            }
        // The played match is brought up to now before the client's report is weighed.
        if (c.service == Service::Game)
            TickPlayed(c);
        LobbyOutcome outcome =
            c.service == Service::Game ? AnswerGame(m_scenario, c.game, packet.opcode, packet.body)
                                       : AnswerLobby(m_scenario, c.user, directory, packet.opcode, packet.body, m_address,
                                                     &m_ledger);
        // Has to come before Reply, which sends whatever replies are still in the outcome.
        if (c.service == Service::Lobby)
            PutOffLateReplies(c, outcome, packet.opcode);
        Reply(c, who, outcome, packet.opcode);
        if (c.service == Service::Game)
            TickPlayed(c);
        // Done before the new put-off replies are queued, so it removes only those left from
        // earlier packets.
        if (c.game.matchEnded)
            std::erase_if(c.due, [](const Connection::Due& d) { return d.matchEnd; });
        for (LaterReply& later : c.game.later)
            c.due.push_back({m_runClock.Now() + std::chrono::milliseconds(later.ms), std::move(later.reply), later.matchEnd});
        // Emptied so that the next packet does not queue the same replies again.
        c.game.later.clear();
    }
    // Whole packets ahead of the fault have been answered by now. The input still pending is what
    // makes up no complete packet, and its size is limited.
    if (c.decoder.Broken())
        Close(c, "the stream does not decode");
    else if (c.decoder.PendingPlain() > kMaxInput)
        Close(c, "too much input waiting");
}

void LocalServer::PutOffLateReplies(Connection& c, LobbyOutcome& outcome, uint16_t opcode)
{
    // The scenario sets the delay for each request code, and 0 leaves the replies where they are.
    const unsigned delay = ScenarioDelayFor(m_scenario, "lobby.late", opcode);
    if (delay == 0)
        return;
    // The replies share one delay, and SendDue keeps their order. Relays stay in the outcome and
    // go out at once.
    for (LobbyReply& reply : outcome.replies)
        c.due.push_back({m_runClock.Now() + std::chrono::milliseconds(delay), std::move(reply)});
    outcome.replies.clear();
}

void LocalServer::Reply(Connection& c, const std::string& who, const LobbyOutcome& outcome, uint16_t opcode)
{
    char code[8];
    std::snprintf(code, sizeof code, "0x%04X", opcode);
    m_log.Line(who + " <- " + code + " " + outcome.name + (outcome.fields.empty() ? "" : " " + outcome.fields) +
               (outcome.malformed ? " (malformed, unanswered)" : ""));
    for (const LobbyReply& reply : outcome.replies) {
        std::snprintf(code, sizeof code, "0x%04X", reply.opcode);
        m_log.Line(who + " -> " + code);
        SendPacket(c, reply);
    }
    for (const LobbyRelay& relay : outcome.relays) {
        std::snprintf(code, sizeof code, "0x%04X", relay.reply.opcode);
        // The sender's own connection is left out, so a relay to the same user on no other
        // connection is logged as not connected.
        Connection* to = LobbyConnectionOf(relay.userId, &c);
        if (!to) {
            m_log.Line(who + " -> " + code + " for user " + relay.userId + ": not connected");
            continue;
        }
        m_log.Line(ServiceName(to->service) + std::to_string(to->id) + " -> " + code + " from " + who);
        SendPacket(*to, relay.reply);
    }
    if (outcome.closeAfter) {
        // The buffer has held the codes of replies since, so the request's code is written again.
        // Closing comes last because nothing can be sent afterwards.
        std::snprintf(code, sizeof code, "0x%04X", opcode);
        Close(c, std::string("the scenario drops the connection after ") + code);
    }
}

void LocalServer::SendPacket(Connection& c, const LobbyReply& reply)
{
    // Uses the encoder of the receiving connection, which matters for relays. The handshake does
    // not pass through here; it goes out uncoded by Send.
    const std::vector<uint8_t> coded = c.encoder.Encode(wire::Frames(reply.opcode, reply.body));
    Send(c, std::string(coded.begin(), coded.end()));
}

LocalServer::Connection* LocalServer::LobbyConnectionOf(const std::string& userId, const Connection* except)
{
    // Connections that have not logged in have an empty id and would match an empty one.
    if (userId.empty())
        return nullptr;
    // If a user is logged in on several connections, the one accepted first is taken. The pointer
    // must not be kept beyond the step, whose end may remove the connection.
    for (auto& c : m_connections)
        if (c.get() != except && !c->closed && c->shaken && c->service == Service::Lobby && c->user.userId == userId)
            return c.get();
    return nullptr;
}

} // namespace localserver
