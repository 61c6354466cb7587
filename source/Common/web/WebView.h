#pragma once
#include "Common/web/IWebView.h"
#include "Common/web/LocalWebView.h"

#include <memory>
#include <string>

// Holds the browser view and turns its delegate calls into the web view's events.
class WebViewController : public ILocalWebViewDelegate {
public:
    WebViewController();
    ~WebViewController() override;

    LocalWebView* webView() const { return m_webView.get(); }
    IWebView* pWebView = nullptr;            // not owned
    IWebEventHandler* pEventHandler = nullptr; // not owned

    // All four orientations.
    static constexpr int kSupportedOrientations = 30;
    // Flexible width and height.
    static constexpr int kAutoresizeFlexibleSize = 18;

    bool ShouldStartLoad(const std::string& absoluteUrl, int navigationType) override;
    void DidStartLoad() override;
    void DidFinishLoad() override;
    void DidFailLoad(int errorCode) override;

    // Percent escapes replaced by their bytes; the text is kept as it is when an escape is
    // malformed or the result is not UTF-8.
    static std::string ReplacePercentEscapes(const std::string& text);

private:
    std::unique_ptr<LocalWebView> m_webView;
};

// The web view the game's portal uses, over the local browser view.
class WebView : public IWebView {
public:
    WebView() = default;
    ~WebView() override;
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    // Attaches the browser view to parent (made on the first call); always true. A handler
    // set before the first Create is not handed on: set it afterwards.
    bool Create(LocalView* parent);

    void Destroy() override;
    // Destroys the browser view with what it loaded and its handler (a client's end): the next
    // Create makes a new one.
    void Release();
    bool IsValid() const override { return m_controller != nullptr; }
    void Show() override;
    void Hide() override;
    bool IsVisible() const override;
    bool Load(const std::string& url) override;
    bool Reload() override;
    bool GoBack() override;
    bool GoForward() override;
    bool LoadString(const std::string& html) override;
    void SetEventHandler(IWebEventHandler* handler) override;
    bool ExecuteScript(const std::string& script, std::string* result) override;
    void ClearCache() override {}
    void OpenExternalUrl(const std::string& url) override;

    IWebEventHandler* GetEventHandler() const { return m_eventHandler; }
    WebViewController* GetController() const { return m_controller.get(); }

private:
    IWebEventHandler* m_eventHandler = nullptr;
    std::unique_ptr<WebViewController> m_controller;
};
