// The platform glue's readers of outside text: the local-notification store, remote
// notification payloads, the platform configuration, URLs handed to the web view.
#include "Common/web/LocalUrlOpener.h"
#include "Common/web/WebView.h"
#include "Game/app/ApplicationImpl.h"
#include "Game/platform/linux/LocalNotifications.h"
#include "Game/platform/linux/LocalPlatformConfig.h"
#include "Game/platform/linux/NotificationBridge.h"
#include "base/http/HttpUtils.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    switch (data[0] % 4) {
    case 0: {
        std::vector<platform::LocalNotification> list;
        if (platform::LocalNotificationCenter::Parse(text, list))
            (void)platform::LocalNotificationCenter::Serialise(list);
        break;
    }
    case 1: {
        Json::Value payload;
        if (HttpUtils::decodeString(text, payload)) {
            s_hasRenderSplash = true;
            didReceiveRemoteNotification(payload);
            platform::LocalNotificationCenter::Instance().ResetForTesting();
        }
        break;
    }
    case 2:
        platform::LocalPlatformConfig::LoadText(text);
        (void)platform::LocalPlatformConfig::Get("notifications", "device_token");
        break;
    default:
        (void)WebViewController::ReplacePercentEscapes(text);
        (void)LocalUrlOpener::IsValidUrl(text);
        break;
    }
    return 0;
}
