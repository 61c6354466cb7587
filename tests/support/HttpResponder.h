#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace testkit {

using HttpHeaderList = std::vector<std::pair<std::string, std::string>>;

// One request as the responder read it off the wire.
struct HttpRequestSeen {
    std::string method;  // "GET", "POST", ...
    std::string target;  // request target as sent, query included ("/a/b?x=1")
    std::string path;    // target without the query
    std::string query;   // text after '?', empty when none
    std::string version; // "HTTP/1.1"
    HttpHeaderList headers; // in arrival order, names as sent, values trimmed
    std::string body;

    // First header whose name matches without regard to ASCII case; empty when absent.
    std::string Header(const std::string& name) const;
    bool HasHeader(const std::string& name) const;
};

// What to send back for one request.
struct HttpReply {
    int status = 200;
    std::string reason;     // empty: the usual phrase for the status
    HttpHeaderList headers; // sent in this order, after the status line
    std::string body;
    bool contentLength = true;   // add "Content-Length" (of the full body) unless a header already gives one
    unsigned delayMS = 0;        // wait before the status line
    size_t chunkSize = 0;        // >0: send the body in pieces of this size ...
    unsigned chunkDelayMS = 0;   // ... with this pause before each piece
    size_t truncateAt = SIZE_MAX; // close the connection after this many body bytes
    bool neverAnswer = false;    // read the request, then send nothing and keep the connection open
    bool closeAtOnce = false;    // read the request, then close without a byte

    // Convenience builders.
    static HttpReply Text(int status, const std::string& body, const std::string& contentType = "text/plain");
    static HttpReply Json(const std::string& json, int status = 200);
    static HttpReply Redirect(int status, const std::string& location);
    static HttpReply NoBody(int status);
    // Serves `content` honouring a "Range: bytes=a-b" / "bytes=a-" / "bytes=-n" header of `request`:
    // 206 with "Content-Range" for a satisfiable range, 416 for an unsatisfiable one, 200 otherwise.
    static HttpReply Ranged(const std::string& content, const HttpRequestSeen& request);
};

// A small HTTP/1.1 server on 127.0.0.1 with a port of its own, for tests.
// Each connection carries one request and is closed after the reply ("Connection: close").
// Connections are served on threads of their own, so a slow reply does not hold up others.
class HttpResponder {
public:
    using Handler = std::function<HttpReply(const HttpRequestSeen&)>;

    HttpResponder();
    ~HttpResponder(); // Stop()
    HttpResponder(const HttpResponder&) = delete;
    HttpResponder& operator=(const HttpResponder&) = delete;

    uint16_t port() const { return m_port; }
    // "http://127.0.0.1:<port>" followed by `target` (which should start with '/').
    std::string url(const std::string& target = "/") const;

    // A fixed reply for one path (query ignored); replaces an earlier route of that path.
    void Route(const std::string& path, const HttpReply& reply);
    // A computed reply for one path.
    void Route(const std::string& path, Handler handler);
    // Reply for paths without a route; 404 with a short body when not set.
    void SetFallback(Handler handler);

    // Every request read so far, in arrival order.
    std::vector<HttpRequestSeen> Requests() const;
    size_t RequestCount() const;
    // Number of connections accepted so far.
    size_t ConnectionCount() const { return m_accepted.load(); }
    // Waits up to timeoutMS for `count` requests to have arrived.
    bool WaitForRequests(size_t count, unsigned timeoutMS) const;

    // Stops accepting, closes every connection (also those never answered) and joins the threads.
    void Stop();

private:
    void AcceptLoop();
    void Serve(int fd);
    HttpReply Dispatch(const HttpRequestSeen& request);

    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    uint16_t m_port = 0;
    std::atomic<bool> m_stop{false};
    std::atomic<size_t> m_accepted{0};
    std::thread m_acceptThread;

    mutable std::mutex m_mutex;
    std::map<std::string, Handler> m_routes;
    Handler m_fallback;
    std::vector<HttpRequestSeen> m_requests;
    std::vector<std::thread> m_connThreads;
    std::vector<int> m_openFds;
};

// A listener on 127.0.0.1 that accepts connections and never reads or writes a byte.
class SilentServer {
public:
    SilentServer();
    ~SilentServer();
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    uint16_t port() const { return m_port; }
    std::string url(const std::string& target = "/") const;
    size_t ConnectionCount() const { return m_accepted.load(); }

private:
    int m_listen = -1;
    int m_wake[2] = {-1, -1};
    uint16_t m_port = 0;
    std::atomic<size_t> m_accepted{0};
    std::vector<int> m_fds;
    std::thread m_thread;
};

// A loopback port on which nothing listens (connecting to it is refused at once) for as long as the
// object lives: the port stays bound, so a server of another test running meanwhile cannot be
// given it.
class RefusingLoopbackPort {
public:
    RefusingLoopbackPort();
    ~RefusingLoopbackPort();
    RefusingLoopbackPort(const RefusingLoopbackPort&) = delete;
    RefusingLoopbackPort& operator=(const RefusingLoopbackPort&) = delete;
    uint16_t port() const { return m_port; }
    // "http://127.0.0.1:<port>/"
    std::string url() const { return "http://127.0.0.1:" + std::to_string(m_port) + "/"; }

private:
    int m_fd = -1;
    uint16_t m_port = 0;
};

} // namespace testkit
