#pragma once
#include "Common/web/LocalView.h"

#include <functional>
#include <string>
#include <vector>

// What the local browser reports to its delegate.
class ILocalWebViewDelegate {
public:
    virtual ~ILocalWebViewDelegate() = default;
    // False stops the navigation.
    virtual bool ShouldStartLoad(const std::string& absoluteUrl, int navigationType) = 0;
    virtual void DidStartLoad() = 0;
    virtual void DidFinishLoad() = 0;
    virtual void DidFailLoad(int errorCode) = 0;
};

// The local stand-in for the platform's browser view. It fetches nothing: it records each
// load and raises the delegate's events in the platform's order. A load that is still
// running when the next one starts fails with kErrorCancelled. With autoFinish on (the
// default) a load finishes as soon as it has started; tests turn it off and drive
// FinishLoad and FailLoad themselves. UI thread only.
class LocalWebView : public LocalView {
public:
    static constexpr int kErrorCancelled = -999;
    enum NavigationType { kNavigationLinkClicked = 0, kNavigationReload = 3, kNavigationOther = 5 };

    struct Load {
        std::string url;   // empty for an HTML string
        std::string html;  // the text shown by LoadHTMLString
    };

    LocalWebView();
    ~LocalWebView() override;

    void SetDelegate(ILocalWebViewDelegate* d) { m_delegate = d; }
    ILocalWebViewDelegate* Delegate() const { return m_delegate; }

    void LoadRequest(const std::string& url);
    void LoadHTMLString(const std::string& html);
    void Reload();
    void GoBack();
    void GoForward();
    // The result of the script evaluator (empty when none is set).
    std::string EvaluateScript(const std::string& script);

    // Test drivers: a navigation that the page itself starts (a link), and the end of the
    // running load.
    void Navigate(const std::string& url, int navigationType = kNavigationLinkClicked);
    void FinishLoad();
    void FailLoad(int errorCode);

    bool autoFinish = true;
    std::function<std::string(const std::string&)> scriptEvaluator;

    // Everything loaded, in order (pages, HTML strings), and the scripts run.
    const std::vector<Load>& Loads() const { return m_loads; }
    const std::vector<std::string>& Scripts() const { return m_scripts; }
    const std::string& CurrentUrl() const { return m_currentUrl; }
    bool IsLoading() const { return m_loading; }

private:
    void StartLoad(const Load& load, int navigationType, bool addToHistory);

    ILocalWebViewDelegate* m_delegate = nullptr;
    std::vector<Load> m_loads;
    std::vector<std::string> m_scripts;
    std::vector<std::string> m_history;
    size_t m_historyPos = 0;  // index of the current entry + 1; 0 when none
    std::string m_currentUrl;
    bool m_loading = false;
};
