/*
 * Turns each visit or message-board call into one line of text appended to a single list, so the
 * list keeps the calls in the order they were made. The callbacks and their user pointers are
 * dropped unused, so no answer arrives through them.
 */
#pragma once
// The portal's visit and message-board calls, not built yet: each call is recorded as
// "<action> <arguments>" for the tests to answer, and nothing is sent.
#include "Game/menu/VisitInfoModel/WebServiceRecords.h"

#include <string>
#include <vector>

class WebVisitStandins {
public:
    typedef void (*RecentVisitsCallback)(const char* owner, int newCount, const std::vector<VisitInfo>& list,
                                         const NewYearGreetingInfo& greeting, void* user);
    // With uid "7" and limit 20 the entry is "get_recent_visits 7 20". The uid must not be null,
    // since a std::string is built from it.
    void getRecentVisitsAsync(const char* targetUid, int countLimit, RecentVisitsCallback, void*)
    {
        m_visitRequests.push_back("get_recent_visits " + std::string(targetUid) + " " + std::to_string(countLimit));
    }
    void getUnreadMessageCountAsync(int countLimit, void (*)(int, void*), void*)
    {
        m_visitRequests.push_back("get_unread_visits_count " + std::to_string(countLimit));
    }
    void visitAquarium(const char* targetUid) { m_visitRequests.push_back("visit " + std::string(targetUid)); }
    bool leaveMessage(const char* targetUid, const char* content, int messageType)
    {
        // The content goes in unquoted, so its own spaces look like the separators between
        // arguments.
        m_visitRequests.push_back("leave_message " + std::string(targetUid) + " " + content + " " +
                                  std::to_string(messageType));
        return false;
    }
    bool deleteVisitInfo(const char* targetUid, int type, const char* id)
    {
        m_visitRequests.push_back("delete " + std::string(targetUid) + " " + std::to_string(type) + " " + id);
        return false;
    }
    // Grows with every call; nothing in the class empties it.
    std::vector<std::string> m_visitRequests;
};
