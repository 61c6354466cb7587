#pragma once
#include <string>

class IWebView;

// Events of a web view; every one arrives on the UI thread.
class IWebEventHandler {
public:
    virtual ~IWebEventHandler() = default;
    // Before each navigation; setting cancel stops it.
    virtual void OnBeforeLoad(IWebView* view, const std::string& url, bool& cancel) = 0;
    virtual void OnLoadBegin(IWebView* view) = 0;
    virtual void OnLoadEnd(IWebView* view) = 0;
    virtual void OnLoadError(IWebView* view) = 0;
};

// An embedded browser view shown over the game. UI thread only.
class IWebView {
public:
    virtual ~IWebView() = default;
    // Detaches the view from its parent; a later Create attaches it again.
    virtual void Destroy() = 0;
    virtual bool IsValid() const = 0;
    virtual void Show() = 0;
    virtual void Hide() = 0;
    virtual bool IsVisible() const = 0;
    // The URL text is used unchanged. False when the view is not valid.
    virtual bool Load(const std::string& url) = 0;
    virtual bool Reload() = 0;
    virtual bool GoBack() = 0;
    virtual bool GoForward() = 0;
    // Shows html with no base URL.
    virtual bool LoadString(const std::string& html) = 0;
    virtual void SetEventHandler(IWebEventHandler* handler) = 0;
    // result, when given, receives the script's result as UTF-8 text.
    virtual bool ExecuteScript(const std::string& script, std::string* result) = 0;
    virtual void ClearCache() = 0;
    // Hands the URL to the system's own browser or application.
    virtual void OpenExternalUrl(const std::string& url) = 0;
};
