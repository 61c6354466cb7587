/*
 * Runs HTTP transfers over libcurl. PrepareRequest sets up the handle, and libcurl then calls the
 * static header and write callbacks, which pass on to OnRecvHeader and the OnRecvData of the
 * derived class. The synchronous class gathers the reply and copies it out after success. The
 * asynchronous one passes chunks to a handler and ends with Complete, which flushes what is left.
 * A false from any receiving step stops the transfer.
 */
#include "base/http/curl/HttpClientImpl.h"

#include "base/thread/Logger.h"

#include <exception>

namespace {

// Status code from a status line such as "HTTP/1.1 404 Not Found"; 0 when none reads.
int StatusFromLine(const std::string& line)
{
    size_t sp = line.find(' ');
    if (sp == std::string::npos)
        return 0;
    int status = 0;
    // Reads up to three digits after the first space: for "HTTP/1.1 404 Not Found" the space is at
    // 8, and positions 9 to 11 build 4, 40, 404.
    for (size_t i = sp + 1; i < line.size() && i < sp + 4; ++i) {
        if (line[i] < '0' || line[i] > '9')
            return 0;
        status = status * 10 + (line[i] - '0');
    }
    return status;
}

// Gives back f's own result, or false when it throws. The libcurl callbacks turn false into a zero
// count, DeliverData into m_dataFailed.
template <class F>
bool Guarded(const char* what, F&& f)
{
    // An exception must not unwind through libcurl; it stops the transfer instead.
    try {
        return f();
    } catch (const std::exception& e) {
        LOG_E("HTTP %s callback threw: %s", what, e.what());
    } catch (...) {
        LOG_E("HTTP %s callback threw", what);
    }
    return false;
}

} // namespace

HttpClientImpl::HttpClientImpl() = default;

// Also cleans up after a PrepareRequest that gave up halfway, which is why its early returns free
// nothing.
HttpClientImpl::~HttpClientImpl()
{
    if (m_headerList)
        curl_slist_free_all(m_headerList);
    if (m_curl)
        curl_easy_cleanup(m_curl);
}

// Call it once per object: a second call would overwrite m_curl and lose the first handle. The
// request must outlive the transfer, since libcurl keeps a pointer to the POST body instead of
// copying it.
bool HttpClientImpl::PrepareRequest(const HttpRequest& request)
{
    m_curl = curl_easy_init();
    if (m_curl == nullptr)
        return false;

    if (request.GetMethod() == "POST") {
        curl_easy_setopt(m_curl, CURLOPT_POST, 1L);
        // With an explicit size, a body holding zero bytes is sent whole; libcurl would otherwise
        // measure it as a C string.
        curl_easy_setopt(m_curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.GetData().size()));
        // Also for an empty body, so that libcurl never falls back to reading standard input.
        curl_easy_setopt(m_curl, CURLOPT_POSTFIELDS, request.GetData().data());
    }

    if (curl_easy_setopt(m_curl, CURLOPT_URL, request.GetUrl().c_str()) != CURLE_OK)
        return false;

    for (const auto& h : request.GetHeaders()) {
        std::string line = httpstr::ToStd(h.first) + ": " + httpstr::ToStd(h.second);
        // On failure the append returns null and leaves the old list intact, so m_headerList is
        // replaced only after the check and the destructor can still free it.
        curl_slist* list = curl_slist_append(m_headerList, line.c_str());
        if (list == nullptr)
            return false;
        m_headerList = list;
    }
    // libcurl does not copy this list; it has to stay allocated until the transfer is over.
    if (m_headerList && curl_easy_setopt(m_curl, CURLOPT_HTTPHEADER, m_headerList) != CURLE_OK)
        return false;

    if (!request.GetProxy().empty()) {
        curl_easy_setopt(m_curl, CURLOPT_PROXY, request.GetProxy().c_str());
        if (!request.GetProxyUserPwd().empty())
            curl_easy_setopt(m_curl, CURLOPT_PROXYUSERPWD, request.GetProxyUserPwd().c_str());
    }

    if (curl_easy_setopt(m_curl, CURLOPT_FOLLOWLOCATION, 1L) != CURLE_OK)
        return false;
    // A redirect loop or a hop to another scheme would otherwise be followed blindly.
    curl_easy_setopt(m_curl, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(m_curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(m_curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");

    // curl's own tool reads 100 KiB a wake-up; at libcurl's 16 KiB default a 100 MB download makes
    // 6,400 callbacks, each a copy, a write and the caller's progress record.
    curl_easy_setopt(m_curl, CURLOPT_BUFFERSIZE, kReceiveBufferBytes);
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, &HttpClientImpl::WriteCallback);
    // The callbacks get this pointer back as `self`, so the object must neither move nor die
    // during the transfer.
    curl_easy_setopt(m_curl, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(m_curl, CURLOPT_HEADERFUNCTION, &HttpClientImpl::HeaderCallback);
    curl_easy_setopt(m_curl, CURLOPT_HEADERDATA, this);

    curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT, kConnectTimeoutS);
    // No reply may hold a caller forever: the whole transfer has a bound too.
    curl_easy_setopt(m_curl, CURLOPT_TIMEOUT_MS, static_cast<long>(request.GetTimeoutMS()));
    // Keeps libcurl from using signals for time-outs, which would affect the whole process when
    // transfers run on several threads.
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    return true;
}

// libcurl takes a return value other than the byte count as an error and aborts. For an empty call
// 0 is the full count, so it does not stop anything. The data has no terminating zero, hence the
// explicit length.
size_t HttpClientImpl::HeaderCallback(char* data, size_t size, size_t count, void* self)
{
    const size_t bytes = size * count;
    if (bytes == 0)
        return 0;
    auto* impl = static_cast<HttpClientImpl*>(self);
    bool keep = Guarded("header", [&] { return impl->OnRecvHeader(std::string(data, bytes)); });
    return keep ? bytes : 0;
}

size_t HttpClientImpl::WriteCallback(char* data, size_t size, size_t count, void* self)
{
    const size_t bytes = size * count;
    if (bytes == 0)
        return 0;
    auto* impl = static_cast<HttpClientImpl*>(self);
    bool keep = Guarded("data", [&] { return impl->OnRecvData(data, bytes); });
    return keep ? bytes : 0;
}

// Receives one line at a time, line end included. "Content-Type: text/html\r\n" has its colon at
// 12 and its value from 14, stored as "text/html\r\n". Lines without a colon, such as the blank
// one closing the headers, are accepted and dropped.
bool HttpClientImpl::OnRecvHeader(const std::string& line)
{
    size_t colon = line.find(':');
    if ((line.compare(0, 4, "HTTP") == 0 || line.compare(0, 4, "http") == 0) && colon == std::string::npos) {
        long code = 0;
        if (m_curl == nullptr || curl_easy_getinfo(m_curl, CURLINFO_RESPONSE_CODE, &code) != CURLE_OK || code == 0)
            code = StatusFromLine(line);
        m_response.SetStatus(static_cast<int>(code));
        // Each reply in a chain, such as a redirect or "100 Continue", opens with its own status
        // line. Clearing here leaves only the headers of the last one, and the line limit below
        // counts afresh.
        if (!m_response.GetHeaders().empty())
            m_response.ClearHeaders();
        return true;
    }
    if (colon == std::string::npos)
        return true;
    if (m_response.GetHeaders().size() >= kMaxHeaderLines) {
        LOG_W("HTTP reply has more than %u header lines, transfer stopped", unsigned(kMaxHeaderLines));
        return false;
    }
    size_t start = line.find_first_not_of(" \t", colon + 1);
    std::string value = start == std::string::npos ? std::string() : line.substr(start);
    m_response.AddHeader(httpstr::Make(line.data(), colon), value.c_str());
    return true;
}

bool HttpClientSyncImpl::OnRecvData(const char* data, size_t size)
{
    // Checked before appending, so the stored body never grows past the limit.
    if (m_response.GetData().size() + size > kMaxBodyBytes) {
        LOG_W("HTTP reply body passes %u bytes, transfer stopped", unsigned(kMaxBodyBytes));
        return false;
    }
    m_response.AppendData(std::string(data, size));
    return true;
}

// Blocks while the callbacks fill m_response on this thread. The caller's response is assigned
// only after success, so a failed transfer leaves it untouched.
bool HttpClientSyncImpl::DoRequest(const HttpRequest& request, HttpResponse* response)
{
    if (!PrepareRequest(request))
        return false;
    if (curl_easy_perform(m_curl) != CURLE_OK)
        return false;
    if (response)
        *response = m_response;
    return true;
}

HttpClientAsyncImpl::HttpClientAsyncImpl(const HttpRequest& request, HttpHandler* handler, bool keepBody,
                                         void* context)
    : m_request(request), m_handler(handler), m_keepBody(keepBody), m_context(context), m_created(time(nullptr))
{
}

bool HttpClientAsyncImpl::OnRecvData(const char* data, size_t size)
{
    // Once the handler has thrown, the failure sticks and no further data reaches it.
    if (m_dataFailed)
        return false;
    if (m_keepBody) {
        if (m_response.GetData().size() + size > kMaxBodyBytes) {
            LOG_W("HTTP reply body passes %u bytes, transfer stopped", unsigned(kMaxBodyBytes));
            return false;
        }
        m_response.AppendData(std::string(data, size));
    }
    if (m_handler) {
        // libcurl hands a read over in 16 KiB pieces: the handler sees one chunk per read instead,
        // so its per-chunk work (a file write, a progress record) runs a sixth as often.
        m_gathered.append(data, size);
        // Chunks therefore hold at least kReceiveBufferBytes, except the last, which Complete
        // delivers.
        if (m_gathered.size() >= size_t(kReceiveBufferBytes))
            DeliverData();
    }
    return !m_dataFailed;
}

void HttpClientAsyncImpl::DeliverData()
{
    if (m_handler == nullptr || m_gathered.empty() || m_dataFailed)
        return;
    m_dataFailed = !Guarded("data handler", [&] {
        if (m_headersPending) {
            // Cleared before the call, so a handler that throws here is not given the headers a
            // second time.
            m_headersPending = false;
            m_handler->OnReceiveHeaders(m_response, m_context);
        }
        m_handler->OnReceiveData(m_response, m_gathered, m_context);
        return true;
    });
    // Emptied after a failure as well; the handler's chunk refers to this buffer and is valid only
    // during its call.
    m_gathered.clear();
}

void HttpClientAsyncImpl::Complete(bool ok)
{
    if (m_handler == nullptr)
        return;
    // The order matters: the remaining data goes out first, even after a failed transfer, and its
    // handler may still throw, so ok is settled only afterwards.
    DeliverData();
    ok = ok && !m_dataFailed;
    // Still pending here means no data was delivered. Without any header lines, as when the
    // connection failed, the header callback is skipped.
    if (m_headersPending && !m_response.GetHeaders().empty()) {
        m_headersPending = false;
        // A throwing header handler must not cost the request its completion.
        Guarded("header handler", [&] {
            m_handler->OnReceiveHeaders(m_response, m_context);
            return true;
        });
    }
    m_handler->OnRequestComplete(ok, m_response, m_context);
}

void HttpClientAsyncImpl::Fail()
{
    if (m_handler)
        m_handler->OnRequestFailed(m_context);
}
