/*
 * Holds one shared Config behind a mutex and answers lookups by section and name. Load reads a
 * file of bounded size and hands its text to LoadText, which parses it and swaps the result in;
 * before that, or after Clear, Get returns empty text.
 */
#include "Game/platform/linux/LocalPlatformConfig.h"

#include "base/config/Config.h"
#include "base/thread/Logger.h"

#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>

namespace platform {
namespace {
std::mutex s_mutex;
std::unique_ptr<Config> s_config;
constexpr std::streamoff kMaxFileSize = 1 << 20;
} // namespace

bool LocalPlatformConfig::LoadText(const std::string& text)
{
    // Parsed into a fresh object outside the lock, so readers see the old values or the new ones,
    // not a mixture.
    auto config = std::make_unique<Config>();
    int bad = config->_Parse(text.c_str(), static_cast<unsigned>(text.size()), &Config::ValueHandler, "", nullptr,
                             config.get());
    if (bad != 0)
        LOG_E("platform configuration: bad line %d", bad);
    std::lock_guard<std::mutex> lock(s_mutex);
    s_config = std::move(config);
    return bad == 0;
}

bool LocalPlatformConfig::Load(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        LOG_W("no platform configuration at %s", path.c_str());
        // A failed load drops the earlier values too, so that no stale ones are served.
        Clear();
        return false;
    }
    in.seekg(0, std::ios::end);
    std::streamoff size = in.tellg();
    if (size < 0 || size > kMaxFileSize) {
        LOG_E("platform configuration %s: size %lld refused", path.c_str(), static_cast<long long>(size));
        Clear();
        return false;
    }
    // Back from the end, where the size was taken, or nothing would be read.
    in.seekg(0);
    std::ostringstream text;
    text << in.rdbuf();
    return LoadText(text.str());
}

void LocalPlatformConfig::Clear()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_config.reset();
}

std::string LocalPlatformConfig::Get(const char* section, const char* name)
{
    std::lock_guard<std::mutex> lock(s_mutex);
    if (!s_config)
        return std::string();
    return s_config->GetString(section, name, "").str();
}

} // namespace platform
