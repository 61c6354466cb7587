#pragma once
#include "Common/web/WebView.h"
#include "Game/app/GameThread.h"
#include "Game/platform/linux/LocalNotifications.h"
#include "base/utils/kqvString.h"

#include <json/json.h>

#include <atomic>
#include <string>

// Remote and local notifications, and the modal web-portal and mail screens the game
// thread requests through its flags. Everything here runs on the UI thread unless noted.

// Lower-case hexadecimal of the device token, empty until registration succeeds.
extern char g_deviceToken[128];
// The last remote-notification payload until it is shown (null when none).
extern Json::Value g_PromoNotificationDict;
// A payload arrived before the game was running.
extern std::atomic<bool> g_wasPromoNotificationReceived;

extern double s_localNotificationTimeSecondsSinceNow;
extern kqv::string_t<512> s_localNotificationString;
extern bool s_cancelPastLocalNotification;

// g_inReefGemPlus, g_strReefGemPage, g_strReefGemParams, g_showReefGemPlusError and the mail
// fields (g_emailAddress, g_emailSubject, g_emailBody) live with the game thread's flags.
extern WebView g_webView;

extern std::string g_inappPurchasedFailedMsg;
extern std::string g_inappPurchasedFailedOkButtonTitle;

// Registration: the token comes from the configuration's [notifications] device_token.
void RegisterForRemoteNotifications();
void didRegisterForRemoteNotificationsWithDeviceToken(const std::string& token);
void didFailToRegisterForRemoteNotificationsWithError(const std::string& error);
// A payload while running (or not yet running: kept for start-up).
void didReceiveRemoteNotification(const Json::Value& payload);
// A payload found among the launch options.
void StoreLaunchNotification(const Json::Value& payload);

// Any thread: shows the kept payload on the UI thread and waits.
void handlePromoNotification();
void handlePromoNotification_MainThread();

// Any thread: schedules (or only cancels) on the UI thread and waits.
void ScheduleLocalNotification(int secondsFromNow, const char* text, bool cancelPast);
void scheduleLocalNotification();
void scheduleLocalNotification2();
void setLocalNotification();
void didReceiveLocalNotification(const platform::LocalNotification& n);
// Delivers the local notifications whose time has come (now in seconds since 1970).
void FireDueLocalNotifications(int64_t now);
void ShowInappPurchaseFailedMsg_MainThread();

// A promotion download whose data is a URL (nothing starts one in this client): the data
// is collected, and once complete opened when it forms a URL.
void connectionDidReceiveResponse();
void connectionDidReceiveData(const std::string& bytes);
void connectionDidFailWithError();
void connectionDidFinishLoading();

// The modal screens the game thread performs on the UI thread.
void updateReefGemPlus();
// UI thread, at a client's end: the portal's view goes with the pages it loaded, and its request
// and pause with it, so that the next client in the process starts off the portal and opens its
// portal on a view of its own.
void ReleasePortalView();
void updateEmail();
