/*
 * Keeps a single purchase report in globals; a new report overwrites the one before, shown or not.
 */
#include "Game/menu/LastPurchase.h"

bool g_bDisplayLastPurchaseTip = false;
int g_lastPurchaseErrCode = 0;
PURCHASE_INFO g_lastPurchaseinfo;

void LastPurchaseSubmitted(int errorCode, const PURCHASE_INFO& info)
{
    g_bDisplayLastPurchaseTip = true;
    g_lastPurchaseErrCode = errorCode;
    g_lastPurchaseinfo = info;
}
