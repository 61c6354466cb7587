#pragma once
// Lobby discovery and the region list: synchronous HTTP GET exchanges with a
// JSON reply, run on the calling (game) thread.
#include <json/value.h>

#include <string>
#include <vector>

namespace vkrn {

// One region of the region list.
struct RegionConfigure {
    std::string region;
    std::string default_language;
    std::string db;
    int32_t status = 0;
    std::string url_1;
    std::string url_2;
    std::string name;
};

// The query both exchanges send, unencoded:
// "?ggi=<ggi>&version=<v>&lang=<l>&channel=<sale channel>&region=<release region>".
std::string DiscoveryQuery(const std::string& ggi, const std::string& version, const std::string& language);

// The region exchange: at most two attempts (the second to url2 when it is
// given); true with the regions in reply order, false with `regions` empty.
bool GetRegionConfig(const char* url1, const char* url2, int ggi, const char* version, const char* language,
                     std::vector<RegionConfigure>& regions);

// One region-list reply read into `regions` (reply order); false, with `regions` empty, when the
// reply is not a list or longer than kMaxRegions.
bool ReadRegionReply(const Json::Value& reply, std::vector<RegionConfigure>& regions);

// Largest region list taken from a reply.
constexpr unsigned kMaxRegions = 4096;
// Overall bound of one discovery or region transfer.
constexpr unsigned kDiscoveryTimeoutMs = 30000;

// Typed reads of reply members: a missing member or one of another type
// reads as empty text or 0 (another type is logged).
std::string JsonText(const Json::Value& object, const char* key);
int64_t JsonInt(const Json::Value& object, const char* key);

} // namespace vkrn
