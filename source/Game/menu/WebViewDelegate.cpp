#include "Game/menu/WebViewDelegate.h"

#include "Game/Network/CGameSession.h"
#include "Game/game/Game.h"
#include "base/data/MultiLang.h"
#include "vkrn_client/ClientSettings.h"
#include "vkrn_client/DeviceIdentity.h"

std::string WebViewDelegate::GetUrl(const char* path, const char* extra)
{
    CGameSession* session = CGameSession::s_instance.get();
    Game* game = Game::getInstance();
    const char* base = session ? session->m_client.GetReefgemPlusUrl() : nullptr;
    kqv::string_t<64> serial;
    vkrn::GetDeviceSN(serial);
    std::string url = base ? base : "";
    url += path ? path : "";
    url += "?webhost=reefgem&game=tidefeast";
    url += std::string("&ggi=") + Game::GetGGI();
    url += std::string("&cver=") + Game::GetVersion();
    url += std::string("&uid=") + (session ? session->m_client.GetCurUser().m_userId.c_str() : "");
    url += std::string("&udid=") + serial.c_str();
    url += std::string("&lang=") + LangCode(static_cast<MULTILANG>(game ? game->GetLanguage() : 0));
    url += "&salechann=" + _app_sale_channel;
    url += "&paychann=" + _iap_pay_channel;
    url += std::string("&dtype=") + vkrn::GetMachineName();
    url += "&region=" + _app_lobby_region;
    if (extra && *extra)
        url += std::string("&") + extra;
    return url;
}
