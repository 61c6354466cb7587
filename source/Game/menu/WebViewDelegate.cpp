/*
 * Builds the addresses of the portal's pages and turns what happens in the web view into game
 * actions. OnBeforeLoad sorts an address before it loads: the ones it recognises are marked
 * handled and acted on, and the rest are remembered as the shown page. That remembered page
 * decides whether a later "webhost:" link is obeyed. Obeyed links are split into a command and
 * arguments and posted to OnWebCall, where leaving goes through LeavePortal, which clears the
 * portal flags. ShowWaitingUI hides the view and starts a wait, OnLoadEnd cancels that wait and
 * shows the view, and a timeout or load error raises g_showReefGemPlusError.
 */
#include "Game/menu/WebViewDelegate.h"

#include "Common/screen/ScreenMetrics.h"
#include "Game/Network/CGameSession.h"
#include "Game/app/Application.h"
#include "Game/app/GameThread.h"
#include "Game/game/Game.h"
#include "Game/ui/CallbackFunc.h"
#include "Game/menu/Channel.h"
#include "Game/menu/DlgLoginNew.h"
#include "Game/menu/InterruptMgr.h"
#include "Game/menu/MenuLGM.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "Game/menu/SnsGlue.h"
#include "Game/menu/TaskRules.h"
#include "Game/menu/UIWaitMgr.h"
#include "Game/strings/StringManager.h"
#include "base/data/MultiLang.h"
#include "base/http/HttpUtils.h"
#include "base/thread/Logger.h"
#include "vkrn_client/ClientSettings.h"
#include "vkrn_client/DeviceIdentity.h"
#include "vkrn_client/LobbySession.h"

#include <cstdlib>
#include <ctime>

WebViewDelegate g_webViewDelegate;
std::atomic<IWebView*> g_pWebView{nullptr};

namespace {

constexpr const char* kWebHost = "webhost:";
// The error page, shown from an HTML text, is seen by the view as this address.
constexpr const char* kErrorPageAddress = "about:blank";
// The microblog's authorisation page that reports a refused login.
constexpr const char* kMicroblogAuthorize = "open.t.qq.com/cgi-bin/authorize";

std::string Encoded(const std::string& value)
{
    return HttpUtils::encodeUrl(HttpStr(value)).c_str();
}

// A language index outside 0 to MULTILANG_COUNT - 1 falls back to entry 0, so the table is not
// read out of bounds.
std::string PortalLanguage()
{
    const int language = CStringManager::m_nLanguage;
    return s_LangISO6391Str[language >= 0 && language < MULTILANG_COUNT ? language : 0];
}

std::string CurrentUserId()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? session->m_client.GetCurUser().m_userId.c_str() : "";
}

std::string StoredPassword()
{
    CGameSession* session = CGameSession::s_instance.get();
    return session ? session->m_client.GetCurUser().m_secret : "";
}

std::string DeviceSerial()
{
    kqv::string_t<64> serial;
    vkrn::GetDeviceSN(serial);
    return serial.c_str();
}

// "scheme://host[:port]" of an address, lower-cased; empty when it has none.
std::string Origin(const std::string& url)
{
    const size_t scheme = url.find("://");
    if (scheme == std::string::npos)
        return std::string();
    std::string origin = url.substr(0, url.find('/', scheme + 3));
    // The cast matters because tolower is undefined for negative values, which a plain char may
    // hold.
    for (char& c : origin)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return origin;
}

// Null unless the login dialog both exists and is on screen, so callers can use the result as the
// test for "login is open". It reaches into LGM, so it is called from posted game-thread work.
DlgLoginNew* ShownLoginDialog()
{
    LGM* lgm = LGM::s_instance.get();
    auto* login = lgm ? dynamic_cast<DlgLoginNew*>(lgm->GetDlg(LGM::DLG_LOGIN)) : nullptr;
    return login && login->IsShow() ? login : nullptr;
}

} // namespace

// For "login:bob::7" the command is "login" and the arguments are "bob", "" and "7". Without a
// colon the whole text is the command and the list is empty. Nothing is unescaped here, so an
// argument can't contain a ':' of its own.
std::vector<std::string> WebViewDelegate::SplitCommand(const std::string& rest, std::string& command)
{
    std::vector<std::string> args;
    size_t colon = rest.find(':');
    command = rest.substr(0, colon);
    while (colon != std::string::npos) {
        const size_t next = rest.find(':', colon + 1);
        args.push_back(rest.substr(colon + 1, next == std::string::npos ? std::string::npos : next - colon - 1));
        colon = next;
    }
    return args;
}

// No argument or "basic" gives 0x3F, the six lowest bits, and "friend" gives bit 7 alone. Other
// text is read as a decimal mask, so "64" gives 0x40 and text that isn't a number gives 0.
unsigned WebViewDelegate::RefreshMaskOf(const std::vector<std::string>& args)
{
    if (args.empty() || args[0] == "basic")
        return 0x3F;
    if (args[0] == "friend")
        return 0x80;
    return unsigned(std::atoi(args[0].c_str()));
}

std::string WebViewDelegate::GetReefGemPlusUrl(std::string page, const char* extra, bool withLogin)
{
    // Tested before anything is appended, so a full address gets none of the keys below, the
    // stored login included.
    if (page.rfind("http://", 0) == 0 || page.rfind("https://", 0) == 0)
        return page;
    if (page.empty())
        page = "home";
    std::string url = ReefgemPlusWebService::GetBaseUrl() + "api/show.php?page=" + Encoded(page);
    const bool hasExtra = extra && *extra;
    if (hasExtra)
        url += std::string("&") + extra;
    if (page != "login" && withLogin)
        url += "&uid=" + Encoded(CurrentUserId()) + "&password=" + Encoded(StoredPassword());
    url += "&webhost=reefgem&game=tidefeast";
    url += "&ggi=" + Encoded(Game::GetGGI());
    url += "&cver=" + Encoded(Game::GetVersion());
    url += "&udid=" + Encoded(DeviceSerial());
    url += "&lang=" + PortalLanguage();
    url += "&salechann=" + Encoded(_app_sale_channel);
    // A paychann already given in extra takes precedence, and the key is then not written a second
    // time.
    if (!(hasExtra && std::string(extra).find("paychann=") != std::string::npos))
        url += "&paychann=" + Encoded(_iap_pay_channel);
    url += "&dtype=" + Encoded(vkrn::GetMachineName());
    // tzset fills the global timezone, which counts seconds west of UTC. The value sent is
    // therefore minutes west: UTC+8 has -28800 and gives -480. Daylight saving is not part of it.
    tzset();
    url += "&tz=" + std::to_string(static_cast<int>(timezone / 60));
    url += "&w=" + std::to_string(SCREEN_WIDTH) + "&h=" + std::to_string(SCREEN_HEIGHT);
    url += "&t=" + std::to_string(static_cast<long long>(std::time(nullptr)));
    url += "&region=" + Encoded(_app_lobby_region) + "&platform=ios";
    return url;
}

// Adds the '?' itself, so path must not bring a query of its own; further keys belong in extra. A
// null path gives the base address with the keys. Unlike GetReefGemPlusUrl it sends the uid but
// never the password.
std::string WebViewDelegate::GetUrl(const char* path, const char* extra)
{
    std::string url = ReefgemPlusWebService::GetBaseUrl() + (path ? path : "");
    url += "?webhost=reefgem&game=tidefeast";
    url += "&ggi=" + Encoded(Game::GetGGI());
    url += "&cver=" + Encoded(Game::GetVersion());
    url += "&uid=" + Encoded(CurrentUserId());
    url += "&udid=" + Encoded(DeviceSerial());
    url += "&lang=" + PortalLanguage();
    url += "&salechann=" + Encoded(_app_sale_channel);
    url += "&paychann=" + Encoded(_iap_pay_channel);
    url += "&dtype=" + Encoded(vkrn::GetMachineName());
    url += "&region=" + Encoded(_app_lobby_region);
    if (extra && *extra)
        url += std::string("&") + extra;
    return url;
}

// The button works by navigating to "webhost:exit". OnBeforeLoad obeys that because
// ShownPageMayCommand accepts the error page's address, so the two have to stay in step.
std::string WebViewDelegate::GetErrorHtml()
{
    if (CStringManager::m_nLanguage == MULTILANG_ZH)
        return "<html><head><meta name=\"viewport\" content=\"width=device-width, initial-scale=1, minimum-scale=1, "
               "maximum-scale=1\"></head><body><table style=\"width:100%;height:100%;text-align:center;color:red;\">"
               "<tr><td><p>\xE8\xBF\x9E\xE6\x8E\xA5\xE5\xA4\xB1\xE8\xB4\xA5!</p><br/><input type=\"button\" "
               "value=\"\xE5\x85\xB3\xE9\x97\xAD\" onclick=\"javascript:window.location='webhost:exit'\"/></td></tr>"
               "</table></body></html>";
    return "<html><head><meta http-equiv=\"Content-Type\" content=\"text/html;charset=utf-8\"/><meta "
           "charset=\"utf-8\"/><meta name=\"viewport\" content=\"width=device-width, initial-scale=1, "
           "minimum-scale=1, maximum-scale=1\"></head><body><table "
           "style=\"width:100%;height:100%;text-align:center;color:red;\"><tr><td><p>CANNOT CONNECT TO "
           "SERVER!</p><br/><input type=\"button\" value=\"EXIT\" "
           "onclick=\"javascript:window.location='webhost:exit'\"/></td></tr></table></body></html>";
}

// Returns a copy made under the lock, so no reference to the text is used while OnBeforeLoad
// replaces it.
std::string WebViewDelegate::ShownPage() const
{
    std::lock_guard<std::mutex> hold(m_shownLock);
    return m_shownPage;
}

bool WebViewDelegate::ShownPageMayCommand() const
{
    const std::string shown = ShownPage();
    if (shown == kErrorPageAddress)
        return true;
    const std::string portal = Origin(ReefgemPlusWebService::GetBaseUrl());
    // Origin is empty for an address without "://". Without the first test, a base address like
    // that would equal a shown page that has no origin either, such as the empty one before the
    // first load.
    return !portal.empty() && Origin(shown) == portal;
}

// The first matching test wins, and each match sets handled. When nothing matches, handled keeps
// the caller's value and the address becomes the shown page.
void WebViewDelegate::OnBeforeLoad(IWebView* view, const std::string& url, bool& handled)
{
    if (url.find(kMicroblogAuthorize) != std::string::npos && url.find("checkType=error") != std::string::npos) {
        handled = true;
        if (view)
            view->GoBack();
        // Whether the login dialog is open is asked inside the posted call, since the dialogs
        // belong to the game thread.
        Application::PostCallToMainThread([this, view] {
            if (ShownLoginDialog())
                LeavePortal(view, true);
        });
        return;
    }
    if (_app_release_region == "tw" && (url == "unity:close" || url == "unity:transferred")) {
        handled = true;
        // Passed on as an ordinary "exit", so the check in OnWebCall that ignores it while no user
        // id is set applies here too.
        Application::PostCallToMainThread([this, view] { OnWebCall(view, "exit", {}); });
        return;
    }
    // The address goes to OpenExternalUrl and the page in the view stays, so the shown page is
    // left unchanged.
    if (url.find("_reefgem_external=true") != std::string::npos) {
        handled = true;
        if (view)
            view->OpenExternalUrl(url);
        return;
    }
    if (url.rfind(kWebHost, 0) == 0) {
        handled = true;
        // Checked now and not in the posted call, because by then the view may have moved on and
        // another page would be judged in place of the one that held the link.
        if (!ShownPageMayCommand()) {
            LOG_W("WebViewDelegate: %s from a page not the portal's (%s) ignored", url.c_str(), ShownPage().c_str());
            return;
        }
        std::string command;
        std::vector<std::string> args = SplitCommand(url.substr(std::string(kWebHost).size()), command);
        Application::PostCallToMainThread([this, view, command, args] { OnWebCall(view, command, args); });
        return;
    }
    // Reached only by addresses that weren't handled, so a command link doesn't replace the page
    // it was clicked on.
    std::lock_guard<std::mutex> hold(m_shownLock);
    m_shownPage = url;
}

void WebViewDelegate::OnLoadEnd(IWebView* view)
{
    // A view that is already visible is left alone, so only a load begun while it was hidden ends
    // the wait and shows it.
    if (!view || view->IsVisible())
        return;
    // Only the portal's own wait ends here; a login wait under the page keeps running.
    Application::PostCallToMainThread([] {
        if (UIWaitMgr* waits = UIWaitMgr::s_instance.get())
            waits->CancelWait(PORTAL_WAIT_ID);
    });
    // The player may have left the portal while the page was loading, and the view then stays
    // hidden.
    if (g_inReefGemPlus.load())
        view->Show();
}

// Goes on through OnLoadEnd so that a failed first load also ends the wait and shows the view,
// which would otherwise stay hidden.
void WebViewDelegate::OnLoadError(IWebView* view)
{
    g_showReefGemPlusError = true;
    OnLoadEnd(view);
}

// The posted call and the timeout callback keep a plain pointer to this object, so it must outlive
// both; g_webViewDelegate is a global.
void WebViewDelegate::ShowWaitingUI(IWebView* view)
{
    Application::PostCallToMainThread([this] {
        if (UIWaitMgr* waits = UIWaitMgr::s_instance.get())
            waits->StartWait(PORTAL_WAIT_ID, kLoadTimeoutMS, "", nullptr, nullptr,
                             new CallbackFuncMember<WebViewDelegate>(&WebViewDelegate::LoadOverTime, this), nullptr,
                             true);
    });
    // The view has to be hidden for the next OnLoadEnd to do its work, since that returns at once
    // for a visible one.
    if (view && view->IsVisible())
        view->Hide();
}

void WebViewDelegate::LoadOverTime(void*)
{
    g_showReefGemPlusError = true;
}

// Does nothing once g_inReefGemPlus is false, so a repeated call, for example an "exit" after a
// login that already closed the portal, has no effect. With a null view it returns before the
// flags change. clearParams drops the stored page parameters; Close is the caller that keeps them.
void WebViewDelegate::LeavePortal(IWebView* view, bool clearParams)
{
    if (!view || !g_inReefGemPlus.load())
        return;
    if (clearParams)
        g_strReefGemParams.clear();
    g_showReefGemPlus = false;
    g_inReefGemPlus = false;
    if (ReefgemPlusWebService* web = ReefgemPlusWebService::s_instance.get())
        web->resetNewsCheckTime();
    if (Game* game = Game::getInstance())
        game->OnExitReefgemPlus();
}

void WebViewDelegate::Close(IWebView* view)
{
    LeavePortal(view, false);
}

// The arguments are name, password, user id, a "true" flag and "exit", in that order. Fewer than
// three, or no session, and nothing happens. "login:bob:pw:7:true:exit" starts a session for user
// 7 with the flag set and then closes the portal.
void WebViewDelegate::Login(IWebView* view, const std::vector<std::string>& args)
{
    CGameSession* session = CGameSession::s_instance.get();
    if (args.size() < 3 || !session)
        return;
    const std::string& name = args[0];
    const std::string& password = args[1];
    const _UserId id(args[2].c_str());
    const bool flag = args.size() > 3 && args[3] == "true";
    const bool close = args.size() > 4 && args[4] == "exit";
    if (!(id == session->m_client.GetCurUser().m_userId))
        g_bShowWelcome = false;
    // The same id, name and password as the current user's leave the running session alone instead
    // of restarting it.
    if (id == session->m_client.GetCurUser().m_userId && name == session->m_client.GetCurUserName() &&
        password == session->m_client.GetCurUser().m_secret)
        return;
    TryToLogoutAllSns();
    g_bHasCheckNetwork = true;
    session->m_client.SaveLoginInfoForReefgemPlusLogin(name.c_str(), id, password.c_str());
    session->StartSession(name.c_str(), id, password.c_str(), flag);
    if (close) {
        if (DlgLoginNew* login = ShownLoginDialog())
            login->CloseChooseLoginMode();
        LeavePortal(view, true);
    }
    if (ReefgemPlusWebService* web = ReefgemPlusWebService::s_instance.get())
        web->resetUnreadMessageCountCheckTime();
}

// Runs on the game thread. Commands that match no branch are ignored, and branches that need
// arguments or a session check for them first.
void WebViewDelegate::OnWebCall(IWebView* view, const std::string& command, const std::vector<std::string>& args)
{
    CGameSession* session = CGameSession::s_instance.get();
    if (command == "exit") {
        // In this region the portal can't be left by "exit" while the current user has no id.
        if (_app_release_region == "tw" && session && session->m_client.GetCurUser().m_userId.empty())
            return;
        LeavePortal(view, true);
    } else if (command == "login") {
        Login(view, args);
    } else if (command == "vodere_login") {
        if (args.empty())
            return;
        // The login dialog is brought up only if the channel's login returns true, but the portal
        // is left either way.
        if (g_pChannel && g_pChannel->login(args[0]))
            if (LGM* lgm = LGM::s_instance.get())
                if (DlgBase* login = lgm->GetDlg(LGM::DLG_LOGIN))
                    login->Show(true);
        LeavePortal(view, true);
    } else if (command == "change_username") {
        // Restarts the session with an empty name, id and password. A name equal to the current
        // one is ignored, so reporting an unchanged name doesn't end the session.
        if (!args.empty() && session && args[0] != session->m_client.GetCurUserName())
            session->StartSession("", _UserId(""), "", false);
    } else if (command == "refresh_user_info") {
        if (vkrn::LobbySession* lobby = session ? session->m_client.GetLobbySession() : nullptr)
            lobby->RefreshUserInfo(RefreshMaskOf(args));
    } else if (command == "share_success") {
        FinishPortalShareTask();
    } else if (command == "modify_guild_logo") {
        if (!args.empty() && session)
            session->m_client.ModifyGuildLogo(args[0].c_str());
    }
}
