#pragma once
// Reads one HTTP/1.x request from bytes as they arrive: the request line, the headers and a
// body of "Content-Length" bytes. Bounded: a head above kMaxHead or a body above kMaxBody is
// refused, and so is anything that is not a request.
#include <cstddef>
#include <string>

namespace localserver {

struct HttpAsk {
    std::string method;
    std::string target; // as sent, query included
    std::string path;   // without the query
    std::string query;  // after '?', empty when none
    std::string range;  // the "Range" header's value, empty when none
    std::string body;
};

class HttpRequestReader {
public:
    enum class State { NeedMore, Done, Bad };

    static constexpr size_t kMaxHead = 16 * 1024;
    static constexpr size_t kMaxBody = 256 * 1024;

    State Feed(const char* data, size_t n);
    const HttpAsk& Ask() const { return m_ask; }
    // Why the request was refused.
    const std::string& Error() const { return m_error; }

private:
    State Fail(const char* why);
    State ReadHead(size_t headEnd);

    std::string m_bytes;
    HttpAsk m_ask;
    std::string m_error;
    bool m_haveHead = false;
    size_t m_bodyStart = 0;
    size_t m_bodyLength = 0;
    State m_state = State::NeedMore;
};

} // namespace localserver
