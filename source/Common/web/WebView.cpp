/*
 * Connects the WebView interface to a LocalWebView through WebViewController, which owns the
 * browser and acts as its delegate. Calls go down through the controller; load events come back to
 * it and are passed to the event handler together with the WebView pointer. The controller exists
 * from the first Create until Release, and without it the page operations do nothing or return
 * false.
 */
#include "Common/web/WebView.h"

#include "Common/web/LocalUrlOpener.h"

#include <cctype>

namespace {
// Returns -1 for a character that is no hex digit. 'B' is lowered to 'b' and gives 11.
int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

// The lead byte tells how many continuation bytes follow, and each of those must have the form
// 10xxxxxx. For C3 A9, C3 announces one more byte and A9 fits. A continuation byte in the lead
// position is refused.
bool IsUtf8(const std::string& s)
{
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        int more = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
        // Leads C0 and C1 could only encode, in two bytes, values that fit in one.
        if (more < 0 || (more == 1 && c < 0xC2))
            return false;
        // The text ends in the middle of a character.
        if (more > 0 && i + static_cast<size_t>(more) >= s.size())
            return false;
        for (int k = 1; k <= more; ++k) {
            if ((static_cast<unsigned char>(s[i + static_cast<size_t>(k)]) & 0xC0) != 0x80)
                return false;
        }
        i += static_cast<size_t>(more) + 1;
    }
    return true;
}
} // namespace

WebViewController::WebViewController() : m_webView(std::make_unique<LocalWebView>())
{
    m_webView->autoresizingMask = kAutoresizeFlexibleSize;
    m_webView->SetDelegate(this);
}

WebViewController::~WebViewController()
{
    // The browser member is destroyed after this body, so it is detached here and cannot call into
    // a controller that is going away.
    m_webView->SetDelegate(nullptr);
}

// Decodes all escapes or none. "a%20b" becomes "a b", while "%4", "%zz" and "%FF" come back
// unchanged: the first is cut short, the second is not hex and the third does not decode to UTF-8.
std::string WebViewController::ReplacePercentEscapes(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        if (i + 2 >= text.size())
            return text;
        int hi = HexValue(text[i + 1]);
        int lo = HexValue(text[i + 2]);
        if (hi < 0 || lo < 0)
            return text;
        out += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return IsUtf8(out) ? out : text;
}

bool WebViewController::ShouldStartLoad(const std::string& absoluteUrl, int /*navigationType*/)
{
    if (pEventHandler == nullptr)
        return true;
    // Starts as false, so a handler that leaves it alone lets the load proceed. Without a handler
    // every load proceeds.
    bool cancel = false;
    pEventHandler->OnBeforeLoad(pWebView, ReplacePercentEscapes(absoluteUrl), cancel);
    return !cancel;
}

void WebViewController::DidStartLoad()
{
    if (pEventHandler != nullptr)
        pEventHandler->OnLoadBegin(pWebView);
}

void WebViewController::DidFinishLoad()
{
    if (pEventHandler != nullptr)
        pEventHandler->OnLoadEnd(pWebView);
}

void WebViewController::DidFailLoad(int errorCode)
{
    // A cancelled load was replaced by a newer one, so it is not reported as an error; the handler
    // gets no end event for it.
    if (pEventHandler != nullptr && errorCode != LocalWebView::kErrorCancelled)
        pEventHandler->OnLoadError(pWebView);
}

WebView::~WebView()
{
    if (m_controller)
        m_controller->webView()->RemoveFromSuperview();
}

bool WebView::Create(LocalView* parent)
{
    // The controller is made once. A Create after Destroy reuses it, so the page, the history and
    // the hidden flag are kept.
    if (!m_controller) {
        m_controller = std::make_unique<WebViewController>();
        m_controller->pWebView = this;
    }
    LocalWebView* view = m_controller->webView();
    // With a null parent the view stays where it is attached, if anywhere, and its frame becomes
    // empty.
    if (parent != nullptr)
        parent->AddSubview(view);
    view->frame = parent != nullptr ? parent->Bounds() : LocalRect{};
    view->SetNeedsLayout();
    return true;
}

// Only detaches the view; the controller and its page live on until Release.
void WebView::Destroy()
{
    if (m_controller)
        m_controller->webView()->RemoveFromSuperview();
}

void WebView::Release()
{
    Destroy();
    m_controller.reset();
    m_eventHandler = nullptr;
}

void WebView::Show()
{
    if (m_controller)
        m_controller->webView()->hidden = false;
}

void WebView::Hide()
{
    if (m_controller)
        m_controller->webView()->hidden = true;
}

bool WebView::IsVisible() const
{
    // Only the hidden flag counts: a view that is detached but not hidden still reports true.
    return m_controller && !m_controller->webView()->hidden;
}

bool WebView::Load(const std::string& url)
{
    if (!m_controller)
        return false;
    // The return value says that a controller took the request, not that the page loaded: the
    // handler may have cancelled it. The same holds for Reload, GoBack and GoForward, which return
    // true even when there is nowhere to go.
    m_controller->webView()->LoadRequest(url);
    return true;
}

bool WebView::Reload()
{
    if (!m_controller)
        return false;
    m_controller->webView()->Reload();
    return true;
}

bool WebView::GoBack()
{
    if (!m_controller)
        return false;
    m_controller->webView()->GoBack();
    return true;
}

bool WebView::GoForward()
{
    if (!m_controller)
        return false;
    m_controller->webView()->GoForward();
    return true;
}

bool WebView::LoadString(const std::string& html)
{
    if (!m_controller)
        return false;
    m_controller->webView()->LoadHTMLString(html);
    return true;
}

void WebView::SetEventHandler(IWebEventHandler* handler)
{
    m_eventHandler = handler;
    if (m_controller)
        m_controller->pEventHandler = handler;
}

bool WebView::ExecuteScript(const std::string& script, std::string* result)
{
    if (!m_controller)
        return false;
    // Evaluated even when the caller wants no result, since the script is run for its effects too.
    std::string value = m_controller->webView()->EvaluateScript(script);
    if (result != nullptr)
        *result = value;
    return true;
}

void WebView::OpenExternalUrl(const std::string& url)
{
    // Needs no controller. A refused URL shows up only in the log, as the result of Open is not
    // passed on.
    LocalUrlOpener::Open(url);
}
