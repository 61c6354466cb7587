#pragma once
// Wrap a text in the markup the Flash text fields read (0x12 and 0x13 in the places of the
// angle brackets): a font tag that colours it and, optionally, a paragraph around it.
#include "base/utils/kqvString.h"
#include "eng/core/SColor.h"

// out becomes text inside a font tag of the colour (and a paragraph tag when asked).
void GetHtmlString(const char* text, kqv::string_basic& out, bool paragraph, const eng::video::SColor& colour);
// With paragraph, out becomes text inside a paragraph tag; without, a copy of text (out stays
// as it was when text is null).
void GetHtmlStringNColor(const char* text, kqv::string_basic& out, bool paragraph);
