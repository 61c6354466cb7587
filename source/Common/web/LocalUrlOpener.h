#pragma once
#include <mutex>
#include <string>
#include <vector>

// Stands in for the platform's "open this URL elsewhere" (browser, mail application): the
// URL is checked, logged and recorded; nothing is launched.
class LocalUrlOpener {
public:
    // False (logged) when the text does not form a URL.
    static bool Open(const std::string& url);
    // The URLs opened so far, oldest first.
    static std::vector<std::string> Opened();
    static void ClearForTesting();

    // A scheme, ':' and only characters a URL may hold, with well-formed percent escapes.
    static bool IsValidUrl(const std::string& url);
};
