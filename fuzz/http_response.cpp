// Feeds arbitrary reply bytes through the HTTP client's header and body handling and the
// typed lookups callers use on a reply.
#include "base/http/HttpResponse.h"
#include "base/http/HttpUtils.h"
#include "base/http/curl/HttpClientImpl.h"
#include "driver/Seeds.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace {

// Cuts the input at the first blank line, passes the head line by line and the body in one piece
// to the client's receive handlers, then queries the collected response. The derived class only
// makes the header handler callable from outside, so replies can be fed in without a request.
class FuzzTransfer : public HttpClientSyncImpl {
public:
    using HttpClientImpl::OnRecvHeader;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find("\r\n\r\n");
    // Without a blank line split is npos: the head is the whole input and the body is empty. For
    // "A: 1\r\n\r\nxy" split is 4, so the head is "A: 1", without its line ending, and the body is
    // "xy".
    const std::string head = input.substr(0, split);
    const std::string body = split == std::string::npos ? std::string() : input.substr(split + 4);

    FuzzTransfer transfer;
    size_t pos = 0;
    while (pos < head.size()) {
        size_t end = head.find('\n', pos);
        // Moves end past the newline, so each line keeps its ending and pos always advances.
        // "A\nB" gives "A\n" and then "B".
        end = end == std::string::npos ? head.size() : end + 1;
        // A refused line ends the header loop, but the body is still delivered.
        if (!transfer.OnRecvHeader(head.substr(pos, end - pos)))
            break;
        pos = end;
    }
    transfer.OnRecvData(body.data(), body.size());

    HttpResponse& response = transfer.GetResponse();
    int length = 0;
    response.GetHeader("Content-Length", length);
    HttpStr value = response.GetHeader("content-range");
    (void)value;
    // Replaces any status taken from the input, so the JSON lookup runs on a 200 reply.
    response.SetStatus(200);
    Json::Value root;
    // The order matters: member lookup needs an object, and asInt is reached only for a value that
    // fits an int. The array in the last seed stops at isObject.
    if (response.GetJsonResult(root) && root.isObject() && root.isMember("result") && root["result"].isInt())
        (void)root["result"].asInt();
    (void)HttpUtils::encodeUrl(HttpStr(body.substr(0, 256)));
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    seeds.push_back("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 24\r\n\r\n"
                    "{\"result\":1,\"msg\":\"ok\"}");
    seeds.push_back("HTTP/1.1 206 Partial Content\r\nContent-Range: bytes 0-3/10\r\nContent-Length: 4\r\n\r\nabcd");
    seeds.push_back("HTTP/1.1 302 Found\r\nLocation: http://example.com/a%20b?x=1&y=%E6%B5%B7\r\n\r\n");
    seeds.push_back("HTTP/1.0 500 Internal Server Error\r\nContent-Length: -1\r\n\r\n[1,2,{\"result\":\"x\"}]");
}
