/*
 * Keeps scheduled notifications, a badge number and a list of alerts in one process-wide centre,
 * with the notifications mirrored in a JSON file. SetStorePath loads that file through Parse;
 * Schedule, CancelAll and TakeDue change the list in memory and then rewrite the whole file
 * through SaveLocked and Serialise. One mutex guards the members, and SaveLocked expects its
 * caller to hold it. The badge and the alerts live in memory only. Two helpers write a file and
 * decode hexadecimal text.
 */
#include "Game/platform/linux/LocalNotifications.h"

#include "base/http/HttpUtils.h"
#include "base/io/AtomicFile.h"
#include "base/thread/Logger.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace platform {
namespace {
constexpr size_t kMaxAlerts = 256;
constexpr std::streamoff kMaxStoreSize = 1 << 20;
} // namespace

bool WriteFileAtomically(const std::string& path, const std::string& data)
{
    if (fileio::WriteFileAtomically(path, data, true, true))
        return true;
    LOG_E("cannot write %s: %s", path.c_str(), std::strerror(errno));
    return false;
}

bool DecodeHex(const std::string& text, std::string& bytes)
{
    // Digits are read in pairs, so an odd length is refused; empty text passes and gives empty
    // bytes.
    if (text.size() % 2 != 0)
        return false;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    std::string out;
    for (size_t i = 0; i < text.size(); i += 2) {
        int hi = digit(text[i]);
        int lo = digit(text[i + 1]);
        if (hi < 0 || lo < 0)
            return false;
        // For "4a" hi is 4 and lo is 10, which gives 4 * 16 + 10 = 74.
        out += static_cast<char>(hi * 16 + lo);
    }
    // Assigned only at the end, so bytes keeps its old value when a digit is bad.
    bytes = out;
    return true;
}

LocalNotificationCenter& LocalNotificationCenter::Instance()
{
    static LocalNotificationCenter center;
    return center;
}

std::string LocalNotificationCenter::Serialise(const std::vector<LocalNotification>& list)
{
    Json::Value root(Json::objectValue);
    // The array is made up front so that an empty list still writes one, which Parse requires.
    Json::Value& items = root["notifications"] = Json::Value(Json::arrayValue);
    for (const LocalNotification& n : list) {
        Json::Value v(Json::objectValue);
        v["fireDate"] = Json::Int64(n.fireDate);
        v["timeZone"] = n.timeZone;
        v["alertAction"] = n.alertAction;
        v["sound"] = n.soundName;
        v["badge"] = n.badge;
        v["userInfo"] = n.userInfo;
        v["body"] = n.alertBody;
        items.append(v);
    }
    Json::StreamWriterBuilder builder;
    builder["indentation"] = " ";
    return Json::writeString(builder, root) + "\n";
}

bool LocalNotificationCenter::Parse(const std::string& text, std::vector<LocalNotification>& out)
{
    Json::Value root;
    if (!HttpUtils::decodeString(text, root) || !root.isObject())
        return false;
    const Json::Value& items = root["notifications"];
    if (!items.isArray() || items.size() > static_cast<Json::ArrayIndex>(kMaxScheduled))
        return false;
    std::vector<LocalNotification> list;
    for (const Json::Value& v : items) {
        // A missing member reads as null and fails its type test; only userInfo may be null or
        // absent. One bad entry rejects the whole list, and out is then left untouched.
        if (!v.isObject() || !v["fireDate"].isInt64() || !v["timeZone"].isString() ||
            !v["alertAction"].isString() || !v["sound"].isString() || !v["badge"].isInt() ||
            !v["body"].isString() || !(v["userInfo"].isObject() || v["userInfo"].isNull()))
            return false;
        LocalNotification n;
        n.fireDate = v["fireDate"].asInt64();
        n.timeZone = v["timeZone"].asString();
        n.alertAction = v["alertAction"].asString();
        n.soundName = v["sound"].asString();
        n.badge = v["badge"].asInt();
        n.userInfo = v["userInfo"];
        n.alertBody = v["body"].asString();
        list.push_back(std::move(n));
    }
    out = std::move(list);
    return true;
}

bool LocalNotificationCenter::SetStorePath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The path is taken before the file is checked, so a refused or damaged file is replaced at
    // the next save.
    m_path = path;
    m_scheduled.clear();
    if (path.empty())
        return true;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return true;
    in.seekg(0, std::ios::end);
    // The size is taken before reading, so an oversized file is turned away without being loaded.
    std::streamoff size = in.tellg();
    in.seekg(0);
    if (size < 0 || size > kMaxStoreSize) {
        LOG_E("notification store %s: size refused", path.c_str());
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (!Parse(text.str(), m_scheduled)) {
        LOG_E("notification store %s is damaged; it starts empty", path.c_str());
        m_scheduled.clear();
        return false;
    }
    return true;
}

bool LocalNotificationCenter::SaveLocked()
{
    if (m_path.empty())
        return true;
    return WriteFileAtomically(m_path, Serialise(m_scheduled));
}

bool LocalNotificationCenter::Schedule(const LocalNotification& n)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_scheduled.size() >= static_cast<size_t>(kMaxScheduled)) {
        LOG_W("local notification refused: %d already scheduled", kMaxScheduled);
        return false;
    }
    LOG_N("local notification at %lld: %s", static_cast<long long>(n.fireDate), n.alertBody.c_str());
    m_scheduled.push_back(n);
    // The result tells only whether there was room; the entry waits in memory even if the write
    // fails.
    SaveLocked();
    return true;
}

void LocalNotificationCenter::CancelAll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    LOG_N("local notifications cancelled: %zu", m_scheduled.size());
    m_scheduled.clear();
    SaveLocked();
}

std::vector<LocalNotification> LocalNotificationCenter::Scheduled() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_scheduled;
}

std::vector<LocalNotification> LocalNotificationCenter::TakeDue(int64_t now)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::vector<LocalNotification> due;
    // Moves the waiting entries to the front and the due ones behind them, both in their old
    // order. With now = 100 and dates 150, 90, 100, 80, the entry at 150 stays and 90, 100, 80 are
    // taken, then sorted to 80, 90, 100. A date equal to now is due.
    auto keep = std::stable_partition(m_scheduled.begin(), m_scheduled.end(),
                                      [now](const LocalNotification& n) { return n.fireDate > now; });
    due.assign(keep, m_scheduled.end());
    // Nothing due means nothing changed, so the file needs no rewrite.
    if (due.empty())
        return due;
    m_scheduled.erase(keep, m_scheduled.end());
    std::stable_sort(due.begin(), due.end(),
                     [](const LocalNotification& a, const LocalNotification& b) { return a.fireDate < b.fireDate; });
    SaveLocked();
    return due;
}

void LocalNotificationCenter::SetBadge(int badge)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_badge = badge;
}

int LocalNotificationCenter::Badge() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_badge;
}

void LocalNotificationCenter::ShowAlert(const LocalAlert& alert)
{
    LOG_N("alert \"%s\": %s", alert.title.c_str(), alert.message.c_str());
    std::lock_guard<std::mutex> lock(m_mutex);
    // At 256 entries the oldest makes room, so the list stays bounded.
    if (m_alerts.size() >= kMaxAlerts)
        m_alerts.erase(m_alerts.begin());
    m_alerts.push_back(alert);
}

std::vector<LocalAlert> LocalNotificationCenter::Alerts() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_alerts;
}

void LocalNotificationCenter::ResetForTesting()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // The path is cleared without saving, which leaves the file on disk as it was.
    m_path.clear();
    m_scheduled.clear();
    m_alerts.clear();
    m_badge = 0;
}

} // namespace platform
