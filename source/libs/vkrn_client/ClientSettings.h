#pragma once
// Process-wide settings of the platform client, written by the application's
// configuration and server selection before the client starts.
#include <cstdint>
#include <string>

class ConnectionManager;

extern int32_t _app_proxy_type;          // 1: connections go through the gateway proxy
extern std::string _app_sale_channel;    // "unknown" at start
extern std::string _iap_pay_channel;     // "unknown" at start
extern std::string _app_lobby_region;    // "cn" at start
extern std::string _app_release_region;  // "cn" at start
extern bool _app_in_china;               // true at start: the file-list addresses are asked in swapped order
extern bool _app_use_data_split;         // false at start: packs are preferred from the documents directory

// The process-wide connection manager: the gateway-proxy one when
// _app_proxy_type is 1, else the plain one; created on first use.
ConnectionManager* GetConnectionManager();
