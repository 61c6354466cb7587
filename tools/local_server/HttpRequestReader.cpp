/*
 * Collects bytes until one request is complete, then splits it into the fields of HttpAsk. Feed
 * looks for the blank line that ends the head, has ReadHead parse the head once, and then waits
 * until the announced body length has arrived. Done and Bad are final: later calls to Feed return
 * the same state and drop their bytes. The asked fields are complete once Feed has returned Done.
 */
#include "HttpRequestReader.h"

#include <cctype>
#include <cstdlib>

namespace localserver {

namespace {

bool SameLetters(const std::string& a, const char* b)
{
    size_t i = 0;
    for (; i < a.size() && b[i]; ++i)
        if (std::tolower((unsigned char)a[i]) != std::tolower((unsigned char)b[i]))
            return false;
    // Both texts must end together, or "range" would match a longer name that starts with it.
    return i == a.size() && !b[i];
}

std::string TrimSpaces(const std::string& s)
{
    const size_t b = s.find_first_not_of(" \t");
    if (b == std::string::npos)
        return "";
    return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

} // namespace

HttpRequestReader::State HttpRequestReader::Fail(const char* why)
{
    m_error = why;
    m_state = State::Bad;
    return m_state;
}

HttpRequestReader::State HttpRequestReader::Feed(const char* data, size_t n)
{
    if (m_state != State::NeedMore)
        return m_state;
    m_bytes.append(data, n);
    if (!m_haveHead) {
        const size_t end = m_bytes.find("\r\n\r\n");
        if (end == std::string::npos)
            return m_bytes.size() > kMaxHead ? Fail("request head too long") : State::NeedMore;
        // One large piece can bring the blank line along with a head that is too long, so the
        // limit is checked here too.
        if (end > kMaxHead)
            return Fail("request head too long");
        if (ReadHead(end) == State::Bad)
            return m_state;
    }
    // The subtraction cannot wrap: the body starts right after a blank line that was found in
    // these bytes.
    if (m_bytes.size() - m_bodyStart < m_bodyLength)
        return State::NeedMore;
    m_ask.body = m_bytes.substr(m_bodyStart, m_bodyLength);
    m_state = State::Done;
    return m_state;
}

HttpRequestReader::State HttpRequestReader::ReadHead(size_t headEnd)
{
    // Set before parsing, so that later pieces go straight to the body check.
    m_haveHead = true;
    m_bodyStart = headEnd + 4;
    const std::string head = m_bytes.substr(0, headEnd);
    const size_t lineEnd = head.find("\r\n");
    const std::string requestLine = head.substr(0, lineEnd);
    const size_t s1 = requestLine.find(' ');
    // In "GET /lobby?x=1 HTTP/1.1" the spaces are at 3 and 14, so the target is the 10 characters
    // from 4.
    const size_t s2 = s1 == std::string::npos ? s1 : requestLine.find(' ', s1 + 1);
    if (s2 == std::string::npos || s1 == 0 || s2 == s1 + 1)
        return Fail("not a request line");
    m_ask.method = requestLine.substr(0, s1);
    m_ask.target = requestLine.substr(s1 + 1, s2 - s1 - 1);
    if (requestLine.compare(s2 + 1, 5, "HTTP/") != 0)
        return Fail("not an HTTP request");
    const size_t q = m_ask.target.find('?');
    m_ask.path = m_ask.target.substr(0, q);
    m_ask.query = q == std::string::npos ? "" : m_ask.target.substr(q + 1);
    // Here "at" stands on the line break before a header, hence the steps of 2; a head without
    // headers skips the loop.
    for (size_t at = lineEnd; at != std::string::npos && at < head.size();) {
        const size_t next = head.find("\r\n", at + 2);
        const std::string line = head.substr(at + 2, next == std::string::npos ? std::string::npos : next - at - 2);
        at = next;
        const size_t colon = line.find(':');
        if (colon == std::string::npos)
            return Fail("header without a colon");
        const std::string name = TrimSpaces(line.substr(0, colon));
        if (SameLetters(name, "range")) {
            m_ask.range = TrimSpaces(line.substr(colon + 1));
            continue;
        }
        if (!SameLetters(name, "content-length"))
            continue;
        const std::string value = TrimSpaces(line.substr(colon + 1));
        // Nine digits at most, so the number fits an unsigned long of 32 bits before it is
        // compared with the limit.
        if (value.empty() || value.size() > 9 || value.find_first_not_of("0123456789") != std::string::npos)
            return Fail("bad Content-Length");
        m_bodyLength = std::strtoul(value.c_str(), nullptr, 10);
        if (m_bodyLength > kMaxBody)
            return Fail("body too long");
    }
    // Means that the head was accepted; Feed decides whether the body is there.
    return State::NeedMore;
}

} // namespace localserver
