#pragma once
// The texts of a fish's enhanced attributes: the quality names and one attribute's line.
#include "base/utils/kqvString.h"

// The five enhancement qualities, 0 "D" to 4 "S".
extern const kqv::string_t<32> g_strEnhanceQuality[5];
// The name of a quality; empty for one outside 0-4.
const char* EnhanceQualityName(int quality);
// "<name> +<value>" for kinds 0-3 (speed, endurance, anger, hp), the number coloured when
// highlighted; empty for any other kind.
void GetAttributeText(unsigned kind, unsigned value, kqv::string_t<512>& out, bool highlight);
