#pragma once
// Texts and clip names the screens build from a text id or a number.
#include <string>

// The language pack's text of id; never null, so it can go straight into a text field.
const char* MenuText(int id);
// The same for a text named by its key.
const char* MenuText(const char* key);

// format with its one number conversion filled in ("btn%02d" and 3 give "btn03"), never cut
// short. format is the screen's own, never a pack text; a null format gives an empty name.
std::string NumberedName(const char* format, int n);
