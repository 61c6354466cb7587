#pragma once
// The web view's side of the portal: the addresses of portal paths the game opens in it.
// Only the address builder lives here so far; the page commands are the web view's own work.
#include <string>

class WebViewDelegate {
public:
    // The portal base, path, the device keys, then "&" and extra when extra is given.
    static std::string GetUrl(const char* path, const char* extra);
};
