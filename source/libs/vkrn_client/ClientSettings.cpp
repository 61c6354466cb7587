/*
 * Holds the process-wide settings with their start values and picks the connection manager from
 * the proxy type on each call, so that type must be settled before the first connection is made.
 */
#include "vkrn_client/ClientSettings.h"

#include "base/network/TencentProxy/ConnectionManagerTencentProxy.h"
#include "base/network/select/ConnectionManager.h"
#include "base/thread/Singleton.h"

int32_t _app_proxy_type = 0;
std::string _app_sale_channel = "unknown";
std::string _iap_pay_channel = "unknown";
std::string _app_lobby_region = "cn";
std::string _app_release_region = "cn";
bool _app_in_china = true;
bool _app_use_data_split = false;

ConnectionManager* GetConnectionManager()
{
    if (_app_proxy_type == 1)
        return Singleton<ConnectionManagerTencentProxy<ConnectionManager>>::newInstance();
    return Singleton<ConnectionManager>::newInstance();
}
