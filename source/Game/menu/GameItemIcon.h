#pragma once
// The icon of a game item of the match's item table: its prototype's appearance leads to the
// display row that names the picture under "ui/icons/item/".
#include <string>

// The icon's path ("ui/icons/item/<name>"); empty without a match, a row or a name.
std::string GameItemIconPath(int item);
