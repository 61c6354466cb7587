#pragma once
// The portal's web view handler: page addresses, the navigation filter that turns "webhost:"
// links into game commands, the waiting indicator while the first page loads, the built-in error
// page and leaving the portal. The view calls it on the UI thread; it only decides there whether
// a link is handled and touches the view, and posts everything that reaches game objects (waits,
// commands, leaving) to the game thread.
#include "Common/web/IWebView.h"

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

class WebViewDelegate : public IWebEventHandler {
public:
    // The portal's own wait while its first page loads, apart from the login and request waits.
    static constexpr int PORTAL_WAIT_ID = 0x504C5553;
    static constexpr unsigned kLoadTimeoutMS = 30000;

    // A portal page: "http(s)://" pages as given; "login" never carries the stored login.
    static std::string GetReefGemPlusUrl(std::string page, const char* extra, bool withLogin);
    // Another portal path with the device keys, then "&" and extra when given.
    static std::string GetUrl(const char* path, const char* extra);
    static std::string GetErrorHtml();
    // The command of a link's text after "webhost:" and its ':'-separated arguments, empty ones kept.
    static std::vector<std::string> SplitCommand(const std::string& rest, std::string& command);
    // The user-info parts "refresh_user_info" asks for.
    static unsigned RefreshMaskOf(const std::vector<std::string>& args);

    // UI thread.
    void OnBeforeLoad(IWebView* view, const std::string& url, bool& handled) override;
    void OnLoadBegin(IWebView*) override {}
    void OnLoadEnd(IWebView* view) override;
    void OnLoadError(IWebView* view) override;
    void ShowWaitingUI(IWebView* view);

    // Game thread.
    void OnWebCall(IWebView* view, const std::string& command, const std::vector<std::string>& args);
    void LoadOverTime(void*);
    // Leaves the portal when it is open; nothing otherwise.
    void Close(IWebView* view);

    // The address the view last loaded ("about:blank" for the error page).
    std::string ShownPage() const;

private:
    // Whether a page's commands may be taken: the portal's own pages and the error page.
    bool ShownPageMayCommand() const;
    void LeavePortal(IWebView* view, bool clearParams);
    void Login(IWebView* view, const std::vector<std::string>& args);

    mutable std::mutex m_shownLock;
    std::string m_shownPage;
};

extern WebViewDelegate g_webViewDelegate;
// The shell's portal view, set at start-up; null while there is none.
extern std::atomic<IWebView*> g_pWebView;
