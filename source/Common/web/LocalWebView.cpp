/*
 * Simulates a browser by passing every kind of load through StartLoad. That asks the delegate,
 * cancels a load still running, records the new one and raises the start event. FinishLoad or
 * FailLoad then ends it, at once when autoFinish is set. m_loading makes sure that a started load
 * ends with one event at most.
 */
#include "Common/web/LocalWebView.h"

#include "base/thread/Logger.h"

namespace {
// Bounds what a long session keeps for inspection.
constexpr size_t kMaxWebViewRecords = 1024;

// Once the list is full, each new item pushes out the oldest.
template <class T>
void Record(std::vector<T>& list, const T& item)
{
    if (list.size() >= kMaxWebViewRecords)
        list.erase(list.begin());
    list.push_back(item);
}
} // namespace

LocalWebView::LocalWebView() : LocalView("web view") {}

LocalWebView::~LocalWebView() = default;

void LocalWebView::StartLoad(const Load& load, int navigationType, bool addToHistory)
{
    // An HTML text has no URL, so the delegate is asked about "about:blank". The current URL
    // becomes empty, and Reload then does nothing.
    const std::string& url = load.url.empty() ? std::string("about:blank") : load.url;
    // A refusal comes before anything is recorded or cancelled, so a load already running goes on.
    if (m_delegate != nullptr && !m_delegate->ShouldStartLoad(url, navigationType)) {
        LOG_N("web view: load of %s stopped by its delegate", url.c_str());
        return;
    }
    if (m_loading) {
        // Cleared before the delegate is told, so a FinishLoad or FailLoad call from inside the
        // callback has no effect.
        m_loading = false;
        if (m_delegate != nullptr)
            m_delegate->DidFailLoad(kErrorCancelled);
    }
    LOG_N("web view: load %s", load.url.empty() ? "(HTML text)" : load.url.c_str());
    Record(m_loads, load);
    m_currentUrl = load.url;
    if (addToHistory && !load.url.empty()) {
        // A new page discards the entries ahead of the current one. With three entries and
        // position 2, the third is cut, the new URL takes its place and the position becomes 3.
        // The position is read from the size because Record may drop the oldest entry at the
        // limit.
        m_history.resize(m_historyPos);
        Record(m_history, load.url);
        m_historyPos = m_history.size();
    }
    m_loading = true;
    if (m_delegate != nullptr)
        m_delegate->DidStartLoad();
    if (autoFinish)
        FinishLoad();
}

void LocalWebView::LoadRequest(const std::string& url)
{
    StartLoad(Load{url, std::string()}, kNavigationOther, true);
}

void LocalWebView::LoadHTMLString(const std::string& html)
{
    StartLoad(Load{std::string(), html}, kNavigationOther, false);
}

void LocalWebView::Reload()
{
    if (!m_currentUrl.empty())
        StartLoad(Load{m_currentUrl, std::string()}, kNavigationReload, false);
}

void LocalWebView::GoBack()
{
    // The position is the index plus one, so going back needs at least 2. From position 3 it
    // becomes 2 and m_history[1] is loaded.
    if (m_historyPos < 2)
        return;
    --m_historyPos;
    StartLoad(Load{m_history[m_historyPos - 1], std::string()}, kNavigationOther, false);
}

void LocalWebView::GoForward()
{
    // Already at the newest entry, or the history is empty.
    if (m_historyPos >= m_history.size())
        return;
    ++m_historyPos;
    StartLoad(Load{m_history[m_historyPos - 1], std::string()}, kNavigationOther, false);
}

std::string LocalWebView::EvaluateScript(const std::string& script)
{
    // Recorded even when no evaluator is set, so the list shows every request until its limit is
    // reached.
    Record(m_scripts, script);
    return scriptEvaluator ? scriptEvaluator(script) : std::string();
}

void LocalWebView::Navigate(const std::string& url, int navigationType)
{
    StartLoad(Load{url, std::string()}, navigationType, true);
}

void LocalWebView::FinishLoad()
{
    if (!m_loading)
        return;
    m_loading = false;
    if (m_delegate != nullptr)
        m_delegate->DidFinishLoad();
}

void LocalWebView::FailLoad(int errorCode)
{
    if (!m_loading)
        return;
    m_loading = false;
    LOG_N("web view: load failed with code %d", errorCode);
    if (m_delegate != nullptr)
        m_delegate->DidFailLoad(errorCode);
}
