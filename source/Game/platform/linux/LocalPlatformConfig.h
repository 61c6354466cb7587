#pragma once
#include <string>

namespace platform {

// The operator's values for the outside services (application ids, secrets, addresses, the
// device token), read from a configuration file rather than kept in the program:
//   [app]           display_name
//   [notifications] device_token              (hexadecimal)
//   [tencent]       app_id secret redirect_url
//   [sina]          app_key app_secret redirect_uri callback_url
//   [adwall]        appdriver_site_id appdriver_site_key appdriver_media_id dianru_app_id
//                   youmi_app_id youmi_app_secret immob_app_id domob_app_id
// A missing file or key gives empty text: the service that needs it then reports failure.
class LocalPlatformConfig {
public:
    static constexpr const char* kFileName = "platform.conf";

    // Replaces the values with those of the file. False (logged) when it cannot be read or
    // has a malformed line; the values read before the bad line are kept.
    static bool Load(const std::string& path);
    // Replaces the values with those of the text (tests).
    static bool LoadText(const std::string& text);
    static void Clear();
    // The value, or empty text.
    static std::string Get(const char* section, const char* name);
};

} // namespace platform
