#pragma once
#include <json/json.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// A scheduled local notification.
struct LocalNotification {
    int64_t fireDate = 0; // seconds since 1970
    std::string timeZone;
    std::string alertAction;
    std::string soundName;
    int badge = 0;
    Json::Value userInfo;
    std::string alertBody;
};

// An alert put up over the game.
struct LocalAlert {
    std::string title;
    std::string message;
    std::string cancelButton;
    std::vector<std::string> otherButtons;
};

// The local stand-in for the platform's notification centre: scheduled notifications kept
// in a store file (rewritten through a temporary file and a rename on every change), the
// icon badge, and the alerts shown. Nothing reaches the desktop; every call is logged.
class LocalNotificationCenter {
public:
    static constexpr int kMaxScheduled = 64;
    static constexpr const char* kStoreFileName = "LocalNotifications.json";

    static LocalNotificationCenter& Instance();

    // Uses (and reads) the store file at path; an empty path keeps everything in memory.
    // A missing file is an empty store; a bad one is logged and replaced at the next change.
    bool SetStorePath(const std::string& path);

    // False (logged) when kMaxScheduled are already waiting.
    bool Schedule(const LocalNotification& n);
    void CancelAll();
    std::vector<LocalNotification> Scheduled() const;
    // Removes and returns those whose fire date has come, earliest first.
    std::vector<LocalNotification> TakeDue(int64_t now);

    void SetBadge(int badge);
    int Badge() const;

    void ShowAlert(const LocalAlert& alert);
    std::vector<LocalAlert> Alerts() const;

    void ResetForTesting();

    // The store file's text for a list, and the list of a text (false on any bad field).
    static std::string Serialise(const std::vector<LocalNotification>& list);
    static bool Parse(const std::string& text, std::vector<LocalNotification>& out);

private:
    bool SaveLocked();

    mutable std::mutex m_mutex;
    std::string m_path;
    std::vector<LocalNotification> m_scheduled;
    std::vector<LocalAlert> m_alerts;
    int m_badge = 0;
};

// Writes data to path through path + ".tmp" and a rename, so a crash leaves the old file or
// the new one. False (logged) on any failure.
bool WriteFileAtomically(const std::string& path, const std::string& data);

// Bytes of a hexadecimal text (either case, no separators); false for anything else.
bool DecodeHex(const std::string& text, std::string& bytes);

} // namespace platform
