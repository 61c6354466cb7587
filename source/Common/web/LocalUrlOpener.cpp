/*
 * Checks the syntax of a URL, logs it without its query and appends it to a bounded in-memory
 * list. Open does nothing further with text that IsValidUrl refuses. The list is shared by all
 * callers under s_mutex, and Opened returns a copy, so a caller can walk it while others add to
 * it.
 */
#include "Common/web/LocalUrlOpener.h"

#include "base/thread/Logger.h"

#include <cctype>
#include <cstring>
#include <string>

namespace {
std::mutex s_mutex;
std::vector<std::string> s_opened;
constexpr size_t kMaxOpenedUrls = 256;

bool IsHex(char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; }

// Links may carry the stored login in their query: the log keeps only what comes before it.
std::string UrlForLog(const std::string& url)
{
    // For example, "app:go?t=1" is logged as "app:go (query not logged)". A fragment is cut in the
    // same way.
    const size_t cut = url.find_first_of("?#");
    return cut == std::string::npos ? url : url.substr(0, cut) + " (query not logged)";
}
} // namespace

bool LocalUrlOpener::IsValidUrl(const std::string& url)
{
    size_t colon = url.find(':');
    if (colon == std::string::npos || colon == 0)
        return false;
    if (!std::isalpha(static_cast<unsigned char>(url[0])))
        return false;
    // The scheme starts with a letter, followed by letters, digits, '+', '-' or '.'. Nothing is
    // required after the colon, so "a:" passes.
    for (size_t i = 1; i < colon; ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.')
            return false;
    }
    for (size_t i = colon + 1; i < url.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(url[i]);
        // Bytes from 0x7F up are refused, so non-ASCII text has to arrive percent-escaped.
        if (c <= 0x20 || c >= 0x7F || std::strchr("\"<>\\^`{|}", c) != nullptr)
            return false;
        if (c == '%') {
            // Both digits must exist: "a:%4" fails because i + 2 reaches the end of the text.
            if (i + 2 >= url.size() || !IsHex(url[i + 1]) || !IsHex(url[i + 2]))
                return false;
            i += 2;
        }
    }
    return true;
}

bool LocalUrlOpener::Open(const std::string& url)
{
    if (!IsValidUrl(url)) {
        // Logs only the length, as UrlForLog is meant for text that passed the check.
        LOG_W("not a URL, nothing opened (%zu bytes)", url.size());
        return false;
    }
    LOG_N("open URL elsewhere: %s", UrlForLog(url).c_str());
    std::lock_guard<std::mutex> lock(s_mutex);
    // At 256 entries the oldest makes room for the new one.
    if (s_opened.size() >= kMaxOpenedUrls)
        s_opened.erase(s_opened.begin());
    s_opened.push_back(url);
    return true;
}

std::vector<std::string> LocalUrlOpener::Opened()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    return s_opened;
}

void LocalUrlOpener::ClearForTesting()
{
    std::lock_guard<std::mutex> lock(s_mutex);
    s_opened.clear();
}
