// Hostile microblog input: the stored Sina authorisation file and the two networks' replies
// (profile, share and friend-list bodies) through the bridge into the game's callbacks, and URLs
// handed back to the application. The first byte picks which; the rest is the file, body or URL.
#include "Game/platform/linux/LocalPlatformConfig.h"
#include "Game/platform/linux/MicroblogBridge.h"
#include "base/http/HttpUtils.h"
#include "driver/Seeds.h"
#include "support/TempDir.h"

#include <json/json.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Plays the network's side of the microblog calls. Each input loads a fixed configuration, points
// the store at a temporary directory, starts a login, share or friend-list call, and answers it
// with the input's bytes; the callbacks read what arrives. Bridge and configuration are reset
// after each input, while the directory lasts for the whole run.
std::unique_ptr<testkit::TempDir> s_dir;
// A running total that gives the callbacks a reason to read the strings; its value is not checked.
size_t s_heard = 0;

void OnLogin(bool, int, SnsLoginData* data, const std::string* error, void*)
{
    // Touch what a caller reads, so a record left half made shows up under the sanitizers.
    if (data != nullptr)
        s_heard += data->m_nickname.str().size() + data->m_userId.str().size();
    if (error != nullptr)
        s_heard += error->size();
}

void OnShare(bool, int, const std::string* error, void*)
{
    if (error != nullptr)
        s_heard += error->size();
}

void OnFriends(bool, int, const std::string& text, void*)
{
    s_heard += text.size();
}

void StoredLogin(const std::string& file)
{
    {
        // The inner scope closes the stream, so the file is complete on disk before the login call
        // looks for it.
        std::ofstream out(s_dir->file("SinaWeiboAuthData.json"), std::ios::binary | std::ios::trunc);
        out.write(file.data(), static_cast<std::streamsize>(file.size()));
    }
    TryLoginSinaWBSDK(&OnLogin, nullptr);
}

// Starts the call that which selects (0 login, 1 share, otherwise friends), then answers the
// newest request with the body.
void TencentReply(int which, const std::string& body)
{
    if (which == 0) {
        TryLoginTencentWBSDK(&OnLogin, nullptr);
        platform::TencentAuthResult auth;
        auth.openId = "open";
        auth.accessToken = "token";
        // Login needs the authorisation result first; the profile reply can only be given after
        // it.
        tcWbApi->Authorise(auth);
    } else if (which == 1) {
        TryShareTencentWBSDK(nullptr, "hello", &OnShare, nullptr);
    } else {
        TryGetFriendListTencentWBSDK(0, &OnFriends, nullptr);
    }
    // A call may leave no request waiting, and back() on an empty list is undefined.
    if (!tcWbApi->requests.empty())
        tcWbApi->Answer(tcWbApi->requests.back().number, body);
}

void SinaReply(int which, const std::string& body)
{
    Json::Value result;
    // Sina replies are delivered as parsed JSON, so a body that does not parse ends here, before
    // any call is started.
    if (!HttpUtils::decodeString(body, result))
        return;
    // Login is started for every value of which, but only 0 goes on to complete it with a user and
    // token.
    TryLoginSinaWBSDK(&OnLogin, nullptr);
    if (which == 0)
        sinaweibo->CompleteLogIn("42", "token", 1.0e9, "refresh");
    else if (which == 1)
        TryShareSinaWBSDK(nullptr, "hello", &OnShare, nullptr);
    else
        TryGetFriendListSinaWBSDK(0, &OnFriends, nullptr);
    if (!sinaweibo->requests.empty())
        sinaweibo->Finish(sinaweibo->requests.back().id, result);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    s_dir = std::make_unique<testkit::TempDir>();
    std::atexit([] { s_dir.reset(); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    // Loaded again for each input because Clear wipes it at the end.
    platform::LocalPlatformConfig::LoadText(
        "[tencent]\napp_id = 1\nsecret = s\nredirect_url = http://op.example\n"
        "[sina]\napp_key = 2\napp_secret = s\nredirect_uri = http://op.example/sns\ncallback_url = sso.2\n");
    SetMicroblogStoreDir(s_dir->path());
    const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
    // 0 is the stored file, 1 to 3 Tencent, 4 to 6 Sina and 7 a URL. A first byte of 13 gives 5,
    // which is the Sina share reply.
    const int pick = data[0] % 8;
    if (pick == 0)
        StoredLogin(rest);
    else if (pick <= 3)
        TencentReply(pick - 1, rest);
    else if (pick <= 6)
        SinaReply(pick - 4, rest);
    else
        AppDelegate_handleOpenURL(&rest);
    // Requests and login state must not leak into the next input, or a failure could not be
    // repeated from its input alone.
    ResetMicroblogForTesting();
    platform::LocalPlatformConfig::Clear();
    return 0;
}

void ReefFuzzSeeds(std::vector<std::string>& seeds)
{
    auto add = [&](char pick, const std::string& body) { seeds.push_back(std::string(1, pick) + body); };
    add(0, R"({"AccessTokenKey":"t","ExpirationDateKey":1700000000.5,"UserIDKey":"42","refresh_token":"r"})");
    add(1, R"({"data":{"head":"http://img.example/h","nick":"n"},"ret":0})");
    add(2, R"({"ret":0,"msg":"ok"})");
    add(3, R"({"data":{"info":[{"name":"a","nick":"b"}]},"ret":0})");
    // The two raw literals join into one JSON body.
    add(4, R"({"screen_name":"s","name":"n","gender":"m","profile_image_url":"u","avatar_large":"l",)"
           R"("description":"d"})");
    add(5, R"({"id":1})");
    add(6, R"({"users":[{"id":1,"screen_name":"x"}],"next_cursor":0})");
    // The scheme ends in sso.2, the callback_url in the configuration loaded above.
    add(7, "sinaweibosso.2://response?access_token=t&uid=42&expires_in=3600");
}
