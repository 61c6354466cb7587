#pragma once
// The texts of a fish's enhanced attributes: the quality names and one attribute's line.
#include "base/utils/kqvString.h"

class BaseMenu;
namespace fplayer {
class character;
}

// The five enhancement qualities, 0 "D" to 4 "S".
extern const kqv::string_t<32> g_strEnhanceQuality[5];
// The name of a quality; empty for one outside 0-4.
const char* EnhanceQualityName(int quality);
// "<name> +<value>" for kinds 0-3 (speed, endurance, anger, hp), the number coloured when
// highlighted; empty for any other kind.
void GetAttributeText(unsigned kind, unsigned value, kqv::string_t<512>& out, bool highlight);
// The clip's text becomes the kind's plain attribute text.
void SetAttributeAddInfo(BaseMenu* menu, fplayer::character* clip, unsigned kind, unsigned value);
// The clip's five "bgstarNN": lit (frame 0) up to stars, else frame 1.
void SetAttributeStar(BaseMenu* menu, fplayer::character* clip, unsigned stars);
