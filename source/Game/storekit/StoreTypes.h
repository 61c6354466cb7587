#pragma once
#include <string>
#include <vector>

// One product of a product list.
struct CSTORE_ITEM {
    int quantity = 0;
    int quantity2 = 0;
    int quantity3 = 0;
    unsigned int flag = 0;
    std::string name;
    std::string pid;
    std::string price;
    std::string description;
    std::string image;
};

// The result of a purchase report.
struct PURCHASE_INFO {
    int error = 0;
    std::string uid;
    std::string pid;
    int ptype = 0;
    int quantity = 0;
    int increment = 0;
    int total = 0;
};

// 0 reported and confirmed, 1 cancelled by the player, 2 failed.
enum InAppPurchaseBuyError {
    IAP_BUY_SUCCEEDED = 0,
    IAP_BUY_CANCELLED = 1,
    IAP_BUY_FAILED = 2,
};

using StoreListCallback = void (*)(const std::vector<CSTORE_ITEM>& items);
// (no purchase started yet in this run, result, report result, the buyer's value and text)
using StorePurchaseCallback = void (*)(bool noPurchaseYet, InAppPurchaseBuyError result, const PURCHASE_INFO& info,
                                       unsigned long long userValue, const std::string& userText);

// A release build (printed in the purchase log lines).
inline bool GetVersionIsReleased()
{
#ifdef NDEBUG
    return true;
#else
    return false;
#endif
}
