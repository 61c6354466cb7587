#pragma once
// Names and markup the marriage screens share.
#include <string>

struct Store;

namespace marry {

// The item's name in the current language; false when the item has no row.
bool ItemName(int itemId, std::string& out);
// The shop row's first price after its discount, at least 1.
int RingPrice(const Store& row);
// The price as money text: premium currency for money type 1, gold otherwise.
std::string PriceText(int moneyType, int price);
// The value followed by the heart picture: after a space on a flirt slot, straight after it in the ring shop.
std::string HeartText(int value, bool spaced = true);
// A user's display name as the session knows it, or empty.
std::string DisplayName(const char* userId);

} // namespace marry
