/*
 * Shows remote and local notifications as alerts, and runs the modal web portal and the hand-over
 * to the mail program for the game thread. A remote payload is kept in g_PromoNotificationDict
 * until handlePromoNotification_MainThread shows and clears it, at once if the splash has been
 * rendered and otherwise when start-up asks for it. The portal and mail functions pause the game
 * through g_softInterrupt and the render switch, then come back on a 40 ms UI timer until the
 * request flag is down. A separate set of connection callbacks gathers a downloaded URL and opens
 * it.
 */
#include "Game/platform/linux/NotificationBridge.h"

#include "Common/web/LocalUrlOpener.h"
#include "Game/app/ApplicationImpl.h"
#include "Game/app/GameThread.h"
#include "Game/app/UiDispatcher.h"
#include "Game/platform/linux/JsonMembers.h"
#include "Game/platform/linux/LocalPlatformConfig.h"
#include "Game/platform/linux/PeripheryHooks.h"
#include "Game/strings/StringManager.h"
#include "Game/strings/MenuText.h"
#include "base/http/HttpUtils.h"
#include "base/thread/Logger.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

using platform::GetPeripheryHooks;
using platform::LocalAlert;
using platform::LocalNotification;
using platform::LocalNotificationCenter;

char g_deviceToken[128] = {};
Json::Value g_PromoNotificationDict;
std::atomic<bool> g_wasPromoNotificationReceived{false};

// These three carry the arguments of ScheduleLocalNotification to scheduleLocalNotification, which
// takes none. Both touch them on the UI thread, so they need no lock.
double s_localNotificationTimeSecondsSinceNow = 0;
kqv::string_t<512> s_localNotificationString;
bool s_cancelPastLocalNotification = false;

WebView g_webView;

std::string g_inappPurchasedFailedMsg;
std::string g_inappPurchasedFailedOkButtonTitle;

namespace {
constexpr uint32_t kPollMS = 40;

// An installed uiString hook takes precedence; MenuText serves when there is none.
std::string UiString(int id)
{
    const auto& hooks = GetPeripheryHooks();
    if (hooks.uiString)
        return hooks.uiString(id);
    return MenuText(id);
}

std::string DisplayName()
{
    std::string name = platform::LocalPlatformConfig::Get("app", "display_name");
    return name.empty() ? "reef" : name;
}

// Strings come back without quotes. Other values are written as JSON, with the empty indentation
// keeping an object or array on one log line.
std::string ValueText(const Json::Value& v)
{
    if (v.isString())
        return v.asString();
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, v);
}

// Blocks the caller until fn has run or the dispatcher gives up; giving up is only logged, so
// callers get no sign of it.
void RunOnUiThread(const std::function<void()>& fn)
{
    if (!UiDispatcher::Instance().RunAndWait(fn))
        LOG_E("UI-thread call not served in time");
}

LocalNotification MakeNotification(double secondsFromNow, const std::string& body)
{
    LocalNotification n;
    // The delay becomes an absolute time in whole seconds: the fraction is cut off, so 90.7 at
    // time 1000 fires at 1090.
    n.fireDate = static_cast<int64_t>(std::time(nullptr)) + static_cast<int64_t>(secondsFromNow);
    const char* tz = std::getenv("TZ");
    n.timeZone = tz && *tz ? tz : "localtime";
    n.alertAction = "Go";
    n.soundName = "default";
    n.badge = 1;
    n.userInfo = Json::Value(Json::objectValue);
    n.userInfo["NotificationType"] = "localNotification";
    n.alertBody = body;
    return n;
}

void ResetTouch()
{
    if (GetPeripheryHooks().resetTouchForInterrupt)
        GetPeripheryHooks().resetTouchForInterrupt();
}

// True while a portal timer is scheduled and has not yet run. It keeps a call from the game thread
// from starting a second chain of polls.
bool s_portalPollPending = false;
} // namespace

// Registration finishes before this returns: one of the two callbacks is called directly,
// depending on whether the configured token is present and decodes as hexadecimal.
void RegisterForRemoteNotifications()
{
    std::string hex = platform::LocalPlatformConfig::Get("notifications", "device_token");
    std::string bytes;
    if (hex.empty()) {
        didFailToRegisterForRemoteNotificationsWithError("no device token in the platform configuration");
    } else if (!platform::DecodeHex(hex, bytes)) {
        didFailToRegisterForRemoteNotificationsWithError("the configured device token is not hexadecimal");
    } else {
        didRegisterForRemoteNotificationsWithDeviceToken(bytes);
    }
}

void didRegisterForRemoteNotificationsWithDeviceToken(const std::string& token)
{
    static const char kDigits[] = "0123456789abcdef";
    // Two digits per byte and one place for the terminator let at most (128 - 1) / 2 = 63 bytes
    // in; a longer token is cut there. A 32-byte token fills 64 characters.
    size_t n = std::min<size_t>(token.size(), (sizeof g_deviceToken - 1) / 2);
    for (size_t i = 0; i < n; ++i) {
        unsigned char b = static_cast<unsigned char>(token[i]);
        // The high half of the byte goes first: 0xA7 is written as "a7".
        g_deviceToken[2 * i] = kDigits[b >> 4];
        g_deviceToken[2 * i + 1] = kDigits[b & 15];
    }
    g_deviceToken[2 * n] = '\0';
}

void didFailToRegisterForRemoteNotificationsWithError(const std::string& error)
{
    LOG_W("didFailToRegisterForRemoteNotificationsWithError: %s", error.c_str());
}

void didReceiveRemoteNotification(const Json::Value& payload)
{
    if (payload.isObject()) {
        for (const std::string& key : payload.getMemberNames())
            LOG_N("key: %s, value: %s", key.c_str(), ValueText(payload[key]).c_str());
    }
    // Stored before the splash test because both branches need it: the handler reads the global,
    // and start-up finds it there later. A newer payload replaces one that has not been shown.
    g_PromoNotificationDict = payload;
    if (s_hasRenderSplash.load()) {
        g_wasPromoNotificationReceived = false;
        handlePromoNotification_MainThread();
    } else {
        g_wasPromoNotificationReceived = true;
    }
}

void StoreLaunchNotification(const Json::Value& payload)
{
    // The payload is written before the flag, so whoever sees the flag raised finds the payload in
    // place.
    g_PromoNotificationDict = payload;
    g_wasPromoNotificationReceived = true;
}

void handlePromoNotification()
{
    // Lowered before the alert is shown, so a payload that arrives during the wait can raise it
    // again without that being wiped out afterwards.
    g_wasPromoNotificationReceived = false;
    RunOnUiThread(handlePromoNotification_MainThread);
}

void handlePromoNotification_MainThread()
{
    if (g_PromoNotificationDict.isNull())
        return;
    // aps, type and the members looked up below are pointers into this copy, so they stay valid
    // whatever happens to the global in the meantime.
    const Json::Value payload = g_PromoNotificationDict;
    const Json::Value* aps = FindJsonMember(payload, "aps");
    bool hasMessage = false;
    std::string message;
    // The alert text has two accepted forms: "alert": {"body": "Hi"} and the plain "alert": "Hi"
    // both give the message Hi. An object without a string body leaves hasMessage false.
    if (aps != nullptr && aps->isObject()) {
        const Json::Value* alert = FindJsonMember(*aps, "alert");
        if (alert != nullptr && alert->isObject()) {
            const Json::Value* body = FindJsonMember(*alert, "body");
            if (body != nullptr && body->isString()) {
                message = body->asString();
                hasMessage = true;
            }
        } else if (alert != nullptr && alert->isString()) {
            message = alert->asString();
            hasMessage = true;
        }
    }
    const Json::Value* type = FindJsonMember(payload, "type");
    // Fetches a string member of the payload; a missing or non-string one returns false and leaves
    // out untouched.
    auto text = [&payload](const char* key, std::string& out) {
        const Json::Value* v = FindJsonMember(payload, key);
        if (v == nullptr || !v->isString())
            return false;
        out = v->asString();
        return true;
    };
    // A "prompt" needs its message, both button titles and an opcode, or no alert appears. A
    // payload without a type gets a plain alert with a single button. One whose type is present
    // but not "prompt" shows nothing.
    if (aps != nullptr && type != nullptr && type->isString() && type->asString() == "prompt" && hasMessage) {
        std::string button1;
        std::string button2;
        std::string opcode;
        if (text("button1", button1) && text("button2", button2) && text("opcode", opcode))
            LocalNotificationCenter::Instance().ShowAlert(LocalAlert{DisplayName(), message, button1, {button2}});
    } else if (hasMessage && type == nullptr) {
        LocalNotificationCenter::Instance().ShowAlert(LocalAlert{DisplayName(), message, UiString(20), {}});
    }
    // Done whether or not an alert was shown, so a payload in an unknown form is dropped instead
    // of being tried again.
    LocalNotificationCenter::Instance().SetBadge(0);
    g_PromoNotificationDict = Json::Value();
}

void ScheduleLocalNotification(int secondsFromNow, const char* text, bool cancelPast)
{
    RunOnUiThread([=] {
        s_localNotificationTimeSecondsSinceNow = secondsFromNow;
        s_localNotificationString = text ? text : "";
        s_cancelPastLocalNotification = cancelPast;
        scheduleLocalNotification();
    });
}

void scheduleLocalNotification()
{
    LocalNotificationCenter& center = LocalNotificationCenter::Instance();
    // Cancelling comes first so that the new notification is not removed with the old ones. A
    // delay of zero or less with the cancel flag set therefore only cancels.
    if (s_cancelPastLocalNotification)
        center.CancelAll();
    if (s_localNotificationTimeSecondsSinceNow > 0)
        center.Schedule(MakeNotification(s_localNotificationTimeSecondsSinceNow, s_localNotificationString.str()));
}

void scheduleLocalNotification2()
{
    // Days from now for a series of ten reminders with the same text; the first, at 3 days, is 3 *
    // 86400 = 259200 seconds away.
    static const int kDays[] = {3, 5, 7, 10, 15, 21, 30, 45, 60, 90};
    LocalNotificationCenter& center = LocalNotificationCenter::Instance();
    // The series replaces everything scheduled before, so calling this again restarts the ten
    // instead of adding ten more.
    center.CancelAll();
    std::string body = UiString(878);
    for (int days : kDays)
        center.Schedule(MakeNotification(days * 86400.0, body));
}

void setLocalNotification() {}

void didReceiveLocalNotification(const LocalNotification& n)
{
    LOG_N("Recieved Local Notification %s", n.alertBody.c_str());
}

void FireDueLocalNotifications(int64_t now)
{
    for (const LocalNotification& n : LocalNotificationCenter::Instance().TakeDue(now))
        didReceiveLocalNotification(n);
}

void ShowInappPurchaseFailedMsg_MainThread()
{
    LocalNotificationCenter::Instance().ShowAlert(
        LocalAlert{std::string(), g_inappPurchasedFailedMsg, g_inappPurchasedFailedOkButtonTitle, {}});
}

namespace {
// One step of the portal; the polls come from the UI thread's timer, the first call from
// the game thread. At most one poll is ever pending.
void PortalStep(bool fromTimer)
{
    const auto& hooks = GetPeripheryHooks();
    // The timer that made this call is used up, so the end of this step may schedule the next one.
    if (fromTimer)
        s_portalPollPending = false;
    // The game thread has asked for the portal and it is not open yet: this branch runs once per
    // opening, since g_inReefGemPlus is raised at its end.
    if (g_showReefGemPlus.load() && !g_inReefGemPlus.load()) {
        // The game is paused and its touches are reset before the view appears, so that no frame
        // is drawn behind it and no touch stays held down.
        g_softInterrupt = true;
        platform::SetRenderDisabledForPeriphery(true);
        ResetTouch();
        if (hooks.stopAllSounds)
            hooks.stopAllSounds(200);
        g_webView.Create(platform::PeripheryGLView());
        g_webView.SetEventHandler(hooks.portalHandler);
        g_webView.ClearCache();
        if (hooks.portalShowWaitingUI)
            hooks.portalShowWaitingUI(&g_webView);
        // Without a portalUrl hook an empty URL is loaded.
        std::string url = hooks.portalUrl ? hooks.portalUrl(g_strReefGemPage, g_strReefGemParams) : std::string();
        g_webView.Load(url);
        g_inReefGemPlus = true;
    } else {
        if (hooks.drainUiEvents)
            hooks.drainUiEvents();
        // The request has been withdrawn: the view goes first, then sound and rendering come back.
        // Returning here schedules no further poll, which ends the chain.
        if (!g_showReefGemPlus.load()) {
            ResetTouch();
            g_webView.Destroy();
            g_inReefGemPlus = false;
            if (hooks.playTitleMusic)
                hooks.playTitleMusic();
            g_softInterrupt = false;
            platform::SetRenderDisabledForPeriphery(false);
            return;
        }
        if (g_showReefGemPlusError.load()) {
            // The error page replaces the content of the open view. Lowering the flag afterwards
            // keeps the next poll from loading it again.
            g_webView.LoadString(hooks.portalErrorHtml ? hooks.portalErrorHtml() : std::string());
            g_showReefGemPlusError = false;
        }
    }
    if (s_portalPollPending)
        return;
    s_portalPollPending = true;
    platform::UiTimers::Instance().Schedule(kPollMS, [] { PortalStep(true); });
}
} // namespace

void updateReefGemPlus()
{
    PortalStep(false);
}

void ReleasePortalView()
{
    // The flags below are lowered here because the polls that would otherwise do it may not run
    // again for this client.
    g_webView.Release();
    // A client that ends on the portal leaves the next one neither its request nor its paused frames.
    g_showReefGemPlus = false;
    g_showReefGemPlusError = false;
    g_inReefGemPlus = false;
    g_softInterrupt = false;
    platform::SetRenderDisabledForPeriphery(false);
    s_portalPollPending = false;
}

namespace {
// A URL is short; anything longer is not one.
constexpr size_t kMaxPromoData = 64 * 1024;
// Collects the pieces of one download. s_promoTooLong stays set until the download ends or fails,
// so the remaining pieces are dropped too.
std::string s_promoData;
bool s_promoTooLong = false;
} // namespace

void connectionDidReceiveResponse() {}

void connectionDidReceiveData(const std::string& bytes)
{
    // The size is tested before appending, so the buffer never passes 65536 bytes: with 65000
    // held, a piece of 1000 would make 66000 and the download is given up.
    if (s_promoTooLong || s_promoData.size() + bytes.size() > kMaxPromoData) {
        s_promoTooLong = true;
        s_promoData.clear();
        return;
    }
    s_promoData += bytes;
}

void connectionDidFailWithError()
{
    s_promoTooLong = false;
    s_promoData.clear();
}

void connectionDidFinishLoading()
{
    std::string url;
    // The swap takes the data and leaves the buffer empty, so the next download starts clean even
    // when this one is refused below.
    url.swap(s_promoData);
    bool tooLong = s_promoTooLong;
    s_promoTooLong = false;
    if (tooLong) {
        LOG_W("promotion data too long to be a URL");
        return;
    }
    LocalUrlOpener::Open(url);
}

// Runs in two passes. The first pauses the game, opens the mail address and schedules the second,
// which finds g_bGoToEmail down and resumes the game about 40 ms later.
void updateEmail()
{
    if (g_bGoToEmail.load()) {
        g_softInterrupt = true;
        platform::SetRenderDisabledForPeriphery(true);
        // Must be lowered before the timer fires, or each pass would open another mail.
        g_bGoToEmail = false;
        // Subject and body are encoded because a raw "&" in the text would end its field in the
        // mailto URL.
        std::string subject = httpstr::ToStd(HttpUtils::encodeUrl(HttpStr(g_emailSubject)));
        std::string body = httpstr::ToStd(HttpUtils::encodeUrl(HttpStr(g_emailBody)));
        LocalUrlOpener::Open("mailto:" + g_emailAddress + "?subject=" + subject + "&body=" + body);
        platform::UiTimers::Instance().Schedule(kPollMS, [] { updateEmail(); });
    } else {
        g_softInterrupt = false;
        platform::SetRenderDisabledForPeriphery(false);
    }
}
