#pragma once
// The last purchase report that reached no purchase callback, kept until the home screen shows
// its notice once.
#include "Game/storekit/StoreTypes.h"

extern bool g_bDisplayLastPurchaseTip;
extern int g_lastPurchaseErrCode;
extern PURCHASE_INFO g_lastPurchaseinfo;

// Keeps the report and arms the notice.
void LastPurchaseSubmitted(int errorCode, const PURCHASE_INFO& info);
