// The platform glue's readers of outside text: the local-notification store, remote
// notification payloads, the platform configuration, URLs handed to the web view.
#include "Common/web/LocalUrlOpener.h"
#include "Common/web/WebView.h"
#include "Game/app/ApplicationImpl.h"
#include "Game/platform/linux/LocalNotifications.h"
#include "Game/platform/linux/LocalPlatformConfig.h"
#include "Game/platform/linux/NotificationBridge.h"
#include "base/http/HttpUtils.h"
#include "driver/Seeds.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Treats the input after its first byte as text and passes it to one of four readers, chosen by
// that byte modulo 4. Notification lists that parse are also serialised again, and payloads that
// decode are delivered to the application's handler. The seeds give each reader one well-formed or
// nearly well-formed text.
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
            // The centre is a shared instance, so notifications left by this payload are cleared
            // before the next input.
            platform::LocalNotificationCenter::Instance().ResetForTesting();
        }
        break;
    }
    case 2:
        platform::LocalPlatformConfig::LoadText(text);
        (void)platform::LocalPlatformConfig::Get("notifications", "device_token");
        break;
    // Takes the remaining value, 3, and gives the same text to both URL helpers.
    default:
        (void)WebViewController::ReplacePercentEscapes(text);
        (void)LocalUrlOpener::IsValidUrl(text);
        break;
    }
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    platform::LocalNotification n;
    n.fireDate = 1800000000;
    n.timeZone = "Asia/Shanghai";
    n.alertAction = "Play";
    n.soundName = "bell.caf";
    n.badge = 3;
    n.userInfo["kind"] = "energy";
    n.alertBody = "Your energy is full";
    // Built with a count because a literal starting with a zero byte would be read as an empty
    // string.
    seeds.push_back(std::string(1, '\0') + platform::LocalNotificationCenter::Serialise({n, n}));
    // The hex escape ends at the brace, which is not a hex digit, so the selector stays a single
    // byte.
    seeds.push_back("\x01{\"aps\":{\"alert\":\"Hello\",\"badge\":2,\"sound\":\"default\"},\"type\":\"mail\"}");
    seeds.push_back("\x02[notifications]\ndevice_token = 00ff\n[sina]\napp_key = 1 ; comment\n");
    // Mixes valid escapes with %zz, which is not one.
    seeds.push_back("\x03http://example.com/pay?item=%E6%B5%B7&x=%zz");
}
