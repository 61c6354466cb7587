/*
 * Serves scripted HTTP/1.1 replies on the loopback interface, one request per connection. An
 * accept thread starts a thread for each connection, which reads the request, logs it, finds a
 * handler and sends the reply with the delays, cuts or silence its fields ask for. One mutex
 * guards the routes, the log and the list of connection threads; a stop flag and a wake pipe end
 * the waits. Two smaller peers cover other cases: one accepts connections and never answers, the
 * other holds a port that refuses them.
 */
#include "support/HttpResponder.h"
#include "support/LoopbackSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace testkit {

namespace {

// Checked before each read, so a head can pass it by at most one 4,096-byte buffer.
constexpr size_t kMaxHeadBytes = 64 * 1024;
// A larger declared length is lowered to this, and the rest of the body is not read.
constexpr size_t kMaxBodyBytes = 16 * 1024 * 1024;
constexpr int kSliceMS = 20;
constexpr int kReadTimeoutMS = 5000;

// Folds ASCII letters by hand, so the result does not depend on the locale.
bool EqualNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z')
            x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = char(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return true;
}

std::string Trim(const std::string& s)
{
    size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return std::string();
    size_t e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

const char* ReasonFor(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 204: return "No Content";
    case 206: return "Partial Content";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 303: return "See Other";
    case 304: return "Not Modified";
    case 307: return "Temporary Redirect";
    case 308: return "Permanent Redirect";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 500: return "Internal Server Error";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

// Bounded loopback listener on an ephemeral port.
int Listen(uint16_t& port)
{
    const int fd = ListenLoopback(port, 64);
    if (fd < 0)
        throw std::runtime_error("bind/listen on 127.0.0.1 failed");
    return fd;
}

// Waits for `fd` (and the wake pipe) in short slices until `stop` is set.
// Returns 1 when fd is ready, 0 on time-out, -1 when stopping or on error.
int WaitReadable(int fd, int wakeFd, const std::atomic<bool>& stop, int timeoutMS)
{
    // Counts whole slices instead of reading a clock, so time-outs are approximate: 1,000 ms is 50
    // slices. A negative time-out waits without limit.
    int waited = 0;
    while (!stop.load()) {
        pollfd p[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
        int n = ::poll(p, wakeFd >= 0 ? 2 : 1, kSliceMS);
        if (n < 0 && errno != EINTR)
            return -1;
        if (n > 0) {
            // The wake pipe is tested first, so a stop wins over data that is also waiting.
            if (wakeFd >= 0 && (p[1].revents & POLLIN))
                return -1;
            // Hang-up and error flags count as ready too; the caller's next recv or accept then
            // reports what happened.
            if (p[0].revents)
                return 1;
        }
        waited += kSliceMS;
        if (timeoutMS >= 0 && waited >= timeoutMS)
            return 0;
    }
    return -1;
}

bool SendAll(int fd, const char* data, size_t size)
{
    while (size > 0) {
        // MSG_NOSIGNAL makes a closed peer an error return; without it SIGPIPE could end the whole
        // test process.
        ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // send may take just part of the data, so the loop goes on from where it stopped.
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Sleeps at most 5 ms at a time, so a long scripted delay does not hold up Stop.
void SleepInSlices(unsigned ms, const std::atomic<bool>& stop)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!stop.load() && std::chrono::steady_clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(std::min<unsigned>(ms, 5)));
}

// Splits a head that comes without its closing blank line. "GET /a?x=1 HTTP/1.1" gives method
// "GET", target "/a?x=1", path "/a", query "x=1" and version "HTTP/1.1". Fewer than two spaces in
// the first line makes it fail.
bool ParseRequestHead(const std::string& head, HttpRequestSeen& out)
{
    size_t lineEnd = head.find("\r\n");
    std::string first = head.substr(0, lineEnd);
    size_t s1 = first.find(' ');
    size_t s2 = first.rfind(' ');
    if (s1 == std::string::npos || s2 == s1)
        return false;
    out.method = first.substr(0, s1);
    out.target = first.substr(s1 + 1, s2 - s1 - 1);
    out.version = first.substr(s2 + 1);
    size_t q = out.target.find('?');
    out.path = out.target.substr(0, q);
    out.query = q == std::string::npos ? std::string() : out.target.substr(q + 1);
    // A head of one line has no line end, and adding 2 to npos would wrap round to 1.
    size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
    while (pos < head.size()) {
        size_t e = head.find("\r\n", pos);
        // The last header has no line end because the caller cut it off; pos then moves past the
        // end and the loop finishes.
        if (e == std::string::npos)
            e = head.size();
        std::string line = head.substr(pos, e - pos);
        pos = e + 2;
        size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        out.headers.emplace_back(line.substr(0, colon), Trim(line.substr(colon + 1)));
    }
    return true;
}

} // namespace

// The first match wins. A missing header and an empty one both give an empty string; HasHeader
// tells them apart.
std::string HttpRequestSeen::Header(const std::string& name) const
{
    for (const auto& h : headers)
        if (EqualNoCase(h.first, name))
            return h.second;
    return std::string();
}

bool HttpRequestSeen::HasHeader(const std::string& name) const
{
    for (const auto& h : headers)
        if (EqualNoCase(h.first, name))
            return true;
    return false;
}

HttpReply HttpReply::Text(int status, const std::string& body, const std::string& contentType)
{
    HttpReply r;
    r.status = status;
    r.body = body;
    r.headers.emplace_back("Content-Type", contentType);
    return r;
}

HttpReply HttpReply::Json(const std::string& json, int status)
{
    return Text(status, json, "application/json");
}

HttpReply HttpReply::Redirect(int status, const std::string& location)
{
    HttpReply r;
    r.status = status;
    r.headers.emplace_back("Location", location);
    return r;
}

HttpReply HttpReply::NoBody(int status)
{
    HttpReply r;
    r.status = status;
    return r;
}

HttpReply HttpReply::Ranged(const std::string& content, const HttpRequestSeen& request)
{
    std::string range = request.Header("Range");
    const std::string prefix = "bytes=";
    if (range.compare(0, prefix.size(), prefix) != 0 || range.find(',') != std::string::npos)
        return Text(200, content, "application/octet-stream");
    std::string spec = range.substr(prefix.size());
    size_t dash = spec.find('-');
    if (dash == std::string::npos)
        return Text(200, content, "application/octet-stream");
    std::string a = spec.substr(0, dash), b = spec.substr(dash + 1);
    const size_t size = content.size();
    size_t first = 0, last = 0;
    bool ok = true;
    try {
        if (a.empty()) { // suffix: the last n bytes
            // stoull throws when there are no digits or the number is too large; the catch below
            // then sends the whole content, as for "bytes=-".
            size_t n = std::stoull(b);
            if (n == 0)
                ok = false;
            first = n >= size ? 0 : size - n;
            last = size == 0 ? 0 : size - 1;
        } else {
            first = std::stoull(a);
            // An end past the content is lowered to the last byte. The test for size 0 keeps size
            // - 1 from wrapping round.
            last = b.empty() ? (size == 0 ? 0 : size - 1) : std::min<size_t>(std::stoull(b), size == 0 ? 0 : size - 1);
            // Compares the end as sent, before lowering it. That keeps "5-2" a malformed range,
            // answered with 200, while "20-30" on ten bytes goes on to the 416 below.
            if (!b.empty() && std::stoull(b) < first)
                return Text(200, content, "application/octet-stream");
        }
    } catch (...) {
        return Text(200, content, "application/octet-stream");
    }
    if (!ok || size == 0 || first >= size) {
        HttpReply r = NoBody(416);
        r.headers.emplace_back("Content-Range", "bytes */" + std::to_string(size));
        return r;
    }
    HttpReply r = Text(206, content.substr(first, last - first + 1), "application/octet-stream");
    r.headers.emplace_back("Content-Range",
                           "bytes " + std::to_string(first) + "-" + std::to_string(last) + "/" + std::to_string(size));
    return r;
}

HttpResponder::HttpResponder()
{
    m_listen = Listen(m_port);
    if (::pipe2(m_wake, O_CLOEXEC) != 0) {
        ::close(m_listen);
        throw std::runtime_error("pipe failed");
    }
    // Started last, because the loop uses the listening socket and the pipe at once.
    m_acceptThread = std::thread([this] { AcceptLoop(); });
}

HttpResponder::~HttpResponder()
{
    Stop();
}

std::string HttpResponder::url(const std::string& target) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + target;
}

void HttpResponder::Route(const std::string& path, const HttpReply& reply)
{
    // The fixed reply is copied into a handler, so both kinds of route live in one table.
    Route(path, Handler([reply](const HttpRequestSeen&) { return reply; }));
}

void HttpResponder::Route(const std::string& path, Handler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A second route for the same path replaces the first.
    m_routes[path] = std::move(handler);
}

void HttpResponder::SetFallback(Handler handler)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_fallback = std::move(handler);
}

std::vector<HttpRequestSeen> HttpResponder::Requests() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Returns a copy, which the test can read while connection threads go on logging.
    return m_requests;
}

size_t HttpResponder::RequestCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_requests.size();
}

// Polls every 2 ms. A request is logged before its reply is made, so reaching the count does not
// mean that a reply has been sent.
bool HttpResponder::WaitForRequests(size_t count, unsigned timeoutMS) const
{
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMS);
    while (RequestCount() < count) {
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void HttpResponder::Stop()
{
    // The first call does the work and later ones return at once, so the destructor may follow an
    // explicit Stop.
    if (m_stop.exchange(true))
        return;
    // Nobody reads this byte, so the pipe stays readable and wakes each waiting thread, not just
    // one.
    char c = 0;
    (void)!::write(m_wake[1], &c, 1);
    if (m_acceptThread.joinable())
        m_acceptThread.join();
    // With the accept thread joined, no new connection threads can appear. They are joined outside
    // the lock because Serve takes the same mutex to log and dispatch; holding it here could block
    // both sides for ever.
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        threads.swap(m_connThreads);
    }
    for (auto& t : threads)
        t.join();
    ::close(m_listen);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
    // The descriptors are closed after the joins, when no thread can still be waiting on them.
    m_listen = m_wake[0] = m_wake[1] = -1;
}

void HttpResponder::AcceptLoop()
{
    for (;;) {
        int r = WaitReadable(m_listen, m_wake[0], m_stop, -1);
        if (r < 0)
            return;
        int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        ++m_accepted;
        // The new thread may have to wait for this lock before it logs its request. Finished
        // threads stay in the list until Stop joins them.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_connThreads.emplace_back([this, fd] { Serve(fd); });
    }
}

HttpReply HttpResponder::Dispatch(const HttpRequestSeen& request)
{
    // The handler is copied under the lock and run outside it. A slow handler then does not hold
    // up other connections, and a handler may itself call Route or Requests, which take the same
    // mutex.
    Handler h;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = m_routes.find(request.path);
        if (it != m_routes.end())
            h = it->second;
        else
            h = m_fallback;
    }
    if (h)
        return h(request);
    return HttpReply::Text(404, "no route\n");
}

void HttpResponder::Serve(int fd)
{
    std::string data;
    size_t headEnd = std::string::npos;
    char buf[4096];
    // Read the head.
    while ((headEnd = data.find("\r\n\r\n")) == std::string::npos) {
        // The time-out applies to each wait for data, not to the whole head. Any failure here
        // closes the connection with nothing logged.
        if (data.size() > kMaxHeadBytes || WaitReadable(fd, m_wake[0], m_stop, kReadTimeoutMS) != 1) {
            ::close(fd);
            return;
        }
        ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
        if (n <= 0) {
            ::close(fd);
            return;
        }
        data.append(buf, size_t(n));
    }
    HttpRequestSeen req;
    if (!ParseRequestHead(data.substr(0, headEnd), req)) {
        ::close(fd);
        return;
    }
    size_t want = 0;
    std::string cl = req.Header("Content-Length");
    if (!cl.empty()) {
        // A length that is not a number counts as no body.
        try {
            want = std::min<size_t>(std::stoull(cl), kMaxBodyBytes);
        } catch (...) {
            want = 0;
        }
    }
    // The last read may have brought part of the body along; the 4 skips the blank line's two line
    // ends.
    req.body = data.substr(headEnd + 4);
    while (req.body.size() < want) {
        // A body that stops short is still logged and answered, with the bytes that came.
        if (WaitReadable(fd, m_wake[0], m_stop, kReadTimeoutMS) != 1)
            break;
        ssize_t n = ::recv(fd, buf, sizeof(buf), 0);
        if (n <= 0)
            break;
        req.body.append(buf, size_t(n));
    }
    if (req.body.size() > want)
        req.body.resize(want);
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Logged before dispatch, so requests that get no answer are counted too.
        m_requests.push_back(req);
    }

    HttpReply reply = Dispatch(req);
    if (reply.closeAtOnce) {
        ::close(fd);
        return;
    }
    if (reply.neverAnswer) {
        // Hold the connection until the peer goes away or the responder stops.
        while (WaitReadable(fd, m_wake[0], m_stop, -1) == 1) {
            if (::recv(fd, buf, sizeof(buf), 0) <= 0)
                break;
        }
        ::close(fd);
        return;
    }
    if (reply.delayMS)
        SleepInSlices(reply.delayMS, m_stop);

    std::string head = "HTTP/1.1 " + std::to_string(reply.status) + " " +
                       (reply.reason.empty() ? std::string(ReasonFor(reply.status)) : reply.reason) + "\r\n";
    bool hasLength = false;
    for (const auto& h : reply.headers) {
        head += h.first + ": " + h.second + "\r\n";
        // A length set by the reply itself is kept, so a script can declare one that differs from
        // the body.
        if (EqualNoCase(h.first, "Content-Length"))
            hasLength = true;
    }
    if (reply.contentLength && !hasLength)
        head += "Content-Length: " + std::to_string(reply.body.size()) + "\r\n";
    head += "Connection: close\r\n\r\n";
    if (!SendAll(fd, head.data(), head.size())) {
        ::close(fd);
        return;
    }
    // Cutting the body does not change the declared length: a body of 100 with truncateAt 40
    // announces 100 and sends 40, which the client sees as a broken transfer.
    size_t limit = std::min(reply.body.size(), reply.truncateAt);
    // With no chunk size everything goes in one step. A size of 30 over a limit of 100 sends 30,
    // 30, 30 and 10, with the delay before each.
    size_t step = reply.chunkSize ? reply.chunkSize : (limit ? limit : 1);
    for (size_t off = 0; off < limit && !m_stop.load(); off += step) {
        if (reply.chunkDelayMS)
            SleepInSlices(reply.chunkDelayMS, m_stop);
        size_t n = std::min(step, limit - off);
        if (!SendAll(fd, reply.body.data() + off, n))
            break;
    }
    ::shutdown(fd, SHUT_WR);
    // Let the peer read everything before the socket goes away.
    WaitReadable(fd, m_wake[0], m_stop, 1000);
    ::close(fd);
}

SilentServer::SilentServer()
{
    m_listen = Listen(m_port);
    if (::pipe2(m_wake, O_CLOEXEC) != 0) {
        ::close(m_listen);
        throw std::runtime_error("pipe failed");
    }
    m_thread = std::thread([this] {
        // This flag stays false; the wake pipe is what ends the loop.
        std::atomic<bool> never{false};
        for (;;) {
            int r = WaitReadable(m_listen, m_wake[0], never, -1);
            if (r < 0)
                return;
            int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                // Kept open so that the client stays connected and hears nothing; closing it would
                // end the client's wait.
                m_fds.push_back(fd);
                ++m_accepted;
            }
        }
    });
}

SilentServer::~SilentServer()
{
    char c = 0;
    (void)!::write(m_wake[1], &c, 1);
    // The thread fills m_fds without a lock, so it must have ended before the list is read.
    m_thread.join();
    for (int fd : m_fds)
        ::close(fd);
    ::close(m_listen);
    ::close(m_wake[0]);
    ::close(m_wake[1]);
}

std::string SilentServer::url(const std::string& target) const
{
    return "http://127.0.0.1:" + std::to_string(m_port) + target;
}

RefusingLoopbackPort::RefusingLoopbackPort()
{
    // Bound without SO_REUSEADDR and never listening: nobody else may bind the port, and a connect
    // is refused.
    m_fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_fd < 0)
        throw std::runtime_error("socket failed");
    // The zeroed port asks the system for any free one, and getsockname then reads back which it
    // was.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(addr);
    if (::bind(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(m_fd);
        throw std::runtime_error("bind on 127.0.0.1 failed");
    }
    m_port = ntohs(addr.sin_port);
}

// Closing frees the port, so connects are sure to be refused just while the object lives.
RefusingLoopbackPort::~RefusingLoopbackPort() { ::close(m_fd); }

} // namespace testkit
