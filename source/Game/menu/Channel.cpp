/*
 * Logs the player in through an outside web page, in two steps. getCode builds the page's address
 * from the portal's settings and the login data kept on the device, then publishes it with a flag
 * for the shell. login later trades the page's code for credentials and saves them under the same
 * name, so the next getCode finds a key and takes the relogin path.
 */
#include "Game/menu/Channel.h"

#include "Game/app/GameThread.h"
#include "Game/menu/ReefgemPlusWebService.h"
#include "base/http/HttpUtils.h"
#include "base/thread/Logger.h"
#include "base/thread/System.h"
#include "vkrn_client/vkrn_client.h"

ChannelVODere* g_pChannel = nullptr;

namespace {

std::string VodereEncoded(const std::string& text)
{
    return httpstr::ToStd(HttpUtils::encodeUrl(HttpStr(text.c_str())));
}

std::string VodereParam(const ParamList& list, const char* key)
{
    return httpstr::ToStd(list.get(key, true));
}

} // namespace

std::string ChannelVODere::PageAddress(const std::string& clientId, const std::string& redirect, const std::string& key,
                                       const std::string& password)
{
    // The values reach the outside page as query values, so each is encoded.
    std::string url = kLoginServer;
    // A stored key wins and the password is then ignored: client "7", redirect "r" and key "k" end
    // in client_id=7&key=k&redirect_uri=r.
    if (!key.empty())
        url += "/login_relogin.html?response_type=code&client_id=" + VodereEncoded(clientId) + "&key=" +
               VodereEncoded(key);
    else
        url += "/login_webpage.html?response_type=code&client_id=" + VodereEncoded(clientId) + "&password=" +
               VodereEncoded(password);
    return url + "&redirect_uri=" + VodereEncoded(redirect);
}

void ChannelVODere::getCode()
{
    std::string redirect, clientId;
    ParamList info;
    if (ReefgemPlusWebService::instance()->getConfig("vodere_info", info, nullptr)) {
        redirect = VodereParam(info, "vodere_redirect_uri");
        clientId = VodereParam(info, "vodere_client_id");
    }
    // Each setting falls back on its own, so a failed portal request and a single missing value
    // both still give a usable address.
    if (redirect.empty())
        redirect = kDefaultRedirect;
    if (clientId.empty())
        clientId = kDefaultClientId;
    std::string userId, key, userType;
    vkrn::vkrn_client::LoadLoginData(kLoginDataName, userId, key, userType);
    g_strReefGemPage = PageAddress(clientId, redirect, key, key.empty() ? System::RandString(16) : "");
    // Raised after the page is set: the shell reads the page once it sees the flag.
    g_showReefGemPlus = true;
}

bool ChannelVODere::login(const std::string& code)
{
    ParamList params;
    params.set("login_method", "vodere", true);
    params.set("isg_code", code.c_str(), true);
    ParamList out;
    // A failed exchange returns before the save, leaving the stored login data as it was.
    if (!ReefgemPlusWebService::instance()->login(params, &out)) {
        LOG_W("outside channel: the code exchange failed");
        return false;
    }
    vkrn::vkrn_client::SaveLoginData(kLoginDataName, VodereParam(out, "vodere_uid").c_str(),
                                     VodereParam(out, "vodere_key").c_str(),
                                     VodereParam(out, "vodere_user_type").c_str());
    return true;
}
